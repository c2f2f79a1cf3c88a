/*
 * Turns the two ends of a drawn line into an angle, or into the message of the first check that
 * fails.
 */
#include "model/image_correction/line_skew.h"

#include "model/image_correction/correction_messages.h"
#include "model/image_correction/skew_detection.h"

#include <cmath>

LineSkew AngleFromLine(bool hasLine, POINT start, POINT end) {
    LineSkew r;
    if (!hasLine) {
        r.message = kMsgSkewNoLine;
        return r;
    }
    // Drawing direction cancels out in dy / dx. With dx 100, dy 5 gives about 2.86 degrees; dy 16
    // gives 9.09 and is refused.
    const double dy = double(end.y) - double(start.y);
    const double dx = double(end.x) - double(start.x);
    if (dy == 0) {
        r.message = kMsgSkewFlatLine;
        return r;
    }
    // A vertical line stands at 90 degrees: far too steep, and never divided by.
    const double angle = dx == 0 ? 90.0 : std::atan(dy / dx) * 57.29577957855229;
    if (angle < -kMaxSkewDegrees || angle > kMaxSkewDegrees) {
        r.message = kMsgSkewLineTooSteep;
        return r;
    }
    r.ok = true;
    r.angle = angle;
    return r;
}

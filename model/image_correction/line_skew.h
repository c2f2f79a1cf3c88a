#pragma once
// The angle of the line the user drew along a rule to straighten the page.
#include "platform/win_types.h"

struct LineSkew {
    bool ok = false;
    double angle = 0;               // degrees, atan(dy / dx), image y downwards
    const char *message = nullptr;  // why it is refused (null when ok)
};

// hasLine: the canvas keeps a drawn line; start and end as drawn (not
// normalised). Refused: no line; a horizontal line or a vertical one (dx = 0,
// no angle to straighten by); an angle outside -9 to 9 degrees (both ends
// allowed).
LineSkew AngleFromLine(bool hasLine, POINT start, POINT end);

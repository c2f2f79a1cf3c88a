/*
 * Integer rectangle arithmetic that keeps no state and takes the screens as an argument.
 */
#include "shell/frame/window_placement.h"

#include <algorithm>

QRect ClampToScreens(const QRect &rect, const QList<QRect> &screens) {
    if (screens.isEmpty())
        return rect;
    QRect best = screens.first();
    // Starting below zero lets the first screen win even with no overlap; on equal areas the
    // earlier screen stays.
    long long bestArea = -1;
    for (const QRect &s : screens) {
        QRect common = s.intersected(rect);
        long long area = common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (bestArea <= 0)
        best = screens.first();
    // The size is limited first, so the position ranges below cannot turn inside out. On a screen
    // from 0 to 1920, an 800 wide window at 1500 moves to 1120.
    int w = std::clamp(rect.width(), 1, best.width());
    int h = std::clamp(rect.height(), 1, best.height());
    int x = std::clamp(rect.left(), best.left(), best.left() + best.width() - w);
    int y = std::clamp(rect.top(), best.top(), best.top() + best.height() - h);
    return {x, y, w, h};
}

QPoint CentredOn(const QRect &area, const QSize &window) {
    return {area.left() + (area.width() - window.width()) / 2,
            area.top() + (area.height() - window.height()) / 2};
}

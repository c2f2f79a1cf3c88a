#pragma once
// Where a saved window rectangle may go: onto the screens there are now.
#include <QList>
#include <QRect>

// The rectangle moved (and shrunk if need be) into the screen it overlaps
// most, or into the first screen when it overlaps none.
QRect ClampToScreens(const QRect &rect, const QList<QRect> &screens);
// The top-left corner that centres a window of the given size on the area.
QPoint CentredOn(const QRect &area, const QSize &window);

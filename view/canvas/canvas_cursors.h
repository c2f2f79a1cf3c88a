#pragma once
// The canvas's own cursors, drawn in code: the hand of the scroll tool, the
// magnifier of the zoom tool and the five divider cursors. Each is made once.
#include <QCursor>

enum class CanvasCursor { Scroll = 224, Zoom = 223, AddV = 138, AddH = 139, Remove = 182, MoveH = 183, MoveV = 184 };

const QCursor &GetCanvasCursor(CanvasCursor which);

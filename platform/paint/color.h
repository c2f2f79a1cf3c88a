#pragma once
// Colours are 0x00BBGGRR values in the model; this turns them into QColor at
// the painter boundary.
#include "platform/win_types.h"

#include <QColor>

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

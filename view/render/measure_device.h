#pragma once
// A text device that only measures: image-resolution layout needs no
// painter on the screen, and measures exactly as drawing does because both
// go through QtTextDevice.
#include "view/draw/qt_text_device.h"

namespace render {

QtTextDevice &MeasureDevice();

} // namespace render

#include "view/canvas/zoom_image.h"

bool ZoomImage::Build(const CPictInfo &, double) { return false; }
void ZoomImage::Clear() { m_image = QImage(); }
bool ZoomImage::IsFor(const CPictInfo &, double) const { return false; }

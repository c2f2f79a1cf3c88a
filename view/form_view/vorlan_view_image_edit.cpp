// Image corrections: rotation, skew, erasing and noise removal.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnRotateImage(UINT) {}
void CVorlanView::OnAutoDeskew() {}
void CVorlanView::OnEraseImage() {}
void CVorlanView::OnDenoiseImage() {}

// Opening a form image: the working image, its cells and the display.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnFileOpenImage() {}
int CVorlanView::LoadFormImage(const std::string &) { return 0; }

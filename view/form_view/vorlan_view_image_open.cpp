// Opening a form image: the working image, its cells and the display.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnFileOpenImage() {}
int CVorlanView::LoadFormImage(const std::string &) { return 0; }

// Fields on the free detected cells; the cell lists' own work.
int CVorlanView::CreateFieldsInRect(const RECT &) { return 0; }
std::vector<int32_t> CVorlanView::CreateFieldsOnCells() { return {}; }

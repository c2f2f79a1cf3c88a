// Splitting a field with dividers.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnFieldSplit() {}

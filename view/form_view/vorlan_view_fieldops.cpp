// Field operations: deleting, copying and pasting fields, automatic field
// creation, growing and shrinking.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnEditClear() {}
void CVorlanView::OnEditCopy() {}
void CVorlanView::OnEditPaste() {}
void CVorlanView::OnFieldAutoCreate() {}
void CVorlanView::OnFieldResize(UINT) {}

// Undo of the one recorded step.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnEditUndo() {}

// Form documents: opening and saving the form's files, the template alone,
// the image, and the questions before the form is closed or replaced.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnFileOpen() {}
void CVorlanView::OnFileSave() {}
void CVorlanView::OnFileSaveAs() {}
void CVorlanView::OnFileSaveImage() {}
void CVorlanView::OnFileOpenTemplate() {}
void CVorlanView::OnFileSaveTemplate() {}
void CVorlanView::OnAppExit() {}
BOOL CVorlanView::ConfirmDiscard() { return TRUE; }
LRESULT CVorlanView::OnQueryClose() { return ConfirmDiscard() ? 1 : 0; }

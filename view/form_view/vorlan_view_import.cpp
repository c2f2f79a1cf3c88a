// Importing CSV and text files into the records.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnFileImport() {}

// Importing CSV and text files into the records.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnFileImport() {}

// Tab-separated text pasted into records; the import's own work.
void CVorlanView::PasteTextRecords(const std::string &) {}

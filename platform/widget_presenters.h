#pragma once
// Installs the QMessageBox and QFileDialog presenters for the running program.
class QFileDialog;

namespace platform {
struct FileDialogRequest;

void InstallWidgetPresenters();
// Sets up a file dialog made with the request's caption, folder and filter
// as the rest of the request asks (mode, suffix, the overwrite question).
void ConfigureFileDialog(QFileDialog &dlg, const FileDialogRequest &req);
}

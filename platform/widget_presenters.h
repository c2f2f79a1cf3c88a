#pragma once
// Installs the QMessageBox and QFileDialog presenters for the running program.
namespace platform {
void InstallWidgetPresenters();
}

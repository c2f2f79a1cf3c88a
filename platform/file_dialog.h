#pragma once
// Open and save dialogs behind one thin layer: the widget layer presents
// them, tests script the chosen file name.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;

namespace platform {

struct FileDialogRequest {
    bool save = false;
    QString caption;
    QString startFolder;
    QString fileName;     // proposed name
    QString filter;       // Qt filter string, e.g. "画像ファイル (*.bmp *.tif)"
    QString defaultSuffix;
    // When set, receives the 1-based number of the filter entry the user
    // chose (entries separated by ";;"), for commands whose entries share a
    // pattern but differ in meaning.
    int *selectedFilter = nullptr;
    // A save dialog asks before replacing an existing file, unless the
    // caller asks its own question (with its own answers) afterwards.
    bool overwritePrompt = true;
};

// Returns the chosen path, or nullopt when the user cancelled.
using FileDialogPresenter = std::function<std::optional<QString>(const FileDialogRequest &)>;
void SetFileDialogPresenter(FileDialogPresenter presenter);
FileDialogPresenter CurrentFileDialogPresenter();

// The filter entries as the dialog is given them: each entry "name (*.ext)"
// gets a second pattern group that matches the extension in any case
// ("*.[eE][xX][tT]"), since forms may come from systems whose names ignore
// case. The dialog hides that group, so the list shows the entries as written.
QStringList AnyCaseNameFilters(const QString &filter);

// The dialog the widget layer shows for a request, ready to run.
void ConfigureFileDialog(QFileDialog &dlg, const FileDialogRequest &req);

std::optional<QString> GetOpenFileName(const FileDialogRequest &req);
std::optional<QString> GetSaveFileName(FileDialogRequest req);

} // namespace platform

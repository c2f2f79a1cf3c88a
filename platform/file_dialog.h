#pragma once
// Open and save dialogs behind one thin layer: the widget layer presents
// them, tests script the chosen file name.
#include <QString>

#include <functional>
#include <optional>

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

std::optional<QString> GetOpenFileName(const FileDialogRequest &req);
std::optional<QString> GetSaveFileName(FileDialogRequest req);

} // namespace platform

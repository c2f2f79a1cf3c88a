#include "platform/file_dialog.h"

#include "platform/message_box.h"

namespace platform {

namespace {
FileDialogPresenter g_presenter;
}

void SetFileDialogPresenter(FileDialogPresenter presenter) { g_presenter = std::move(presenter); }
FileDialogPresenter CurrentFileDialogPresenter() { return g_presenter; }

std::optional<QString> GetOpenFileName(const FileDialogRequest &req) {
    if (!g_presenter || QuestionsEnded())
        return std::nullopt;
    FileDialogRequest r = req;
    r.save = false;
    return g_presenter(r);
}

std::optional<QString> GetSaveFileName(FileDialogRequest req) {
    if (!g_presenter || QuestionsEnded())
        return std::nullopt;
    req.save = true;
    return g_presenter(req);
}

} // namespace platform

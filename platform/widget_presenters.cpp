#include "platform/widget_presenters.h"

#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

int showBox(const MessageBoxRequest &req) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(req.caption.isEmpty() ? ProductName() : req.caption);
    // Texts keep the original's "\r\n" line breaks; Qt wants "\n".
    QString text = req.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    switch (req.type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice { QMessageBox::StandardButton button; int id; const char *label; };
    // Keeps button, returned id and label together: the default button is picked by position in
    // this list, and the answer is looked up in it.
    std::vector<Choice> choices;
    switch (req.type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK, "OK"}, {QMessageBox::Cancel, IDCANCEL, "キャンセル"}}; break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT, "中止(&A)"}, {QMessageBox::Retry, IDRETRY, "再試行(&R)"},
                   {QMessageBox::Ignore, IDIGNORE, "無視(&I)"}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES, "はい(&Y)"}, {QMessageBox::No, IDNO, "いいえ(&N)"},
                   {QMessageBox::Cancel, IDCANCEL, "キャンセル"}};
        break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES, "はい(&Y)"}, {QMessageBox::No, IDNO, "いいえ(&N)"}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY, "再試行(&R)"}, {QMessageBox::Cancel, IDCANCEL, "キャンセル"}}; break;
    default: choices = {{QMessageBox::Ok, IDOK, "OK"}}; break;
    }
    // A zero-based index into choices: MB_YESNO with MB_DEFBUTTON2 gives 1 and preselects No. An
    // index past the end matches no button, so no default is set here.
    int defIndex = (req.type & MB_DEFBUTTON3) ? 2 : (req.type & MB_DEFBUTTON2) ? 1 : 0;
    for (size_t i = 0; i < choices.size(); ++i) {
        QPushButton *b = box.addButton(choices[i].button);
        b->setText(QString::fromUtf8(choices[i].label));
        if (int(i) == defIndex)
            box.setDefaultButton(b);
    }
    box.exec();
    // Without a clicked button this is no standard button, so the first loop finds nothing and the
    // fallbacks below decide.
    QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const auto &c : choices)
        if (c.button == clicked)
            return c.id;
    // Closed with Escape or the window button.
    for (const auto &c : choices)
        if (c.id == IDCANCEL || c.id == IDNO)
            return c.id;
    // Reached when the choices hold neither Cancel nor No: a lone OK box gives IDOK, and
    // abort/retry/ignore gives IDABORT.
    return choices.front().id;
}

std::optional<QString> showFileDialog(const FileDialogRequest &req) {
    QFileDialog dlg(QApplication::activeWindow());
    ConfigureFileDialog(dlg, req);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    if (req.selectedFilter)
        *req.selectedFilter = int(dlg.nameFilters().indexOf(dlg.selectedNameFilter())) + 1;
    return dlg.selectedFiles().front();
}

} // namespace

void ConfigureFileDialog(QFileDialog &dlg, const FileDialogRequest &req) {
    dlg.setWindowTitle(req.caption);
    // The program's own dialog on every desktop: a portal or native dialog
    // may be missing or refuse at once, which would read as Cancel.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // The list shows each entry as the program writes it; the any-case
    // pattern group behind it stays out of sight.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !req.overwritePrompt);
    dlg.setAcceptMode(req.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(req.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!req.filter.isEmpty())
        dlg.setNameFilters(AnyCaseNameFilters(req.filter));
    if (!req.startFolder.isEmpty()) {
        // A folder that is gone (moved, or a remembered one): its nearest
        // existing parent, never its name in the file name box.
        QString folder = QDir::cleanPath(req.startFolder);
        while (!QFileInfo(folder).isDir() && folder != QDir::rootPath() && !folder.isEmpty())
            folder = QFileInfo(folder).absolutePath();
        dlg.setDirectory(folder);
    }
    if (!req.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(req.defaultSuffix);
    dlg.selectFile(req.fileName);
}

void InstallWidgetPresenters() {
    SetMessageBoxPresenter(showBox);
    SetFileDialogPresenter(showFileDialog);
}

} // namespace platform

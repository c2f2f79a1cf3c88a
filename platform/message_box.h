#pragma once
// Modal message boxes. Every message the program shows goes through here, so
// that the widget layer presents it and tests can script the answer and read
// the exact text. The button and icon flags and the answers keep their Win32
// values, which the program's logic compares against.
#include "platform/win_types.h"

#include <QString>

#include <functional>
#include <vector>

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace platform {

struct MessageBoxRequest {
    QString text;
    QString caption; // empty: the program's name
    UINT type = MB_OK;
};

// Who shows the box. The widget layer installs a QMessageBox presenter at
// start-up; without one (model tests, batch printing) the default answer is
// returned and the text is written to standard error.
using MessageBoxPresenter = std::function<int(const MessageBoxRequest &)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
MessageBoxPresenter CurrentMessageBoxPresenter();

// The answer a box gives when nobody is asked: OK, Yes or Retry as its first
// button, or the default button when MB_DEFBUTTON2/3 say so.
int DefaultAnswer(UINT type);

// Once the run is being ended from outside nobody is there to answer: from
// then on a box is not shown and gives at once the answer that goes no
// further (Cancel, No, Abort; OK for a plain note). Modal dialogs are
// refused the same way. Tests switch it back off.
void EndQuestions(bool ended = true);
bool QuestionsEnded();
int HoldingBackAnswer(UINT type);

// Shows a box and returns the answer (IDOK, IDYES, ...).
int AfxMessageBox(const QString &text, UINT type = MB_OK | MB_ICONEXCLAMATION);
int MessageBox(const QString &text, const QString &caption, UINT type);

// While a page is being painted no box may appear: messages raised meanwhile
// are kept and shown once the caller ends the deferral.
class DeferMessageBoxes {
public:
    DeferMessageBoxes();
    ~DeferMessageBoxes();
    DeferMessageBoxes(const DeferMessageBoxes &) = delete;
    DeferMessageBoxes &operator=(const DeferMessageBoxes &) = delete;
    // Shows what was held back (each with its default answer) and stops deferring.
    void release();

private:
    bool m_active = true;
};

// The name the program calls itself in captions and messages.
QString ProductName();

} // namespace platform

/*
 * Offers search, replace and replace-all over one shared path: each button's handler calls Press()
 * with its own message, and Press() validates both boxes, updates both histories and sends a
 * FindRequest. The strings behind the request live only as long as that call. Closing takes
 * another way, storing the options and telling the frame, which later calls Destroy().
 */
#include "shell/dialogs/replace_dlg.h"

#include "platform/messages.h"
#include "platform/sjis.h"
#include "shell/dialogs/find_history.h"
#include "view/form_view/search_records.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <optional>

namespace {
// Shared by both boxes: editable, and with Qt's own insertion off, so that new entries come only
// from AddToHistory.
QComboBox *MakeCombo(QWidget *parent, const char *id) {
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(id));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(220);
    return combo;
}
} // namespace

CReplaceDlg::CReplaceDlg(platform::MessageTarget *notify, platform::MessageTarget *frame,
                         std::vector<std::string> *findHistory, std::vector<std::string> *replaceHistory,
                         int matchCase, int curField, QWidget *parent)
    : QDialog(parent), m_bMatchCase(matchCase), m_bCurField(curField), m_pNotifyWnd(notify), m_pFrame(frame),
      m_pFindHistory(findHistory), m_pReplaceHistory(replaceHistory) {
    setObjectName(QStringLiteral("280"));
    setWindowTitle(QString::fromUtf8("文字列の置換"));
    setModal(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString::fromUtf8("検索文字列:"), this), 0, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("置換文字列:"), this), 1, 0);
    m_cbFind = MakeCombo(this, "1172");
    m_cbReplace = MakeCombo(this, "1019");
    grid->addWidget(m_cbFind, 0, 1);
    grid->addWidget(m_cbReplace, 1, 1);
    m_chkMatchCase = new QCheckBox(QString::fromUtf8("大文字と小文字を区別する"), this);
    m_chkMatchCase->setObjectName(QStringLiteral("1171"));
    m_chkCurField = new QCheckBox(QString::fromUtf8("カレントフィールドのみ検索する"), this);
    m_chkCurField->setObjectName(QStringLiteral("1175"));
    grid->addWidget(m_chkMatchCase, 2, 0, 1, 2);
    grid->addWidget(m_chkCurField, 3, 0, 1, 2);
    struct Button {
        const char *text, *id;
        void (CReplaceDlg::*handler)();
    };
    // The order here is the order on screen from top to bottom, and the first entry becomes the
    // default button that Enter presses.
    const Button buttons[] = {{"次を検索", "1", &CReplaceDlg::OnOK},
                              {"置換", "1173", &CReplaceDlg::OnReplace},
                              {"一括置換", "1174", &CReplaceDlg::OnReplaceAll},
                              {"閉じる", "2", &CReplaceDlg::OnCancel}};
    int row = 0;
    for (const Button &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QString::fromLatin1(b.id));
        button->setDefault(row == 0);
        // Copied so that the lambda holds the member pointer by value; the table is gone once the
        // constructor returns.
        const auto handler = b.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        grid->addWidget(button, row++, 2);
    }
    if (m_pFindHistory)
        FillHistoryCombo(m_cbFind, *m_pFindHistory, true);
    if (m_pReplaceHistory)
        FillHistoryCombo(m_cbReplace, *m_pReplaceHistory, true);
    m_chkMatchCase->setChecked(m_bMatchCase != 0);
    m_chkCurField->setChecked(m_bCurField != 0);
    m_cbFind->setFocus();
}

CReplaceDlg::~CReplaceDlg() = default;

// Both texts must convert before either history changes, so a refused replacement leaves the
// search history untouched too. The replacement is checked even for a plain search.
void CReplaceDlg::Press(UINT msg, bool withReplacement) {
    m_bMatchCase = m_chkMatchCase->isChecked() ? 1 : 0;
    m_bCurField = m_chkCurField->isChecked() ? 1 : 0;
    const std::optional<std::string> find = SearchBoxText(m_cbFind);
    if (!find || find->empty())
        return;
    const std::optional<std::string> replacement = SearchBoxText(m_cbReplace);
    if (!replacement)
        return;
    AddToHistory(m_pFindHistory, m_cbFind, *find, true);
    // An empty replacement is remembered like any other text.
    AddToHistory(m_pReplaceHistory, m_cbReplace, *replacement, true);
    // Like the find dialog, the request points at local copies and no member is used after the
    // send.
    const std::string findCopy = *find, replaceCopy = *replacement;
    FindRequest request;
    request.bMatchCase = m_bMatchCase;
    request.bCurFieldOnly = m_bCurField;
    request.pszFind = findCopy.c_str();
    // A plain search passes null, while an empty replacement passes a pointer to an empty string,
    // so the receiver can tell the two apart.
    request.pszReplace = withReplacement ? replaceCopy.c_str() : nullptr;
    // UM_FINDNEXT goes out with wParam 1 from this dialog and with 0 from the find dialog; the two
    // replace messages carry 0.
    platform::SendMessage(m_pNotifyWnd, msg, msg == UM_FINDNEXT ? 1 : 0, platform::ToLParam(&request));
}

void CReplaceDlg::OnOK() { Press(UM_FINDNEXT, false); }
void CReplaceDlg::OnReplace() { Press(UM_REPLACE, true); }
void CReplaceDlg::OnReplaceAll() { Press(UM_REPLACEALL, true); }

void CReplaceDlg::OnCancel() {
    // Stored before the send so the frame finds the current options while it handles the message.
    m_bMatchCase = m_chkMatchCase->isChecked() ? 1 : 0;
    m_bCurField = m_chkCurField->isChecked() ? 1 : 0;
    platform::SendMessage(m_pFrame, UM_ENDREPLACE);
}

void CReplaceDlg::closeEvent(QCloseEvent *event) {
    // The window may not close itself; as with the close button, the frame is only notified.
    event->ignore();
    OnCancel();
}

void CReplaceDlg::Destroy() {
    hide();
    deleteLater();
}

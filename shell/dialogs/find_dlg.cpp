/*
 * Gathers a search text with two options and, on each press of the search button, sends them to
 * the view as one FindRequest. The history vector is not owned here; it is updated before the
 * send, because after SendMessage the dialog may already be on its way out. Closing, by whatever
 * route, only stores the options and tells the frame; the window stays until Destroy() is called.
 */
#include "shell/dialogs/find_dlg.h"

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

CFindDlg::CFindDlg(platform::MessageTarget *notify, platform::MessageTarget *frame, std::vector<std::string> *history,
                   int matchCase, int curField, QWidget *parent)
    : QDialog(parent), m_bMatchCase(matchCase), m_bCurField(curField), m_pNotifyWnd(notify), m_pFrame(frame),
      m_pHistory(history) {
    setObjectName(QStringLiteral("171"));
    setWindowTitle(QString::fromUtf8("文字列の検索"));
    setModal(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString::fromUtf8("検索文字列:"), this), 0, 0);
    m_cbFind = new QComboBox(this);
    m_cbFind->setObjectName(QStringLiteral("1172"));
    m_cbFind->setEditable(true);
    // Stops Qt from adding the typed text on Enter. AddToHistory is the one place that adds
    // entries, which keeps the list and the history in step.
    m_cbFind->setInsertPolicy(QComboBox::NoInsert);
    m_cbFind->setMinimumWidth(220);
    grid->addWidget(m_cbFind, 0, 1);
    m_chkMatchCase = new QCheckBox(QString::fromUtf8("大文字と小文字を区別する"), this);
    m_chkMatchCase->setObjectName(QStringLiteral("1171"));
    m_chkCurField = new QCheckBox(QString::fromUtf8("カレントフィールドのみ検索する"), this);
    m_chkCurField->setObjectName(QStringLiteral("1175"));
    grid->addWidget(m_chkMatchCase, 1, 0, 1, 2);
    grid->addWidget(m_chkCurField, 2, 0, 1, 2);
    auto *ok = new QPushButton(QString::fromUtf8("次を検索"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto *close = new QPushButton(QString::fromUtf8("閉じる"), this);
    close->setObjectName(QStringLiteral("2"));
    grid->addWidget(ok, 0, 2);
    grid->addWidget(close, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });

    if (m_pHistory)
        FillHistoryCombo(m_cbFind, *m_pHistory, false);
    m_chkMatchCase->setChecked(m_bMatchCase != 0);
    m_chkCurField->setChecked(m_bCurField != 0);
    m_cbFind->setFocus();
}

CFindDlg::~CFindDlg() = default;

void CFindDlg::ReadControls() {
    m_bMatchCase = m_chkMatchCase->isChecked() ? 1 : 0;
    m_bCurField = m_chkCurField->isChecked() ? 1 : 0;
}

void CFindDlg::OnOK() {
    ReadControls();
    // Without a value SearchBoxText has already shown its message; an empty text ends silently.
    // Nothing is sent or remembered in either case.
    const std::optional<std::string> find = SearchBoxText(m_cbFind);
    if (!find || find->empty())
        return;
    AddToHistory(m_pHistory, m_cbFind, *find, false);
    // Copies held for the call only: the dialog may be gone when the view
    // has answered.
    const std::string findCopy = *find;
    FindRequest request;
    request.bMatchCase = m_bMatchCase;
    request.bCurFieldOnly = m_bCurField;
    request.pszFind = findCopy.c_str();
    platform::SendMessage(m_pNotifyWnd, UM_FINDNEXT, 0, platform::ToLParam(&request));
}

void CFindDlg::OnCancel() {
    // The options are read before the send so that m_bMatchCase and m_bCurField are current while
    // the frame handles the message.
    ReadControls();
    platform::SendMessage(m_pFrame, UM_ENDFIND);
}

void CFindDlg::closeEvent(QCloseEvent *event) {
    // Refusing the event keeps Qt from hiding the window by itself; the frame is asked instead.
    event->ignore();
    OnCancel();
}

void CFindDlg::Destroy() {
    // Hidden at once, since deleteLater() acts only when control is back in the event loop.
    hide();
    deleteLater();
}

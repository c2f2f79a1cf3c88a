// The frame's longer tasks: scanning a new form, the manual skew prompt, the
// rotate drop-down, help and the update check.
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window_layer/modal_dialog.h"
#include "platform/window_layer/popup_menu.h"
#include "shell/frame/main_frame.h"

#include "shell/app/test_hooks.h"
#include "shell/dialogs/find_dlg.h"
#include "shell/dialogs/replace_dlg.h"
#include "shell/help/help_file.h"
#include "shell/help/update_check.h"
#include "shell/help/version_info.h"
#include "shell/scan/new_scanner.h"
#include "shell/app/vorlan_app.h"
#include "view/commands/command_ids.h"
#include "view/dialogs/skew_correct_dlg.h"
#include "view/form_view/view_modes.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

namespace {

// The resolutions the setup dialog offers and the ones chosenScanDpi accepts, so a value added
// here is offered and honoured at once. The default must stay in the list, or the setup dialog
// would find no entry to preselect for it.
constexpr int kScanResolutions[] = {200, 300, 400, 600};
constexpr int kDefaultScanDpi = 300;
constexpr int kScanButtonPollMs = 1000;

const char *const kMsgNoScanner = "スキャナが見つかりません\r\nスキャナの接続と設定を確認してください";
const char *const kMsgScanFailed = "スキャナから画像を読み込めませんでした";

// Returned as a temporary built in place: QSettings cannot be copied, which also means a caller
// may name the result but not pass it on by value.
QSettings scannerSettings() {
    return QSettings(QStringLiteral("Corvenalia"), QStringLiteral("luminaris"));
}

// Takes the stored value only when it is in the list, so a hand-edited setting never reaches the
// scanner. 600 stays 600; 350, or text that toInt turns into 0, gives 300.
int chosenScanDpi() {
    int dpi = scannerSettings().value(QStringLiteral("Scanner/Resolution"), kDefaultScanDpi).toInt();
    for (int r : kScanResolutions)
        if (r == dpi)
            return dpi;
    return kDefaultScanDpi;
}

// This file's texts are UTF-8 literals.
QString tr8(const char *text) {
    return QString::fromUtf8(text);
}

void showMessage(const char *text) {
    platform::AfxMessageBox(tr8(text), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// Returns null when the scanner layer does not start. The object is kept but the started flag
// stays false, so the next call tries again.
CNewScanner *CMainFrame::Scanner() {
    // SANE is started on first use: its network backends can take seconds to
    // answer, which must not delay every start of the program.
    if (!m_scanner)
        m_scanner = std::make_unique<CNewScanner>();
    if (!m_bScannerStarted) {
        if (!m_scanner->Startup())
            return nullptr;
        m_bScannerStarted = true;
        m_scanner->SetWorkFolder(m_app.WorkFolderPath() + "/");
        // With no saved device the source is left alone, and StartScan falls back to the first
        // device listed.
        const std::string saved = scannerSettings().value(QStringLiteral("Scanner/Device")).toString().toStdString();
        if (!saved.empty())
            m_scanner->SelectSource(saved);
        // The button is polled only from the first successful start on, since PollScanButton
        // itself never starts the scanner. The timer is made once and belongs to the frame.
        if (!m_pScanButtonTimer) {
            m_pScanButtonTimer = new QTimer(this);
            connect(m_pScanButtonTimer, &QTimer::timeout, this, [this] { PollScanButton(); });
            m_pScanButtonTimer->start(kScanButtonPollMs);
        }
    }
    return m_scanner.get();
}

void CMainFrame::OnFileScan() {
    StartScan(true);
}

// Starts the scan and returns while it runs; progress, end and pages arrive later through the two
// callbacks and OnScannedPage. With askFirst the user may keep the open form, and that is settled
// before the scanner is touched.
void CMainFrame::StartScan(bool askFirst) {
    if (askFirst && m_view.commands && !m_view.commands->ConfirmDiscard())
        return;
    CNewScanner *scanner = Scanner();
    // The device list is asked for only when no source is selected, so a remembered scanner skips
    // the search.
    if (!scanner || (scanner->Source().empty() && scanner->Devices().empty())) {
        showMessage(kMsgNoScanner);
        return;
    }
    if (scanner->IsScanning())
        return;
    if (scanner->Source().empty())
        scanner->SelectSource(scanner->Devices().front().name);

    // Window-modal, so the form cannot be edited meanwhile. Auto-close and auto-reset are off
    // because reaching 100 percent need not be the end of the job; finishedFn removes the dialog.
    auto *progress = new QProgressDialog(tr8("スキャンしています..."),
                                         tr8("キャンセル"), 0, 100, this);
    progress->setObjectName(QStringLiteral("ScanProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    connect(progress, &QProgressDialog::canceled, this, [scanner] { scanner->Cancel(); });
    // The dialog is a child of the frame and may be gone before a callback comes; the guarded
    // pointer then reads null and the callback skips it.
    QPointer<QProgressDialog> guard(progress);
    auto progressFn = [guard](int percent) {
        if (guard)
            guard->setValue(percent);
    };
    auto finishedFn = [guard](platform::ScanStatus status) {
        if (guard)
            guard->deleteLater();
        // Only a failure gets a message: a cancelled scan was the user's own choice.
        if (status == platform::ScanStatus::Failed)
            showMessage(kMsgScanFailed);
        ReportScanEnded(status == platform::ScanStatus::Done        ? "done"
                        : status == platform::ScanStatus::Cancelled ? "cancelled"
                                                                    : "failed");
    };
    // Pages come to the frame first, so one that arrives while a dialog is
    // open waits until the view can take it.
    if (!scanner->Scan(this, chosenScanDpi(), progressFn, finishedFn)) {
        // The scan never began, so the dialog is deleted directly, and the guard in both callbacks
        // turns null.
        delete progress;
        showMessage(kMsgScanFailed);
        return;
    }
    progress->show();
}

// Copies the page's path into the queue before anything else can run, then tries to deliver at
// once. A null path is ignored.
LRESULT CMainFrame::OnScannedPage(int dpi, const char *path) {
    if (!path)
        return 0;
    m_queuedPages.emplace_back(dpi, path); // the name is valid only during the send
    DeliverQueuedPages();
    return 0;
}

void CMainFrame::DeliverQueuedPages() {
    if (m_queuedPages.empty())
        return;
    // Without a view no one will take the pages, so their files are deleted here along with the
    // queue entries.
    if (!m_view.target) {
        for (const auto &page : m_queuedPages)
            std::remove(page.second.c_str());
        m_queuedPages.clear();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    // The scan's own progress dialog is modal too and is excepted by its object name; otherwise
    // pages would wait until the scan ended. Renaming it in StartScan means changing this line.
    // Any other modal window postpones delivery by 200 ms at a time, and a retry that finds the
    // queue already emptied just returns.
    if (modal && modal->objectName() != QLatin1String("ScanProgress")) {
        QTimer::singleShot(200, this, [this] { DeliverQueuedPages(); });
        return;
    }
    // The queue is moved to a local first: the view may open a dialog while handling a page, and a
    // page arriving then appends to m_queuedPages, which would invalidate a loop over it. The
    // clear() gives the moved-from vector a definite empty state.
    auto pages = std::move(m_queuedPages);
    m_queuedPages.clear();
    for (const auto &[dpi, file] : pages)
        platform::SendMessage(m_view.target, UM_SCANNEDIMAGE, static_cast<WPARAM>(dpi),
                              platform::ToLParam(file.c_str()));
}

// Runs every second, so the cheap refusals come before the device is asked anything. During a
// scan, under a modal window or while the frame is busy, the button is not read.
void CMainFrame::PollScanButton() {
    // The scanner's own button starts a scan; the view asks about the open
    // form when the page arrives.
    if (!m_scanner || !m_bScannerStarted || m_scanner->IsScanning() || QApplication::activeModalWidget() ||
        isBusy())
        return;
    if (m_scanner->HasScanButton() && m_scanner->ScanButtonPressed())
        StartScan(false);
}

void CMainFrame::OnScannerSetup() {
    CNewScanner *scanner = Scanner();
    if (!scanner) {
        showMessage(kMsgNoScanner);
        return;
    }
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("ScannerSetup"));
    dlg.setWindowTitle(tr8("スキャナ設定"));
    auto *devices = new QComboBox(&dlg);
    devices->setObjectName(QStringLiteral("ScannerDevice"));
    for (const platform::ScanDevice &d : scanner->Devices()) {
        const QString label = QString::fromStdString(d.vendor + " " + d.model + " (" + d.name + ")");
        devices->addItem(label, QString::fromStdString(d.name));
        // Qt makes the first item added current, so a source that is not in the list shows the
        // first device instead, and OK then selects that one.
        if (d.name == scanner->Source())
            devices->setCurrentIndex(devices->count() - 1);
    }
    auto *resolution = new QComboBox(&dlg);
    resolution->setObjectName(QStringLiteral("ScannerResolution"));
    for (int r : kScanResolutions) {
        resolution->addItem(QStringLiteral("%1 dpi").arg(r), r);
        if (r == chosenScanDpi())
            resolution->setCurrentIndex(resolution->count() - 1);
    }
    auto *form = new QFormLayout(&dlg);
    form->addRow(tr8("スキャナ(&S):"), devices);
    form->addRow(tr8("解像度(&R):"), resolution);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr8("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    if (platform::RunModalDialog(dlg) != QDialog::Accepted)
        return;
    QSettings settings = scannerSettings();
    // With no devices listed the index is -1: the stored device is kept and only the resolution is
    // saved.
    if (devices->currentIndex() >= 0) {
        const QString name = devices->currentData().toString();
        scanner->SelectSource(name.toStdString());
        settings.setValue(QStringLiteral("Scanner/Device"), name);
    }
    settings.setValue(QStringLiteral("Scanner/Resolution"), resolution->currentData().toInt());
}

void CMainFrame::OnImageRotateMenu() {
    QMenu menu(this);
    const std::pair<const char *, UINT> items[] = {
        {"左90度", ID_IMAGE_ROTATE_LEFT}, {"右90度", ID_IMAGE_ROTATE_RIGHT},   {"180度", ID_IMAGE_ROTATE_180},
        {"自動補正", ID_IMAGE_DESKEW_AUTO}, {"手動補正...", ID_IMAGE_DESKEW_MANUAL}};
    for (const auto &[text, id] : items)
        menu.addAction(tr8(text))->setData(id);
    // Under the image bar's fourth button, where the rotate button sits.
    QPoint at = mapToGlobal(QPoint(0, 0));
    // With fewer than four actions, or no widget for the fourth, the menu opens at the frame's
    // top-left corner. Inserting a button earlier in the bar shifts index 3 to another one.
    if (m_wndImageBar && m_wndImageBar->actions().size() >= 4)
        if (QWidget *button = m_wndImageBar->widgetForAction(m_wndImageBar->actions().at(3)))
            at = button->mapToGlobal(QPoint(0, button->height()));
    // Null means the menu was dismissed. A choice goes through OnCommand by its ID.
    if (QAction *chosen = platform::TrackPopupMenu(menu, at))
        OnCommand(chosen->data().toUInt());
}

void CMainFrame::OnEditFind() {
    if (m_pFindDlg || !m_view.target)
        return;
    auto *dlg = new CFindDlg(m_view.target, this, &m_app.m_saFindHistory, m_app.m_bFindMatchCase,
                             m_app.m_bFindCurField, this);
    m_pFindDlg = dlg;
    dlg->show();
    // The reply to UM_SETMODE is the mode being left, packed into one number; it is kept for
    // RestoreSavedMode when the dialog ends.
    m_nFindSavedMode = static_cast<int32_t>(platform::SendMessage(m_view.target, UM_SETMODE, MODE_FIND, -1));
    dlg->raise();
    dlg->activateWindow();
}

void CMainFrame::OnEditReplace() {
    if (m_pReplaceDlg || !m_view.target)
        return;
    auto *dlg = new CReplaceDlg(m_view.target, this, &m_app.m_saFindHistory, &m_app.m_saReplaceHistory,
                                m_app.m_bFindMatchCase, m_app.m_bFindCurField, this);
    m_pReplaceDlg = dlg;
    dlg->show();
    // A full snapshot first, so the replacements can be undone together.
    platform::SendMessage(m_view.target, UM_RECORDUNDO, 5);
    m_nReplaceSavedMode = static_cast<int32_t>(platform::SendMessage(m_view.target, UM_SETMODE, MODE_FIND, -1));
    dlg->raise();
    dlg->activateWindow();
}

// The options are read back while the dialog still exists, so the next search starts with them.
// With no dialog open this returns early, so a repeated end message does not restore the mode
// twice.
LRESULT CMainFrame::OnEndFind() {
    auto *dlg = dynamic_cast<CFindDlg *>(m_pFindDlg.data());
    if (!dlg)
        return 0;
    m_app.m_bFindMatchCase = dlg->m_bMatchCase;
    m_app.m_bFindCurField = dlg->m_bCurField;
    m_pFindDlg = nullptr;
    dlg->Destroy(); // deferred: the message may come from the dialog's own handler
    RestoreSavedMode(m_nFindSavedMode);
    return 0;
}

LRESULT CMainFrame::OnEndReplace() {
    auto *dlg = dynamic_cast<CReplaceDlg *>(m_pReplaceDlg.data());
    if (!dlg)
        return 0;
    m_app.m_bFindMatchCase = dlg->m_bMatchCase;
    m_app.m_bFindCurField = dlg->m_bCurField;
    m_pReplaceDlg = nullptr;
    dlg->Destroy();
    RestoreSavedMode(m_nReplaceSavedMode);
    return 0;
}

LRESULT CMainFrame::OnFindHit() {
    for (QWidget *dlg : {m_pFindDlg.data(), m_pReplaceDlg.data()})
        if (dlg) {
            dlg->raise();
            dlg->activateWindow();
        }
    return 0;
}

void CMainFrame::OnDeskewManual() {
    // One prompt at a time: a second command brings the open one forward, and m_nSkewSavedMode is
    // not overwritten with MODE_SKEW.
    if (m_pSkewDlg) {
        m_pSkewDlg->activateWindow();
        m_pSkewDlg->setFocus();
        return;
    }
    auto *dlg = new CSkewCorrectDlg(this);
    dlg->m_pOwner = m_view.target;
    m_pSkewDlg = dlg;
    dlg->show();
    m_nSkewSavedMode = static_cast<int32_t>(platform::SendMessage(m_view.target, UM_SETMODE, MODE_SKEW, -1));
}

LRESULT CMainFrame::OnEndSkew() {
    if (!m_pSkewDlg)
        return 0;
    // The message may come from inside the dialog's own button handler.
    m_pSkewDlg->hide();
    m_pSkewDlg->deleteLater();
    m_pSkewDlg = nullptr;
    RestoreSavedMode(m_nSkewSavedMode);
    return 0;
}

// Unpacks the mode from the low 16 bits and its value from the high 16, sign-extended through
// int16_t. 0x00020003 gives mode 3, value 2; 0xFFFF0003 gives mode 3, value -1, which a plain
// shift and mask would turn into 65535.
void CMainFrame::RestoreSavedMode(int32_t saved) {
    const auto mode = static_cast<WPARAM>(saved & 0xFFFF);
    const auto value = static_cast<LPARAM>(static_cast<int16_t>((saved >> 16) & 0xFFFF));
    platform::SendMessage(m_view.target, UM_SETMODE, mode, value);
    // The task's window is gone: the keys and the accelerators are the
    // form's again, wherever the desktop would have put the activation.
    activateWindow();
}

void CMainFrame::OnHelpTopics() {
    OpenHelp(ExecutableFolder());
}

void CMainFrame::OnAutoUpdate() {
    RunUpdateCheck(ProgramBuildTag(), UpdateServerSetting());
}

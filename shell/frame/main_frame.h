#pragma once
// The program's only top-level window: menus, keys and toolbars made from the
// command table, the status bar, the splitter with the form view and the
// attribute panel, and the window and bar layout kept across runs.
#include "model/settings/env_settings.h"
#include "platform/message_target.h"
#include "shell/frame/command_table.h"
#include "shell/frame/form_view_parts.h"
#include "view/form_view/view_host.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CVorlanApp;
class CMainSplitter;
class CTextToolBar;
class CFormatToolBar;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QToolBar;

// Identity of each bar. The field-operations and format bars share one id in
// the resources; here each has its own, and the settings file keeps them by
// position as before.
constexpr unsigned kMainBarId = 59400;
constexpr unsigned kImageBarId = 59401;
constexpr unsigned kFieldBarId = 59402;
constexpr unsigned kFormatBarId = 59403;
constexpr unsigned kRecordBarId = 59404;

// The canvas and the in-place field editor, found by object name.
constexpr char kCanvasObjectName[] = "PictView";
constexpr char kFieldEditorObjectName[] = "9996"; // the in-place editor's control id

// The status bar panes after the message pane.
enum StatusPane { PaneDpi, PaneSize, PaneZoom, PaneRecord, PaneCount };

class CNewScanner;
class QTimer;

class CMainFrame : public QMainWindow, public platform::MessageTarget, public IViewFrame {
  public:
    CMainFrame(CVorlanApp &app, FormViewFactory viewFactory, AttrPanelFactory panelFactory = {});
    ~CMainFrame() override;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // While a modeless task runs the user cannot close the window; the
    // program's own closing roads (exit, signals, session end) still can.
    void EnableCloseItem(bool enable) override { m_bCloseEnabled = enable; }
    bool IsCloseItemEnabled() const { return m_bCloseEnabled; }

    // Routing of a command: the view's own entries, the frame's single
    // entries, the frame's ranges (passed on to the view), the application.
    // False when no entry took it.
    bool OnCommand(UINT id);
    void OnForwardCommand(UINT id);

    // The update pass: every action's enabled and checked state from its
    // rule, and the status panes.
    void UpdateCommandStates();
    CommandState StateOf(UINT id) const;
    void UpdateStatusPanes();

    // Tab, Enter and Delete on the canvas (the application calls this first
    // for every key press).
    BOOL PreTranslateMessage(QObject *receiver, QKeyEvent *key);

    void RestoreWindowRect();
    void SaveBarState(const QToolBar *bar, BarState &state) const;
    void RestoreBarStates(const EnvSettings &env);
    void SaveBarStates(EnvSettings &env) const;
    void SetupMainToolBarButtons();

    // The action of a command id, or null; the built menu bar.
    QAction *Action(UINT id) const;
    QString StatusPaneText(StatusPane pane) const;
    QString MessagePaneText() const;
    CMainSplitter *Splitter() const { return m_wndSplitter; }
    const FormViewParts &View() const { return m_view; }

    static QString FormatZoom(int percentTimes100);

    // Builds a menu resource's popups into a menu bar with this frame's actions.
    void BuildMenu(QMenuBar &bar, MenuResource menu);

    QStatusBar *m_wndStatusBar = nullptr;
    CTextToolBar *m_wndMainBar = nullptr;
    QToolBar *m_wndImageBar = nullptr;
    CFormatToolBar *m_wndFormatBar = nullptr;
    QToolBar *m_wndFieldBar = nullptr;
    QToolBar *m_wndRecordBar = nullptr;
    CMainSplitter *m_wndSplitter = nullptr;
    bool m_bCloseEnabled = true;
    BOOL m_bMinTrackValid = 0;
    QSize m_sizeMinTrack;
    int32_t m_nOpenSource = 1;
    BOOL m_bToolbarText = 1;
    BOOL m_bFontEchoGuard = 0;
    UINT m_nBoldId = 0;
    UINT m_nItalicId = 0;
    QPointer<QWidget> m_pFindDlg, m_pReplaceDlg;
    int32_t m_nSavedMode = 0;
    // Each modeless dialog keeps the mode it replaced, so closing one never
    // brings back the mode another one saved.
    int32_t m_nFindSavedMode = 0;
    int32_t m_nReplaceSavedMode = 0;
    int32_t m_nSkewSavedMode = 0;
    std::unique_ptr<CNewScanner> m_scanner;
    bool m_bScannerStarted = false;
    std::vector<std::pair<int, std::string>> m_queuedPages; // pages that came while a dialog was up
    QTimer *m_pScanButtonTimer = nullptr;
    QPointer<QWidget> m_pSkewDlg, m_pPrintScaleDlg;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void createActions();
    void createStatusBar();
    void createToolBars();
    QToolBar *createBar(QToolBar *bar, const char *objectName, const QString &caption, Toolbar kind,
                        Qt::ToolBarAreas allowed);
    void fillBar(QToolBar *bar, Toolbar kind);
    void connectFormatBoxes();
    void applyFirstRunLayout();
    void buildMenu(QWidget *into, std::span<const MenuNode> nodes);
    QToolBar *barOfToggle(UINT id) const;
    bool isBusy() const;
    bool isCommandKey(const QKeyEvent *key) const;
    bool saveKeyOnReadOnlyForm(const QKeyEvent *key);
    bool isFront() const;
    void toggleStatusBar();

    // Command handlers (main_frame_commands.cpp).
    void runFrameEntry(UINT id);
    CommandState frameRule(UINT id) const;
    void OnFileScan();
    void OnNewFromSource(int source);
    void OnFormatColor();
    void OnScannerSetup();
    void OnImageRotateMenu();
    void OnPaperOffset();
    void OnSettings();
    void OnToggleTransparent();
    void OnToggleTextInset();
    void OnEditFind();
    void OnEditReplace();
    void OnFilePrintSetup();
    void OnPrintTextOnly(BOOL textOnly);
    void OnDeskewManual();
    void OnEditClear();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();
    void OnToggleBar(UINT id);
    void OnToggleButtonText();
    void OnSelectAll();
    void OnPrintScale();
    void OnHelpTopics();
    void OnToggleFieldOrder();
    void OnAutoUpdate();
    // Scanning, manual skew, help and update (main_frame_tasks.cpp).
    CNewScanner *Scanner();
    void StartScan(bool askFirst);
    LRESULT OnScannedPage(int dpi, const char *path);
    void DeliverQueuedPages();
    void PollScanButton();
    void RestoreSavedMode(int32_t saved);
    LRESULT OnEndFind();
    LRESULT OnEndReplace();
    LRESULT OnFindHit();
    LRESULT OnEndSkew();
    LRESULT OnEndPrintScale();

    CVorlanApp &m_app;
    FormViewParts m_view;
    AttrPanelParts m_panel;
    std::map<UINT, QAction *> m_actions;
    QLabel *m_messagePane = nullptr;
    QLabel *m_panes[PaneCount] = {};
    QTimer *m_idleTimer = nullptr;
};

// The frame around the given view with the stand-in panel, wired to the
// application's key handling; what main() hands the application as its
// main-window factory.
QWidget *CreateMainFrame(CVorlanApp &app, FormViewFactory viewFactory, AttrPanelFactory panelFactory = {});

/*
 * Builds the top-level window and carries commands between the user, the view and the application
 * object. One QAction per table entry is shared by menus and shortcuts; a trigger goes through
 * OnCommand, which offers it to the view first and then tries the frame's own routes. In the other
 * direction messages such as font and check changes arrive in OnMessage, while a timer polls the
 * view for command states and status texts. Window, bar and input-method settings are taken from
 * the application object at construction and handed back in closeEvent. Construction order
 * matters: actions before menus, and the minimum size before the window is placed.
 */
#include "shell/frame/main_frame.h"

#include "model/records/record_store.h"
#include "shell/scan/new_scanner.h"

#include "platform/ime/ime.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "shell/frame/command_icons.h"
#include "shell/frame/command_routing.h"
#include "shell/frame/edit_window.h"
#include "shell/frame/frame_toolbars.h"
#include "shell/frame/main_splitter.h"
#include "shell/frame/stand_in_panes.h"
#include "shell/frame/window_placement.h"
#include "shell/app/vorlan_app.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace {

// The length is passed on because a string_view need not end in a null character.
QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Ids whose actions show a check mark or a pressed button.
constexpr unsigned kCheckableIds[] = {
    ID_MODE_INPUT,          ID_MODE_FIELD,       ID_MODE_FIELD_ORDER,   ID_FIELD_TEXT_INSET,
    ID_VIEW_TRANSPARENT,    ID_VIEW_FIELD_ORDER, ID_VIEW_OPERATION_BAR, ID_VIEW_FIELD_BAR,
    ID_VIEW_IMAGE_BAR,      ID_VIEW_RECORD_BAR,  ID_VIEW_FORMAT_BAR,    ID_VIEW_ATTR_PANEL,
    ID_VIEW_PRINTABLE_AREA, ID_TOOL_ZOOM,        ID_TOOL_SCROLL,        ID_NEW_FROM_SCANNER,
    ID_NEW_FROM_FILE,       ID_FORMAT_BOLD,      ID_FORMAT_ITALIC,      ID_PRINT_TEXT_ONLY,
    ID_PRINT_WITH_IMAGE,    ID_VIEW_BUTTON_TEXT, ID_VIEW_STATUS_BAR,    ID_CHECK_TOGGLE,
};

// The keys that Qt's text widgets would keep for themselves; the frame
// routes them as its commands instead.
bool isFrameClipboardKey(const QKeyEvent *key) {
    // The sequence holds key and modifiers together, so only exact combinations match:
    // Ctrl+Shift+C is not taken for Ctrl+C.
    const QKeySequence seq(key->keyCombination());
    for (const char *k :
         {"Ctrl+C", "Ctrl+Ins", "Ctrl+V", "Shift+Ins", "Ctrl+X", "Ctrl+Z", "Alt+Backspace", "Ctrl+A"})
        if (seq == QKeySequence(QString::fromLatin1(k)))
            return true;
    return false;
}

// Widest expected text of each pane, used only to measure its minimum width. The order must be
// that of StatusPane, as in the texts array of UpdateStatusPanes.
const char *const kStatusWidthTexts[PaneCount] = {"解像度 nnn dpi", "幅 x 高さ nnnn x nnnn mm", "nn.nn% 表示",
                                                  "nnn / nnn"};

} // namespace

CMainFrame::CMainFrame(CVorlanApp &app, FormViewFactory viewFactory, AttrPanelFactory panelFactory)
    : m_app(app) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("ルミナリス"));
    setWindowIcon(ProgramIcon());
    // Every window of the program, a dialog opened without a parent too.
    QApplication::setWindowIcon(windowIcon());

    // buildMenu looks its entries up in m_actions and skips ids it does not find, so the actions
    // have to exist before any menu is built.
    createActions();
    BuildMenu(*menuBar(), MenuResource::Menu128);
    createStatusBar();
    createToolBars();

    // The client: the splitter with the view and the panel.
    m_nOpenSource = m_app.m_env.nOpenSource;
    m_wndSplitter = new CMainSplitter(this);
    setCentralWidget(m_wndSplitter);
    // Without a factory m_view keeps its null pointers, which is why later code tests
    // m_view.target or m_view.commands before using them.
    if (viewFactory)
        m_view = viewFactory(m_wndSplitter);
    m_panel = panelFactory ? panelFactory(m_wndSplitter) : CreateStandInAttrPanel(m_wndSplitter);
    // The splitter gets a left widget in any case; without a view it is an empty one.
    QWidget *left = m_view.widget ? m_view.widget : new QWidget(m_wndSplitter);
    m_wndSplitter->SetPanes(left, m_view.target, m_panel.widget, m_panel.target);
    // Registered before either pane is reported ready below, so that the second report can place
    // the window.
    m_wndSplitter->SetOnBothReady([this] { RestoreWindowRect(); });

    // The input method of the frame window as it was left last time.
    platform::AttachImeContext(this);
    // Three cases: a stored 0 closes the input method, a stored conversion mode other than -1
    // opens it and sets both modes, and otherwise (open, but no mode recorded) the context is left
    // alone. closeEvent tests the same condition before reading back.
    if (m_app.m_nImeOpen == 0) {
        ImeSetOpenStatus(this, FALSE);
    } else if (m_app.m_nImeConversion != -1) {
        ImeSetOpenStatus(this, TRUE);
        ImeSetConversionStatus(this, static_cast<DWORD>(m_app.m_nImeConversion),
                               static_cast<DWORD>(m_app.m_nImeSentence));
    }

    // Installed on the application object, so the filter sees the events of widgets in other
    // windows as well; eventFilter has to sort those out itself.
    qApp->installEventFilter(this);
    m_idleTimer = new QTimer(this);
    // Command states are polled five times a second, so a change in the view shows up without the
    // view having to announce it.
    m_idleTimer->setInterval(200);
    connect(m_idleTimer, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
    m_idleTimer->start();

    // The panes are ready as soon as they exist: the smallest window is the
    // one they were made in, and the window is then placed.
    resize(800, 560);
    // Has to come after the resize to 800 x 560, whose size becomes the minimum, and before the
    // larger resize, which would otherwise be recorded instead.
    platform::SendMessage(this, UM_SETMINTRACKSIZE);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QSize avail = screen->availableGeometry().size();
        resize(std::min(1100, avail.width()), std::min(780, avail.height()));
    }
    // With both panes reported, the splitter's callback runs RestoreWindowRect, which relies on
    // the minimum size recorded above.
    m_wndSplitter->SetPaneReady(kPaneReadyView);
    m_wndSplitter->SetPaneReady(kPaneReadyPanel);
    UpdateCommandStates();
}

// The filter goes first so that no event reaches a half-destroyed frame. The dialogs are held by
// QPointer, so one that is already gone reads as null and the delete does nothing.
CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    for (QPointer<QWidget> *dlg : {&m_pFindDlg, &m_pReplaceDlg, &m_pSkewDlg, &m_pPrintScaleDlg})
        delete dlg->data();
}

// Makes one action per table entry, with the frame as parent. Text falls back from menu text to
// tool tip to status text, so a command without a menu entry still has a readable name.
void CMainFrame::createActions() {
    for (const CommandDef &def : CommandTable()) {
        QString text = fromUtf8(!def.menuText.empty() ? def.menuText : ToolTipOf(def));
        if (text.isEmpty())
            text = fromUtf8(StatusTextOf(def));
        auto *action = new QAction(text, this);
        action->setData(def.id);
        action->setStatusTip(fromUtf8(StatusTextOf(def)));
        QString tip = fromUtf8(ToolTipOf(def));
        action->setToolTip(tip.isEmpty() ? fromUtf8(StatusTextOf(def)) : tip);
        // The icon text is what a tool button shows when texts are on; without this Qt would
        // derive it from the menu text.
        action->setIconText(action->toolTip());
        action->setIcon(CommandIcon(def.id));
        action->setIconVisibleInMenu(false);
        // One command may have several keys: "Ctrl+C;Ctrl+Ins" gives two sequences, and an empty
        // string gives an empty list and so no shortcut.
        QList<QKeySequence> keys;
        for (const QString &k : fromUtf8(def.keys).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            keys << QKeySequence(k, QKeySequence::PortableText);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        if (std::find(std::begin(kCheckableIds), std::end(kCheckableIds), def.id) != std::end(kCheckableIds))
            action->setCheckable(true);
        const UINT id = def.id;
        // Qt flips a checkable action before it emits triggered. The update after the command puts
        // the check back to the real state, for instance when the command was refused. setChecked
        // does not emit triggered, so this cannot loop.
        connect(action, &QAction::triggered, this, [this, id] {
            OnCommand(id);
            UpdateCommandStates();
        });
        addAction(action); // keys work whether or not a menu shows the action
        m_actions[id] = action;
    }
}

QAction *CMainFrame::Action(UINT id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::BuildMenu(QMenuBar &bar, MenuResource menu) {
    buildMenu(&bar, MenuLayout(menu));
}

// Recurses into popups and adds the same action objects wherever an id occurs, so one state update
// serves all the menus that show it. An id without an action is left out silently.
void CMainFrame::buildMenu(QWidget *into, std::span<const MenuNode> nodes) {
    for (const MenuNode &node : nodes) {
        switch (node.kind) {
        case MenuNode::Item:
            if (QAction *a = Action(node.id))
                into->addAction(a);
            break;
        case MenuNode::Separator: {
            auto *sep = new QAction(into);
            sep->setSeparator(true);
            into->addAction(sep);
            break;
        }
        case MenuNode::Popup: {
            auto *popup = new QMenu(fromUtf8(node.text), into);
            // Refreshed on opening too, so that a menu does not show states up to one timer
            // interval old.
            connect(popup, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
            buildMenu(popup, node.children);
            into->addAction(popup->menuAction());
            break;
        }
        }
    }
}

void CMainFrame::createStatusBar() {
    m_wndStatusBar = statusBar();
    m_wndStatusBar->setObjectName(QStringLiteral("StatusBar"));
    m_messagePane = new QLabel(QStringLiteral("ﾚﾃﾞｨ"), m_wndStatusBar);
    m_messagePane->setIndent(4);
    // The stretch of 1 gives this pane all the spare width, while the permanent panes keep to the
    // right. Qt covers normal widgets such as this one while a temporary message is shown, but not
    // the permanent ones.
    m_wndStatusBar->addWidget(m_messagePane, 1);
    for (int i = 0; i < PaneCount; ++i) {
        auto *pane = new QLabel(m_wndStatusBar);
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::StyledPanel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QString::fromUtf8(kStatusWidthTexts[i])) +
                              12);
        m_wndStatusBar->addPermanentWidget(pane);
        m_panes[i] = pane;
    }
}

QString CMainFrame::StatusPaneText(StatusPane pane) const {
    return m_panes[pane]->text();
}

// Returns what the user sees: a temporary message, such as the status tip of a hovered menu item,
// hides the label's own text.
QString CMainFrame::MessagePaneText() const {
    QString tip = m_wndStatusBar->currentMessage();
    return tip.isEmpty() ? m_messagePane->text() : tip;
}

// Takes the zoom in hundredths of a percent and drops trailing zeros: 10000 gives "100%", 5050
// gives "50.5%" and 3333 gives "33.33%", each followed by the suffix. Zero or less gives an empty
// text.
QString CMainFrame::FormatZoom(int p) {
    if (p <= 0)
        return {};
    if (p % 100 == 0)
        return QStringLiteral("%1% 表示").arg(p / 100);
    if (p % 10 == 0)
        return QStringLiteral("%1.%2% 表示").arg(p / 100).arg((p % 100) / 10);
    // The remainder is padded to two digits, or 10005 would read 100.5 instead of 100.05.
    return QStringLiteral("%1.%2% 表示").arg(p / 100).arg(p % 100, 2, 10, QLatin1Char('0'));
}

// Asks the view for each value and leaves a pane blank when there is no view or the answer is 0.
// The two-element buffer is shared by the queries and zeroed between them, so no value carries
// over from one pane to the next.
void CMainFrame::UpdateStatusPanes() {
    platform::MessageTarget *view = m_view.target;
    int v[2] = {0, 0};
    QString dpi, size, record;
    if (view && platform::SendMessage(view, UM_GETDPI, 0, platform::ToLParam(v)))
        dpi = QStringLiteral("解像度 %1 dpi").arg(v[0]);
    v[0] = v[1] = 0;
    if (view && platform::SendMessage(view, UM_GETIMAGESIZEMM, 0, platform::ToLParam(v)))
        size = QStringLiteral("幅 x 高さ %1 x %2 mm").arg(v[0]).arg(v[1]);
    v[0] = v[1] = 0;
    if (view && platform::SendMessage(view, UM_GETRECORDPOS, 0, platform::ToLParam(v)))
        record = QStringLiteral("%1 / %2").arg(v[0]).arg(v[1]);
    QString zoom =
        view ? FormatZoom(static_cast<int>(platform::SendMessage(view, UM_GETZOOMPERCENT))) : QString();
    const QString texts[PaneCount] = {dpi, size, zoom, record};
    // This runs on each timer tick, so a label is touched only when its text differs, which spares
    // needless repaints.
    for (int i = 0; i < PaneCount; ++i)
        if (m_panes[i]->text() != texts[i])
            m_panes[i]->setText(texts[i]);
}

bool CMainFrame::isBusy() const {
    return m_view.target && platform::SendMessage(m_view.target, UM_GETBUSYSTATE) != 0;
}

bool CMainFrame::isFront() const {
    return isActiveWindow();
}

// Finds a command's enabled and checked state by the kind of rule in its table entry. It only
// reads, so it may be called at any time after the status bar exists. An unknown id, or a view
// rule without a view, yields the default state.
CommandState CMainFrame::StateOf(UINT id) const {
    const CommandDef *def = FindCommand(id);
    if (!def)
        return {};
    switch (def->stateKind) {
    case StateKind::None:
        // A command without an update rule is enabled, unless its entry says that nothing handles
        // it.
        return {def->runBy != RunBy::Nothing, false};
    case StateKind::View:
        return m_view.commands ? m_view.commands->UpdateState(def->viewRule) : CommandState{};
    case StateKind::FrameCheckView: {
        CommandState st = m_view.commands ? m_view.commands->UpdateState(def->viewRule) : CommandState{};
        // Enabling comes from the view but the check mark from the application's settings, so the
        // mark is right even while the command is disabled.
        st.checked = m_app.m_env.bShowPrintArea != 0;
        return st;
    }
    case StateKind::Frame:
        return frameRule(id);
    case StateKind::Framework:
        // isHidden is used rather than isVisible, which would also be false while the frame itself
        // is not shown.
        return {true, !m_wndStatusBar->isHidden()};
    }
    return {};
}

void CMainFrame::UpdateCommandStates() {
    for (auto &[id, action] : m_actions) {
        CommandState st = StateOf(id);
        if (action->isEnabled() != st.enabled)
            action->setEnabled(st.enabled);
        // Bold and italic show the selection's state, which the view sets
        // (UM_CHECKBOLD, UM_CHECKITALIC); a click toggles them.
        const bool setByView = id == m_nBoldId || id == m_nItalicId;
        if (action->isCheckable() && !setByView && action->isChecked() != st.checked)
            action->setChecked(st.checked);
    }
    if (m_wndFormatBar) {
        m_wndFormatBar->m_wndFontName->setEnabled(StateOf(ID_FORMAT_FONTNAME).enabled);
        m_wndFormatBar->m_wndFontSize->setEnabled(StateOf(ID_FORMAT_FONTSIZE).enabled);
    }
    UpdateStatusPanes();
}

// Tries the routes in a fixed order and stops at the first that takes the id, so a command the
// view handles itself never reaches the frame's entries. It does not test whether the command is
// enabled; callers other than the actions must do so. Returns false when no route knows the id.
bool CMainFrame::OnCommand(UINT id) {
    if (m_view.commands && m_view.commands->OnViewCommand(id))
        return true;
    if (std::find(kFrameSingleEntries.begin(), kFrameSingleEntries.end(), id) != kFrameSingleEntries.end()) {
        runFrameEntry(id);
        return true;
    }
    if (id == kFrameworkStatusBarToggle) {
        toggleStatusBar();
        return true;
    }
    for (const CommandRange &range : kFrameForwardRanges) {
        if (range.contains(id)) {
            // The command counts as handled even without a view, in which case OnForwardCommand
            // does nothing.
            OnForwardCommand(id);
            return true;
        }
    }
    if (id == ID_APP_ABOUT) {
        m_app.OnAppAbout();
        return true;
    }
    return false;
}

void CMainFrame::OnForwardCommand(UINT id) {
    if (m_view.commands)
        m_view.commands->ExecuteCommand(id);
}

void CMainFrame::toggleStatusBar() {
    m_wndStatusBar->setVisible(m_wndStatusBar->isHidden());
}

// Receives what the view, the panes and the dialogs report. Queries answer through the return
// value, and an unknown message returns 0.
LRESULT CMainFrame::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_SETMINTRACKSIZE:
        // Only the first report counts: later ones may come from a maximised window.
        if (!m_bMinTrackValid) {
            m_sizeMinTrack = size();
            m_bMinTrackValid = TRUE;
            setMinimumSize(m_sizeMinTrack);
        }
        return 0;
    case UM_RESTOREBARS:
        RestoreBarStates(m_app.m_env);
        return 0;
    case UM_ISBOLDCHECKED:
        return Action(m_nBoldId) && Action(m_nBoldId)->isChecked() ? 1 : 0;
    case UM_ISITALICCHECKED:
        return Action(m_nItalicId) && Action(m_nItalicId)->isChecked() ? 1 : 0;
    case UM_CHECKBOLD:
        // setChecked emits no triggered signal, so showing the selection's state does not run the
        // bold command again.
        if (QAction *a = Action(m_nBoldId))
            a->setChecked(wParam == 1);
        return 0;
    case UM_CHECKITALIC:
        if (QAction *a = Action(m_nItalicId))
            a->setChecked(wParam == 1);
        return 0;
    case UM_SHOWFONTNAME: {
        QComboBox *box = m_wndFormatBar->m_wndFontName;
        const char *face = platform::FromLParam<const char>(lParam);
        QString name = face ? platform::SjisToQString(face) : QString();
        // Changing the box fires the handlers from connectFormatBoxes, which would send the font
        // back to the view as if the user had chosen it. The guard makes them return at once.
        m_bFontEchoGuard = TRUE;
        // MatchFixedString ignores case. A face not in the list gives -1, which clears the
        // selection, and its name is then written into the edit field.
        int index = box->findText(name, Qt::MatchFixedString);
        box->setCurrentIndex(index);
        if (index < 0)
            box->setEditText(name);
        m_bFontEchoGuard = FALSE;
        return 0;
    }
    case UM_SHOWFONTSIZE: {
        QComboBox *box = m_wndFormatBar->m_wndFontSize;
        // Turns a size into a list position: 12 becomes index 6 and 72 becomes 66. A size of 0
        // becomes -6, is out of range and leaves the box blank.
        int index = static_cast<int>(wParam) - kFirstFontSize;
        m_bFontEchoGuard = TRUE;
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
        if (box->currentIndex() < 0)
            box->setEditText({}); // mixed sizes show blank
        m_bFontEchoGuard = FALSE;
        return 0;
    }
    case UM_ENDFIND:
        return OnEndFind();
    case UM_ENDREPLACE:
        return OnEndReplace();
    case UM_FINDHIT:
        return OnFindHit();
    case UM_ENDSKEW:
        return OnEndSkew();
    case UM_SCANNEDIMAGE:
        return OnScannedPage(static_cast<int>(wParam), platform::FromLParam<const char>(lParam));
    case UM_ENDPRINTSCALE:
        return OnEndPrintScale();
    case UM_PAPEROFFSETDLG:
        OnPaperOffset();
        return 0;
    default:
        return 0;
    }
}

// Sends the user's choices in the two boxes to the view. The handlers do nothing while
// m_bFontEchoGuard is set, that is, while the program itself changes a box.
void CMainFrame::connectFormatBoxes() {
    QComboBox *name = m_wndFormatBar->m_wndFontName;
    QComboBox *size = m_wndFormatBar->m_wndFontSize;
    connect(name, &QComboBox::currentIndexChanged, this, [this, name](int index) {
        if (m_bFontEchoGuard || index < 0)
            return;
        // No value means the name cannot be written in Shift-JIS, and nothing is sent. The string
        // lives only until this handler returns, so the pointer in the message is good only during
        // the call.
        std::optional<std::string> face = platform::QStringToSjis(name->currentText());
        if (face)
            platform::SendMessage(m_view.target, UM_SETFONTNAME, 0, platform::ToLParam(face->c_str()));
    });
    connect(size, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_bFontEchoGuard || index < 0)
            return;
        platform::SendMessage(m_view.target, UM_SETFONTSIZE, static_cast<WPARAM>(index + kFirstFontSize));
    });
    connect(size, &QComboBox::editTextChanged, this, [this, size](const QString &text) {
        if (m_bFontEchoGuard)
            return;
        // Typed sizes take effect as soon as the text equals a list entry. For "12", the "1"
        // matches nothing, then "12" is found at index 6 and the view is sent 6 + 6 = 12.
        int index = size->findText(text, Qt::MatchExactly);
        if (index < 0)
            return;
        // The guard keeps the currentIndexChanged handler from sending the same size a second
        // time.
        m_bFontEchoGuard = TRUE;
        size->setCurrentIndex(index);
        m_bFontEchoGuard = FALSE;
        platform::SendMessage(m_view.target, UM_SETFONTSIZE, static_cast<WPARAM>(index + kFirstFontSize));
        if (QLineEdit *edit = size->lineEdit()) {
            // Selecting an entry may leave the text marked. With the cursor at the end the next
            // digit is appended, so "1" can still follow "1" or "2" follow "7".
            edit->deselect();
            edit->setCursorPosition(static_cast<int>(edit->text().size()));
        }
    });
}

void CMainFrame::RestoreWindowRect() {
    RECT rc = m_app.GetMainWndRect();
    QList<QRect> screens;
    for (QScreen *s : QGuiApplication::screens())
        screens << s->availableGeometry();
    // A -1 in left or top means no position is stored, and the window is centred on the first
    // screen. Otherwise width and height are raised to the recorded minimum: a stored width of 700
    // with a minimum of 800 gives 800.
    if (rc.left != -1 && rc.top != -1) {
        int w = std::max<int>(rc.right - rc.left, m_bMinTrackValid ? m_sizeMinTrack.width() : 0);
        int h = std::max<int>(rc.bottom - rc.top, m_bMinTrackValid ? m_sizeMinTrack.height() : 0);
        setGeometry(ClampToScreens(QRect(rc.left, rc.top, w, h), screens));
    } else if (!screens.isEmpty()) {
        move(CentredOn(screens.first(), frameGeometry().size()));
    }
}

// Runs in two halves: first the tests that may refuse the close, which change no settings, then
// the transfer of the window's state to the application object.
void CMainFrame::closeEvent(QCloseEvent *event) {
    // Only a close from the window system is spontaneous, so the program's own close() still works
    // while closing is disabled.
    if (!m_bCloseEnabled && event->spontaneous()) {
        event->ignore();
        return;
    }
    // The view has the last word: an answer of 0 keeps the window open.
    if (m_view.target && platform::SendMessage(m_view.target, UM_QUERYCLOSE) == 0) {
        event->ignore();
        return;
    }
    // The desktop's input method cannot be read here: the frame's context only
    // holds what was set at start, so it is read back only then, and a state
    // never recorded stays unrecorded.
    if (m_app.m_nImeOpen == 0 || m_app.m_nImeConversion != -1) {
        BOOL open = m_app.m_nImeOpen;
        ImeGetOpenStatus(this, open);
        DWORD conversion = static_cast<DWORD>(m_app.m_nImeConversion);
        DWORD sentence = static_cast<DWORD>(m_app.m_nImeSentence);
        ImeGetConversionStatus(this, conversion, sentence);
        m_app.m_nImeOpen = open;
        // A closed input method was never given the stored modes: they are
        // kept as read, not replaced by the context's defaults.
        if (open) {
            m_app.m_nImeConversion = static_cast<int32_t>(conversion);
            m_app.m_nImeSentence = static_cast<int32_t>(sentence);
        }
    }

    EnvSettings &env = m_app.m_env;
    env.nOpenSource = m_nOpenSource;
    env.bStatusBar = m_wndStatusBar->isHidden() ? 0 : 1;
    env.bToolbarText = m_bToolbarText;

    QRect r = geometry();
    m_app.m_bMaximized = 0;
    bool minimized = isMinimized();
    if (minimized || isMaximized()) {
        // The rectangle to store is the one the window returns to, not the maximised or minimised
        // one. Both states can hold at once, for a window minimised while maximised, so they are
        // tested separately.
        r = normalGeometry();
        if (isMaximized())
            m_app.m_bMaximized = 1;
    }
    // A minimised window saved its bars when it was minimised.
    if (!(minimized && !m_app.m_bMaximized))
        SaveBarStates(env);
    if (r.isValid())
        m_app.SetMainWndRect(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    m_idleTimer->stop();
    event->accept();
}

// Qt sends this event after the state has changed, so isMinimized already tells the new state.
void CMainFrame::changeEvent(QEvent *event) {
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        SaveBarStates(m_app.m_env);
    QMainWindow::changeEvent(event);
}

// Sees keys ahead of the focused widget and returns TRUE for those it has used up. Keys are left
// alone unless the focus lies in this very window, so dialogs keep their own Tab, Enter and
// Delete.
BOOL CMainFrame::PreTranslateMessage(QObject *, QKeyEvent *key) {
    if (key->type() != QEvent::KeyPress || !isFront())
        return FALSE;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return FALSE;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (AsEditWindow(focus) || !m_view.target || focus->objectName() != QLatin1String(kCanvasObjectName))
            return FALSE;
        // Tab and Enter go to the next field, Shift with either to the previous one. Qt usually
        // reports Shift+Tab as Key_Backtab, hence both tests.
        bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        platform::SendMessage(m_view.target, back ? UM_PREVFIELD : UM_NEXTFIELD);
        return TRUE;
    }
    case Qt::Key_Delete:
        if (AsEditWindow(focus) || !m_view.target || key->modifiers() != Qt::NoModifier)
            return FALSE;
        // Calling OnCommand directly bypasses the action's disabled state, so the busy state is
        // asked for here.
        if (platform::SendMessage(m_view.target, UM_GETBUSYSTATE) != 0)
            return FALSE;
        OnCommand(ID_EDIT_CLEAR);
        return TRUE;
    default:
        return saveKeyOnReadOnlyForm(key) ? TRUE : FALSE;
    }
}

bool CMainFrame::saveKeyOnReadOnlyForm(const QKeyEvent *key) {
    // The save command stays greyed for a form whose files cannot be
    // written, but its key is not lost without a word: the save's own road
    // says why nothing can be saved there and offers another name.
    const QAction *save = Action(ID_FILE_SAVE_DOCUMENT);
    // An enabled save action gets its key through the normal shortcut, so only the disabled case
    // is handled here.
    if (!save || save->isEnabled() || !save->shortcuts().contains(QKeySequence(key->keyCombination())) ||
        !m_view.target || !m_view.commands)
        return false;
    const auto *store = reinterpret_cast<const CRecordStore *>(platform::SendMessage(m_view.target, UM_GETRECORDSTORE));
    // The key is used only if the read-only store is the reason for the greyed command: a missing
    // store, a busy view or a form without what NeedFields asks for leaves it unhandled.
    if (!store || !store->m_bReadOnly || platform::SendMessage(m_view.target, UM_GETBUSYSTATE) != 0 ||
        !m_view.commands->UpdateState(ViewStateRule::NeedFields).enabled)
        return false;
    m_view.commands->ExecuteCommand(ID_FILE_SAVE_DOCUMENT);
    return true;
}

// findChildren searches the whole tree below the frame, so actions owned by menus, bars and panes
// count too. A disabled command does not claim its key, which then stays with the editor.
bool CMainFrame::isCommandKey(const QKeyEvent *key) const {
    const QKeySequence seq(key->keyCombination());
    for (const QAction *action : findChildren<QAction *>())
        if (action->isEnabled() && action->shortcuts().contains(seq))
            return true;
    return false;
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event) {
    // In the in-place field editor the command keys win, as accelerators do
    // over an edit control: Ctrl+M still switches the mode while typing.
    const auto isFieldEditor = [watched] { return watched->objectName() == QLatin1String(kFieldEditorObjectName); };
    // Qt sends ShortcutOverride before it tries the shortcuts; a widget that accepts it gets the
    // key as plain input. Returning true hides the event from the widget and ignoring it lets the
    // shortcut run. The window test leaves edits in dialogs their own clipboard keys.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this &&
        (isFrameClipboardKey(static_cast<QKeyEvent *>(event)) ||
         (isFieldEditor() && isCommandKey(static_cast<QKeyEvent *>(event))))) {
        // Not taken by the text widget: the frame's clipboard commands run,
        // and they decide whether the edit or the view gets the key.
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QWidget *CreateMainFrame(CVorlanApp &app, FormViewFactory viewFactory, AttrPanelFactory panelFactory) {
    auto *frame = new CMainFrame(app, std::move(viewFactory), std::move(panelFactory));
    QPointer<CMainFrame> guard(frame);
    // The application object may keep this function longer than the frame lives. The QPointer
    // turns null when the frame is deleted, and the function then returns false, leaving the key
    // to normal handling.
    app.SetKeyPreTranslator([guard](QObject *receiver, QKeyEvent *key) {
        return guard && guard->PreTranslateMessage(receiver, key);
    });
    return frame;
}

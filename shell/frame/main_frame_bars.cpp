// The frame's five toolbars: building them from the command table, their
// first-run layout, and their layout saved in and restored from the settings.
#include "shell/frame/frame_toolbars.h"
#include "shell/frame/main_frame.h"

#include <QAction>
#include <QStatusBar>

#include <algorithm>
#include <vector>

namespace {

// The main bar's button texts (index, text).
const std::pair<int, const char *> kMainButtonTexts[] = {{0, "開く"},       {2, "作成ﾓｰﾄﾞ"}, {3, "入力ﾓｰﾄﾞ"},
                                                         {5, "プレビュー"}, {6, "印刷"},     {8, "保存"}};

// An area without a case of its own, including the no-area value Qt gives for a bar outside the
// layout, is stored as top, so a saved style always gets some alignment.
DWORD alignBits(Qt::ToolBarArea area) {
    switch (area) {
    case Qt::LeftToolBarArea:
        return kBarAlignLeft;
    case Qt::RightToolBarArea:
        return kBarAlignRight;
    case Qt::BottomToolBarArea:
        return kBarAlignBottom;
    default:
        return kBarAlignTop;
    }
}

// Reads back what alignBits wrote. The bits are tested in the order bottom, left, right and the
// first one set wins; a style with none of them counts as top.
Qt::ToolBarArea areaOf(DWORD barStyle) {
    if (barStyle & kBarAlignBottom)
        return Qt::BottomToolBarArea;
    if (barStyle & kBarAlignLeft)
        return Qt::LeftToolBarArea;
    if (barStyle & kBarAlignRight)
        return Qt::RightToolBarArea;
    return Qt::TopToolBarArea;
}

} // namespace

// The actions must exist before this runs, because fillBar looks each button up by command id. All
// five bar members must be set before applyFirstRunLayout at the end, which uses every one of
// them.
void CMainFrame::createToolBars() {
    constexpr Qt::ToolBarAreas all = Qt::AllToolBarAreas;
    m_wndMainBar = new CTextToolBar(this);
    createBar(m_wndMainBar, "MainBar", QStringLiteral("操作"), Toolbar::Main,
              Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // Must follow createBar, which gives each bar 20 by 20 icons.
    m_wndMainBar->setIconSize(QSize(24, 24));
    m_wndFieldBar =
        createBar(new QToolBar(this), "FieldBar", QStringLiteral("ﾌｨｰﾙﾄﾞ操作"), Toolbar::Field, all);
    m_wndImageBar = createBar(new QToolBar(this), "ImageBar", QStringLiteral("画像編集"), Toolbar::Image,
                              Qt::LeftToolBarArea);
    m_wndRecordBar =
        createBar(new QToolBar(this), "RecordBar", QStringLiteral("ﾚｺｰﾄﾞ操作"), Toolbar::Record, all);
    // The member is set before createBar is called because fillBar takes the font name and size
    // boxes from m_wndFormatBar while it fills this same bar.
    m_wndFormatBar = new CFormatToolBar(QString(), this);
    createBar(m_wndFormatBar, "FormatBar", QStringLiteral("書式"), Toolbar::Format, all);
    m_nBoldId = ID_FORMAT_BOLD;
    m_nItalicId = ID_FORMAT_ITALIC;
    connectFormatBoxes();
    // Puts the buttons into the main bar, which createBar left empty.
    SetupMainToolBarButtons();
    applyFirstRunLayout();
}

QToolBar *CMainFrame::createBar(QToolBar *bar, const char *objectName, const QString &caption, Toolbar kind,
                                Qt::ToolBarAreas allowed) {
    bar->setObjectName(QString::fromLatin1(objectName));
    bar->setWindowTitle(caption);
    bar->setAllowedAreas(allowed);
    bar->setIconSize(QSize(20, 20));
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->toggleViewAction()->setVisible(false); // the View menu's own items toggle the bars
    // The main bar is skipped because SetupMainToolBarButtons fills it, and does so again whenever
    // its texts change.
    if (kind != Toolbar::Main)
        fillBar(bar, kind);
    return bar;
}

// An id of 0 in the table stands for a separator, and the two font ids place the format bar's own
// boxes instead of buttons. An id for which the frame has no action is passed over without a
// message.
void CMainFrame::fillBar(QToolBar *bar, Toolbar kind) {
    for (unsigned id : ToolbarButtons(kind)) {
        if (id == 0)
            bar->addSeparator();
        else if (id == ID_FORMAT_FONTNAME)
            bar->addWidget(m_wndFormatBar->m_wndFontName);
        else if (id == ID_FORMAT_FONTSIZE)
            bar->addWidget(m_wndFormatBar->m_wndFontSize);
        else if (QAction *a = Action(id))
            bar->addAction(a);
    }
}

// Empties and refills the bar each time, so it can be called again at any moment without doubling
// buttons. The text toggle, the source choice and the restored settings all come through here.
void CMainFrame::SetupMainToolBarButtons() {
    m_wndMainBar->clear();
    fillBar(m_wndMainBar, Toolbar::Main);
    // Old texts go first, so with m_bToolbarText at 0 none are left, and otherwise only the listed
    // buttons have one.
    m_wndMainBar->RemoveButtonTexts();
    if (m_bToolbarText)
        for (const auto &[index, text] : kMainButtonTexts)
            m_wndMainBar->SetButtonText(index, QString::fromUtf8(text));
    // Texts change the width the bar needs, so it is resized to its new size hint.
    m_wndMainBar->adjustSize();
}

// All bars are taken out before any is added, so the result depends only on the order of the calls
// below and not on where the bars were.
void CMainFrame::applyFirstRunLayout() {
    // Main bar with the records bar to its right; below them the field bar
    // with the format bar to its right; the image bar on the left.
    for (QToolBar *bar : std::initializer_list<QToolBar *>{m_wndMainBar, m_wndRecordBar, m_wndFormatBar,
                                                           m_wndFieldBar, m_wndImageBar})
        removeToolBar(bar);
    addToolBar(Qt::TopToolBarArea, m_wndMainBar);
    addToolBar(Qt::TopToolBarArea, m_wndRecordBar);
    // Starts the second row; without it the field and format bars would join the first one.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndFieldBar);
    addToolBar(Qt::TopToolBarArea, m_wndFormatBar);
    addToolBar(Qt::LeftToolBarArea, m_wndImageBar);
    // removeToolBar also hides a bar, so each has to be shown again after it is placed.
    for (QToolBar *bar : std::initializer_list<QToolBar *>{m_wndMainBar, m_wndRecordBar, m_wndFormatBar,
                                                           m_wndFieldBar, m_wndImageBar})
        bar->show();
}

// Changes only the visible bit and the alignment bits of the two style words; the other bits stay
// as they were loaded.
void CMainFrame::SaveBarState(const QToolBar *bar, BarState &state) const {
    // isHidden tells whether the bar itself was hidden, so the answer is still right while the
    // frame is not on the screen.
    state.dwStyle =
        bar->isHidden() ? (state.dwStyle & ~kBarVisibleStyle) : (state.dwStyle | kBarVisibleStyle);
    state.bFloating = bar->isFloating() ? 1 : 0;
    state.dwBarStyle =
        (state.dwBarStyle & ~kBarAlignMask) | alignBits(toolBarArea(const_cast<QToolBar *>(bar)));
    // A floating bar is a window of its own, so its position is already in screen coordinates; a
    // docked one is a child and has to be mapped. RestoreBarStates compares these values between
    // bars, so they must share one system.
    QPoint topLeft = bar->isFloating() ? bar->pos() : bar->mapToGlobal(QPoint(0, 0));
    // Right and bottom lie just past the bar: a left of 100 and a width of 200 give a right of
    // 300.
    state.rcWindow = RECT{topLeft.x(), topLeft.y(), topLeft.x() + bar->width(), topLeft.y() + bar->height()};
}

void CMainFrame::SaveBarStates(EnvSettings &env) const {
    SaveBarState(m_wndMainBar, env.barMain);
    SaveBarState(m_wndImageBar, env.barImage);
    SaveBarState(m_wndFieldBar, env.barField);
    SaveBarState(m_wndFormatBar, env.barFormat);
    SaveBarState(m_wndRecordBar, env.barRecord);
}

void CMainFrame::RestoreBarStates(const EnvSettings &env) {
    // A left edge of -1 in the main bar's record is taken as no saved layout. The default layout
    // is used then, and the saved status bar and button text flags are not looked at.
    if (env.barMain.rcWindow.left == -1) {
        applyFirstRunLayout();
        return;
    }
    if (!env.bStatusBar)
        m_wndStatusBar->hide();
    if (!env.bToolbarText) {
        m_bToolbarText = 0;
        SetupMainToolBarButtons();
    }
    // Qt cannot float a bar at a given place, so a bar saved floating comes
    // back docked on the side it belonged to. Bars are laid out per side in
    // rows, in the order of their saved positions.
    struct Placed {
        QToolBar *bar;
        const BarState *state;
        Qt::ToolBarArea area;
    };
    std::vector<Placed> placed;
    // The pairs must match those in SaveBarStates, or a bar would take over another one's place.
    for (auto [bar, state] : {std::pair<QToolBar *, const BarState *>{m_wndMainBar, &env.barMain},
                              {m_wndImageBar, &env.barImage},
                              {m_wndFieldBar, &env.barField},
                              {m_wndFormatBar, &env.barFormat},
                              {m_wndRecordBar, &env.barRecord}}) {
        Qt::ToolBarArea area = areaOf(state->dwBarStyle);
        // A saved side the bar may not use is replaced: the main bar allows only top and bottom,
        // so one saved on the left comes back at the top.
        if (!bar->isAreaAllowed(area))
            area = bar == m_wndImageBar ? Qt::LeftToolBarArea : Qt::TopToolBarArea;
        placed.push_back({bar, state, area});
    }
    // Everything is removed first, so that the order of the addToolBar calls below alone decides
    // the places.
    for (const Placed &p : placed)
        removeToolBar(p.bar);
    for (Qt::ToolBarArea area :
         {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea}) {
        const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
        std::vector<Placed> side;
        for (const Placed &p : placed)
            if (p.area == area)
                side.push_back(p);
        // Row coordinate across the side, then position along the row.
        auto row = [horizontal](const Placed &p) {
            return horizontal ? p.state->rcWindow.top : p.state->rcWindow.left;
        };
        auto along = [horizontal](const Placed &p) {
            return horizontal ? p.state->rcWindow.left : p.state->rcWindow.top;
        };
        // Bars equal in both coordinates keep the order of the list above, because the sort is
        // stable.
        std::stable_sort(side.begin(), side.end(), [&](const Placed &a, const Placed &b) {
            return row(a) != row(b) ? row(a) < row(b) : along(a) < along(b);
        });
        // Each bar is compared with the one before it, not with the first of its row. Tops of 60,
        // 62 and 90 differ by 2 and then 28, so the third bar starts a new row.
        for (size_t i = 0; i < side.size(); ++i) {
            // Bars whose rows start more than half a bar apart sit in different rows.
            if (i > 0 && row(side[i]) - row(side[i - 1]) > 12)
                addToolBarBreak(area);
            addToolBar(area, side[i].bar);
        }
    }
    // Comes last because removeToolBar has hidden every bar; the ones that were visible when saved
    // are shown again here.
    for (const Placed &p : placed)
        p.bar->setVisible((p.state->dwStyle & kBarVisibleStyle) != 0);
}

// Returns null for an id that is not a bar toggle. OnToggleBar tests for that; frameRule does not
// need to, since it passes only these five ids.
QToolBar *CMainFrame::barOfToggle(UINT id) const {
    switch (id) {
    case ID_VIEW_OPERATION_BAR:
        return m_wndMainBar;
    case ID_VIEW_FIELD_BAR:
        return m_wndFieldBar;
    case ID_VIEW_IMAGE_BAR:
        return m_wndImageBar;
    case ID_VIEW_RECORD_BAR:
        return m_wndRecordBar;
    case ID_VIEW_FORMAT_BAR:
        return m_wndFormatBar;
    default:
        return nullptr;
    }
}

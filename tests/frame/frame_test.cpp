// The main window around a stand-in view: menus and keys made from the one
// command table, routing, menu states, bars and their layout across a
// restart, the status panes, the format boxes, the splitter and the colour
// menu.
#include "model/records/record_store.h"
#include "platform/messages.h"
#include "platform/window_layer/popup_menu.h"
#include "platform/sjis.h"
#include "shell/frame/color_menu.h"
#include "shell/frame/command_routing.h"
#include "shell/frame/command_table.h"
#include "shell/frame/frame_toolbars.h"
#include "shell/frame/icon_menu.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/main_splitter.h"
#include "shell/frame/window_placement.h"
#include "shell/app/about_dlg.h"
#include "shell/app/settings_file.h"
#include "shell/frame/command_icons.h"
#include "shell/app/vorlan_app.h"
#include "support/test_support.h"
#include "support/test_command_view.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

QString u8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// One line per menu entry: "id", "-" or "[popup text]" ... "]", depth-indented.
void describe(const QList<QAction *> &actions, QStringList &out, const QString &indent = {}) {
    // A submenu's entries are indented two spaces more than its own line, so an entry that slips
    // into or out of a popup changes its line even when the order stays the same.
    for (QAction *a : actions) {
        if (a->isSeparator())
            out << indent + QStringLiteral("-");
        else if (a->menu()) {
            out << indent + QStringLiteral("[") + a->text();
            describe(a->menu()->actions(), out, indent + QStringLiteral("  "));
            out << indent + QStringLiteral("]");
        } else {
            out << indent + QString::number(a->data().toUInt()) + QStringLiteral(" ") + a->text();
        }
    }
}

// Writes the table in the same line format as the overload for actions; the two must stay alike to
// the character, since the tests compare their results directly.
void describe(std::span<const MenuNode> nodes, QStringList &out, const QString &indent = {}) {
    for (const MenuNode &n : nodes) {
        if (n.kind == MenuNode::Separator)
            out << indent + QStringLiteral("-");
        else if (n.kind == MenuNode::Popup) {
            out << indent + QStringLiteral("[") + u8(n.text);
            describe(n.children, out, indent + QStringLiteral("  "));
            out << indent + QStringLiteral("]");
        } else {
            // The text comes from the command table, not from the node, and the result of
            // FindCommand is used unchecked: an id in a menu layout must have a row in the table.
            out << indent + QString::number(n.id) + QStringLiteral(" ") + u8(FindCommand(n.id)->menuText);
        }
    }
}

// The ids of one popup in order, 0 for a separator.
std::vector<unsigned> popupIds(std::span<const MenuNode> menu, int index) {
    // A popup gives 0 just as a separator does, so a 0 in an expected list may be either one. The
    // index is not checked and must lie inside the menu.
    std::vector<unsigned> ids;
    for (const MenuNode &n : menu[index].children)
        ids.push_back(n.kind == MenuNode::Item ? n.id : 0);
    return ids;
}

// SetUp makes the application but no frame, so that a test can first store a window rectangle, ask
// for a frame without a view, or build a second frame as after a restart.
class FrameTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // F5 starts a scan: no scanner backends here, so SANE answers at once.
        static testsupport::TempDir sane;
        setenv("SANE_CONFIG_DIR", sane.path().c_str(), 1);
    }
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        app->SetDefaultSettings();
    }
    // The frame goes while its application is still alive. The presenter is set outside the
    // fixture object and would otherwise carry over into the next test.
    void TearDown() override {
        frame.reset();
        platform::SetPopupMenuPresenter({});
    }

    CMainFrame &makeFrame(bool withView = true) {
        // Reset first, so a frame made without a view does not leave the pointer of an earlier one
        // behind. An empty factory is what makes the frame go without a view.
        view = nullptr;
        FormViewFactory factory;
        if (withView)
            factory = [this](QWidget *parent) {
                view = new TestCommandView(parent);
                return FormViewParts{view, view, view};
            };
        // The new frame is built before reset() deletes the one it replaces, so for a moment both
        // exist; tests that must not have that call frame.reset() themselves.
        frame.reset(static_cast<CMainFrame *>(CreateMainFrame(*app, factory)));
        return *frame;
    }
    // Shortcuts and keyboard focus need an active window, so tests that send keys call this first.
    void showActive() {
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    // Expects showActive() to have run: QApplication::focusWidget() gives null while no window of
    // the program is active.
    void focusCanvas() {
        view->canvas->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), view->canvas);
    }

    std::unique_ptr<CVorlanApp> app;
    TestCommandView *view = nullptr;
    std::unique_ptr<CMainFrame> frame;
};

// ---- The table and the menus made from it ---------------------------------

TEST_F(FrameTest, BuiltMenusEqualTheTableForBothResources) {
    makeFrame();
    for (MenuResource res : {MenuResource::Menu128, MenuResource::Menu163}) {
        // A fresh bar for each resource, so nothing is left over from the menu the frame loaded
        // for itself.
        QMenuBar bar;
        frame->BuildMenu(bar, res);
        QStringList built, wanted;
        describe(bar.actions(), built);
        describe(MenuLayout(res), wanted);
        EXPECT_EQ(built, wanted) << static_cast<int>(res);
    }
    // The loaded menu is 128: its file menu starts with the new-image submenu.
    QStringList loaded, wanted128;
    describe(frame->menuBar()->actions(), loaded);
    describe(MenuLayout(MenuResource::Menu128), wanted128);
    EXPECT_EQ(loaded, wanted128);
}

TEST_F(FrameTest, MenuLayoutsFollowTheResourceOrder) {
    auto m163 = MenuLayout(MenuResource::Menu163);
    auto m128 = MenuLayout(MenuResource::Menu128);
    ASSERT_EQ(m163.size(), 7u);
    ASSERT_EQ(m128.size(), 7u);
    // Written as numbers, not as the names from command_ids.h, so a constant that changes its
    // value fails here instead of changing both sides of the comparison.
    EXPECT_EQ(popupIds(m163, 0), (std::vector<unsigned>{32774, 0, 32775, 32918, 0, 32778, 0, 57609, 57606,
                                                        57607, 32780, 0, 57665}));
    EXPECT_EQ(popupIds(m163, 1), (std::vector<unsigned>{57643, 0, 57635, 57634, 57637, 57632, 0, 32781, 0,
                                                        32782, 32783, 0, 57636, 57641}));
    EXPECT_EQ(popupIds(m163, 6), (std::vector<unsigned>{32828, 0, 32926, 0, 32830, 57664}));
    EXPECT_EQ(popupIds(m128, 0),
              (std::vector<unsigned>{0 /* 新規作成 */, 32774, 0, 32775, 32918, 32773, 0, 32776, 32777, 0,
                                     32778, 0, 57609, 57606, 57607, 0 /* 印刷の設定 */, 32780, 0, 57665}));
    EXPECT_EQ(u8(m128[0].children[0].text), QStringLiteral("新規作成(&N)"));
    EXPECT_EQ(popupIds(m128, 3).front(), 32788u);
    // The update command sits on その他 of both menus, after the settings.
    EXPECT_EQ(popupIds(m128, 6), (std::vector<unsigned>{32828, 0, 32829, 0, 32926, 0, 32830, 57664}));
    // One exit text for both menus: the program's own name.
    EXPECT_EQ(u8(FindCommand(ID_APP_EXIT)->menuText), QStringLiteral("ルミナリスの終了(&X)"));
}

TEST_F(FrameTest, EveryActionCarriesItsIdAndPrompt) {
    makeFrame();
    for (const CommandDef &def : CommandTable()) {
        // Walks the table instead of the menus, so a command that stands in no menu must have its
        // action too.
        QAction *a = frame->Action(def.id);
        ASSERT_NE(a, nullptr) << def.id;
        EXPECT_EQ(a->data().toUInt(), def.id);
        EXPECT_EQ(a->statusTip(), u8(StatusTextOf(def))) << def.id;
    }
    EXPECT_EQ(frame->Action(ID_FILE_PRINT)->toolTip(), QStringLiteral("印刷"));
    // The format the form files are in carries the program's own name.
    for (unsigned id : {ID_FILE_OPEN_DOCUMENT, ID_FILE_SAVE_DOCUMENT, ID_FILE_SAVE_DOCUMENT_AS})
        EXPECT_TRUE(frame->Action(id)->statusTip().startsWith(QStringLiteral("ルミナリス形式"))) << id;
}

TEST_F(FrameTest, TableRunByAgreesWithRouting) {
    // The routing lists and the table's "run by" column describe the same thing.
    for (const CommandDef &def : CommandTable()) {
        // Reads the static lists alone, so no frame is made. A command can stand in the single
        // list and inside a forwarded range at the same time.
        bool single = std::find(kFrameSingleEntries.begin(), kFrameSingleEntries.end(), def.id) !=
                      kFrameSingleEntries.end();
        bool ranged = std::any_of(kFrameForwardRanges.begin(), kFrameForwardRanges.end(),
                                  [&](const CommandRange &r) { return r.contains(def.id); });
        switch (def.runBy) {
        // A dispatcher command must be reached through a range and nothing else; a single entry of
        // the frame for the same id would contradict the column.
        case RunBy::Dispatcher:
            EXPECT_TRUE(ranged && !single) << def.id;
            break;
        // Whether the id also lies in a range is left open here, as the single entry alone is what
        // the column promises.
        case RunBy::FrameThenDispatcher:
            EXPECT_TRUE(single) << def.id;
            break;
        case RunBy::Nothing:
            EXPECT_FALSE(single || ranged) << def.id;
            break;
        // Commands run in other ways are not compared with the lists.
        default:
            break;
        }
    }
}

TEST_F(FrameTest, ToolbarsCarryTheTableCommands) {
    makeFrame();
    struct Case {
        QToolBar *bar;
        Toolbar kind;
        const char *name;
    } cases[] = {{frame->m_wndMainBar, Toolbar::Main, "MainBar"},
                 {frame->m_wndFieldBar, Toolbar::Field, "FieldBar"},
                 {frame->m_wndImageBar, Toolbar::Image, "ImageBar"},
                 {frame->m_wndRecordBar, Toolbar::Record, "RecordBar"},
                 {frame->m_wndFormatBar, Toolbar::Format, "FormatBar"}};
    QSet<QString> names;
    for (const Case &c : cases) {
        names.insert(c.bar->objectName());
        EXPECT_EQ(c.bar->objectName(), QString::fromLatin1(c.name));
        std::vector<unsigned> ids;
        for (QAction *a : c.bar->actions())
            ids.push_back(a->isSeparator() ? 0 : a->data().toUInt());
        std::vector<unsigned> wanted(ToolbarButtons(c.kind).begin(), ToolbarButtons(c.kind).end());
        // The table names ids for the first two places, but the bar has widgets there whose
        // actions carry no id. A wanted 0 is passed over below, so those places count towards the
        // length alone.
        if (c.kind == Toolbar::Format)
            wanted[0] = wanted[1] = 0; // the two boxes stand where their placeholders are
        // Stops at the shorter list, so a bar of the wrong length is reported by the size check
        // after the loop and never read past its end.
        for (size_t i = 0; i < wanted.size() && i < ids.size(); ++i)
            if (wanted[i] != 0) {
                EXPECT_EQ(ids[i], wanted[i]) << c.name << " " << i;
            }
        EXPECT_EQ(ids.size(), wanted.size()) << c.name;
        // Every button has its own image.
        for (QAction *a : c.bar->actions())
            if (!a->isSeparator() && a->data().toUInt() != 0) {
                EXPECT_FALSE(a->icon().isNull()) << a->data().toUInt();
            }
    }
    // A set, so two bars sharing one object name would leave fewer than five.
    EXPECT_EQ(names.size(), 5);
    EXPECT_EQ(frame->m_wndImageBar->allowedAreas(), Qt::LeftToolBarArea);
    EXPECT_EQ(frame->m_wndMainBar->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
}

TEST_F(FrameTest, ImageEraseAndNoiseRemovalAreOnTheImageBarAndTheRotateMenu) {
    makeFrame();
    showActive();
    const QList<QAction *> buttons = frame->m_wndImageBar->actions();
    std::vector<unsigned> ids;
    for (QAction *a : buttons)
        ids.push_back(a->data().toUInt());
    // After the fit button, before undo.
    EXPECT_EQ(ids, (std::vector<unsigned>{ID_TOOL_SCROLL, ID_TOOL_ZOOM, ID_VIEW_FIT_WINDOW, ID_IMAGE_ERASE,
                                          ID_IMAGE_DENOISE, ID_UNDO_BUTTON}));
    // A click on a disabled button does nothing, so the states have to be brought up to date
    // before the buttons are tested and clicked.
    frame->UpdateCommandStates();
    const struct {
        unsigned id;
        const char *tip;
    } cases[] = {{ID_IMAGE_ERASE, "画像の消去"}, {ID_IMAGE_DENOISE, "ノイズ除去"}};
    for (const auto &c : cases) {
        QAction *action = frame->Action(c.id);
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.tip));
        // The click goes to the button on the bar, not to the action, so the test covers the way
        // from the widget through the frame to the view.
        auto *button = qobject_cast<QToolButton *>(frame->m_wndImageBar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << c.id;
        ASSERT_TRUE(button->isEnabled()) << c.id;
        view->executed.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(view->executed, std::vector<UINT>{c.id});
    }
    // 表示 → 画像回転 lists them too.
    const auto menu = MenuLayout(MenuResource::Menu128);
    // Gathered with "or" over the submenu, so the place of the two entries in it does not matter.
    bool erase = false, denoise = false;
    for (const auto &item : menu[5].children)
        if (u8(item.text) == QStringLiteral("画像回転(&E)"))
            for (const auto &sub : item.children) {
                erase = erase || sub.id == ID_IMAGE_ERASE;
                denoise = denoise || sub.id == ID_IMAGE_DENOISE;
            }
    EXPECT_TRUE(erase);
    EXPECT_TRUE(denoise);
}

TEST_F(FrameTest, AButtonsPromptLeavesTheStatusBarWithThePointer) {
    makeFrame();
    showActive();
    QAction *action = frame->Action(ID_FILE_PRINT);
    QWidget *button = frame->m_wndMainBar->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    // Taken before the pointer touches a button; this is the text that has to come back each time.
    const QString idle = frame->MessagePaneText();
    QTest::mouseMove(button, button->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(frame->MessagePaneText(), action->statusTip());
    // Out over the bar's empty end, then over the form.
    QTest::mouseMove(frame->m_wndMainBar, QPoint(frame->m_wndMainBar->width() - 2, 2));
    QApplication::processEvents();
    EXPECT_EQ(frame->MessagePaneText(), idle);
    QTest::mouseMove(button, button->rect().center());
    // Straight from the button to the canvas this time, without a stop on the bar in between.
    QTest::mouseMove(view->canvas, view->canvas->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(frame->MessagePaneText(), idle);
    // A button disabled while the pointer rests on it.
    QTest::mouseMove(button, button->rect().center());
    QApplication::processEvents();
    // Disabled before the pointer moves away, so taking the prompt down must not depend on the
    // button still being enabled.
    action->setEnabled(false);
    QTest::mouseMove(view->canvas, view->canvas->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(frame->MessagePaneText(), idle);
}

TEST_F(FrameTest, TheInputMethodModesReadFromTheSettingsGoBackUnchanged) {
    const struct {
        int32_t open, conversion, sentence;
    } cases[] = {{0, 9, 8}, {1, 9, 8}, {0, -1, 8}};
    for (const auto &c : cases) {
        // Gives a number of its own to each case: 9, 109 and -1.
        SCOPED_TRACE(c.open * 100 + c.conversion);
        testsupport::TempDir dir;
        const std::string file = dir.file("vlf_bsc_env.vle");
        app->m_nImeOpen = c.open;
        app->m_nImeConversion = c.conversion;
        app->m_nImeSentence = c.sentence;
        ASSERT_TRUE(SaveSettingsFile(file, *app));
        // The sentence value is the one taken back from the file; the other two keep what was set
        // above, and closing the frame must leave the three as they are.
        CVorlanSettings read;
        LoadSettingsFile(file, read);
        app->m_nImeSentence = read.m_nImeSentence;
        makeFrame();
        // With the answer 1 the close goes through, so what the frame writes to the application on
        // closing is part of the test.
        view->SetAnswer(UM_QUERYCLOSE, 1);
        frame->close();
        EXPECT_EQ(app->m_nImeOpen, c.open);
        EXPECT_EQ(app->m_nImeConversion, c.conversion);
        EXPECT_EQ(app->m_nImeSentence, c.sentence);
        frame.reset();
    }
}

TEST_F(FrameTest, TheAboutBoxShowsTheProgramsIcon) {
    makeFrame();
    CAboutDlg about(frame.get());
    QLabel *icon = nullptr;
    // Found by its picture, since the label is not looked up by name; a label without one has a
    // null pixmap.
    for (QLabel *label : about.findChildren<QLabel *>())
        if (!label->pixmap().isNull())
            icon = label;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().toImage(), ProgramIcon().pixmap(32, 32).toImage());
    const QImage information =
        about.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32).toImage();
    // The icon must differ from the style's standard information icon at the same size.
    EXPECT_NE(icon->pixmap().toImage(), information);
}

// ---- Routing ---------------------------------------------------------------

TEST_F(FrameTest, RoutingOrderViewEntriesFrameEntriesRangesApplication) {
    makeFrame();
    struct Case {
        // The last two lists tell where the id ended: executed holds what the frame passed to the
        // dispatcher, viewCommands what the view took by its own entry. A handled id that appears
        // in neither, such as ID_EDIT_FIND, was dealt with by the frame itself.
        UINT id;
        bool handled;
        std::vector<UINT> executed;
        std::vector<UINT> viewCommands;
    } cases[] = {
        {ID_VIEW_FIT_WINDOW2, true, {}, {ID_VIEW_FIT_WINDOW2}}, // the view's own entry
        {ID_FILE_OPEN_DOCUMENT, true, {ID_FILE_OPEN_DOCUMENT}, {}},
        {ID_COLOR_RED, true, {ID_COLOR_RED}, {}},
        {ID_FIELD_RESET_NAMES, true, {ID_FIELD_RESET_NAMES}, {}}, // frame entry that passes it on
        {ID_FIELD_SPLIT, true, {ID_FIELD_SPLIT}, {}},
        {ID_EDIT_FIND, true, {}, {}},          // a frame handler, not the dispatcher
        {ID_CANVAS_FIELD_EDIT, false, {}, {}}, // no entry
        {ID_COLOR_OTHER, false, {}, {}},
        {57640, true, {57640}, {}}, // inside a forwarded range
    };
    for (const Case &c : cases) {
        // The view is shared by the cases, so both records are emptied or an id from the case
        // before would be counted again.
        view->executed.clear();
        view->viewCommands.clear();
        EXPECT_EQ(frame->OnCommand(c.id), c.handled) << c.id;
        EXPECT_EQ(view->executed, c.executed) << c.id;
        EXPECT_EQ(view->viewCommands, c.viewCommands) << c.id;
    }
}

TEST_F(FrameTest, AcceleratorsOfTable128ReachTheirIds) {
    makeFrame();
    showActive();
    focusCanvas();
    // Qt does not fire the shortcut of a disabled action, so the states must be set before the
    // keys are sent.
    frame->UpdateCommandStates();
    struct Case {
        const char *keys;
        UINT id;
    } cases[] = {
        {"Ctrl+O", 32774},
        {"Ctrl+S", 32775},
        {"Ctrl+I", 32784},
        {"Ctrl+M", 32785},
        {"F6", 32788},
        {"Ctrl+Up", 32789},
        {"Ctrl+Down", 32790},
        {"Ctrl+Left", 32797},
        {"Ctrl+Right", 32798},
        {"Ctrl+N", 32803},
        {"Ctrl+D", 32804},
        {"Ctrl+E", 32805},
        {"Ctrl+PgUp", 32808},
        {"Ctrl+PgDown", 32809},
        {"Ctrl+P", 57607},
        {"F4", 57601},
        {"Ctrl+A", 32781},
        {"Ctrl+C", 57634},
        {"Ctrl+Ins", 57634},
        {"Ctrl+V", 57637},
        {"Shift+Ins", 57637},
        {"Alt++", 32833},
        {"Alt+-", 32834},
        // Undo from the canvas reaches the dispatcher as the undo button.
        {"Ctrl+Z", 32848},
        {"Alt+Backspace", 32848},
    };
    for (const Case &c : cases) {
        view->executed.clear();
        QTest::keySequence(view->canvas, QKeySequence(QString::fromLatin1(c.keys)));
        // Exactly one id: Qt triggers no action for a key sequence that two enabled actions claim
        // in the same window, so a doubled binding shows up as an empty list.
        EXPECT_EQ(view->executed, std::vector<UINT>{c.id}) << c.keys;
    }
    // Cut never reaches the view; F5 runs the frame's scan entry.
    view->executed.clear();
    QTest::keySequence(view->canvas, QKeySequence(QStringLiteral("Ctrl+X")));
    // The empty SANE folder from SetUpTestSuite keeps this scan from finding a device.
    QTest::keySequence(view->canvas, QKeySequence(QStringLiteral("F5")));
    EXPECT_TRUE(view->executed.empty());
}

TEST_F(FrameTest, TextWidgetsDoNotKeepTheClipboardKeysFromTheFrame) {
    makeFrame();
    showActive();
    frame->UpdateCommandStates();
    QLineEdit *edit = frame->m_wndFormatBar->m_wndFontName->lineEdit();

    // Nothing to undo in the box: the frame passes undo on to the view.
    edit->setFocus();
    QApplication::processEvents();
    // Repeated after the focus moves, and again after typing and selecting, because undo and copy
    // depend on which box has the focus and what it holds.
    frame->UpdateCommandStates();
    QTest::keySequence(edit, QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(view->executed, std::vector<UINT>{ID_UNDO_BUTTON});

    // Something to undo: the box undoes it itself.
    view->executed.clear();
    // setText() clears the box's undo history, so the "d" typed next is the one thing to undo:
    // "abcd" goes back to "abc" and not to an empty box.
    edit->setText(QStringLiteral("abc"));
    QTest::keyClicks(edit, QStringLiteral("d"));
    frame->UpdateCommandStates();
    QTest::keySequence(edit, QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(view->executed.empty());
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));

    // Copy from the box copies its selection, not the fields.
    edit->selectAll();
    frame->UpdateCommandStates();
    QTest::keySequence(edit, QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
    EXPECT_TRUE(view->executed.empty());

    // Paste in the in-place field editor goes through the view.
    view->fieldEditor->show();
    view->fieldEditor->setFocus();
    QApplication::processEvents();
    frame->UpdateCommandStates();
    QTest::keySequence(view->fieldEditor, QKeySequence(QStringLiteral("Ctrl+V")));
    EXPECT_EQ(view->executed, std::vector<UINT>{ID_EDIT_PASTE});
    // The clipboard still holds "abc" from the copy above, so an editor that pasted by itself
    // would not be empty here.
    EXPECT_TRUE(view->fieldEditor->toPlainText().isEmpty());

    // The command keys win over the in-place editor, as accelerators do:
    // Ctrl+M switches the mode while typing, and types nothing.
    view->executed.clear();
    QTest::keySequence(view->fieldEditor, QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_EQ(view->executed, std::vector<UINT>{ID_MODE_FIELD});
    EXPECT_TRUE(view->fieldEditor->toPlainText().isEmpty());
}

// ---- Menu states -----------------------------------------------------------

TEST_F(FrameTest, WithoutAFormImageAndFieldCommandsAreGrey) {
    makeFrame();
    // Called first because it overwrites every rule; the two rules that stay enabled without a
    // form are then switched on again.
    view->SetAllStates({});
    view->SetState(ViewStateRule::NotBusy, {true, false});
    view->SetState(ViewStateRule::Import, {true, false});
    frame->UpdateCommandStates();
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_PAPER_OFFSET,
                    ID_FIELD_ENLARGE, ID_FIELD_ALIGN_TOP, ID_FONT_GROW, ID_RECORD_NEW, ID_FILE_SAVE_DOCUMENT,
                    ID_EDIT_FIND, ID_TOOL_ZOOM, ID_FIELD_AUTOCREATE})
        EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
    for (UINT id : {ID_FILE_OPEN_DOCUMENT, ID_FILE_IMPORT, ID_SETTINGS, ID_APP_ABOUT, ID_APP_EXIT,
                    ID_FILE_OPEN, ID_FILE_SCAN})
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
    // The boxes on the format bar are widgets of their own, so their state is checked apart from
    // the actions.
    EXPECT_FALSE(frame->m_wndFormatBar->m_wndFontName->isEnabled());
}

TEST_F(FrameTest, ABusyViewGreysEverythingButTheDisplayToggles) {
    makeFrame();
    showActive();
    // With the focus on the canvas no edit box can make undo or copy available on its own account.
    focusCanvas();
    view->SetAllStates({});
    view->SetAnswer(UM_GETBUSYSTATE, 5);
    frame->UpdateCommandStates();
    // These ids are left out of the loop, not tested for being enabled. The list goes beyond the
    // display toggles, with help, the print scale and the update command, and the colour ids are
    // passed over as a range.
    const std::set<UINT> alwaysOn{ID_VIEW_TRANSPARENT,   ID_VIEW_FIELD_ORDER, ID_VIEW_BUTTON_TEXT,
                                  ID_VIEW_OPERATION_BAR, ID_VIEW_FIELD_BAR,   ID_VIEW_IMAGE_BAR,
                                  ID_VIEW_RECORD_BAR,    ID_VIEW_FORMAT_BAR,  ID_VIEW_STATUS_BAR,
                                  ID_HELP_TOPICS,        ID_PRINT_SCALE,      ID_AUTO_UPDATE,
                                  ID_VIEW_FIT_WINDOW2,   ID_VIEW_SAMPLE_TEXT, 32844,
                                  ID_VIEW_SCALE};
    for (const CommandDef &def : CommandTable()) {
        if (alwaysOn.count(def.id) || (def.id >= ID_COLOR_BLACK && def.id <= ID_COLOR_WHITE))
            continue;
        EXPECT_FALSE(frame->Action(def.id)->isEnabled()) << def.id;
    }
}

TEST_F(FrameTest, NoViewDisablesWhatAsksTheView) {
    // view stays null here, so this test may look at the frame alone.
    makeFrame(false);
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->Action(ID_FILE_OPEN_DOCUMENT)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_SETTINGS)->isEnabled());
    EXPECT_TRUE(frame->Action(ID_VIEW_TRANSPARENT)->isEnabled());
    for (StatusPane p : {PaneDpi, PaneSize, PaneZoom, PaneRecord})
        EXPECT_TRUE(frame->StatusPaneText(p).isEmpty());
    EXPECT_FALSE(frame->OnCommand(ID_APP_EXIT)); // the view's own entry, and no view
}

TEST_F(FrameTest, TogglesFlipTheirSettingAndCheckMark) {
    makeFrame();
    frame->OnCommand(ID_VIEW_TRANSPARENT);
    frame->UpdateCommandStates();
    EXPECT_EQ(app->m_env.bTransparent, 1);
    EXPECT_TRUE(frame->Action(ID_VIEW_TRANSPARENT)->isChecked());
    // One command, one redraw: a second message would mean the view paints twice for a single
    // change.
    EXPECT_EQ(view->Received(UM_REDRAW).size(), 1u);

    frame->OnCommand(ID_VIEW_RECORD_BAR);
    frame->UpdateCommandStates();
    // The frame is never shown in this test, so isVisible() would be false in any case; isHidden()
    // tells whether the bar itself was hidden.
    EXPECT_TRUE(frame->m_wndRecordBar->isHidden());
    EXPECT_FALSE(frame->Action(ID_VIEW_RECORD_BAR)->isChecked());

    frame->OnCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(frame->statusBar()->isHidden());

    // These two set a fixed value instead of flipping it: text only gives 1 and printing with the
    // image gives 0, whatever was there before.
    frame->OnCommand(ID_PRINT_TEXT_ONLY);
    EXPECT_EQ(app->m_env.bPrintTextOnly, 1);
    frame->OnCommand(ID_PRINT_WITH_IMAGE);
    EXPECT_EQ(app->m_env.bPrintTextOnly, 0);
}

// ---- Status bar ------------------------------------------------------------

TEST(FrameZoom, ZoomPaneFormatsPercentTimes100) {
    // The value is the percentage times 100. 1250 is 12.50 and loses its last zero, giving
    // "12.5%"; 1205 keeps the zero inside, giving "12.05%"; 10000 loses the whole fraction. Zero
    // and negative values give an empty text.
    struct Case {
        int p;
        const char *text;
    } cases[] = {{10000, "100% 表示"},
                 {1667, "16.67% 表示"},
                 {1250, "12.5% 表示"},
                 {1205, "12.05% 表示"},
                 {625, "6.25% 表示"},
                 {0, ""},
                 {-5, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(CMainFrame::FormatZoom(c.p), QString::fromUtf8(c.text)) << c.p;
}

TEST_F(FrameTest, StatusPanesShowTheViewsAnswersAndStayEmptyOnZero) {
    makeFrame();
    // No answers have been set yet, and a view that answers 0 must leave the panes empty instead
    // of showing "0 dpi" or "0 / 0".
    frame->UpdateStatusPanes();
    for (StatusPane p : {PaneDpi, PaneSize, PaneZoom, PaneRecord})
        EXPECT_TRUE(frame->StatusPaneText(p).isEmpty());
    EXPECT_EQ(frame->MessagePaneText(), QStringLiteral("ﾚﾃﾞｨ"));

    view->SetPair(UM_GETDPI, 400, 400);
    view->SetPair(UM_GETIMAGESIZEMM, 210, 297);
    view->SetPair(UM_GETRECORDPOS, 3, 10);
    view->SetAnswer(UM_GETZOOMPERCENT, 1667);
    frame->UpdateStatusPanes();
    EXPECT_EQ(frame->StatusPaneText(PaneDpi), QStringLiteral("解像度 400 dpi"));
    EXPECT_EQ(frame->StatusPaneText(PaneSize), QStringLiteral("幅 x 高さ 210 x 297 mm"));
    EXPECT_EQ(frame->StatusPaneText(PaneZoom), QStringLiteral("16.67% 表示"));
    EXPECT_EQ(frame->StatusPaneText(PaneRecord), QStringLiteral("3 / 10"));
}

// ---- Format bar ------------------------------------------------------------

TEST_F(FrameTest, SizeBoxSendsOnlyWholeEntriesAndEchoIsGuarded) {
    makeFrame();
    showActive();
    QComboBox *size = frame->m_wndFormatBar->m_wndFontSize;
    // The sizes 6 to 72 in steps of one make 67 entries, so an entry's index is its size less 6.
    ASSERT_EQ(size->count(), 67);
    EXPECT_EQ(size->itemText(0), QStringLiteral("6"));
    EXPECT_EQ(size->itemText(66), QStringLiteral("72"));

    // Emptied before the recorded messages are cleared, so anything the clearing itself sends is
    // not counted.
    size->lineEdit()->clear();
    view->messages.clear();
    size->setFocus();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("1"));
    EXPECT_TRUE(view->Received(UM_SETFONTSIZE).empty()); // "1" is no entry
    // "1" alone matches no entry and is held back; with the "2" the text is "12", a whole entry,
    // and goes out once. Sending on every key would set a wrong size on the way.
    QTest::keyClicks(size->lineEdit(), QStringLiteral("2"));
    auto sent = view->Received(UM_SETFONTSIZE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 12u);
    // The caret stays behind the second digit, so sending the size neither selected nor moved the
    // text being typed.
    EXPECT_EQ(size->lineEdit()->cursorPosition(), 2);

    view->messages.clear();
    // The view reports a size here and the box shows it. Sending it back as UM_SETFONTSIZE would
    // apply the shown size as if the user had picked it, which the two checks for silence below
    // rule out.
    platform::SendMessage(frame.get(), UM_SHOWFONTSIZE, 20);
    EXPECT_EQ(size->currentText(), QStringLiteral("20"));
    // 5 lies below the smallest entry, so no size can match and the box goes empty.
    platform::SendMessage(frame.get(), UM_SHOWFONTSIZE, 5); // mixed sizes
    EXPECT_TRUE(size->currentText().isEmpty());
    // Kept in a variable because lParam carries just the address of the text, which must stay
    // valid during the call.
    std::string face = platform::Sjis("IPAGothic");
    platform::SendMessage(frame.get(), UM_SHOWFONTNAME, 0, platform::ToLParam(face.c_str()));
    EXPECT_EQ(frame->m_wndFormatBar->m_wndFontName->currentText(), QStringLiteral("IPAGothic"));
    EXPECT_TRUE(view->Received(UM_SETFONTSIZE).empty());
    EXPECT_TRUE(view->Received(UM_SETFONTNAME).empty());

    // Index 4 is 6 + 4 = 10. Unlike a report from the view, a change of the selection has to be
    // sent.
    size->setCurrentIndex(4); // the user picks "10"
    sent = view->Received(UM_SETFONTSIZE);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().wParam, 10u);
}

TEST_F(FrameTest, BoldAndItalicButtonsAnswerTheView) {
    makeFrame();
    platform::SendMessage(frame.get(), UM_CHECKBOLD, 1);
    EXPECT_EQ(platform::SendMessage(frame.get(), UM_ISBOLDCHECKED), 1);
    EXPECT_EQ(platform::SendMessage(frame.get(), UM_ISITALICCHECKED), 0);
    platform::SendMessage(frame.get(), UM_CHECKITALIC, 1);
    // Bold was on, so the 2 really switches it off; italic, set just before, must not follow.
    platform::SendMessage(frame.get(), UM_CHECKBOLD, 2); // anything but 1 unchecks
    EXPECT_EQ(platform::SendMessage(frame.get(), UM_ISBOLDCHECKED), 0);
    EXPECT_EQ(platform::SendMessage(frame.get(), UM_ISITALICCHECKED), 1);
}

// ---- Keys on the canvas ----------------------------------------------------

TEST_F(FrameTest, TabEnterAndDeleteOnTheCanvasBecomeFieldCommands) {
    makeFrame();
    showActive();
    focusCanvas();
    QTest::keyClick(view->canvas, Qt::Key_Tab);
    QTest::keyClick(view->canvas, Qt::Key_Return);
    // Qt delivers Shift+Tab as Key_Backtab, not as Key_Tab with the modifier.
    QTest::keyClick(view->canvas, Qt::Key_Backtab, Qt::ShiftModifier);
    std::vector<UINT> moves;
    // Keeps just the two moves, as the frame may send the view other messages in between.
    for (const StubMessage &m : view->messages)
        if (m.msg == UM_NEXTFIELD || m.msg == UM_PREVFIELD)
            moves.push_back(m.msg);
    EXPECT_EQ(moves, (std::vector<UINT>{UM_NEXTFIELD, UM_NEXTFIELD, UM_PREVFIELD}));
    EXPECT_EQ(QApplication::focusWidget(), view->canvas); // Tab did not move the focus

    // Delete becomes an edit command and Tab a message, so the two are read from different records
    // of the view.
    QTest::keyClick(view->canvas, Qt::Key_Delete);
    EXPECT_EQ(view->executed, std::vector<UINT>{ID_EDIT_CLEAR});
    view->executed.clear();
    // While the view is busy the key must be dropped before the dispatcher, even though its
    // command ran a moment ago.
    view->SetAnswer(UM_GETBUSYSTATE, 1);
    QTest::keyClick(view->canvas, Qt::Key_Delete);
    EXPECT_TRUE(view->executed.empty());

    // In an edit box Tab stays Tab.
    view->messages.clear();
    frame->m_wndFormatBar->m_wndFontName->setFocus();
    // Sent to whatever widget holds the focus, because a combo box may hand it to the line edit
    // inside it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(view->Received(UM_NEXTFIELD).empty());
}

// The save command is greyed for a form whose files cannot be written; its
// key still reaches the save, which says why and offers another name.
TEST_F(FrameTest, CtrlSOnAReadOnlyFormStillReachesTheSave) {
    makeFrame();
    showActive();
    focusCanvas();
    CRecordStore store;
    // The frame gets the address of this store as the message result, so changing
    // store.m_bReadOnly below is enough to change the form's state.
    view->SetAnswer(UM_GETRECORDSTORE, LRESULT(&store));
    // The command is greyed in all four cases. The key gets through just when the form is
    // read-only, the view is not busy and there are fields; each of the last three cases breaks
    // one of these.
    view->SetState(ViewStateRule::FileSave, CommandState{false, false});
    const struct {
        const char *name;
        bool readOnly, busy, fields;
        bool saves;
    } cases[] = {
        {"read-only form", true, false, true, true},
        {"writable form with the command greyed", false, false, true, false},
        {"busy", true, true, true, false},
        {"no fields", true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        store.m_bReadOnly = c.readOnly ? TRUE : FALSE;
        view->SetAnswer(UM_GETBUSYSTATE, c.busy ? 1 : 0);
        view->SetState(ViewStateRule::NeedFields, CommandState{c.fields, false});
        frame->UpdateCommandStates();
        view->executed.clear();
        QTest::keyClick(view->canvas, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(view->executed, c.saves ? std::vector<UINT>{ID_FILE_SAVE_DOCUMENT} : std::vector<UINT>{});
    }
}

// ---- Window and bar layout ---------------------------------------------------

TEST_F(FrameTest, WindowCentresItselfWhenNothingWasSaved) {
    makeFrame();
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // Nothing was saved, so the frame has to work out its place itself; the outer frame is
    // measured, with the window's borders included.
    EXPECT_EQ(frame->frameGeometry().topLeft(), CentredOn(avail, frame->frameGeometry().size()));
}

TEST_F(FrameTest, SavedWindowRectIsClampedToTheScreens) {
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // Set before makeFrame(), which reads the rectangle while building the window. It is 700 by
    // 500 and lies about 4000 pixels beyond the screen's right and bottom edges, as after a
    // monitor was removed.
    app->SetMainWndRect(
        RECT{avail.right() + 4000, avail.bottom() + 4000, avail.right() + 4700, avail.bottom() + 4500});
    makeFrame();
    EXPECT_TRUE(avail.contains(frame->geometry())) << frame->geometry().x() << "," << frame->geometry().y();
}

TEST(WindowPlacement, ClampToScreens) {
    // In the third case the window covers x 1500 to 2299: 100 columns on the first screen and 700
    // on the second, so it moves to 1600. The last one shares more area with the first screen,
    // 1590 by 990 against 1280 by 1014, and shrinks to that screen's size.
    const QList<QRect> screens{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    struct Case {
        QRect in, out;
    } cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},   // inside: unchanged
        {QRect(1700, 50, 800, 600), QRect(1700, 50, 800, 600)},   // on the second screen
        {QRect(1500, 100, 800, 600), QRect(1600, 100, 800, 600)}, // mostly on the second
        {QRect(-3000, -3000, 800, 600), QRect(0, 0, 800, 600)},   // nowhere: the first screen
        {QRect(10, 10, 4000, 3000), QRect(0, 0, 1600, 1000)},     // too big: shrunk
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClampToScreens(c.in, screens), c.out) << c.in.x() << "," << c.in.y();
}

TEST_F(FrameTest, FirstRunBarLayout) {
    makeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Sent after the window is on the screen, and the events are run afterwards, so the positions
    // read below are those of the finished layout.
    platform::SendMessage(frame.get(), UM_RESTOREBARS);
    QApplication::processEvents();
    auto pos = [&](QToolBar *b) { return b->geometry().topLeft(); };
    EXPECT_EQ(frame->toolBarArea(frame->m_wndMainBar), Qt::TopToolBarArea);
    EXPECT_EQ(frame->toolBarArea(frame->m_wndImageBar), Qt::LeftToolBarArea);
    // Two rows: the records bar to the right of the main bar, and below them the format bar to the
    // right of the field bar. Positions are compared with each other, so the test does not depend
    // on the style's sizes.
    EXPECT_EQ(pos(frame->m_wndRecordBar).y(), pos(frame->m_wndMainBar).y());
    EXPECT_GT(pos(frame->m_wndRecordBar).x(), pos(frame->m_wndMainBar).x());
    EXPECT_GT(pos(frame->m_wndFieldBar).y(), pos(frame->m_wndMainBar).y());
    EXPECT_EQ(pos(frame->m_wndFormatBar).y(), pos(frame->m_wndFieldBar).y());
    EXPECT_GT(pos(frame->m_wndFormatBar).x(), pos(frame->m_wndFieldBar).x());
}

TEST_F(FrameTest, BarLayoutAndWindowStateSurviveARestart) {
    testsupport::TempDir dir;
    makeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // The user puts the format bar at the bottom, hides the records bar, the
    // status bar and the button texts.
    frame->removeToolBar(frame->m_wndFormatBar);
    frame->addToolBar(Qt::BottomToolBarArea, frame->m_wndFormatBar);
    // removeToolBar() also hides the bar, and addToolBar() does not show it again.
    frame->m_wndFormatBar->show();
    frame->OnCommand(ID_VIEW_RECORD_BAR);
    frame->OnCommand(ID_VIEW_STATUS_BAR);
    frame->OnCommand(ID_VIEW_BUTTON_TEXT);
    QApplication::processEvents();
    // Closing is what copies the layout from the window to the application; SaveSettingsFile
    // writes what it finds there, so the order matters.
    ASSERT_TRUE(frame->close());
    const std::string file = dir.file("settings");
    ASSERT_TRUE(SaveSettingsFile(file, *app));

    // Next run.
    frame.reset();
    // SetDefaultSettings() is not called this time, so the layout found below has to come from the
    // file.
    app = std::make_unique<CVorlanApp>();
    LoadSettingsFile(file, *app);
    makeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    platform::SendMessage(frame.get(), UM_RESTOREBARS);
    QApplication::processEvents();
    EXPECT_EQ(frame->toolBarArea(frame->m_wndFormatBar), Qt::BottomToolBarArea);
    EXPECT_EQ(frame->toolBarArea(frame->m_wndMainBar), Qt::TopToolBarArea);
    EXPECT_EQ(frame->toolBarArea(frame->m_wndImageBar), Qt::LeftToolBarArea);
    EXPECT_TRUE(frame->m_wndRecordBar->isHidden());
    EXPECT_FALSE(frame->m_wndFieldBar->isHidden());
    EXPECT_TRUE(frame->statusBar()->isHidden());
    EXPECT_EQ(frame->m_bToolbarText, 0);
}

TEST_F(FrameTest, CloseAsksTheViewAndStoresTheNormalRectWhenMaximized) {
    makeFrame();
    view->SetAnswer(UM_QUERYCLOSE, 0);
    frame->show();
    EXPECT_FALSE(frame->close()); // the view keeps the window open
    // A left edge of -1 stands for "nothing saved", so a refused close must not have stored the
    // rectangle.
    EXPECT_EQ(app->GetMainWndRect().left, -1);

    view->SetAnswer(UM_QUERYCLOSE, 1);
    // Read before maximising, since geometry() gives the maximised rectangle afterwards.
    QRect normal = frame->geometry();
    frame->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(frame->close());
    ASSERT_TRUE(frame->isMaximized());
    EXPECT_EQ(app->m_bMaximized, 1);
    RECT rc = app->GetMainWndRect();
    // Just the size is compared; the position is left out.
    EXPECT_EQ(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top).size(), normal.size());
}

TEST_F(FrameTest, WindowKeepsItsFirstSizeAsTheSmallest) {
    makeFrame();
    ASSERT_TRUE(frame->m_bMinTrackValid);
    EXPECT_EQ(frame->minimumSize(), frame->m_sizeMinTrack);
    QSize first = frame->m_sizeMinTrack;
    // Made larger first, so a report that was wrongly taken would change m_sizeMinTrack and be
    // noticed.
    frame->resize(first.width() + 300, first.height() + 200);
    platform::SendMessage(frame.get(), UM_SETMINTRACKSIZE); // a later report changes nothing
    EXPECT_EQ(frame->m_sizeMinTrack, first);
    // Qt holds a resize to the minimum size, so asking for 100 by 100 ends at the first size.
    frame->resize(100, 100);
    EXPECT_EQ(frame->size(), first);
}

TEST_F(FrameTest, ClosingWhileMinimizedKeepsTheBarsSavedAtMinimizing) {
    makeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(frame->isMinimized());
    // A copy, not a reference, so the comparison at the end is with the state saved at this
    // moment.
    const BarState atMinimize = app->m_env.barFormat;
    EXPECT_EQ(atMinimize.dwBarStyle & kBarAlignMask, kBarAlignTop);
    // Moves the bar to the bottom after the state was saved. Closing must not save again while
    // minimised, or the bottom position would replace the top one.
    frame->removeToolBar(frame->m_wndFormatBar); // changed while minimised
    frame->addToolBar(Qt::BottomToolBarArea, frame->m_wndFormatBar);
    ASSERT_TRUE(frame->close());
    EXPECT_EQ(app->m_env.barFormat, atMinimize);
    EXPECT_EQ(app->m_bMaximized, 0);
}

// ---- Splitter ----------------------------------------------------------------

TEST_F(FrameTest, SplitterKeepsThePanelWidthAndCapsTheDrag) {
    makeFrame();
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CMainSplitter *sp = frame->Splitter();
    EXPECT_EQ(sp->m_nReadyBits, 3);
    EXPECT_EQ(sp->sizes().value(1), kAttrPanelIdealWidth);
    // The splitter asks the view for a mode once at the start; a second request would mean the
    // start-up ran twice.
    EXPECT_EQ(view->Received(UM_SETMODE).size(), 1u);

    frame->resize(1300, 700);
    QApplication::processEvents();
    EXPECT_EQ(sp->sizes().value(1), kAttrPanelIdealWidth); // the view took the change

    // DragBarTo takes the bar's place counted from the left, so a smaller number means a wider
    // panel. The panel stops at its ideal width and the rest stays with the view.
    sp->DragBarTo(sp->width() - 600); // would make the panel ~600 wide
    EXPECT_EQ(sp->m_cxRight, kAttrPanelIdealWidth);
    EXPECT_EQ(sp->sizes().value(1), kAttrPanelIdealWidth);
    // The bar has a width of its own: width - (width - gap - 200) - gap leaves exactly 200 for the
    // panel.
    sp->DragBarTo(sp->width() - sp->gap() - 200); // narrower is allowed
    EXPECT_EQ(sp->m_cxRight, 200);
}

TEST_F(FrameTest, SplitterHideShowRemembersAndLocks) {
    makeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CMainSplitter *sp = frame->Splitter();
    sp->DragBarTo(sp->width() - sp->gap() - 300);
    ASSERT_EQ(sp->m_cxRight, 300);
    sp->HideAttrPane(FALSE, TRUE);
    // The panel's width is 0 by now; storing it again would lose the 300 and the panel could not
    // come back as it was.
    sp->HideAttrPane(FALSE, TRUE); // already hidden: the remembered width stays
    EXPECT_EQ(sp->m_cxRight, 0);
    EXPECT_EQ(sp->m_cxRemembered, 300);
    EXPECT_EQ(sp->sizes().value(1), 0);
    EXPECT_TRUE(sp->m_bLocked);
    // Handle 1 is the bar between the two panes; Qt keeps handle 0, left of the first pane,
    // hidden.
    EXPECT_FALSE(sp->QSplitter::handle(1)->isEnabled());

    sp->ShowAttrPane(TRUE, TRUE);
    EXPECT_EQ(sp->m_cxRight, 300);
    EXPECT_FALSE(sp->m_bLocked);
    // With FALSE as the second argument the panel takes its ideal width instead of the remembered
    // 300, and that width becomes the remembered one.
    sp->ShowAttrPane(TRUE, FALSE);
    EXPECT_EQ(sp->m_cxRight, kAttrPanelIdealWidth);
    EXPECT_EQ(sp->m_cxRemembered, kAttrPanelIdealWidth);
}

TEST_F(FrameTest, SplitterRelaysReturnTheReceiversResult) {
    makeFrame();
    // Just its address is used, as a value the splitter cannot hit on by chance: the result must
    // be the receiver's own answer, passed back unchanged.
    int attrList = 0;
    view->SetAnswer(UM_GETATTRLIST, platform::ToLParam(&attrList));
    CMainSplitter *sp = frame->Splitter();
    EXPECT_EQ(platform::SendMessage(sp, UM_GETATTRLIST), platform::ToLParam(&attrList));
    platform::SendMessage(sp, UM_ATTRCHANGED, 7, 9);
    auto got = view->Received(UM_ATTRCHANGED);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 7u);
    EXPECT_EQ(got[0].lParam, 9);
    // The panel stand-in answers its messages with 0, and the view never sees them.
    EXPECT_EQ(platform::SendMessage(sp, UM_SETATTRSELECTION, 1, 2), 0);
    EXPECT_TRUE(view->Received(UM_SETATTRSELECTION).empty());
}

// ---- Colour menu -------------------------------------------------------------

TEST_F(FrameTest, ColourMenuHasSixteenColoursInOrderAndRedGives32909) {
    CColorMenu menu;
    const char *names[] = {"黒",   "茶色", "緑",   "オリーブ", "紺", "紫",   "青緑", "灰色",
                           "銀色", "赤",   "黄緑", "黄",       "青", "赤紫", "水色", "白"};
    QList<QAction *> actions = menu.actions();
    ASSERT_EQ(actions.size(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(names[i]));
        // The id is 32900 plus the place in the menu: 赤 is at index 9, which gives 32909. A colour
        // that changes places would therefore run another colour's command.
        EXPECT_EQ(actions[i]->data().toUInt(), 32900u + i);
        EXPECT_FALSE(actions[i]->icon().isNull());
    }

    makeFrame();
    platform::SetPopupMenuPresenter([](QMenu &m, const QPoint &) {
        for (QAction *a : m.actions())
            if (a->text() == QStringLiteral("赤"))
                return a;
        // A null action means nothing was chosen. The cast is needed because both returns of the
        // lambda must have the same type.
        return static_cast<QAction *>(nullptr);
    });
    frame->OnCommand(ID_FORMAT_COLOR);
    EXPECT_EQ(view->executed, std::vector<UINT>{ID_COLOR_RED});
}

TEST(IconMenu, ItemsShowTheImageOfTheirToolbarButton) {
    EXPECT_EQ(CIconMenu::FindToolbarImage(ID_FILE_SAVE_DOCUMENT, Toolbar::Main), 5);
    // Without a bar named, the search finds the button on the format bar; the result is the
    // image's index, and -1 stands for a command that has no button.
    EXPECT_EQ(CIconMenu::FindToolbarImage(ID_FORMAT_COLOR), 4);
    EXPECT_EQ(CIconMenu::FindToolbarImage(ID_FILE_IMPORT), -1);
    CIconMenu menu;
    menu.LoadMenu(MenuLayout(MenuResource::Menu163));
    QList<QAction *> top = menu.actions();
    ASSERT_EQ(top.size(), 7);
    QMenu *file = top[0]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), QStringLiteral("ファイル(&F)"));
    // value() gives null for a place past the end instead of stopping the program, as at() would
    // in a debug build.
    QAction *open = file->actions().value(0);
    EXPECT_EQ(open->data().toUInt(), ID_FILE_OPEN_DOCUMENT);
    EXPECT_FALSE(open->icon().isNull());
    EXPECT_TRUE(file->actions().value(1)->isSeparator());
    // Place 5 of this menu, counting separators, holds 32778. A command without a button keeps an
    // empty icon and must not borrow a neighbour's.
    EXPECT_TRUE(file->actions().value(5)->icon().isNull()); // import has no button
}

} // namespace

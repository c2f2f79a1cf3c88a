// The attribute panel on real widgets beside a stand-in view with fields:
// name and rename, the tab protocol, and the layout and font pages.
#include "model/attr/field_attr_list.h"
#include "panel_test_support.h"
#include "platform/messages.h"
#include "shell/panel/attr_view.h"
#include "shell/panel/field_control_page.h"
#include "shell/panel/field_defaults_dlg.h"
#include "shell/panel/field_name_dlg.h"
#include "shell/panel/font_page.h"
#include "shell/panel/layout_page.h"
#include "widgets/controls/color_combo_box.h"
#include "widgets/controls/edit_combo_box.h"
#include "widgets/controls/font_combo_box.h"
#include "widgets/controls/spin_edit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

using namespace paneltest;

namespace {

// Records hold face names as Shift_JIS bytes, so both names are converted here once and later
// compared as byte strings with lfFaceName.
const std::string kGothic = Sjis("ＭＳ ゴシック");
const std::string kMincho = Sjis("ＭＳ 明朝");

// Reads the whole list rather than the current text, so a test can check which choices a combo
// offers. An empty combo gives an empty list.
QStringList Items(const QComboBox *combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Answers the rename dialog: types the text and presses OK (or Cancel).
platform::ModalDialogPresenter TypeName(QString text, bool ok = true, int *shown = nullptr) {
    // The text and the answer are captured by value because the function runs long after TypeName
    // has returned. The counter is only pointed to, so it must outlive the runner that holds this
    // function.
    return [text, ok, shown](QDialog &d) {
        if (shown)
            ++*shown;
        auto *dlg = dynamic_cast<CFieldNameDlg *>(&d);
        EXPECT_NE(dlg, nullptr);
        d.show();
        // The box is emptied first, because Type inserts at the cursor and would otherwise add to
        // the name already there. With an empty text nothing follows, and OK is pressed on an
        // empty box.
        dlg->m_edName->selectAll();
        QTest::keyClick(dlg->m_edName, Qt::Key_Delete);
        Type(dlg->m_edName, text);
        // The buttons are found by object name, which is the Windows command id: 1 for IDOK, 2 for
        // IDCANCEL.
        auto *button = d.findChild<QPushButton *>(ok ? "1" : "2");
        QTest::mouseClick(button, Qt::LeftButton);
        // This function stands in for the dialog's own modal loop, so it has to show the dialog,
        // hide it again and hand back the result itself.
        const int result = d.result();
        d.hide();
        return result;
    };
}

} // namespace

// ---------------------------------------------------------------- panel

class Panel : public PanelFixture {};

// Two selected fields leave the button disabled and the box blank. A field without a name is shown
// by its place in the list, so the second one reads " f2". The leading blank keeps it apart from
// real names, since CFieldNameEdit drops blanks typed at the start.
TEST_F(Panel, RenameIsForExactlyOneFieldAndNamesUnnamedFieldsByPosition) {
    host->AddField(Sjis("単価"));
    host->AddField();
    host->Select({1, 2});
    EXPECT_FALSE(host->panel->m_btnRename->isEnabled());
    EXPECT_EQ(host->panel->m_edName->text(), QString());
    host->Select({2});
    EXPECT_TRUE(host->panel->m_btnRename->isEnabled());
    EXPECT_EQ(host->panel->m_edName->text(), QStringLiteral(" f2"));
    host->Select({1});
    EXPECT_EQ(host->panel->m_edName->text(), U("単価"));
}

// The counter runs on through both halves: 1 after Cancel and 2 after OK. The name and the
// modified flag change only in the second half, so the reset of the tools cannot depend on a
// rename having happened.
TEST_F(Panel, RenameResetsTheToolsWhetherConfirmedOrCancelled) {
    host->AddField(Sjis("a"));
    host->AddField(Sjis("b"));
    host->Select({2});
    {
        // Each runner has its own block, so its destructor restores the previous presenter before
        // the next answer is installed.
        ScopedDialogRunner cancel(TypeName(QStringLiteral("zz"), false));
        QTest::mouseClick(host->panel->m_btnRename, Qt::LeftButton);
    }
    EXPECT_STREQ(host->Rec(2).szName, "b");
    EXPECT_EQ(host->count(UM_RESETTOOLS), 1);
    EXPECT_FALSE(app->m_bModified);
    {
        ScopedDialogRunner ok(TypeName(U("合計")));
        QTest::mouseClick(host->panel->m_btnRename, Qt::LeftButton);
    }
    EXPECT_EQ(std::string(host->Rec(2).szName), Sjis("合計"));
    EXPECT_EQ(host->panel->m_edName->text(), U("合計"));
    EXPECT_EQ(host->count(UM_RESETTOOLS), 2);
    EXPECT_TRUE(app->m_bModified);
}

TEST_F(Panel, RenameRefusesEmptyAndTakenNamesAndAcceptsItsOwn) {
    host->AddField(Sjis("a"));
    host->AddField(Sjis("b"));
    host->Select({2});
    // The rows build on each other and must stay in this order. The third renames field 2 from "b"
    // to "A", which differs from the "a" of field 1; the fourth then offers field 2 the name it
    // already has, which must not count as taken.
    const struct {
        const char *typed;
        const char *message; // null: accepted
    } cases[] = {{"", "フィールド名称を入力してください"},
                 {"a", "その名称は既に他のフィールドで使用しています"},
                 {"A", nullptr}, // letter case counts
                 {"A", nullptr}}; // its own name
    for (const auto &c : cases) {
        // Messages pile up in the recorder, so one left from a refused row would make an accepted
        // row look refused.
        boxes.clear();
        ScopedDialogRunner run(TypeName(U(c.typed)));
        QTest::mouseClick(host->panel->m_btnRename, Qt::LeftButton);
        if (c.message) {
            EXPECT_EQ(boxes.last(), U(c.message)) << c.typed;
        } else {
            EXPECT_TRUE(boxes.shown().empty()) << c.typed;
            EXPECT_EQ(std::string(host->Rec(2).szName), c.typed);
        }
    }
    EXPECT_STREQ(host->Rec(1).szName, "a");
}

// After a refused name the user types the next one straight over it, as the
// box gives back the focus with the refused name selected.
TEST_F(Panel, TypingAfterARefusedNameReplacesIt) {
    host->AddField(Sjis("a"));
    host->AddField(Sjis("b"));
    host->Select({2});
    // TypeName makes one attempt and closes, so this test brings its own function, which keeps a
    // single dialog open through two refusals and one accepted name.
    ScopedDialogRunner run([this](QDialog &d) {
        auto *dlg = dynamic_cast<CFieldNameDlg *>(&d);
        EXPECT_NE(dlg, nullptr);
        d.show();
        QTest::keyClick(dlg->m_edName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dlg->m_edName, Qt::Key_Delete);
        for (const char *typed : {"", "a"}) {
            boxes.clear();
            Type(dlg->m_edName, QString::fromLatin1(typed));
            QTest::keyClick(dlg->m_edName, Qt::Key_Return);
            EXPECT_EQ(boxes.shown().size(), 1u) << typed;
            EXPECT_TRUE(d.isVisible()) << typed;
            // The dialog's own focusWidget is asked, not the application's, so the check does not
            // depend on the window being the active one.
            EXPECT_EQ(d.focusWidget(), dlg->m_edName) << typed;
        }
        // Nothing is selected or deleted between the attempts. If the refused "a" were left
        // unselected, this key would add to it and the box would hold two letters instead of "c".
        Type(dlg->m_edName, QStringLiteral("c"));
        EXPECT_EQ(dlg->m_edName->text(), QStringLiteral("c"));
        QTest::keyClick(dlg->m_edName, Qt::Key_Return);
        const int result = d.result();
        d.hide();
        return result;
    });
    QTest::mouseClick(host->panel->m_btnRename, Qt::LeftButton);
    EXPECT_STREQ(host->Rec(2).szName, "c");
}

// The panel still holds number 2 as its selection although only one field is left, so the button
// can still be clicked. The click has to compare that number with the list as it is now. Even
// without a dialog the tools are reset once.
TEST_F(Panel, RenameOfAFieldRemovedMeanwhileOpensNoDialog) {
    host->AddField(Sjis("a"));
    host->AddField(Sjis("b"));
    host->Select({2});
    host->RemoveField(2); // the view has not sent its new selection yet
    int shown = 0;
    ScopedDialogRunner run(TypeName(QStringLiteral("x"), true, &shown));
    QTest::mouseClick(host->panel->m_btnRename, Qt::LeftButton);
    EXPECT_EQ(shown, 0);
    EXPECT_STREQ(host->Rec(1).szName, "a");
    EXPECT_EQ(host->count(UM_RESETTOOLS), 1);
}

// The setting follows the panel's width directly: a resize to 0 clears bAttrPanel, and one back to
// kAttrPanelWidth sets it again, with no other call in between.
TEST_F(Panel, WidthZeroStoresThePanelHidden) {
    host->panel->resize(0, 400);
    EXPECT_EQ(app->m_env.bAttrPanel, 0);
    host->panel->resize(kAttrPanelWidth, 400);
    EXPECT_EQ(app->m_env.bAttrPanel, 1);
}

// The view gets UM_ATTRCHANGED for each of the three clicks, but the modified flag is set only by
// the first, which turns 0 into 1. The second writes the value already there, and the third has no
// field to write to.
TEST_F(Panel, ChangesTravelToTheViewAndMarkModifiedOnlyWhenWritten) {
    host->AddField();
    host->Select({1});
    auto *page = tab->m_pageControl;
    ShowPage(2);
    QTest::mouseClick(page->m_grpYen->button(1), Qt::LeftButton);
    EXPECT_EQ(host->Rec(1).nYenMode, 1);
    EXPECT_EQ(host->count(UM_ATTRCHANGED), 1);
    EXPECT_TRUE(app->m_bModified);

    // Cleared by hand, as the flag left by the first click would hide whether the second one sets
    // it.
    app->m_bModified = 0;
    QTest::mouseClick(page->m_grpYen->button(1), Qt::LeftButton); // the same value again
    EXPECT_EQ(host->count(UM_ATTRCHANGED), 2);
    EXPECT_FALSE(app->m_bModified);

    // An empty selection keeps the old values on show and writes nothing.
    host->Select({});
    EXPECT_EQ(RadioValue(page->m_grpYen), 1);
    QTest::mouseClick(page->m_grpYen->button(2), Qt::LeftButton);
    EXPECT_EQ(host->Rec(1).nYenMode, 1);
    EXPECT_EQ(host->count(UM_ATTRCHANGED), 3);
    EXPECT_FALSE(app->m_bModified);
}

TEST_F(Panel, SwitchingTabsNeitherLoadsNorApplies) {
    host->AddField();
    host->Select({1});
    // Rec gives a reference to the live record, so a copy is taken here. A reference would later
    // be compared with itself and the check could not fail.
    const FieldAttrRec before = host->Rec(1);
    // The round starts at 1 and ends at 0, so the layout page is both left and entered again
    // before its visibility is checked.
    for (int i : {1, 2, 3, 4, 0})
        ShowPage(i);
    EXPECT_EQ(tab->m_nCurPage, 0);
    EXPECT_TRUE(tab->m_pageLayout->isVisible());
    EXPECT_EQ(host->count(UM_ATTRCHANGED), 0);
    EXPECT_EQ(std::memcmp(&before.nAlignH, &host->Rec(1).nAlignH, 8), 0);
}

// A widget's position is relative to its parent, so all five pages lie on the same spot, and which
// one the user sees depends on visibility alone.
TEST_F(Panel, PagesStandBelowTheTabsInFiveTabs) {
    ASSERT_EQ(tab->tabBar()->count(), 5);
    EXPECT_EQ(tab->tabBar()->tabText(0), U("配置"));
    EXPECT_EQ(tab->tabBar()->tabText(4), U("計算式の設定"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tab->page(i)->pos(), QPoint(5, 40));
}

TEST_F(Panel, ResetButtonsAskForTheirGroup) {
    host->AddField();
    host->Select({1});
    for (int i : {0, 1, 2}) {
        ShowPage(i);
        // The reset buttons of these three pages share the object name "1006". The search must
        // therefore start at the page; from the tab control it could return the button of another
        // page. The group sent to the host equals the page index.
        QTest::mouseClick(tab->page(i)->findChild<QPushButton *>("1006"), Qt::LeftButton);
    }
    EXPECT_EQ(host->resetGroups, (std::vector<WPARAM>{0, 1, 2}));
}

// After the removal number 2 is a valid number again, but it belongs to a field the user never
// selected. A check of the number against the count would pass, so the page must recognise the
// field itself; both remaining records keep yen mode 0.
TEST_F(Panel, AFieldRemovedBehindTheSelectionIsNeverWritten) {
    host->AddField();
    host->AddField();
    host->AddField();
    host->Select({2});
    host->RemoveField(2); // field 3 is number 2 now; no new selection yet
    ShowPage(2);
    QTest::mouseClick(tab->m_pageControl->m_grpYen->button(2), Qt::LeftButton);
    EXPECT_EQ(host->Rec(1).nYenMode, 0);
    EXPECT_EQ(host->Rec(2).nYenMode, 0);
    EXPECT_FALSE(app->m_bModified);
}

TEST_F(Panel, TabCyclesBetweenRenameAndThePage) {
    host->AddField();
    host->Select({1});
    host->activateWindow();
    // Keyboard focus exists only in the active window, so the test ends here if the host does not
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    QPushButton *rename = host->panel->m_btnRename;
    rename->setFocus();
    QTest::keyClick(rename, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tab->tabBar());
    QTest::keyClick(tab->tabBar(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tab->m_pageLayout->m_grpDirection->button(0)); // 横書き
    rename->setFocus();
    QTest::keyClick(rename, Qt::Key_Backtab);
    // Going backwards from the rename button reaches the last control of the shown page, and Tab
    // from there returns to the button. Rename button, tab bar and page thus form one closed ring.
    EXPECT_EQ(QApplication::focusWidget(), tab->m_pageLayout->m_btnReset);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), rename);
}

// ---------------------------------------------------------------- layout page

class LayoutPage : public PanelFixture {
  protected:
    CLayoutPage *page() { return tab->m_pageLayout; }
};

TEST_F(LayoutPage, AlignmentsFollowDirectionAndCounts) {
    host->AddField();
    FieldAttrRec &r = host->Rec(1);
    r.wLayout = ATTR_LAYOUT_DIGITS; // horizontal, digit cells, no line count
    // The value 2 stands for right, yet right is the second of only two entries here, at index 1.
    // The combo must therefore translate between values and entries and not use the value as an
    // index.
    r.nAlignH = 2;
    host->Select({1});
    EXPECT_EQ(Items(page()->m_cbAlignH), (QStringList{U("左揃え"), U("右揃え")}));
    EXPECT_EQ(page()->m_cbAlignH->currentText(), U("右揃え"));
    EXPECT_FALSE(page()->m_cbAlignV->isEnabled());

    r.wLayout = ATTR_LAYOUT_VERTICAL;
    // The record was changed directly, which the page cannot notice, so the selection is sent
    // again to make it reload.
    host->Select({1});
    EXPECT_FALSE(page()->m_cbAlignH->isEnabled()); // across the lines, without a line count
    ClickBox(page()->m_btnLineCount);
    EXPECT_TRUE(page()->m_cbAlignH->isEnabled());
    EXPECT_EQ(Items(page()->m_cbAlignH), (QStringList{U("左揃え"), U("中央揃え"), U("右揃え")}));
    EXPECT_TRUE(r.wLayout & ATTR_LAYOUT_LINECOUNT);
}

// One horizontal and one vertical field have no common direction, so no button is checked and
// RadioValue gives -1. The alignment lists still have to follow some direction, and a mixture is
// treated as vertical.
TEST_F(LayoutPage, MixedDirectionShowsNoRadioAndListsAsVertical) {
    host->AddField();
    host->AddField();
    host->Rec(2).wLayout |= ATTR_LAYOUT_VERTICAL;
    host->Select({1, 2});
    EXPECT_EQ(RadioValue(page()->m_grpDirection), -1);
    EXPECT_EQ(Items(page()->m_cbAlignV).size(), 4); // along a vertical line: all four
}

TEST_F(LayoutPage, TypedCountsAreHeldToOneToFifty) {
    host->AddField();
    host->Select({1});
    // The member pointer names the record field that the row's box writes, so one loop can check
    // both counts.
    const struct {
        CSpinDigitEdit *edit;
        const char *typed;
        const char *shown;
        int32_t FieldAttrRec::*member;
        int stored;
    } cases[] = {{page()->m_edDigitCount, "0", "1", &FieldAttrRec::nDigits, 1},
                 {page()->m_edLineCount, "75", "50", &FieldAttrRec::nLines, 50},
                 {page()->m_edLineCount, "12", "12", &FieldAttrRec::nLines, 12}};
    page()->m_btnDigitCount->click(); // enables the digit count
    // Neither Return nor a change of focus follows the keys, so the limits must act while typing:
    // "0" is raised to 1 and "75" is cut to 50. The last row leaves 12 lines, and the check for
    // several lines after the loop relies on that.
    for (const auto &c : cases) {
        c.edit->setFocus();
        c.edit->selectAll();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(host->Rec(1).*c.member, c.stored) << c.typed;
    }
    // Three lines: several lines allowed; one line: exactly one.
    EXPECT_TRUE(host->Rec(1).wLayout & ATTR_LAYOUT_MULTILINE);
}

TEST_F(LayoutPage, AMixedCountBoxTabbedThroughWritesNothing) {
    host->AddField();
    host->AddField();
    for (int n : {1, 2})
        host->Rec(n).wLayout |= ATTR_LAYOUT_DIGITS | ATTR_LAYOUT_LINECOUNT;
    host->Rec(1).nDigits = 3;
    host->Rec(2).nDigits = 5;
    host->Rec(1).nLines = 2;
    host->Rec(2).nLines = 4;
    host->Select({1, 2});
    for (CSpinDigitEdit *ed : {page()->m_edDigitCount, page()->m_edLineCount}) {
        ASSERT_TRUE(ed->isEnabled());
        // A blank box stands for differing values. If leaving it filled in a default or the lower
        // limit 1, both records would lose their own counts, 3 and 5 or 2 and 4.
        EXPECT_EQ(ed->text(), QString());
        QTest::mouseClick(ed, Qt::LeftButton);
        QTest::keyClick(ed, Qt::Key_Tab);
        // A write caused by the loss of focus could still wait in the message queue. Delivering it
        // now makes it show up in the checks below.
        platform::DeliverPostedMessages();
        EXPECT_EQ(ed->text(), QString());
    }
    EXPECT_EQ(host->Rec(1).nDigits, 3);
    EXPECT_EQ(host->Rec(2).nDigits, 5);
    EXPECT_EQ(host->Rec(1).nLines, 2);
    EXPECT_EQ(host->Rec(2).nLines, 4);
    // Typed into, the mixed box writes both.
    page()->m_edDigitCount->setFocus();
    QTest::keyClicks(page()->m_edDigitCount, QStringLiteral("7"));
    EXPECT_EQ(host->Rec(1).nDigits, 7);
    EXPECT_EQ(host->Rec(2).nDigits, 7);
}

TEST_F(LayoutPage, AnAlignmentShownCoercedIsNotWrittenByAnotherPage) {
    host->AddField();
    FieldAttrRec &r = host->Rec(1);
    r.wLayout = ATTR_LAYOUT_DIGITS;
    r.nAlignH = 1; // centred: digit cells can show only left or right
    host->Select({1});
    EXPECT_EQ(page()->m_cbAlignH->currentText(), U("左揃え"));
    ShowPage(2);
    // The click applies only the page it belongs to. The layout page shows left, which would be
    // stored as 0, while the record must keep its 1.
    QTest::mouseClick(tab->m_pageControl->m_grpComma->button(1), Qt::LeftButton);
    EXPECT_EQ(r.nCommaMode, 1);
    EXPECT_EQ(r.nAlignH, 1);
    // A change on this page takes what it shows.
    ShowPage(0);
    // The field is horizontal already, so this click leaves the direction as it is. It still
    // applies the whole page, and the left alignment on show replaces the stored 1 with 0.
    QTest::mouseClick(page()->m_grpDirection->button(0), Qt::LeftButton);
    EXPECT_EQ(r.nAlignH, 0);
}

TEST_F(LayoutPage, MixedAlignmentOrIndeterminateBoxIsLeftAlone) {
    host->AddField();
    host->AddField();
    host->AddField();
    host->Rec(2).nAlignH = 2;
    // New fields start with the line count switched on, as the check on field 1 below confirms.
    // Clearing the flag in one of the three is what makes the check box indeterminate.
    host->Rec(3).wLayout &= WORD(~ATTR_LAYOUT_LINECOUNT);
    host->Select({1, 2, 3});
    EXPECT_EQ(page()->m_cbAlignH->currentIndex(), -1);
    EXPECT_EQ(page()->m_btnLineCount->checkState(), Qt::PartiallyChecked);
    // A click on the direction applies the whole page, including controls that show no single
    // value. The blank combo and the partially checked box must be skipped, or all three fields
    // would end up alike.
    QTest::mouseClick(page()->m_grpDirection->button(0), Qt::LeftButton);
    EXPECT_EQ(host->Rec(1).nAlignH, 0);
    EXPECT_EQ(host->Rec(2).nAlignH, 2);
    EXPECT_TRUE(host->Rec(1).wLayout & ATTR_LAYOUT_LINECOUNT);
    EXPECT_FALSE(host->Rec(3).wLayout & ATTR_LAYOUT_LINECOUNT);
}

// ---------------------------------------------------------------- font page

class FontPage : public PanelFixture {
  protected:
    CFontPage *page() { return tab->m_pageFont; }
    void SetUp() override {
        // The base class must run first, as it creates the host and sets the tab control that
        // ShowPage clicks on.
        PanelFixture::SetUp();
        ShowPage(1);
    }
};

TEST_F(FontPage, MixedFacesShowBlankAndASizeChangeKeepsEachFace) {
    host->AddField({}, kGothic, 10);
    host->AddField({}, kMincho, 14);
    host->Select({1, 2});
    EXPECT_EQ(page()->m_cbFace->currentText(), QString());
    EXPECT_EQ(page()->m_cbSize->currentText(), QString());
    // Focused in an active window, where Qt's completion would act.
    QApplication::setActiveWindow(host.get());
    page()->m_cbSize->m_edit->setFocus();
    ASSERT_TRUE(page()->m_cbSize->m_edit->hasFocus());
    QTest::keyClicks(page()->m_cbSize->m_edit, QStringLiteral("1"));
    // "1" is no size yet: neither field changes, nor is it completed to 10.
    EXPECT_EQ(page()->m_cbSize->m_edit->text(), QStringLiteral("1"));
    EXPECT_EQ(host->Rec(1).nFontSize, 10);
    EXPECT_EQ(host->Rec(2).nFontSize, 14);
    // This key joins the "1" still in the box, so the size becomes 12 and is now written to both
    // fields.
    QTest::keyClicks(page()->m_cbSize->m_edit, QStringLiteral("2"));
    QTest::keyClick(page()->m_cbSize->m_edit, Qt::Key_Return);
    EXPECT_EQ(page()->m_cbSize->currentText(), QStringLiteral("12"));
    for (int n : {1, 2}) {
        EXPECT_EQ(host->Rec(n).nFontSize, 12);
        // nFontSize and lfHeight give the same size in two units and must change together, while
        // the differing faces stay as they were.
        EXPECT_EQ(host->Rec(n).lfFont.lfHeight, PointsToLogFontHeight(12));
    }
    EXPECT_EQ(std::string(host->Rec(1).lfFont.lfFaceName), kGothic);
    EXPECT_EQ(std::string(host->Rec(2).lfFont.lfFaceName), kMincho);
}

TEST_F(FontPage, BoldOnMixedFacesKeepsFacesSizesAndTheRestOfTheFont) {
    host->AddField({}, kGothic, 10);
    host->AddField({}, kMincho, 80);
    // Set directly on the record, so that the style change can be seen to write weight and italic
    // only and not to replace the whole font structure.
    host->Rec(2).lfFont.lfUnderline = 1;
    host->Select({1, 2});
    Choose(page()->m_cbStyle, 2); // 太字
    for (int n : {1, 2}) {
        EXPECT_EQ(host->Rec(n).lfFont.lfWeight, FW_BOLD);
        EXPECT_EQ(host->Rec(n).lfFont.lfItalic, 0);
    }
    EXPECT_EQ(std::string(host->Rec(2).lfFont.lfFaceName), kMincho);
    EXPECT_EQ(host->Rec(2).nFontSize, 80); // outside the list, kept
    EXPECT_EQ(host->Rec(2).lfFont.lfUnderline, 1);
}

TEST_F(FontPage, ASizeOutsideTheListIsShownAndKept) {
    host->AddField({}, kGothic, 5);
    host->Select({1});
    EXPECT_EQ(page()->m_cbSize->currentText(), QStringLiteral("5"));
    // Applying a style runs while the size box shows a value its list does not have. The 5 must
    // not be swapped for a listed size or dropped.
    Choose(page()->m_cbStyle, 1); // 斜体
    EXPECT_EQ(host->Rec(1).lfFont.lfItalic, 1);
    EXPECT_EQ(host->Rec(1).nFontSize, 5);
}

TEST_F(FontPage, MixedColoursShowTheFirstAndStayMixedUntilPicked) {
    host->AddField();
    host->AddField();
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000, checked further
    // down, is blue.
    host->Rec(1).crText = 0x0000FF; // 赤
    host->Rec(2).crText = 0x123456; // none of the named colours
    host->Select({2});
    EXPECT_EQ(page()->m_cbColor->currentIndex(), -1);
    host->Select({1, 2});
    EXPECT_EQ(page()->m_cbColor->currentText(), U("赤"));
    // The colour box reads red for the whole selection although only field 1 is red. If the style
    // change took the shown colour as chosen, field 2 would lose its 0x123456.
    Choose(page()->m_cbStyle, 2);
    EXPECT_EQ(host->Rec(2).crText, 0x123456u);
    Choose(page()->m_cbColor, 12); // 青
    EXPECT_EQ(host->Rec(1).crText, 0xFF0000u);
    EXPECT_EQ(host->Rec(2).crText, 0xFF0000u);
}

TEST_F(FontPage, AFaceChosenIsWrittenIntoEveryField) {
    host->AddField({}, kGothic, 10);
    host->AddField({}, kGothic, 12);
    host->Select({1, 2});
    const int mincho = page()->m_cbFace->findText(U("ＭＳ 明朝"));
    // findText gives -1 for a face that is not in the list, and Choose would then have no entry to
    // pick.
    ASSERT_GE(mincho, 0);
    Choose(page()->m_cbFace, mincho);
    for (int n : {1, 2})
        EXPECT_EQ(std::string(host->Rec(n).lfFont.lfFaceName), kMincho);
    EXPECT_EQ(host->Rec(2).nFontSize, 12);
}

// ---------------------------------------------------------------- names and defaults

TEST(FieldNameEdit, BracketsAndLeadingBlanksNeverEnterTypedOrPasted) {
    CFieldNameEdit edit(1183);
    // Each row sets either typed or pasted. Brackets vanish wherever they stand, but blanks only
    // at the start: " x" becomes "x", while "a b" keeps its inner blank. The last row begins with
    // a full-width and an ordinary blank, and both are removed.
    const struct {
        const char *typed;
        const char *pasted;
        const char *result;
    } cases[] = {{"a<b>c", nullptr, "abc"},
                 {" x", nullptr, "x"},
                 {"a b", nullptr, "a b"},
                 {nullptr, "<単価>", "単価"},
                 {nullptr, "　 名前", "名前"}};
    for (const auto &c : cases) {
        edit.clear();
        if (c.typed)
            Type(&edit, U(c.typed));
        else
            Paste(&edit, U(c.pasted));
        EXPECT_EQ(edit.text(), U(c.result)) << (c.typed ? c.typed : c.pasted);
    }
}

TEST(FieldNameEdit, TakesTwentyFourBytesThatIsTwelveDoubleByteCharacters) {
    CFieldNameEdit edit(1183);
    // The limit counts Shift_JIS bytes, not characters: 12 kana of 2 bytes each fill all 24, and a
    // thirteenth would need 26.
    const QString twelve = U("あいうえおかきくけこさし");
    Paste(&edit, twelve);
    EXPECT_EQ(edit.text(), twelve);
    Type(&edit, U("す"));
    EXPECT_EQ(edit.text(), twelve);
    edit.clear();
    Paste(&edit, twelve + U("す")); // a paste over the limit is refused whole
    EXPECT_EQ(edit.text(), QString());
}

class FieldDefaults : public PanelFixture {};

TEST_F(FieldDefaults, EditsACopyWithThreePagesAndCancelKeepsTheRecord) {
    FieldAttrRec rec;
    rec.nYenMode = 0;
    rec.nFontSize = 11;
    // Builds the same steps for both runs, which differ only in the button pressed at the end. Any
    // difference in the record afterwards therefore comes from OK or Cancel.
    auto script = [](bool ok) {
        return [ok](QDialog &d) {
            auto *dlg = dynamic_cast<CFieldDefaultsDlg *>(&d);
            EXPECT_NE(dlg, nullptr);
            d.show();
            CAttrTabCtrl *t = dlg->m_tab;
            EXPECT_EQ(t->tabBar()->count(), 3);
            // The reset button still exists on the page here and is merely hidden, so the lookup
            // finds it.
            EXPECT_FALSE(t->page(0)->findChild<QPushButton *>("1006")->isVisible());
            // The third tab has to be opened first, so that the yen buttons are on show when the
            // mouse clicks them.
            QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(2).center());
            QTest::mouseClick(t->m_pageControl->m_grpYen->button(2), Qt::LeftButton);
            QTest::mouseClick(d.findChild<QPushButton *>(ok ? "1" : "2"), Qt::LeftButton);
            d.hide();
            return d.result();
        };
    };
    {
        ScopedDialogRunner run(script(false));
        EXPECT_FALSE(CFieldDefaultsDlg::EditDefaults(nullptr, rec));
    }
    EXPECT_EQ(rec.nYenMode, 0);
    {
        ScopedDialogRunner run(script(true));
        // OK copies the edited values back into rec: yen mode becomes 2, and the size 11, which no
        // step touched, must come through the dialog unchanged.
        EXPECT_TRUE(CFieldDefaultsDlg::EditDefaults(nullptr, rec));
    }
    EXPECT_EQ(rec.nYenMode, 2);
    EXPECT_EQ(rec.nFontSize, 11);
}

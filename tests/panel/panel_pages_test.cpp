// The output-rule, image-and-figure and formula pages of the attribute
// panel, on real widgets beside a stand-in view with fields.
#include "model/attr/field_attr_list.h"
#include "model/attr/formula.h"
#include "panel_test_support.h"
#include "platform/messages.h"
#include "shell/panel/field_control_page.h"
#include "shell/panel/formula_page.h"
#include "shell/panel/formula_text.h"
#include "shell/panel/image_figure_page.h"
#include "widgets/controls/color_combo_box.h"
#include "widgets/controls/decimal_edit.h"
#include "widgets/controls/spin_edit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstring>

using namespace paneltest;

namespace {

std::string FormulaText(const FieldAttrRec &r) {
    std::string text;
    if (r.pFormula)
        r.pFormula->Format(text);
    return text;
}

void SetFormula(FieldAttrRec &r, const std::string &text) {
    // The record holds its formula by a plain pointer, so the old one is deleted before it is
    // replaced; for a field without a formula that is null and nothing happens. A test calls this
    // before selecting, so that the page loads the new formula.
    delete r.pFormula;
    r.pFormula = new CFormula;
    r.pFormula->Parse(r.nFieldNo, text);
}

} // namespace

// ---------------------------------------------------------------- 出力形式

class ControlPage : public PanelFixture {
  protected:
    CFieldControlPage *page() { return tab->m_pageControl; }
    void SetUp() override {
        // The base class prepares the panel and the host, so it has to run before a page is shown.
        // The output rules are page 2, images and figures page 3, formulas page 4.
        PanelFixture::SetUp();
        ShowPage(2);
    }
};

TEST_F(ControlPage, MixedYenShowsNoRadioAndACommaChangeWritesOnlyTheComma) {
    host->AddField();
    host->AddField();
    // The yen and kana modes differ between the two fields and the comma mode is equal, so writing
    // back more than the changed group would level out a difference.
    host->Rec(1).nYenMode = 1;
    host->Rec(2).nYenMode = 2;
    host->Rec(2).nKanaMode = 1;
    host->Select({1, 2});
    // -1 stands for no checked button, the display for fields that disagree.
    EXPECT_EQ(RadioValue(page()->m_grpYen), -1);
    for (QAbstractButton *b : page()->m_grpYen->buttons())
        EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(RadioValue(page()->m_grpComma), 0);
    QTest::mouseClick(page()->m_grpComma->button(2), Qt::LeftButton); // 削除
    EXPECT_EQ(host->Rec(1).nCommaMode, 2);
    EXPECT_EQ(host->Rec(2).nCommaMode, 2);
    // The two yen modes survive although the page could show neither; only the group that was
    // clicked is written.
    EXPECT_EQ(host->Rec(1).nYenMode, 1);
    EXPECT_EQ(host->Rec(2).nYenMode, 2);
    EXPECT_EQ(host->Rec(1).nKanaMode, 0);
    EXPECT_EQ(host->Rec(2).nKanaMode, 1);
}

TEST_F(ControlPage, AMixedTrimBoxCyclesUncheckedCheckedIndeterminate) {
    host->AddField();
    host->AddField();
    // The leading bit is set in one field only and the trailing bit in both, so just the leading
    // box starts out as mixed.
    host->Rec(1).wTrim = ATTR_TRIM_LEADING | ATTR_TRIM_TRAILING;
    host->Rec(2).wTrim = ATTR_TRIM_TRAILING;
    host->Select({1, 2});
    CAttrCheckBox *lead = page()->m_btnTrimLead;
    EXPECT_EQ(lead->checkState(), Qt::PartiallyChecked);
    // The first click goes from mixed to unchecked and clears the bit in both fields. The third
    // brings back the mixed look but not the old values: both fields then hold 0, not the 1 and 0
    // they began with.
    const struct {
        Qt::CheckState state;
        WORD lead1, lead2;
    } cycle[] = {{Qt::Unchecked, 0, 0}, {Qt::Checked, 1, 1}, {Qt::PartiallyChecked, 0, 0}};
    for (const auto &step : cycle) {
        ClickBox(lead);
        EXPECT_EQ(lead->checkState(), step.state);
        // Indeterminate counts as unchecked; the other bit stays.
        EXPECT_EQ(host->Rec(1).wTrim & ATTR_TRIM_LEADING, step.lead1);
        EXPECT_EQ(host->Rec(2).wTrim & ATTR_TRIM_LEADING, step.lead2);
        EXPECT_TRUE(host->Rec(1).wTrim & ATTR_TRIM_TRAILING);
    }
}

// ---------------------------------------------------------------- 画像

class ImagePage : public PanelFixture {
  protected:
    CImageFigurePage *page() { return tab->m_pageImage; }
    void SetUp() override {
        PanelFixture::SetUp();
        ShowPage(3);
    }
    void EnterWidth(const QString &text) {
        CSpinEdit *ed = page()->m_edLineWidth;
        ed->setFocus();
        ed->selectAll();
        QTest::keyClicks(ed, text);
        QTest::keyClick(ed, Qt::Key_Return);
        platform::DeliverPostedMessages();
    }
    testsupport::FileDialogRecorder files;
};

TEST_F(ImagePage, FigureClearsImageAndSwitchesTheControls) {
    host->AddField();
    host->AddField();
    for (int n : {1, 2})
        host->Rec(n).wImageFlags = ATTR_IMAGE_BITMAP;
    host->Select({1, 2});
    EXPECT_TRUE(page()->m_btnBrowse->isEnabled());
    EXPECT_FALSE(page()->m_cbShape->isEnabled());
    // Image and figure exclude each other. Checking one unchecks the other and swaps which
    // controls can be used, the browse button for the shape and the line width.
    ClickBox(page()->m_btnFigure);
    EXPECT_EQ(page()->m_btnImage->checkState(), Qt::Unchecked);
    EXPECT_FALSE(page()->m_btnBrowse->isEnabled());
    EXPECT_TRUE(page()->m_cbShape->isEnabled());
    EXPECT_TRUE(page()->m_edLineWidth->isEnabled());
    for (int n : {1, 2})
        EXPECT_EQ(host->Rec(n).wImageFlags, ATTR_IMAGE_FIGURE);
}

TEST_F(ImagePage, AWidthOutOfRangeIsRefusedAndReplacedByTheNearerBound) {
    host->AddField();
    host->Rec(1).wImageFlags = ATTR_IMAGE_FIGURE;
    // Widths are stored in hundredths of a point, so this is 3 points, and 12 typed into the box
    // is stored as 1200.
    host->Rec(1).nLineWidth = 300;
    host->Select({1});
    // The Tab cases depend on focus moving between controls, which needs an active window.
    QApplication::setActiveWindow(host.get());
    // The box accepts 1 to 50. Thus 75 and 150 become 50, stored as 5000, and 0 becomes 1, stored
    // as 100. The last case enters the stored 12 again, which must stay silent too.
    const struct {
        const char *typed;
        bool leave; // Tab out of the box instead of Enter
        const char *shown;
        int32_t stored;
    } cases[] = {{"75", false, "50", 5000}, {"0", false, "1", 100}, {"150", true, "50", 5000},
                 {"12", true, "12", 1200},  {"12", false, "12", 1200}};
    for (const auto &c : cases) {
        boxes.clear();
        CSpinEdit *ed = page()->m_edLineWidth;
        ed->setFocus();
        ed->selectAll();
        QTest::keyClicks(ed, QString::fromLatin1(c.typed));
        QTest::keyClick(ed, c.leave ? Qt::Key_Tab : Qt::Key_Return);
        // A refused entry is recognised by the box ending up with a text other than the typed one.
        const bool refused = std::string(c.typed) != c.shown;
        // Leaving checks while the box is left, before anything else can happen.
        if (c.leave) {
            EXPECT_EQ(boxes.texts().size(), refused ? 1u : 0u) << c.typed;
        }
        // Notifications that were only posted run here. For a box left by Tab the count must not
        // rise any more, or the same entry would be reported twice.
        platform::DeliverPostedMessages();
        EXPECT_EQ(boxes.texts().size(), refused ? 1u : 0u) << c.typed; // once
        if (refused) {
            EXPECT_EQ(boxes.last(), U(kMsgLineWidthRange));
        }
        EXPECT_EQ(ed->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(host->Rec(1).nLineWidth, c.stored) << c.typed;
    }
}

TEST_F(ImagePage, KeysAloneEnterNoWidthAndOtherChangesKeepAFractionalWidth) {
    host->AddField();
    host->Rec(1).wImageFlags = ATTR_IMAGE_FIGURE;
    host->Rec(1).nLineWidth = 150; // 1.5 points, shown as 1
    host->Select({1});
    EXPECT_EQ(page()->m_edLineWidth->text(), QStringLiteral("1"));
    CSpinEdit *ed = page()->m_edLineWidth;
    ed->setFocus();
    QTest::keyClick(ed, Qt::Key_Backspace); // empty, not yet entered
    platform::DeliverPostedMessages();
    // An emptied box is not an entry yet, so no range message appears.
    EXPECT_TRUE(boxes.shown().empty());
    Choose(page()->m_cbShape, 4); // クロスマーク
    EXPECT_EQ(host->Rec(1).nShape, 4);
    // The shape change leaves the width alone. Writing the box back as well would lose the half
    // point, because it could only show 1.
    EXPECT_EQ(host->Rec(1).nLineWidth, 150);
}

TEST_F(ImagePage, AChosenFileGoesIntoEverySelectedField) {
    host->AddField();
    host->AddField();
    for (int n : {1, 2})
        host->Rec(n).wImageFlags = ATTR_IMAGE_BITMAP;
    CopyFixedName(host->Rec(1).szImagePath, kImagePathSize, "/forms/X.bmp");
    CopyFixedName(host->Rec(2).szImagePath, kImagePathSize, "/forms/x.bmp");
    host->Select({1, 2});
    // Names that differ in case are two files.
    EXPECT_EQ(page()->m_edPath->text(), QString());
    // The answer has to wait in the recorder before the click, since the click opens the file
    // dialog.
    files.answer(QStringLiteral("/forms/stamp.bmp"));
    QTest::mouseClick(page()->m_btnBrowse, Qt::LeftButton);
    ASSERT_EQ(files.shown().size(), 1u);
    EXPECT_TRUE(files.shown()[0].filter.contains(QStringLiteral("*.bmp")));
    for (int n : {1, 2})
        EXPECT_STREQ(host->Rec(n).szImagePath, "/forms/stamp.bmp");
    EXPECT_EQ(page()->m_edPath->text(), QStringLiteral("/forms/stamp.bmp"));
}

TEST_F(ImagePage, APathLongerThanTheRecordHoldsIsRefused) {
    host->AddField();
    host->Rec(1).wImageFlags = ATTR_IMAGE_BITMAP;
    CopyFixedName(host->Rec(1).szImagePath, kImagePathSize, "/old.bmp");
    host->Select({1});
    // One slash, 295 letters and four characters of extension make 300.
    const QString longPath = QStringLiteral("/") + QString(295, QChar('a')) + QStringLiteral(".bmp"); // 300 bytes
    files.answer(longPath);
    QTest::mouseClick(page()->m_btnBrowse, Qt::LeftButton);
    EXPECT_EQ(boxes.last(), U(kMsgImagePathTooLong));
    EXPECT_STREQ(host->Rec(1).szImagePath, "/old.bmp");
    // A refused path also sends no change notice to the host, so nothing is redrawn or marked as
    // changed for it.
    EXPECT_EQ(host->count(UM_ATTRCHANGED), 0);
    // 261 bytes still fit.
    const QString fits = QStringLiteral("/") + QString(256, QChar('b')) + QStringLiteral(".bmp");
    files.answer(fits);
    QTest::mouseClick(page()->m_btnBrowse, Qt::LeftButton);
    EXPECT_EQ(std::strlen(host->Rec(1).szImagePath), 261u);
}

// ---------------------------------------------------------------- 計算式の設定

class FormulaPage : public PanelFixture {
  protected:
    CFormulaPage *page() { return tab->m_pageFormula; }
    void SetUp() override {
        PanelFixture::SetUp();
        ShowPage(4);
    }
    // A keypad button has its command number in decimal as object name. The tests use 1066 for /,
    // 1067 for *, 1068 for -, 1069 for +, 1070 and 1071 for the parentheses, 1073 for Clear, 1074
    // for Back and 1076 to enter the number box.
    void Key(int id) { QTest::mouseClick(page()->findChild<QPushButton *>(QString::number(id)), Qt::LeftButton); }
    void DoubleClickField(int row) {
        QListWidget *lb = page()->m_lbFields;
        lb->setCurrentRow(row);
        // The item's rectangle is given in viewport coordinates, so the clicks go to the viewport
        // and not to the list itself. A single click comes first, as it does with a real mouse.
        const QRect rc = lb->visualItemRect(lb->item(row));
        QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, rc.center());
        QTest::mouseDClick(lb->viewport(), Qt::LeftButton, {}, rc.center());
    }
    QString Shown() { return page()->m_edFormula->toPlainText(); }
};

TEST_F(FormulaPage, KeypadAndFieldBuildTheDisplayAndStoreNumbers) {
    host->AddField(Sjis("単価"));
    host->AddField(Sjis("数量"));
    host->AddField(); // unnamed, third in order
    // The page's list is filled from this, so it has to come before a row is looked at or
    // double-clicked.
    host->SendList();
    EXPECT_EQ(page()->m_lbFields->item(2)->text(), QStringLiteral("[3]\t f3"));
    host->Select({2});
    Key(1073); // Clear
    // The number box is separate from the formula; its text is added only when key 1076 is
    // pressed.
    page()->m_edNumber->setText(QStringLiteral("12.5"));
    Key(1076); // 入力
    Key(1067); // *
    DoubleClickField(0);
    EXPECT_EQ(Shown(), U("12.5*<単価>"));
    // The page shows the name, the record keeps the number. In the same way the unnamed field
    // appears as < f3> and is stored as <3>.
    EXPECT_EQ(FormulaText(host->Rec(2)), "12.5*<1>");
    Key(1069); // +
    DoubleClickField(2);
    EXPECT_EQ(Shown(), U("12.5*<単価>+< f3>"));
    EXPECT_EQ(FormulaText(host->Rec(2)), "12.5*<1>+<3>");
}

TEST_F(FormulaPage, OperatorsParenthesesAndBackFollowTheKeypadRules) {
    host->AddField(Sjis("単価"));
    host->AddField();
    host->SendList();
    host->Select({2});
    const struct {
        int key;
        const char *shown;
    } steps[] = {{1066, ""},          // "/" refused at the start
                 {1067, ""},          // "*" likewise
                 {1068, "-"},         // a sign at the start
                 {1070, "-("},        //
                 {1066, "-("},        // not after "("
                 {1069, "-(+"},       // a sign after "("
                 {1071, "-(+"},       // ")" not after an operator
                 {1074, "-("},        // Back
                 {1074, "-"},         //
                 {1074, ""}};         //
    // A refused key leaves the text as it was, so each expected text is also the starting point of
    // the next step.
    for (const auto &s : steps) {
        Key(s.key);
        EXPECT_EQ(Shown(), U(s.shown)) << s.key;
    }
    page()->m_edNumber->setText(QStringLiteral("12.5"));
    Key(1076);
    Key(1067);
    DoubleClickField(0);
    // Back takes off a whole element at a time: first the field with its brackets, then the
    // operator, then all of 12.5 at once.
    for (const char *after : {"12.5*", "12.5", ""}) {
        Key(1074);
        EXPECT_EQ(Shown(), U(after));
    }
}

TEST_F(FormulaPage, TheFieldItselfAndCyclesAreRefused) {
    host->AddField(Sjis("A"));
    host->AddField(Sjis("B"));
    host->AddField(Sjis("C"));
    host->SendList();
    host->Select({1});
    // Field 1 is selected and row 0 is that same field, so the formula would refer to itself.
    DoubleClickField(0);
    EXPECT_EQ(boxes.last(), U(kMsgSameField));
    EXPECT_EQ(Shown(), QString());
    DoubleClickField(1); // A = <B>
    EXPECT_EQ(FormulaText(host->Rec(1)), "<2>");
    boxes.clear();
    host->Select({2});
    DoubleClickField(0); // B = <A> would be a cycle
    EXPECT_EQ(boxes.last(), U(kMsgFieldRefersHere));
    // The pointer is still null: a refusal does not even leave an empty formula behind.
    EXPECT_EQ(host->Rec(2).pFormula, nullptr);
    DoubleClickField(2); // B = <C>
    // Emptied so that the message checked next belongs to the last attempt.
    boxes.clear();
    host->Select({3});
    // The search has to follow references through other fields, since no formula names C except
    // the one in B.
    DoubleClickField(0); // C = <A>: A reaches C through B
    EXPECT_EQ(boxes.last(), U(kMsgFieldRefersHere));
    EXPECT_EQ(host->Rec(3).pFormula, nullptr);
}

// What the field holds after the page wrote the text: the formula code's own
// reading of it.
std::string Stored(const std::string &text) {
    // The text takes the way through Parse and Format, so an unfinished formula is compared with
    // what the formula code keeps of it and not with a fixed text. The number 2 is the field
    // selected while those formulas are typed.
    CFormula f;
    f.Parse(2, text);
    std::string out;
    f.Format(out);
    return out;
}

TEST_F(FormulaPage, HalfTypedFormulasAreWrittenSilentlyAndLeavingOneWarns) {
    host->AddField(Sjis("A"));
    host->AddField();
    host->SendList();
    host->Select({2});
    page()->m_edNumber->setText(QStringLiteral("3"));
    Key(1070); // (
    Key(1076); // 入力: "(3"
    EXPECT_EQ(Shown(), QStringLiteral("(3"));
    EXPECT_EQ(FormulaText(host->Rec(2)), Stored("(3"));
    Key(1069); // +
    page()->m_edNumber->setText(QStringLiteral("4"));
    Key(1076);
    Key(1071); // ")": "(3+4)"
    EXPECT_EQ(FormulaText(host->Rec(2)), Stored("(3+4)"));
    // Back keeps the page and the field in step (a last "(" is never stored).
    const struct {
        // From "(3+4)" each Back removes one element: the closing parenthesis, 4, +, 3 and the
        // opening one. At "(" the two columns part, as the page still shows it while the field
        // holds nothing.
        const char *shown, *stored;
    } backs[] = {{"(3+4", "(3+4"}, {"(3+", "(3+"}, {"(3", "(3"}, {"(", ""}, {"", ""}};
    for (const auto &b : backs) {
        Key(1074);
        EXPECT_EQ(Shown(), QString::fromUtf8(b.shown));
        EXPECT_EQ(FormulaText(host->Rec(2)), Stored(b.stored)) << b.shown;
    }
    Key(1070);
    DoubleClickField(0); // "(<A>"
    EXPECT_EQ(Shown(), U("(<A>"));
    EXPECT_EQ(FormulaText(host->Rec(2)), Stored("(<1>"));
    // The formula was unfinished at several of these steps, but the warning waits until the field
    // is left.
    EXPECT_TRUE(boxes.shown().empty());
    // Leaving the field with the formula unfinished says so once.
    host->Select({1});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(), U(kMsgFormulaIncomplete));
    host->Select({2});
    // Coming back to the unfinished field does not repeat the warning.
    EXPECT_EQ(boxes.shown().size(), 1u);
    // Leaving it for another tab likewise; a finished one says nothing.
    Key(1073); // Clear
    Key(1070);
    // The number box still contains the 4 from above.
    Key(1076); // "(4"
    ShowPage(2);
    EXPECT_EQ(boxes.shown().size(), 2u);
    ShowPage(4);
    // Two presses remove the 4 and the parenthesis, so the 7 entered next is a complete formula by
    // itself.
    Key(1074);
    Key(1074);
    page()->m_edNumber->setText(QStringLiteral("7"));
    Key(1076);
    ShowPage(2);
    host->Select({1});
    // The finished formula is left twice, by the tab and by the selection, and the count stays at
    // 2.
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(FormulaText(host->Rec(2)), "7");
}

TEST_F(FormulaPage, AHalfTypedOperatorIsNotWrittenByAnotherPage) {
    host->AddField();
    host->AddField();
    host->SendList();
    SetFormula(host->Rec(2), "<1>*2");
    host->Select({2});
    EXPECT_EQ(Shown(), QStringLiteral("< f1>*2"));
    Key(1067); // "*": not applied yet
    EXPECT_EQ(FormulaText(host->Rec(2)), "<1>*2");
    ShowPage(2);
    // A change on the output page while the formula page holds an operator that was not applied:
    // only the yen mode may reach the record.
    QTest::mouseClick(tab->m_pageControl->m_grpYen->button(1), Qt::LeftButton);
    EXPECT_EQ(host->Rec(2).nYenMode, 1);
    EXPECT_EQ(FormulaText(host->Rec(2)), "<1>*2");
    // The stored formula is still complete, and leaving the page brings no warning here, unlike
    // the open parenthesis in the test before.
    EXPECT_TRUE(boxes.shown().empty());
    // A reference to a field the form does not hold is refused.
    SetFormula(host->Rec(1), "<5>");
    host->Select({1});
    // A number without a matching field is shown with a question mark in place of a name.
    EXPECT_EQ(Shown(), QStringLiteral("<?5>"));
    ShowPage(4);
    // The key makes the page check the formula. The unknown reference is refused with a message,
    // and the record keeps the text it had.
    Key(1071);
    EXPECT_EQ(boxes.last(), U(kMsgFormulaUnknownField));
    EXPECT_EQ(FormulaText(host->Rec(1)), "<5>");
}

TEST_F(FormulaPage, DifferentFormulasShowEmptyAndADecimalsChangeKeepsThem) {
    host->AddField();
    host->AddField();
    host->AddField();
    host->SendList();
    SetFormula(host->Rec(2), "<1>+1");
    SetFormula(host->Rec(3), "<1>*2");
    host->Select({2, 3});
    EXPECT_EQ(Shown(), QString());
    // The empty formula box means that the fields differ, not that they have no formula, so a
    // change of the decimals must not write it. The record takes the index of the item, not the
    // number of digits.
    Choose(page()->m_cbDecimals, 3); // ２桁
    EXPECT_EQ(host->Rec(2).nDecimals, 3);
    EXPECT_EQ(host->Rec(3).nDecimals, 3);
    EXPECT_EQ(FormulaText(host->Rec(2)), "<1>+1");
    EXPECT_EQ(FormulaText(host->Rec(3)), "<1>*2");
}

TEST(FormulaText, CompleteFormulas) {
    // The texts are in the stored form, with field numbers in brackets. Empty counts as complete.
    // A sign may open a formula or follow "(", while * may not come first, and two references need
    // an operator between them.
    const struct {
        const char *text;
        bool ok;
    } cases[] = {{"", true},       {"12.5*<3>", true}, {"-(+1)", true}, {"(1+2)*<4>", true},
                 {"12+", false},   {"(1", false},      {"1)", false},   {"*2", false},
                 {"<>", false},    {"1..2", false},    {"<3><4>", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsCompleteFormula(c.text), c.ok) << c.text;
}

// The program's own controls: what they let the user type or paste, what
// they select, and what they report to their owner.
#include "platform/messages.h"
#include "platform/sjis.h"
#include "support/recording_target.h"
#include "widgets/controls/click_notify_button.h"
#include "widgets/controls/color_combo_box.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/decimal_edit.h"
#include "widgets/controls/digit_edit.h"
#include "widgets/controls/font_combo_box.h"
#include "widgets/controls/named_colors.h"
#include "widgets/controls/notify_edit.h"
#include "widgets/controls/polygon_icon.h"
#include "widgets/controls/spin_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QFontDatabase>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Pastes as a user would, so the control can judge the text; QLineEdit's setText puts text in
// without validation. The clipboard is shared, so whatever an earlier test left there is replaced.
void Paste(QLineEdit *edit, const QString &text) {
    QApplication::clipboard()->setText(text);
    edit->paste();
}

} // namespace

TEST(NamedColors, NamesAreTheShiftJisOfTheColourNames) {
    // Listed in the order of the colour table, because the loop below compares by index. The table
    // holds Shift-JIS bytes, so the names are converted before comparing.
    const char *names[] = {"黒",   "茶色", "緑",   "オリーブ", "紺", "紫",   "青緑", "灰色",
                           "銀色", "赤",   "黄緑", "黄",       "青", "赤紫", "水色", "白"};
    for (int i = 0; i < kNamedColorCount; ++i)
        EXPECT_EQ(std::string(kNamedColors[i].szName), platform::Sjis(names[i])) << i;
    // RGB() puts red in the lowest byte. That is why 0xFFFF00 below means full green and blue, the
    // light blue at index 14, and not yellow.
    EXPECT_EQ(kNamedColors[1].crColor, RGB(0x80, 0, 0));
    EXPECT_EQ(kNamedColors[12].crColor, RGB(0, 0, 0xFF));
    EXPECT_EQ(FindNamedColor(0xFFFF00), 14);
    // A colour outside the table gives -1 and not the nearest entry.
    EXPECT_EQ(FindNamedColor(0x123456), -1);
}

TEST(DecimalEdit, TypedTextKeepsOneDotTwoDecimalsAndTwelveDigits) {
    struct Case {
        const char *typed;
        const char *shown;
    } cases[] = {
        {"123.45", "123.45"},
        {"123.456", "123.45"},             // a third decimal
        {"1.2.3", "1.23"},                 // a second '.'
        {"1234567890123", "123456789012"}, // a 13th integer digit
        {"-a1b.x5", "1.5"},                // no sign, no letters
    };
    // A refused key leaves the text as it is and the next one is tried on it. For "1.2.3" the
    // second dot is dropped, then 3 still fits as the second decimal: "1.23".
    for (const Case &c : cases) {
        CDecimalEdit edit(1077);
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST(DecimalEdit, PastedTextIsJudgedAsTheResultingText) {
    CDecimalEdit edit(1077);
    Paste(&edit, QStringLiteral("123.45"));
    EXPECT_EQ(edit.text(), QStringLiteral("123.45"));
    // Starts from an empty field, so the empty text afterwards shows that the paste was refused as
    // a whole. Typed, the same characters would have left "123.45".
    edit.clear();
    Paste(&edit, QStringLiteral("123.456"));
    EXPECT_EQ(edit.text(), QString());

    // A digit over a selection is judged with the selection replaced.
    edit.setText(QStringLiteral("1.25"));
    // Selects "25". With it replaced, the 9 gives "1.9"; added to the two decimals already there,
    // it would have been a third one.
    edit.setSelection(2, 2);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), QStringLiteral("1.9"));
    // Selects the 9. The paste would give "1.123", three decimals, so it is refused and the
    // selected 9 must survive too.
    edit.setSelection(2, 1);
    Paste(&edit, QStringLiteral("123"));
    EXPECT_EQ(edit.text(), QStringLiteral("1.9"));
}

TEST(ColorComboBox, UnknownColourSelectsNothingAndReadsBlack) {
    CColorComboBox combo(1030);
    // The constructor has already filled the list, before any call to FillColors.
    ASSERT_EQ(combo.count(), kNamedColorCount);
    EXPECT_EQ(combo.currentIndex(), 0);
    combo.FillColors(); // filled once only
    EXPECT_EQ(combo.count(), kNamedColorCount);

    // With red in the lowest byte, 0x0000FF is pure red, entry 9 of the table.
    combo.SelectColor(0x0000FF);
    EXPECT_EQ(combo.currentIndex(), 9);
    EXPECT_EQ(combo.currentText(), QStringLiteral("赤"));
    EXPECT_EQ(combo.GetSelectedColor(), 0x0000FFu);

    combo.SelectColor(0x123456);
    EXPECT_EQ(combo.currentIndex(), -1);
    // No selection reads as 0, the same value as black. Only currentIndex tells the two apart: -1
    // here, 0 for black.
    EXPECT_EQ(combo.GetSelectedColor(), 0u);
}

TEST(ColorComboBox, ClosedBoxShowsTheSwatchOfTheSelectedColour) {
    CColorComboBox combo(1030);
    combo.resize(150, 24);
    combo.SelectColor(0x00FF00);
    // The sample point is worked out from the image and not from the widget, so it holds on a
    // scaled screen too. Unscaled, 150 by 24 gives the pixel (25, 12).
    const QImage image = combo.grab().toImage();
    // Inside the swatch, a third of the way from the left.
    const QRgb rgb = image.pixel(image.width() / 6, image.height() / 2);
    EXPECT_EQ(QColor(rgb), QColor(0, 0xFF, 0));
}

TEST(FontComboBox, EachFaceIsListedOnceWithoutVerticalVariants) {
    CFontComboBox combo(1027);
    // Six names go in and three come out: the second Arial, the face starting with '@' and the
    // empty name are dropped.
    combo.FillFonts({QStringLiteral("Arial"), QStringLiteral("@ＭＳ ゴシック"),
                     QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Arial"), QStringLiteral("IPAGothic"),
                     QString()});
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    QStringList expected{QStringLiteral("Arial"), QStringLiteral("IPAGothic"),
                         QStringLiteral("ＭＳ ゴシック")};
    // Sorted by QString's own comparison, so the test asks for that order without spelling out
    // where the full-width name falls.
    expected.sort();
    EXPECT_EQ(items, expected);
    // Filling the list must not choose a face by itself.
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(FontComboBox, SystemListKeepsStoredWindowsFacesDrawnThroughTheirStandIns) {
    CFontComboBox combo(1027);
    combo.FillFonts();
    // Collects the names to find duplicates, and is searched again below for the names that must
    // or must not be listed.
    QSet<QString> seen;
    for (int i = 0; i < combo.count(); ++i) {
        const QString face = combo.itemText(i);
        EXPECT_FALSE(face.startsWith(QChar('@'))) << face.toStdString();
        EXPECT_FALSE(seen.contains(face)) << face.toStdString();
        seen.insert(face);
    }
    const int gothic = combo.findText(QStringLiteral("ＭＳ ゴシック"), Qt::MatchExactly);
    ASSERT_GE(gothic, 0);
    // value(0) gives an empty string for an empty list, so an entry without a font fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(combo.itemData(gothic, Qt::FontRole).value<QFont>().families().value(0),
              QStringLiteral("IPAGothic"));
    const int mincho = combo.findText(QStringLiteral("ＭＳ Ｐ明朝"), Qt::MatchExactly);
    ASSERT_GE(mincho, 0);
    EXPECT_EQ(combo.itemData(mincho, Qt::FontRole).value<QFont>().families().value(0),
              QStringLiteral("IPAPMincho"));
    // A family two foundries ship is one entry; a family with a Japanese
    // name is listed under it, and draws through its own face.
    for (const QString &face : seen)
        EXPECT_FALSE(face.contains(QStringLiteral(" ["))) << face.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("IPAゴシック")));
    EXPECT_FALSE(seen.contains(QStringLiteral("IPAGothic")));
    const int ipa = combo.findText(QStringLiteral("IPAゴシック"), Qt::MatchExactly);
    EXPECT_EQ(combo.itemData(ipa, Qt::FontRole).value<QFont>().families().value(0), QStringLiteral("IPAGothic"));
    // A symbol face shows its name in the list's own font, readable.
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            continue;
        // Qt adds the foundry as " [name]" when several ship the same family, and the list shows
        // the name without it. If there is none, indexOf gives -1 and left(-1) returns the whole
        // name.
        const int at = combo.findText(family.left(family.indexOf(QStringLiteral(" ["))), Qt::MatchExactly);
        ASSERT_GE(at, 0) << family.toStdString();
        // No font role at all makes the view fall back to the font of the list.
        EXPECT_FALSE(combo.itemData(at, Qt::FontRole).isValid()) << family.toStdString();
    }
}

TEST(FontComboBox, SelectsByNameOrShowsTheUnlistedName) {
    CFontComboBox combo(1027);
    combo.FillFonts({QStringLiteral("Arial"), QStringLiteral("Arial Black"), QStringLiteral("ＭＳ 明朝")});
    // The addition in parentheses does not prevent the match, and "Arial Black", which starts the
    // same way, is not taken instead.
    combo.SelectFont("Arial (TrueType)", true);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(combo.GetFontName(), std::optional<std::string>("Arial"));

    // Font names go in and out as Shift-JIS bytes, while the list itself shows Unicode text.
    combo.SelectFont(platform::Sjis("ＭＳ 明朝"), true);
    EXPECT_EQ(combo.GetFontName(), platform::Sjis("ＭＳ 明朝"));

    // A form may name a font that is not in the list. The name stays in the edit part and can be
    // read back, although no entry is selected.
    combo.SelectFont("Courier New", true);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.m_edit->text(), QStringLiteral("Courier New"));
    EXPECT_EQ(combo.GetFontName(), std::optional<std::string>("Courier New"));

    combo.SelectFont("Arial B", false); // prefix
    EXPECT_EQ(combo.currentText(), QStringLiteral("Arial Black"));

    // Answers with no name at all instead of one with replaced characters, which would read like a
    // real font name.
    combo.setEditText(QString::fromUtf8("\xF0\x9F\x98\x80 face")); // no Shift-JIS form
    EXPECT_EQ(combo.GetFontName(), std::nullopt);
}

TEST(ClickNotifyButton, ClickReportsToTheEnclosingPage) {
    RecordingTarget page;
    // Allocated with new and not deleted here: Qt's parent deletes its children, so page takes the
    // group and the button with it.
    auto *group = new QGroupBox(&page); // the page is not the direct parent
    auto *check = new CClickNotifyButton(1040, QStringLiteral("枠"), group);
    group->resize(120, 60);
    check->resize(100, 24);
    page.show();
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2)); // on the box
    EXPECT_TRUE(check->isChecked());
    ASSERT_EQ(page.received.size(), 1u);
    // The last parameter is the control's own number, by which a page can tell its controls apart.
    EXPECT_EQ(page.received[0], (ReceivedMessage{UM_ATTRCHANGED, 0, 1040}));

    RecordingTarget other;
    // An explicit target takes the place of the search through the parents, so the page's count
    // stays at one. click() also shows that a click made by the program is reported.
    check->m_pTarget = &other;
    check->click();
    EXPECT_EQ(other.count(UM_ATTRCHANGED), 1);
    EXPECT_EQ(page.received.size(), 1u);
}

TEST(NotifyEdit, EnterAndLeavingPostTheValueEnteredOnce) {
    RecordingTarget dialog;
    auto *edit = new CNotifyEdit(1131, &dialog);
    // Gives the focus somewhere to go, since the edit reports when it is left.
    auto *other = new QLineEdit(&dialog);
    new QVBoxLayout(&dialog);
    dialog.layout()->addWidget(edit);
    dialog.layout()->addWidget(other);
    dialog.show();
    // Focus changes reach the widgets only in an active window; without this wait, leaving the
    // edit might go unnoticed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1.5"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.received.empty()); // posted, not sent
    platform::DeliverPostedMessages();
    ASSERT_EQ(dialog.received.size(), 1u);
    EXPECT_EQ(dialog.received[0], (ReceivedMessage{UM_VALUEENTERED, 0, 1131}));
    EXPECT_EQ(edit->text(), QStringLiteral("1.5")); // Enter is not a character of the text

    // Leaving reports again although the text has not changed since Enter, hence two in all.
    other->setFocus();
    platform::DeliverPostedMessages();
    EXPECT_EQ(dialog.count(UM_VALUEENTERED), 2);

    // Silences both ways of reporting: the keypad's Enter and the loss of focus. The count stays
    // at two.
    edit->m_bNotify = false;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Enter);
    other->setFocus();
    platform::DeliverPostedMessages();
    EXPECT_EQ(dialog.count(UM_VALUEENTERED), 2);
}

TEST(DigitEdit, LettersAreIgnoredAndEveryChangeIsReported) {
    RecordingTarget dialog;
    auto *edit = new CDigitEdit(1126, &dialog);
    QTest::keyClicks(edit, QStringLiteral("ab"));
    platform::DeliverPostedMessages();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(dialog.received.empty());

    // '1' and '2' change the text and the 'x' does not; Backspace then takes the 2 away. That
    // makes three reports and leaves "1".
    QTest::keyClicks(edit, QStringLiteral("1x2"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    platform::DeliverPostedMessages();
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.count(UM_VALUEENTERED), 3); // '1', '2', Backspace

    // Refused as a whole because of the letter; the 3 is not picked out of it.
    Paste(edit, QStringLiteral("3a"));
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    // Enter reports without any change of the text, and the refused paste did not, so the count
    // goes from three to four.
    QTest::keyClick(edit, Qt::Key_Return);
    platform::DeliverPostedMessages();
    EXPECT_EQ(dialog.count(UM_VALUEENTERED), 4);
    EXPECT_EQ(dialog.received.back(), (ReceivedMessage{UM_VALUEENTERED, 0, 1126}));
}

TEST(SpinEdit, StepsStayWithinTheRange) {
    struct Case {
        const char *text;
        int nMin, nMax;
        UINT step;
        const char *result;
    } cases[] = {
        {"50", 1, 50, UM_SPINUP, "50"},
        {"", 1, 50, UM_SPINUP, "1"},
        {"1", 1, 50, UM_SPINDOWN, "1"},
        {"7", 1, 50, UM_SPINUP, "8"},
        {"abc", 1, 50, UM_SPINUP, "1"},
        {" -3", 1, 50, UM_SPINDOWN, "1"},
        {"200", 1, 50, UM_SPINDOWN, "199"}, // by hand above the range: one step down
        {"99999999999", 80, 120, UM_SPINUP, "120"},
        {"100", 80, 120, UM_SPINDOWN, "99"},
        {"80", 80, 120, UM_SPINDOWN, "80"},
    };
    // Text that is no number counts as 0, so one step up gives 1. " -3" would go to -4 and is
    // raised to the minimum 1. A step down is held only at the minimum, which is why 200 becomes
    // 199 and not 50.
    for (const Case &c : cases) {
        RecordingTarget dialog;
        auto *edit = new CSpinEdit(1190, &dialog);
        edit->SetRange(c.nMin, c.nMax);
        edit->setText(QString::fromUtf8(c.text));
        // Sent and not posted, so the new text can be checked on the next line.
        EXPECT_EQ(platform::SendMessage(edit, c.step), 1);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.result)) << c.text;
        // The whole text is selected after a step, so that typing replaces the number.
        EXPECT_EQ(edit->selectedText(), edit->text());
        platform::DeliverPostedMessages();
        // Exactly one report, even where the limit kept the number as it was, as with "50" stepped
        // up. It also shows that setText above reported nothing.
        EXPECT_EQ(dialog.count(UM_VALUEENTERED), 1) << c.text;
    }
}

TEST(SpinEdit, ArrowsStepTheirEditEvenWithNotificationsOff) {
    RecordingTarget dialog;
    auto *edit = new CSpinEdit(1022, &dialog);
    edit->resize(80, 24);
    // In CNotifyEdit this switch stops the reports of Enter and of leaving; here the arrows must
    // go on reporting.
    edit->m_bNotify = false;
    ASSERT_EQ(controls::ControlId(edit->m_spin), kSpinButtonId);
    QTest::mouseClick(edit->m_spin->upButton(), Qt::LeftButton);
    QTest::mouseClick(edit->m_spin->upButton(), Qt::LeftButton);
    QTest::mouseClick(edit->m_spin->downButton(), Qt::LeftButton);
    // From the empty field up, up and down: 1, 2, 1.
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    platform::DeliverPostedMessages();
    EXPECT_EQ(dialog.count(UM_VALUEENTERED), 3);
}

TEST(SpinDigitEdit, KeysAreReportedAtOnceAndLettersIgnored) {
    RecordingTarget page;
    auto *edit = new CSpinDigitEdit(1026, &page);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_TRUE(page.received.empty());
    QTest::keyClicks(edit, QStringLiteral("4"));
    EXPECT_EQ(page.count(UM_VALUEENTERED), 1); // sent, before any posted delivery
    QTest::keyClick(edit, Qt::Key_Return);
    // Enter is reported at once too; nothing has been delivered from the queue so far.
    EXPECT_EQ(page.count(UM_VALUEENTERED), 2);
    EXPECT_EQ(edit->text(), QStringLiteral("4"));
    Paste(edit, QStringLiteral("5b"));
    EXPECT_EQ(edit->text(), QStringLiteral("4"));

    // The text changes straight away, but its report waits in the queue. The count of 2 after it
    // also shows that the refused paste reported nothing.
    platform::SendMessage(edit, UM_SPINUP);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    EXPECT_EQ(page.count(UM_VALUEENTERED), 2); // the step is posted
    platform::DeliverPostedMessages();
    EXPECT_EQ(page.count(UM_VALUEENTERED), 3);
}

TEST(PolygonIcon, DrawsTheFilledShapeAndRefusesWhatItCannotRead) {
    // Keeps what is written to stderr about the unreadable files out of the test output. The call
    // at the end stops the capture and drops the text.
    testing::internal::CaptureStderr();
    const QString path = QStringLiteral(LUMINARIS_BINARY_DIR "/polygon_icon_test.svg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
               R"(<polygon points="0,0 10,0 10,5 0,5" fill="#ff0000"/></svg>)");
    file.close();
    // Ten units are drawn on 20 pixels, a scale of 2, so the polygon's lower edge at 5 falls on
    // row 10. Row 4 is inside and red; row 15 is below and must stay fully transparent.
    const QImage image = RenderPolygonIcon(path, 20);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(10, 4)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(10, 15)), 0);
    EXPECT_TRUE(RenderPolygonIcon(QStringLiteral("/nonexistent.svg"), 20).isNull());
    // Opening for writing only empties the file, so the good drawing is replaced by one that
    // breaks off inside the list of points. It must give a null image and not a partly drawn one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg viewBox=\"0 0 10 10\"><polygon points=\"0,0 1e9");
    file.close();
    EXPECT_TRUE(RenderPolygonIcon(path, 20).isNull());
    testing::internal::GetCapturedStderr();
}

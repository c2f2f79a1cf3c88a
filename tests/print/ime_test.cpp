// Input-method state kept per window, and the edit-control test.
#include "platform/ime/ime.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Declared without Q_OBJECT, so its metaobject is QTextEdit's own.
class DerivedEdit : public QTextEdit {};

// The setters run first to show that they don't create a context as a side effect. The odd
// starting values 7, 0x1234 and 0x5678 would reveal a getter that writes defaults.
TEST(Ime, WindowWithoutContextChangesNothingAndLeavesOutputs) {
    QLabel window;
    ImeSetOpenStatus(&window, TRUE);
    ImeSetConversionStatus(&window, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, IME_SMODE_PHRASEPREDICT);
    BOOL open = 7;
    DWORD conversion = 0x1234, sentence = 0x5678;
    ImeGetOpenStatus(&window, open);
    ImeGetConversionStatus(&window, conversion, sentence);
    EXPECT_EQ(open, 7);
    EXPECT_EQ(conversion, 0x1234u);
    EXPECT_EQ(sentence, 0x5678u);
    ImeGetOpenStatus(nullptr, open);
    EXPECT_EQ(open, 7);
}

TEST(Ime, ContextKeepsWhatWasSetUntilTheWindowGoes) {
    auto window = std::make_unique<QLabel>();
    platform::AttachImeContext(window.get());
    BOOL open = 7;
    ImeGetOpenStatus(window.get(), open);
    EXPECT_EQ(open, FALSE);
    // Any nonzero value counts as open and reads back as TRUE, not as 5.
    ImeSetOpenStatus(window.get(), 5);
    ImeSetConversionStatus(window.get(), IME_CMODE_NATIVE | IME_CMODE_KATAKANA, IME_SMODE_AUTOMATIC);
    DWORD conversion = 0, sentence = 0;
    ImeGetOpenStatus(window.get(), open);
    ImeGetConversionStatus(window.get(), conversion, sentence);
    EXPECT_EQ(open, TRUE);
    EXPECT_EQ(conversion, IME_CMODE_NATIVE | IME_CMODE_KATAKANA);
    EXPECT_EQ(sentence, IME_SMODE_AUTOMATIC);
    // Kept only as a key for the lookup after the window is destroyed. State that outlived its
    // window could be picked up by a later one allocated at the same address.
    const QObject *gone = window.get();
    window.reset();
    EXPECT_FALSE(platform::HasImeContext(gone));
}

TEST(Ime, EditControlsAreTextEditsAndTheirSubclasses) {
    QLineEdit line;
    QTextEdit rich;
    QPlainTextEdit plain;
    DerivedEdit derived;
    QLabel label;
    EXPECT_FALSE(IsEditControl(nullptr));
    EXPECT_FALSE(IsEditControl(&label));
    EXPECT_TRUE(IsEditControl(&line));
    EXPECT_TRUE(IsEditControl(&rich));
    // QPlainTextEdit doesn't derive from QTextEdit, so a test for QTextEdit alone would miss it.
    EXPECT_TRUE(IsEditControl(&plain));
    EXPECT_TRUE(IsEditControl(&derived));
}

} // namespace

// The form view's small modeless dialogs as the user drives them with the
// keyboard: Enter is the dialog's OK wherever the focus sits among the
// tool buttons, Esc its cancel.
#include "platform/messages.h"
#include "support/recording_target.h"
#include "view/dialogs/guide_line_dlg.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct GuideKeyCase {
    const char *tool; // the tool button the user clicked before the key
    Qt::Key key;
    WPARAM kept; // UM_ENDSPLIT's wParam: 1 keeps the split, 0 cancels it
};

void PrintTo(const GuideKeyCase &c, std::ostream *os) { *os << c.tool << " key " << int(c.key); }

class GuideLineKeys : public ::testing::TestWithParam<GuideKeyCase> {};

TEST_P(GuideLineKeys, EnterKeepsAndEscCancelsWhicheverToolIsChosen) {
    const GuideKeyCase c = GetParam();
    RecordingTarget owner;
    CGuideLineDlg dlg;
    dlg.m_hWndNotify = &owner;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto *tool = dlg.findChild<QPushButton *>(QString::fromLatin1(c.tool));
    ASSERT_NE(tool, nullptr);
    // A click leaves the focus on the tool, where the key then lands.
    tool->setFocus();
    QTest::mouseClick(tool, Qt::LeftButton);
    owner.received.clear();

    QTest::keyClick(tool, c.key);
    QCoreApplication::processEvents();

    EXPECT_TRUE(tool->isChecked()) << "the key must not toggle the chosen tool";
    ASSERT_EQ(owner.count(UM_ENDSPLIT), 1);
    for (const ReceivedMessage &m : owner.received) {
        if (m.msg == UM_ENDSPLIT) {
            EXPECT_EQ(m.wParam, c.kept);
        }
    }
    EXPECT_EQ(owner.count(UM_SETGUIDEMODE), 0) << "the key chose no other tool";
}

INSTANTIATE_TEST_SUITE_P(Keys, GuideLineKeys,
                         ::testing::Values(GuideKeyCase{"guide1090", Qt::Key_Return, 1},
                                           GuideKeyCase{"guide1091", Qt::Key_Return, 1},
                                           GuideKeyCase{"guide1094", Qt::Key_Enter, 1},
                                           GuideKeyCase{"guide1092", Qt::Key_Escape, 0}));

} // namespace

#pragma once
// Pieces the panel tests share: the application object the panel writes
// its flags into, a host with fields, dialogs answered by the test, and
// choosing a combo entry as a user does.
#include "platform/window_layer/modal_dialog.h"
#include "platform/sjis.h"
#include "shell/panel/attr_tab_ctrl.h"
#include "shell/app/vorlan_app.h"
#include "support/test_panel_host.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace paneltest {

using platform::Sjis;

// Runs every modal dialog of the program through a test function.
class ScopedDialogRunner {
  public:
    explicit ScopedDialogRunner(platform::ModalDialogPresenter runner) : m_previous(platform::CurrentModalDialogPresenter()) {
        platform::SetModalDialogPresenter(std::move(runner));
    }
    ~ScopedDialogRunner() { platform::SetModalDialogPresenter(m_previous); }

  private:
    platform::ModalDialogPresenter m_previous;
};

// Picks entry index from the combo's open list with the keyboard.
inline void Choose(QComboBox *combo, int index) {
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    view->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

// A click on a check box's indicator, where the user clicks it.
inline void ClickBox(QAbstractButton *box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

inline void Paste(QLineEdit *edit, const QString &text) {
    QApplication::clipboard()->setText(text);
    edit->paste();
}

// Types text as the user does: ASCII as key presses, other characters as
// the input method commits them.
inline void Type(QWidget *w, const QString &text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(w, &commit);
        }
    }
}

inline QString U(const char *utf8) { return QString::fromUtf8(utf8); }

class PanelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        host = std::make_unique<TestPanelHost>();
        host->show();
        tab = host->panel->m_tab;
    }
    void TearDown() override {
        host.reset();
        app.reset();
    }
    void ShowPage(int index) { QTest::mouseClick(tab->tabBar(), Qt::LeftButton, {}, tab->tabBar()->tabRect(index).center()); }

    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<TestPanelHost> host;
    CAttrTabCtrl *tab = nullptr;
    testsupport::MessageBoxRecorder boxes;
};

} // namespace paneltest

#pragma once
// Scripts the program's modal dialogs while it lives: each run shows the
// dialog without a modal loop, hands it to the next step of the script (which
// clicks its controls) and returns its result. A dialog the step leaves open,
// or one with no step left, ends as cancelled.
#include "platform/window_layer/modal_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QTest>

#include <algorithm>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

class DialogScript {
public:
    using Step = std::function<void(QDialog &)>;
    DialogScript() : m_previous(platform::CurrentModalDialogPresenter()) {
        platform::SetModalDialogPresenter([this](QDialog &dialog) { return run(dialog); });
    }
    ~DialogScript() { platform::SetModalDialogPresenter(m_previous); }
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    void then(Step step) { m_steps.push_back(std::move(step)); }
    // Object names of the dialogs run, in order.
    const std::vector<QString> &shown() const { return m_shown; }

private:
    int run(QDialog &dialog) {
        m_shown.push_back(dialog.objectName());
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        QApplication::processEvents();
        if (!m_steps.empty()) {
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            step(dialog);
        }
        if (dialog.isVisible())
            dialog.done(QDialog::Rejected);
        return dialog.result();
    }

    platform::ModalDialogPresenter m_previous;
    std::deque<Step> m_steps;
    std::vector<QString> m_shown;
};

// The child with that object name.
template <class T = QWidget> T *Child(QWidget &parent, const char *name) {
    return parent.findChild<T *>(QString::fromLatin1(name));
}

// A click near the left edge, where a radio's or check box's indicator is
// (their centre may lie beyond the text, outside the clickable part).
inline void ClickButton(QWidget &parent, const char *name) {
    QWidget *w = Child(parent, name);
    if (!w)
        return;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(6, w->width() / 2), w->height() / 2));
}

} // namespace testsupport

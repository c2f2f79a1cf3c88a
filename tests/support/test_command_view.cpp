/*
 * Logs the commands and messages it is handed and replies from tables that a test fills
 * beforehand. A message looks for a pair first, then a fixed answer, then gets 0; a state rule
 * without an entry gets the shared default state.
 */
#include "support/test_command_view.h"

#include "platform/messages.h"
#include "view/commands/command_ids.h"

#include <QTextEdit>
#include <QVBoxLayout>

TestCommandView::TestCommandView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TestCommandView"));
    auto *layout = new QVBoxLayout(this);
    canvas = new QWidget(this);
    canvas->setObjectName(QStringLiteral("PictView"));
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setMinimumSize(100, 100);
    layout->addWidget(canvas);
    fieldEditor = new QTextEdit(this);
    fieldEditor->setObjectName(QStringLiteral("9996"));
    fieldEditor->hide();
    layout->addWidget(fieldEditor);
    // Without this entry UM_QUERYCLOSE would get 0 like other unlisted messages. SetAnswer can
    // replace it.
    m_answers[UM_QUERYCLOSE] = 1;
}

int TestCommandView::ExecuteCommand(UINT id) {
    executed.push_back(id);
    return 1;
}

bool TestCommandView::OnViewCommand(UINT id) {
    // The view's own entries.
    if (id != ID_VIEW_FIT_WINDOW2 && id != ID_VIEW_SAMPLE_TEXT && id != ID_CHECK_TOGGLE && id != ID_APP_EXIT)
        return false;
    // Refused ids return before this point and leave no trace in the log.
    viewCommands.push_back(id);
    return true;
}

CommandState TestCommandView::UpdateState(ViewStateRule rule) const {
    auto it = m_states.find(rule);
    return it == m_states.end() ? m_all : it->second;
}

LRESULT TestCommandView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    messages.push_back({msg, wParam, lParam});
    // A pair needs an lParam to write through; when it is 0 the lookup falls through to the fixed
    // answers.
    if (auto it = m_pairs.find(msg); it != m_pairs.end() && lParam) {
        int *out = platform::FromLParam<int>(lParam);
        out[0] = it->second.first;
        out[1] = it->second.second;
        return 1;
    }
    auto it = m_answers.find(msg);
    return it == m_answers.end() ? 0 : it->second;
}

std::vector<StubMessage> TestCommandView::Received(UINT msg) const {
    std::vector<StubMessage> out;
    for (const StubMessage &m : messages)
        if (m.msg == msg)
            out.push_back(m);
    return out;
}

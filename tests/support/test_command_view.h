#pragma once
// A stand-in form view for frame tests: records the commands it is given and
// the messages it gets, answers the state rules from a table and the getter
// messages from set values. It has a canvas child named as the real one, and
// a hidden in-place editor.
#include "platform/message_target.h"
#include "view/commands/command_state.h"

#include <QWidget>

#include <map>
#include <vector>

class QTextEdit;

struct StubMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class TestCommandView : public QWidget, public platform::MessageTarget, public ICommandView {
  public:
    explicit TestCommandView(QWidget *parent = nullptr);

    int ExecuteCommand(UINT id) override;
    bool OnViewCommand(UINT id) override;
    CommandState UpdateState(ViewStateRule rule) const override;
    BOOL ConfirmDiscard() override {
        ++confirmDiscardCalls;
        return confirmDiscardAnswer;
    }
    int confirmDiscardCalls = 0;
    BOOL confirmDiscardAnswer = TRUE;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Every rule answers `all` unless the table says otherwise.
    void SetAllStates(CommandState all) { m_all = all; }
    void SetState(ViewStateRule rule, CommandState state) { m_states[rule] = state; }
    // A fixed answer for a message (the getters with int[2] outputs fill
    // `values` when set).
    void SetAnswer(UINT msg, LRESULT result) { m_answers[msg] = result; }
    void SetPair(UINT msg, int a, int b) { m_pairs[msg] = {a, b}; }

    // Messages of one kind received so far.
    std::vector<StubMessage> Received(UINT msg) const;

    std::vector<UINT> executed;     // ExecuteCommand ids in order
    std::vector<UINT> viewCommands; // OnViewCommand ids that it took
    std::vector<StubMessage> messages;
    QWidget *canvas = nullptr;        // object name "PictView"
    QTextEdit *fieldEditor = nullptr; // object name "9996", hidden

  private:
    CommandState m_all{true, false};
    std::map<ViewStateRule, CommandState> m_states;
    std::map<UINT, LRESULT> m_answers;
    std::map<UINT, std::pair<int, int>> m_pairs;
};

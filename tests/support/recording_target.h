#pragma once
// A stand-in owner window for controls and dialogs: it records every message
// it receives, and holds the controls as its children.
#include "platform/message_target.h"

#include <QWidget>

#include <vector>

struct ReceivedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const ReceivedMessage &) const = default;
};

class RecordingTarget : public QWidget, public platform::MessageTarget {
  public:
    explicit RecordingTarget(QWidget *parent = nullptr) : QWidget(parent) {}

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        received.push_back({msg, wParam, lParam});
        return 0;
    }
    int count(UINT msg) const {
        int n = 0;
        for (const ReceivedMessage &m : received)
            n += m.msg == msg;
        return n;
    }

    std::vector<ReceivedMessage> received;
};

#pragma once
// The start-up picture, shown while the program gets ready. A click on it
// ends the start-up wait early.
#include "platform/win_types.h"

#include <QImage>
#include <QWidget>

#include <ctime>
#include <functional>
#include <string>

class CSplashWnd : public QWidget {
public:
    // imagePath: the picture file (the program folder's "SPLVLF10"); when it
    // is missing or unreadable the window shows the program's name instead.
    explicit CSplashWnd(const std::string &imagePath, QWidget *parent = nullptr);

    // Called when the window is clicked.
    void setClickHandler(std::function<void()> handler) { m_onClicked = std::move(handler); }

    QImage m_image;
    BOOL m_bShowImage = 1;
    BOOL m_bClicked = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onClicked;
};

// The clock the start-up wait reads, in whole seconds.
using SplashClock = std::function<time_t()>;

// Keeps the splash up until `clock` has advanced `seconds` past `shownAt` or
// the window is clicked. Events keep being processed meanwhile, so the window
// paints and answers the click. Returns at once when seconds <= 0.
void WaitForSplash(CSplashWnd &splash, time_t shownAt, int seconds, const SplashClock &clock);

/*
 * Paints a fixed-size picture window and keeps it up for a minimum time while events go on.
 * WaitForSplash runs a nested loop that ends through a timer watching the supplied clock or
 * through the click handler. The click also sets a flag, so one made before the wait still counts.
 */
#include "shell/app/splash_wnd.h"

#include "platform/message_box.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
// The window's size: 225 x 171 dialog units of the program's dialog font.
constexpr int kSplashWidth = 338;
constexpr int kSplashHeight = 278;
// How often the wait looks at the clock.
constexpr int kWaitPollMs = 20;
} // namespace

CSplashWnd::CSplashWnd(const std::string &imagePath, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(kSplashWidth, kSplashHeight);
    // The file has no extension: let the reader look at its content.
    m_image = QImage(QFile::decodeName(imagePath.c_str()));
    m_bShowImage = 1;
    // Needs the fixed size set above: on a screen area 1920 wide starting at 0, x becomes 959 -
    // 168 = 791.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void CSplashWnd::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_bShowImage && !m_image.isNull()) {
        painter.drawImage(QPoint(0, 0), m_image);
    } else {
        QFont font = painter.font();
        font.setPointSize(20);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, platform::ProductName());
    }
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's size; unadjusted, its right and
    // bottom lines would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CSplashWnd::mousePressEvent(QMouseEvent *event) {
    m_bClicked = 1;
    if (m_onClicked)
        m_onClicked();
    QWidget::mousePressEvent(event);
}

void WaitForSplash(CSplashWnd &splash, time_t shownAt, int seconds, const SplashClock &clock) {
    auto done = [&] { return splash.m_bClicked || clock() - shownAt >= seconds; };
    if (seconds <= 0 || done())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kWaitPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    splash.setClickHandler([&loop] { loop.quit(); });
    poll.start();
    loop.exec();
    // The handler refers to the local loop and must be gone before that loop is destroyed.
    splash.setClickHandler({});
}

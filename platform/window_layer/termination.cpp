/*
 * Carries a signal out of its handler into the Qt event loop through a pipe: the handler writes
 * the signal number as one byte, a socket notifier wakes on the read end, and the callback runs
 * there as ordinary code.
 */
#include "platform/window_layer/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int g_pipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte down the pipe.
void onSignalRaw(int sig) {
    unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
}

} // namespace

void InstallTerminationHandler(std::function<void(int)> onSignal) {
    if (g_pipe[0] != -1 || ::pipe(g_pipe) != 0)
        return;
    // Non-blocking on both ends: the handler cannot hang on a full pipe, and the read loop below
    // ends once the pipe is empty.
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        unsigned char b;
        while (::read(g_pipe[0], &b, 1) == 1)
            onSignal(b);
    });
    // The handlers go in last, so the pipe and its reader exist before a signal can use them.
    struct sigaction sa = {};
    sa.sa_handler = onSignalRaw;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace platform

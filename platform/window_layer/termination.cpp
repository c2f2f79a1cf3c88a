/*
 * Turns termination signals, read from a descriptor, into callbacks on the Qt event loop and keeps
 * a flag that start-up can poll.
 */
#include "platform/window_layer/termination.h"

#include "platform/process/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace platform {

namespace {
bool g_requested = false;
} // namespace

void InstallTerminationHandler(std::function<void(int)> onSignal) {
    static bool installed = false;
    const int fd = TerminationSignalDescriptor();
    if (installed || fd < 0)
        return;
    installed = true;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        // Takes all waiting signals in one activation, until a read gives 0. The flag is set
        // before the callback, which can therefore already rely on it.
        while (const int sig = ReadTerminationSignal()) {
            g_requested = true;
            onSignal(sig);
        }
    });
}

bool TerminationRequested() { return g_requested; }

} // namespace platform

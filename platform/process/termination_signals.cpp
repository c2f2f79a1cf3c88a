/*
 * Keeps the ending signals blocked and hands them out as numbers read from a signalfd. Taking over
 * sets a process-wide flag, without which the calls for worker threads and for reasserting do
 * nothing. Blocking and unblocking affect only the calling thread, while a disposition holds for
 * the whole process.
 */
#include "platform/process/termination_signals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals)
        sigaddset(&set, sig);
    return set;
}

std::atomic<bool> g_takenOver{false};

void blockHere() {
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace

void TakeOverTerminationSignals() {
    g_takenOver = true;
    blockHere();
}

void GiveBackTerminationSignals() {
    g_takenOver = false;
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void BlockTerminationSignals() {
    if (g_takenOver)
        blockHere();
}

int TerminationSignalDescriptor() {
    // Made on the first call; a failure is kept as well, so -1 is returned from then on.
    static const int fd = [] {
        // The block comes first, since an unblocked signal would take its normal effect instead of
        // waiting to be read.
        TakeOverTerminationSignals();
        const sigset_t set = terminationSet();
        return ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    }();
    return fd;
}

int ReadTerminationSignal() {
    const int fd = TerminationSignalDescriptor();
    if (fd < 0)
        return 0;
    signalfd_siginfo info;
    std::memset(&info, 0, sizeof info);
    // With nothing pending the read fails at once. One record is taken per call, so repeat until 0
    // to empty the queue.
    if (::read(fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
        return 0;
    return static_cast<int>(info.ssi_signo);
}

void ReassertTerminationSignals() {
    if (!g_takenOver)
        return;
    blockHere();
    for (int sig : kSignals) {
        struct sigaction current;
        // With SA_SIGINFO set the handler is held in sa_sigaction, so sa_handler is not consulted.
        // Real handlers are left alone, as a blocked signal does not reach them.
        if (::sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_IGN) {
            struct sigaction dfl;
            std::memset(&dfl, 0, sizeof dfl);
            dfl.sa_handler = SIG_DFL;
            sigemptyset(&dfl.sa_mask);
            ::sigaction(sig, &dfl, nullptr);
        }
    }
}

} // namespace platform

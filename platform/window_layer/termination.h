#pragma once
// Ending the program from outside (SIGTERM, SIGINT, SIGHUP) is turned into a
// call on the Qt event loop, so it can take the same road as closing the main
// window. The signals are read from a signalfd (see termination_signals.h):
// whichever thread of the program or of a library is running, and whatever
// a library did to their handlers, they arrive here.
#include <functional>

namespace platform {

// Watches the signals on the event loop of the calling thread; the callback
// runs there once per signal received. Call once.
void InstallTerminationHandler(std::function<void(int signal)> onSignal);

// True once a termination signal was received (start-up checks it before the
// main loop runs, when a quit would be lost).
bool TerminationRequested();

} // namespace platform

#pragma once
// Ending the program from outside (SIGTERM, SIGINT) is turned into a call on
// the Qt event loop, so it can take the same road as closing the main window.
#include <functional>

namespace platform {

// Installs the handler for SIGTERM and SIGINT; the callback runs on the event
// loop of the calling thread, once per signal received. Call once.
void InstallTerminationHandler(std::function<void(int signal)> onSignal);

} // namespace platform

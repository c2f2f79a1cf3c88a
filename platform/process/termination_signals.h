#pragma once
// The signals that end the run from outside (SIGTERM, SIGINT, SIGHUP) are
// never delivered to a handler: they stay blocked in every thread and are
// read from one descriptor on the user-interface thread. So a library that
// resets their handler in a thread of its own (a scanner backend does) can
// no longer end the program behind its back.
namespace platform {

// The program reads the signals itself from now on: blocks them in the
// calling thread. Called first thing in main(), before any thread exists,
// so that every thread started later inherits the block.
void TakeOverTerminationSignals();

// A run without a window (printing from the command line) ends by the
// system's own handling, as any command does: unblocks the signals in the
// calling thread again, so that they reach it there.
void GiveBackTerminationSignals();

// In a worker thread of the program's own, when it starts: blocks the
// signals there too, once the program has taken them over (a process that
// has not, such as a test, keeps the system's handling).
void BlockTerminationSignals();

// A non-blocking descriptor from which the blocked signals are read (one
// signalfd_siginfo record each); -1 when it cannot be made. Made once; it
// takes the signals over when that was not done yet.
int TerminationSignalDescriptor();

// Reads the next pending signal from the descriptor: its number, or 0 when
// none is pending.
int ReadTerminationSignal();

// After a library that may have touched the signals (the scanner backend's
// start, open and scan), once the program has taken them over: blocks them
// again in the calling thread and turns a disposition set to "ignore" back
// to the default, since an ignored signal would be thrown away before it
// could be read.
void ReassertTerminationSignals();

} // namespace platform

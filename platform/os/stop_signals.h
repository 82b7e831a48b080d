#pragma once
// The stop signals of a desktop process: SIGTERM (a session logging out, `kill`, a service
// manager), SIGINT (Ctrl+C in the terminal) and SIGHUP (the terminal closing). No work is done
// inside a signal handler: WatchStopSignals blocks these signals in the calling thread, and so in
// every thread started after it, and one watching thread takes them with sigwait. The first stop
// signal is recorded for the main loop (StopSignal) and the waker is called on the watching
// thread, so a loop asleep in its event wait wakes and quits as when its window is closed. A
// second stop signal ends the process at once with 128 + its number, for a quit that hangs.
// Elsewhere than on POSIX desktops (Windows, the web build) nothing is watched and StopSignal
// stays 0.

#include <functional>

#if !defined(_WIN32)
#include <spawn.h>
#endif

namespace os {

// Starts the watch; call first in main, before any other thread starts (or after
// HoldStopSignals, which was). Later calls do nothing.
void WatchStopSignals();

// Blocks the stop signals in the calling thread, and so in every thread started after it, without
// starting the watch yet: one that arrives waits, blocked, until WatchStopSignals takes it. For a
// program that must do some work while it still has one thread. False where nothing is watched.
bool HoldStopSignals();

// The number of the first stop signal received, or 0.
int StopSignal();

// Sets (or with an empty function clears) the function called on the watching thread when a stop
// signal arrives; it is called at once when one has arrived already. Clearing waits for a call in
// progress, so what the waker refers to may go once it is cleared.
void SetStopWaker(std::function<void()> waker);

#if !defined(_WIN32)
// Sets spawn attributes (initialised by the caller) so that the program started unblocks every
// signal: it would otherwise inherit the mask WatchStopSignals sets and never see a SIGTERM.
void UnblockSignalsInChild(posix_spawnattr_t& attributes);

// UnblockSignalsInChild, and SIGPIPE and SIGCHLD at their default action in the program started
// (an ignored signal would stay ignored across exec), for a desktop helper program.
void ResetSignalsInChild(posix_spawnattr_t& attributes);
#endif

}  // namespace os

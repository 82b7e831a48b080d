/*
 * Turns stop signals into a number the program can poll and a callback that wakes it. A detached
 * thread takes each signal, stores the first in g_signal, then runs g_waker under its mutex. The
 * spawn helpers at the end edit attributes so that a child does not start with the signal mask
 * blocked here.
 */
#include "platform/os/stop_signals.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace os {
namespace {

std::atomic<int> g_signal{0};
std::mutex g_wakerMutex;
std::function<void()> g_waker;

// Calls the waker, if one is set, under the lock that clearing it takes.
void Wake() {
    std::lock_guard<std::mutex> lock(g_wakerMutex);
    // Runs with the mutex held, so a waker that calls SetStopWaker would deadlock.
    if (g_waker) g_waker();
}

}  // namespace

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
namespace {
// The stop signals, as a set.
sigset_t StopSet() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    return stops;
}
}  // namespace
#endif

bool HoldStopSignals() {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    const sigset_t stops = StopSet();
    return pthread_sigmask(SIG_BLOCK, &stops, nullptr) == 0;
#else
    return false;
#endif
}

void WatchStopSignals() {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    static std::once_flag once;
    std::call_once(once, [] {
        // If blocking fails no thread starts, and the once_flag is spent, so later calls do not
        // retry.
        if (!HoldStopSignals()) return;
        std::thread([stops = StopSet()] {
            while (true) {
                int signal = 0;
                if (sigwait(&stops, &signal) != 0) continue;
                int none = 0;
                // The exchange succeeds only from 0: after SIGINT (2), a SIGTERM (15) leaves 2
                // stored and exits with 143, skipping destructors and atexit handlers.
                if (!g_signal.compare_exchange_strong(none, signal)) _exit(128 + signal);
                Wake();
            }
        }).detach();
    });
#endif
}

int StopSignal() { return g_signal.load(); }

void SetStopWaker(std::function<void()> waker) {
    {
        std::lock_guard<std::mutex> lock(g_wakerMutex);
        g_waker = std::move(waker);
    }
    // Checked after storing the waker, so a signal recorded just before is not missed; the waker
    // may therefore run twice for one signal.
    if (g_signal.load() != 0) Wake();
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
void UnblockSignalsInChild(posix_spawnattr_t& attributes) {
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = 0;
    posix_spawnattr_getflags(&attributes, &flags);
    // The mask takes effect only with this flag; OR keeps flags set earlier.
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK));
}

void ResetSignalsInChild(posix_spawnattr_t& attributes) {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = 0;
    posix_spawnattr_getflags(&attributes, &flags);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGDEF));
    UnblockSignalsInChild(attributes);
}
#endif

}  // namespace os

// The stop signals held before the watch starts: a program that blocks them first thing and
// starts its watching thread later (after work it must do with one thread) loses none that
// arrives in between, and is not ended by one either.

#include "platform/os/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// In a child process of its own (the watch is for the life of a process): holds the stop
// signals, sends `signal` to itself, starts the watch and exits with the signal the watch took.
int SignalTakenAfterHolding(int signal) {
    const pid_t child = fork();
    if (child == 0) {
        if (!os::HoldStopSignals()) _exit(100);
        kill(getpid(), signal);  // pending, not acted on: the process is not ended
        os::WatchStopSignals();
        for (int i = 0; i < 10000 && os::StopSignal() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        _exit(os::StopSignal());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(StopSignals, OneThatArrivesWhileHeldIsTakenOnceTheWatchStarts) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EQ(SignalTakenAfterHolding(signal), signal) << sigabbrev_np(signal);
}

}  // namespace

/*
 * Stamps each line with the installed clock's time and passes it to the sinks, through one shared
 * state built on first use. Info and Error both go through Write, which turns to stderr only for
 * error lines no sink received.
 */
#include "platform/engine/log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/sink_list.h"

namespace engine {

namespace {
struct LogState {
    SinkList<double, LogLevel, std::string_view> sinks;
    std::mutex mutex;  // guards clock and nullLogSaid
    std::function<double()> clock;
    bool nullLogSaid = false;
};
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    double t = 0.0;
    {
        // The clock runs with the mutex held, so it must not log or call SetClock itself:
        // std::mutex is not recursive. Without a clock the stamp is 0.
        std::lock_guard lock(s.mutex);
        if (s.clock) t = s.clock();
    }
    if (s.sinks.Call(t, level, text) > 0 || level != LogLevel::Error) return;
    std::lock_guard lock(s.mutex);
    if (!s.nullLogSaid) {
        s.nullLogSaid = true;
        std::fputs("tilemoor: no log is installed; error lines go to stderr\n", stderr);
    }
    // The precision bounds the print, because a string_view need not end in a null byte.
    std::fprintf(stderr, "ERROR %.*s\n", static_cast<int>(text.size()), text.data());
}

int Log::AddSink(Sink sink) { return State().sinks.Add(std::move(sink)); }

void Log::RemoveSink(int id) { State().sinks.Remove(id); }

void Log::SetClock(std::function<double()> clock) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.clock = std::move(clock);
}

}  // namespace engine

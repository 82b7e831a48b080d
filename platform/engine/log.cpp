#include "platform/engine/log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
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
    std::lock_guard lock(s.mutex);
    double t = s.clock ? s.clock() : 0.0;
    for (auto& [id, sink] : s.sinks) sink(t, level, text);
    if (!s.sinks.empty() || level != LogLevel::Error) return;
    if (!s.nullLogSaid) {
        s.nullLogSaid = true;
        std::fputs("tilemoor: no log is installed; error lines go to stderr\n", stderr);
    }
    std::fprintf(stderr, "ERROR %.*s\n", static_cast<int>(text.size()), text.data());
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void Log::SetClock(std::function<double()> clock) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.clock = std::move(clock);
}

}  // namespace engine

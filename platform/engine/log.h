#pragma once
// The engine log: information and error lines, each stamped with the game time at which it was
// written. Lines go to every installed sink (stderr, a file in the data folder, a test collector).
// Logging carries no behaviour: nothing in the game branches on what was logged. With no sink
// installed the null log stands in: error lines go to stderr, after one line that says so.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(double gameSeconds, LogLevel, std::string_view text)>;

    static void Info(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Adds a sink and returns its id for RemoveSink. Sinks are called in the order added.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // The clock that stamps lines; the running world installs its game clock here, and leaves
    // it stopped at its last time when it ends.
    static void SetClock(std::function<double()> clock);

    static const char* LevelName(LogLevel level) {
        return level == LogLevel::Info ? "INFO" : "ERROR";
    }
};

}  // namespace engine

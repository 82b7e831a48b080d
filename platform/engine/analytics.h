#pragma once
// The analytics front: every report the game makes to its analytics receivers passes through
// here as one `AnalyticsEvent` (the receiver, the event name and its fields in the order made),
// stamped with the game time, and goes to every installed sink in the order the sinks were
// added (the event log in the data folder, the --events-out file, the uploader, a test
// collector). Reports are made on the main thread; nothing the game does depends on a sink.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// One field value of a report: an integer, a floating-point number or a text.
using AnalyticsValue = std::variant<int64_t, double, std::string>;

struct AnalyticsEvent {
    // "custom", "progression", "design", "ad", "timer", "social" or "publisher".
    std::string receiver;
    std::string name;
    std::vector<std::pair<std::string, AnalyticsValue>> fields;
    // Game seconds at the moment of the report (set by Analytics::Report).
    double gameSeconds = 0;
};

class Analytics {
public:
    using Sink = std::function<void(const AnalyticsEvent&)>;

    // Stamps the event with the running world's game time and hands it to every sink.
    static void Report(AnalyticsEvent event);

    // Adds a sink and returns its id for RemoveSink. Sinks are called in the order added.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

}  // namespace engine

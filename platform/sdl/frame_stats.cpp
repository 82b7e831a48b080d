/*
 * Collects per-part frame times in seconds and turns them into one log line of percentiles in
 * milliseconds. Add files each frame's times and, once the summed intervals reach the limit, calls
 * Flush, which logs what TakeLine builds. TakeLine empties the lists, so each frame is counted in
 * one line only.
 */
#include "platform/sdl/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/engine/log.h"

namespace frontend {

namespace {
constexpr double kLineSeconds = 10;
// Indexed by FrameStats::Part, so the order must follow that enum.
constexpr std::array<const char*, FrameStats::kParts> kNames = {"interval", "shown", "update",
                                                                "draw", "present"};

std::string Ms(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", seconds * 1000);
    return buffer;
}
}  // namespace

bool FrameStats::Wanted() {
    const char* value = std::getenv("TILEMOOR_FRAME_LOG");
    // An empty value counts as unset.
    return value && *value && std::string_view(value) != "0";
}

void FrameStats::Add(double interval, double update, double draw, double present, bool shown) {
    if (interval > 0) samples_[Interval].push_back(interval);
    // An interval counts as shown only when both frames at its ends put something on the screen.
    if (interval > 0 && shown && previousShown_) samples_[Shown].push_back(interval);
    previousShown_ = shown;
    samples_[Update].push_back(update);
    samples_[Draw].push_back(draw);
    samples_[Present].push_back(present);
    collected_ += interval;
    if (collected_ >= kLineSeconds) Flush();
}

void FrameStats::FirstFrame(double secondsSinceOpen, double update, double draw, double present) {
    engine::Log::Info("Frame log: first frame presented " + Ms(secondsSinceOpen) +
                      " ms after the window opened (update " + Ms(update) + ", draw " + Ms(draw) +
                      ", present " + Ms(present) + ")");
}

std::string FrameStats::Percentiles(std::vector<double>& seconds) {
    if (seconds.empty()) return "none";
    std::sort(seconds.begin(), seconds.end());
    auto at = [&](double q) {
        // Nearest rank: for 5 samples, q 0.5 gives ceil(2.5) - 1 = 2, the middle one. The list is
        // not empty here, so the subtraction cannot wrap below zero.
        size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(seconds.size()))) - 1;
        return seconds[std::min(i, seconds.size() - 1)];
    };
    return "p50 " + Ms(at(0.5)) + " p90 " + Ms(at(0.9)) + " p99 " + Ms(at(0.99)) + " max " +
           Ms(seconds.back());
}

std::string FrameStats::TakeLine() {
    // Every Add gives Update a sample, so its size is the frame count; the interval lists can be
    // shorter.
    if (samples_[Update].empty()) return "";
    std::string line = "Frame log: " + std::to_string(samples_[Update].size()) + " frames (ms)";
    for (int part = 0; part < kParts; ++part) {
        line += std::string("; ") + kNames[part] + " " + Percentiles(samples_[part]);
        samples_[part].clear();
    }
    collected_ = 0;
    return line;
}

void FrameStats::Flush() {
    if (std::string line = TakeLine(); !line.empty()) engine::Log::Info(line);
}

}  // namespace frontend

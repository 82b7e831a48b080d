#pragma once
// Collects every engine log line written while it lives (any test binary can use it).

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/log.h"

namespace testsupport {

// Collects every engine log line written while it lives.
class LogCapture {
public:
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    LogCapture() {
        id_ = engine::Log::AddSink([this](double, engine::LogLevel level, std::string_view text) {
            lines_.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { engine::Log::RemoveSink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const Line& line : lines_) {
            if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
        }
        return errors;
    }
    const std::vector<Line>& lines() const { return lines_; }

private:
    int id_ = 0;
    std::vector<Line> lines_;
};

}  // namespace testsupport

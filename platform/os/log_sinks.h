#pragma once
// Desktop destinations for engine log lines. Every line has the form
// "<game seconds with three decimals> <INFO|ERROR> <text>", the same in the log folder's
// tilemoor.log, in a file named by --log-out and on stderr. Line breaks inside a text are written
// as the two characters "\n" (and "\r"), so one record is always one line. Each line is written
// whole with a single write to the file, not buffered, so a crash or kill loses no line already
// logged and leaves no half line.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/log.h"

namespace os {

// One log line without its trailing newline.
std::string FormatLogLine(double gameSeconds, engine::LogLevel level, std::string_view text);

// A log sink that writes to one file. It is a copyable callable, usable as engine::Log::Sink;
// copies share the open file, which closes with the last copy.
class FileLogSink {
public:
    enum class Mode { Append, Truncate };

    // Opens `file` for writing (its folder must exist). Nothing when it cannot be opened; the
    // reason is then in `error`.
    static std::optional<FileLogSink> Open(const std::filesystem::path& file, Mode mode,
                                           std::string* error);

    void operator()(double gameSeconds, engine::LogLevel level, std::string_view text) const;

private:
    explicit FileLogSink(std::shared_ptr<std::FILE> file) : file_(std::move(file)) {}
    std::shared_ptr<std::FILE> file_;
};

// Writes a line to stderr.
void StderrLogSink(double gameSeconds, engine::LogLevel level, std::string_view text);

// The name of the log file in the log folder, and the size past which it is rotated at start-up
// (the old file becomes tilemoor.log.1, replacing an older one).
inline constexpr const char* kLogFileName = "tilemoor.log";
inline constexpr std::uintmax_t kLogRotateBytes = 1024 * 1024;

// Installs the desktop sinks: stderr when `toStderr`, then `<logDir>/tilemoor.log`, appended.
// A log file that cannot be opened is reported as an error line on the sinks already installed.
// Returns the ids of the installed sinks, for engine::Log::RemoveSink.
std::vector<int> InstallDesktopLogSinks(const std::filesystem::path& logDir, bool toStderr);

// Moves the log files that an earlier version kept in `from` (tilemoor.log and tilemoor.log.1)
// to `to`, unless `to` holds a log already; a file that cannot be moved stays where it is.
// Returns how many files were moved.
int MoveLogFiles(const std::filesystem::path& from, const std::filesystem::path& to);

// Installs a sink writing every later line to `file` (the --log-out file: Mode::Truncate).
// Nothing, after an error line, when the file cannot be opened.
std::optional<int> InstallLogFile(const std::filesystem::path& file, FileLogSink::Mode mode);

}  // namespace os

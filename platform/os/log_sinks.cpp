#include "platform/os/log_sinks.h"

#include <cerrno>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace os {
namespace {

// Opens a file for writing, not inherited by child processes (the URL opener spawns some).
std::FILE* OpenForWriting(const std::filesystem::path& file, FileLogSink::Mode mode) {
    const bool append = mode == FileLogSink::Mode::Append;
#if defined(_WIN32)
    return _wfopen(file.c_str(), append ? L"ab" : L"wb");
#else
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, append ? "a" : "w");
    if (stream == nullptr) {
        int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return stream;
#endif
}

// Writes one formatted line with a single call, then flushes.
void WriteLine(std::FILE* stream, double gameSeconds, engine::LogLevel level,
               std::string_view text) {
    std::string line = FormatLogLine(gameSeconds, level, text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

// Moves a log file that has grown past the limit to "<name>.1".
void RotateIfLarge(const std::filesystem::path& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size < kLogRotateBytes) return;
    std::filesystem::path old = file;
    old += ".1";
    std::filesystem::rename(file, old, ec);
}

}  // namespace

std::string FormatLogLine(double gameSeconds, engine::LogLevel level, std::string_view text) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%.3f ", gameSeconds);
    std::string line = stamp;
    line += engine::Log::LevelName(level);
    line.push_back(' ');
    line.reserve(line.size() + text.size());
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line.push_back(c);
        }
    }
    return line;
}

std::optional<FileLogSink> FileLogSink::Open(const std::filesystem::path& file, Mode mode,
                                             std::string* error) {
    std::FILE* stream = OpenForWriting(file, mode);
    if (stream == nullptr) {
        if (error != nullptr) *error = std::error_code(errno, std::generic_category()).message();
        return std::nullopt;
    }
    return FileLogSink(std::shared_ptr<std::FILE>(stream, [](std::FILE* f) { std::fclose(f); }));
}

void FileLogSink::operator()(double gameSeconds, engine::LogLevel level,
                             std::string_view text) const {
    WriteLine(file_.get(), gameSeconds, level, text);
}

void StderrLogSink(double gameSeconds, engine::LogLevel level, std::string_view text) {
    WriteLine(stderr, gameSeconds, level, text);
}

std::vector<int> InstallDesktopLogSinks(const std::filesystem::path& dataDir, bool toStderr) {
    std::vector<int> ids;
    if (toStderr) ids.push_back(engine::Log::AddSink(&StderrLogSink));
    if (dataDir.empty()) return ids;
    std::filesystem::path file = dataDir / kLogFileName;
    RotateIfLarge(file);
    if (auto id = InstallLogFile(file, FileLogSink::Mode::Append)) ids.push_back(*id);
    return ids;
}

std::optional<int> InstallLogFile(const std::filesystem::path& file, FileLogSink::Mode mode) {
    std::string error;
    std::optional<FileLogSink> sink = FileLogSink::Open(file, mode, &error);
    if (!sink) {
        engine::Log::Error("Cannot open log file " + file.string() + ": " + error);
        return std::nullopt;
    }
    return engine::Log::AddSink(*sink);
}

}  // namespace os

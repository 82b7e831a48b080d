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

// Writes one formatted line, newline included, straight to the file: on POSIX systems with one
// write call (repeated only for a short write), never through a stream buffer that could split a
// long line, so a process killed at any moment leaves whole lines only.
void WriteLine(std::FILE* stream, double gameSeconds, engine::LogLevel level,
               std::string_view text) {
    std::string line = FormatLogLine(gameSeconds, level, text);
    line.push_back('\n');
#if defined(_WIN32)
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
#else
    const int fd = ::fileno(stream);
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
#endif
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
    // Every control character is escaped, so a line is one line and shows what it holds: line
    // breaks as \n and \r, other C0 controls, DEL and C1 controls (U+0080..U+009F) as \xNN.
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            line += escaped;
        } else if (c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x",
                          static_cast<unsigned char>(text[++i]));
            line += escaped;
        } else {
            line.push_back(static_cast<char>(c));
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

std::vector<int> InstallDesktopLogSinks(const std::filesystem::path& logDir, bool toStderr) {
    std::vector<int> ids;
    if (toStderr) ids.push_back(engine::Log::AddSink(&StderrLogSink));
    if (logDir.empty()) return ids;
    std::filesystem::path file = logDir / kLogFileName;
    RotateIfLarge(file);
    if (auto id = InstallLogFile(file, FileLogSink::Mode::Append)) ids.push_back(*id);
    return ids;
}

int MoveLogFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    const std::filesystem::path current = std::string(kLogFileName);
    const std::filesystem::path rotated = std::string(kLogFileName) + ".1";
    if (from.empty() || to.empty() || std::filesystem::equivalent(from, to, ec) ||
        std::filesystem::exists(to / current, ec) || std::filesystem::exists(to / rotated, ec))
        return 0;
    int moved = 0;
    for (const std::filesystem::path& name : {rotated, current}) {
        if (!std::filesystem::is_regular_file(from / name, ec)) continue;
        std::filesystem::rename(from / name, to / name, ec);  // another file system: left
        if (!ec) ++moved;
    }
    return moved;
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

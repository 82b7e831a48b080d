#include "platform/os/scheme_handler.h"

#if defined(__linux__) || defined(__FreeBSD__)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/os/stop_signals.h"

extern char** environ;
#endif

namespace os {
namespace {

// A scheme as RFC 3986 spells one, lower-case only: a letter, then letters, digits, '+', '-'
// and '.'.
bool IsPlainScheme(std::string_view scheme) {
    if (scheme.empty() || scheme.size() > 64 || scheme[0] < 'a' || scheme[0] > 'z') return false;
    for (char c : scheme) {
        bool plain =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

// The first line of `output` when it names a launcher: a desktop file name of plain characters.
std::string LauncherName(std::string_view output) {
    std::string_view line = output.substr(0, output.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    constexpr std::string_view kSuffix = ".desktop";
    if (line.size() <= kSuffix.size() || line.substr(line.size() - kSuffix.size()) != kSuffix)
        return {};
    for (char c : line) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        if (!plain) return {};
    }
    return std::string(line);
}

#if defined(__linux__) || defined(__FreeBSD__)

// Runs `argv` (found on PATH) with no input and returns what it prints on its standard output,
// at most `limit` bytes; empty when it cannot start, fails, or is still running at `timeout`
// (it is then killed).
std::string OutputOf(std::vector<std::string> argv, std::chrono::milliseconds timeout,
                     size_t limit) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    ResetSignalsInChild(attributes);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t child = -1;
    int rc = posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return {};
    }

    std::string output;
    bool finished = false;  // the output ended before the deadline
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output.size() < limit) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fds[0], POLLIN, 0};
        int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char buffer[512];
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            finished = got == 0;
            break;
        }
        output.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (!finished) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return output;
}

#endif

}  // namespace

std::string DefaultSchemeHandler(std::string_view scheme, std::chrono::milliseconds timeout) {
    if (!IsPlainScheme(scheme)) return {};
#if defined(__linux__) || defined(__FreeBSD__)
    return LauncherName(
        OutputOf({"xdg-mime", "query", "default", "x-scheme-handler/" + std::string(scheme)},
                 timeout, 4096));
#else
    (void)timeout;
    (void)LauncherName;
    return {};
#endif
}

}  // namespace os

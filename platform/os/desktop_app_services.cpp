/*
 * Answers the game's questions to the operating system and hands addresses to the user's other
 * programs. Web and mail addresses pass IsOpenableUrl before Launch starts the platform's opener;
 * a store page first tries the software centre and falls back to that same checked path. The cache
 * folder is settled once, at construction, while the clock and the network state are read anew at
 * each call. Quit only raises a flag, which the frame loop has to poll.
 */
#include "platform/os/desktop_app_services.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <thread>

#include "platform/engine/log.h"
#include "platform/os/paths.h"
#include "platform/os/reachability.h"
#include "platform/os/scheme_handler.h"
#include "platform/os/stop_signals.h"

#if defined(_WIN32)
#include <shellapi.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program; Launch passes it on so that the opener
// inherits the game's environment.
extern char** environ;
#endif

#if !defined(TM_VERSION) || !defined(TM_APP_ID)
#error "TM_VERSION and TM_APP_ID must be defined by the build"
#endif

namespace os {
namespace {

// Lower-cases ASCII letters, for comparing URL schemes.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The characters RFC 3986 allows in a URL: unreserved, reserved and '%'.
bool IsUrlChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) return true;
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    return kAllowed.find(c) != std::string_view::npos;
}

// Picks and creates the cache folder; falls back to the system temporary folder.
std::string ResolveCacheDir(std::filesystem::path preferred) {
    if (preferred.empty()) preferred = DefaultCacheDir();
    std::string error;
    if (EnsureDirectory(preferred, &error)) return preferred.string();
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
#if defined(_WIN32)
    std::filesystem::path fallback = temp / "tilemoor-cache";
#else
    // The user id in the name keeps users who share one temporary folder from meeting in the same
    // cache folder.
    std::filesystem::path fallback = temp / ("tilemoor-cache-" + std::to_string(getuid()));
#endif
    engine::Log::Error("Cannot create cache folder \"" + preferred.string() + "\": " + error +
                       "; using " + fallback.string());
    if (!EnsureDirectory(fallback, &error)) {
        engine::Log::Error("Cannot create cache folder " + fallback.string() + ": " + error);
        // The last resort is the temporary folder itself, so a failure here costs a log line and
        // not the start of the game.
        return temp.string();
    }
    return fallback.string();
}

#if defined(_WIN32)

// Hands the address to the shell's default handler.
bool Launch(const std::string& url, std::string* error) {
    // The length -1 makes the count include the terminating null, so the buffer filled by the
    // second call is already a complete C string. A failed conversion gives 0 and leaves one null
    // character, an empty string.
    int length = MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, wide.data(), length);
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success by a value above 32; smaller values are error codes.
    if (result <= 32) {
        *error = "ShellExecute failed with code " + std::to_string(result);
        return false;
    }
    return true;
}

#else

// Starts the desktop opener with the address as its only argument (no shell is involved), with
// standard input from /dev/null and default signal handling. A detached thread reaps it, so no
// zombie is left and the game never waits for the browser.
bool Launch(const std::string& url, std::string* error) {
#if defined(__APPLE__)
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_init(&attributes);
    ResetSignalsInChild(attributes);

    // argv wants writable char pointers, so the program name and the address are copied into
    // strings that outlive the spawn call.
    std::string program = opener;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    int rc = posix_spawnp(&child, opener, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself and does not report through errno. Zero means
    // that the opener was started, not that it found a program for the address.
    if (rc != 0) {
        *error = std::string("cannot start ") + opener + ": " +
                 std::error_code(rc, std::generic_category()).message();
        return false;
    }
    // The thread takes child by value because Launch returns long before the opener may end.
    // waitpid is repeated when a signal interrupts it, and the exit status is dropped.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

#endif

}  // namespace

DesktopAppServices::DesktopAppServices(std::filesystem::path cacheDir)
    : cachePath_(ResolveCacheDir(std::move(cacheDir))) {}

std::string DesktopAppServices::Version() const { return TM_VERSION; }

void DesktopAppServices::Quit() { quitRequested_ = true; }

bool DesktopAppServices::IsOpenableUrl(std::string_view url) {
    if (url.size() > 4096) return false;
    std::string lower = LowerAscii(url.substr(0, 8));
    size_t prefix = 0;
    if (lower.rfind("https://", 0) == 0) {
        prefix = 8;
    } else if (lower.rfind("http://", 0) == 0) {
        prefix = 7;
    } else if (lower.rfind("mailto:", 0) == 0) {
        prefix = 7;
    } else {
        return false;
    }
    // A bare scheme is refused: "mailto:" has size 7, equal to its prefix.
    if (url.size() == prefix) return false;
    // The whole address is checked, so a space, a double quote or a line break anywhere refuses
    // it.
    for (char c : url) {
        if (!IsUrlChar(c)) return false;
    }
    return true;
}

// The address itself is never logged: it comes from the settings, whose values stay out of the log.
bool DesktopAppServices::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        engine::Log::Error(
            "Refused to open an address: only http, https and mailto addresses are opened");
        return false;
    }
    std::string error;
    if (!Launch(url, &error)) {
        engine::Log::Error("Cannot open an address with the desktop's opener: " + error);
        return false;
    }
    engine::Log::Info("Opened an address with the desktop's opener");
    return true;
}

std::string DesktopAppServices::StorePageAddress(const std::string& url) {
    // Getting url back unchanged is how OpenStorePage learns that no handler is registered.
    std::string handler = DefaultSchemeHandler("appstream");
    return handler.empty() ? url : std::string("appstream:") + TM_APP_ID;
}

bool DesktopAppServices::OpenStorePage(const std::string& url) {
    const std::string address = StorePageAddress(url);
    if (address == url) return OpenURL(url);
    std::string error;
    // This address skips IsOpenableUrl, which would refuse the appstream scheme; it is built from
    // a build constant, not from url. The fallback below does go through the check.
    if (Launch(address, &error)) {
        engine::Log::Info("Opened " + address + " in the software centre");
        return true;
    }
    engine::Log::Error("Cannot open " + address + ": " + error);
    return OpenURL(url);
}

engine::LocalDate DesktopAppServices::Now() const {
    std::tm local = LocalTimeNow();
    engine::LocalDate date;
    // std::tm counts years from 1900 and months from 0, so tm_year 125 with tm_mon 0 becomes
    // January 2025.
    date.year = local.tm_year + 1900;
    date.month = local.tm_mon + 1;
    date.day = local.tm_mday;
    date.hour = local.tm_hour;
    date.minute = local.tm_min;
    return date;
}

std::string DesktopAppServices::PlatformCode() const {
#if defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "osx";
#else
    return "linux";
#endif
}

engine::Reachability DesktopAppServices::InternetReachability() const {
    return reachability::Probe();
}

}  // namespace os

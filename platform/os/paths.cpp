/*
 * Computes the per-user folders for the platform being built, prepares folders on disk and finds
 * the read-only assets. The preprocessor picks one of three blocks defining the four Default
 * functions, which build on Env and, outside Windows, on HomeDir; they create nothing and hand
 * back an empty path when no base is known. EnsureDirectory reports such an empty path as an
 * error, so a result can be passed straight to it. LocateAssetDir works apart from these: it takes
 * the program's folder as an argument, which ExecutableDir can supply, and accepts a folder only
 * after looking inside it.
 */
#include "platform/os/paths.h"

#include <cstdlib>
#include <system_error>

#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace os {
namespace {

#if defined(_WIN32) || defined(__APPLE__)
constexpr const char* kFolderName = "Tilemoor";
#else
constexpr const char* kFolderName = "tilemoor";
#endif

// The value of an environment variable, or "" when it is unset.
std::string Env(const char* name) {
    // The text is copied at once, because the pointer belongs to the environment and a later
    // change there may invalidate it. Callers see unset and empty as the same thing.
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

#if !defined(_WIN32)
// $HOME, or the home folder of the account when HOME is unset or empty.
std::filesystem::path HomeDir() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // sysconf gives -1 when the system names no limit; the buffer is then 16384 bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        // pw_dir points into `buffer`, so the returned path must take its own copy before the
        // buffer goes.
        return found->pw_dir;
    }
    return {};
}
#endif

#if !defined(_WIN32) && !defined(__APPLE__)
// An XDG base folder: the variable when it holds an absolute path (relative values are invalid by
// the XDG rules and ignored), else `fallback` under the home folder.
std::filesystem::path XdgDir(const char* variable, const char* fallback) {
    // With XDG_DATA_HOME=/srv/data the result is /srv/data/tilemoor. With it unset or set to
    // "data", and HOME=/home/u, it is /home/u/.local/share/tilemoor.
    std::filesystem::path fromEnv = Env(variable);
    if (!fromEnv.empty() && fromEnv.is_absolute()) return fromEnv / kFolderName;
    std::filesystem::path home = HomeDir();
    if (home.empty()) return {};
    return home / fallback / kFolderName;
}
#endif

}  // namespace

#if defined(_WIN32)

std::filesystem::path DefaultDataDir() {
    std::string base = Env("APPDATA");
    // The empty test has to come before the join: an empty base would give the relative path
    // "Tilemoor", which depends on the working directory.
    return base.empty() ? std::filesystem::path() : std::filesystem::path(base) / kFolderName;
}

std::filesystem::path DefaultConfigDir() { return DefaultDataDir(); }

std::filesystem::path DefaultStateDir() {
    std::string base = Env("LOCALAPPDATA");
    return base.empty() ? DefaultDataDir() : std::filesystem::path(base) / kFolderName;
}

std::filesystem::path DefaultCacheDir() {
    // DefaultStateDir uses the same base, so the extra "Cache" level keeps throw-away files apart
    // from the state files.
    std::string base = Env("LOCALAPPDATA");
    if (base.empty()) base = Env("TEMP");
    return base.empty() ? std::filesystem::path()
                        : std::filesystem::path(base) / kFolderName / "Cache";
}

#elif defined(__APPLE__)

std::filesystem::path DefaultDataDir() {
    std::filesystem::path home = HomeDir();
    return home.empty() ? home : home / "Library" / "Application Support" / kFolderName;
}

std::filesystem::path DefaultConfigDir() { return DefaultDataDir(); }

std::filesystem::path DefaultStateDir() {
    std::filesystem::path home = HomeDir();
    return home.empty() ? home : home / "Library" / "Logs" / kFolderName;
}

std::filesystem::path DefaultCacheDir() {
    std::filesystem::path home = HomeDir();
    return home.empty() ? home : home / "Library" / "Caches" / kFolderName;
}

#else

std::filesystem::path DefaultDataDir() { return XdgDir("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path DefaultConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path DefaultStateDir() { return XdgDir("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path DefaultCacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache"); }

#endif

bool EnsureDirectory(const std::filesystem::path& dir, std::string* error) {
    if (dir.empty()) {
        if (error != nullptr) *error = "no folder given";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // What is on disk decides, not `ec`: a folder that was there already counts as success. `ec`
    // only serves the message below.
    if (std::filesystem::is_directory(dir)) return true;
    if (error != nullptr) {
        *error = ec ? ec.message() : std::string("a file of that name is in the way");
    }
    return false;
}

void UseComposeCache(const std::filesystem::path& dir) {
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // This tests presence, not content, so a variable set to an empty value still counts as the
    // user's choice.
    if (dir.empty() || std::getenv("XCOMPOSECACHE") != nullptr) return;
    if (!EnsureDirectory(dir, nullptr)) return;
    ::setenv("XCOMPOSECACHE", dir.c_str(), 0);
#else
    (void)dir;
#endif
}

std::filesystem::path ExecutableDir() {
#if defined(__linux__)
    std::error_code ec;
    // The kernel keeps this link to the running binary, so the answer depends on neither the
    // working directory nor PATH.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.is_absolute()) return exe.parent_path();
#endif
    return {};
}

std::filesystem::path LocateAssetDir(const std::string& chosen, const std::filesystem::path& exeDir,
                                     std::string* error) {
    auto isAssetDir = [](const std::filesystem::path& dir) {
        std::error_code ec;
        return std::filesystem::is_directory(dir / "fonts", ec);
    };
    auto fail = [error](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return std::filesystem::path();
    };
    // The first source that names a folder settles the matter. If that folder fails the check, the
    // search ends with an error and does not fall through to the next source, so a mistyped name
    // is reported. `source` tells the message which one was used.
    std::string named = chosen;
    std::string source = "--assets";
    if (named.empty()) {
        named = Env("TILEMOOR_ASSETS");
        source = "TILEMOOR_ASSETS";
    }
    if (!named.empty()) {
        // A relative name is resolved against the working directory now, so a later change of
        // directory does not alter the result.
        std::filesystem::path dir = std::filesystem::absolute(named);
        if (isAssetDir(dir)) return dir.lexically_normal();
        return fail(source + " names '" + named + "', which is not the game's asset folder (it " +
                    "has no fonts folder)");
    }
    if (!exeDir.empty()) {
        // For a program in /opt/game/bin this gives /opt/game/share/tilemoor. The ".." is removed
        // in the text alone, without asking the file system.
        std::filesystem::path dir = (exeDir / ".." / "share" / "tilemoor").lexically_normal();
        if (isAssetDir(dir)) return dir;
        return fail("the game's assets are not in '" + dir.string() +
                    "'; name their folder with --assets DIR or TILEMOOR_ASSETS");
    }
    return fail(
        "the program's folder is unknown; name the asset folder with --assets DIR or "
        "TILEMOOR_ASSETS");
}

bool MakePrivate(const std::filesystem::path& dir) {
    std::error_code ec;
    // `replace` sets the mode to exactly 0700, so group and other rights are dropped too.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    return !ec;
}

std::tm LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    // Both variants fill the caller's struct, not a shared static one, but they take their two
    // arguments in opposite order.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

}  // namespace os

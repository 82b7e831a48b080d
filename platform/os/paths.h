#pragma once
// Where the desktop game keeps its files: the data folder (stored preferences, log, cached remote
// answers), the config folder (settings.toml) and the cache folder (throw-away files such as the
// share picture). On Linux these follow the XDG base directory rules; macOS and Windows use their
// usual per-user folders. The functions only compute paths; EnsureDirectory creates them.

#include <ctime>
#include <filesystem>
#include <string>

namespace os {

// The current local time, broken down.
std::tm LocalTimeNow();

// The per-user data folder of the game, e.g. ~/.local/share/tilemoor. Empty when the platform
// gives no home folder at all.
std::filesystem::path DefaultDataDir();

// The per-user config folder of the game, e.g. ~/.config/tilemoor. Empty without a home folder.
std::filesystem::path DefaultConfigDir();

// The per-user cache folder of the game, e.g. ~/.cache/tilemoor. Empty without a home folder.
std::filesystem::path DefaultCacheDir();

// Creates `dir` and its missing parents. True when `dir` is (now) a folder; otherwise false with
// the reason in `error` (an empty path, a file in the way, no permission).
bool EnsureDirectory(const std::filesystem::path& dir, std::string* error);

}  // namespace os

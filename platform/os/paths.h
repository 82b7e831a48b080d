#pragma once
// Where the desktop game keeps its files: the data folder (stored preferences, play reports), the
// config folder (settings.toml, the window's placement), the state folder (the log) and the cache
// folder (throw-away files: the share picture, the last remote answer, kept rasters). On Linux
// these follow the XDG base directory rules; macOS and Windows use their usual per-user folders. The functions only compute paths; EnsureDirectory creates them.
//
// The game's read-only files (art, fonts, sound) live in its asset folder, found at run time so
// that an installed copy can be moved: LocateAssetDir.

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

// The per-user state folder of the game, e.g. ~/.local/state/tilemoor ($XDG_STATE_HOME/tilemoor):
// what is worth keeping between runs but is no player data, the log. Empty without a home folder.
std::filesystem::path DefaultStateDir();

// The per-user cache folder of the game, e.g. ~/.cache/tilemoor. Empty without a home folder.
std::filesystem::path DefaultCacheDir();

// Creates `dir` and its missing parents. True when `dir` is (now) a folder; otherwise false with
// the reason in `error` (an empty path, a file in the way, no permission).
bool EnsureDirectory(const std::filesystem::path& dir, std::string* error);

// Points libX11's cache of the keyboard's compose table at `dir` (made if missing) unless the
// user has chosen one (XCOMPOSECACHE set): the window's first start parses the locale's Compose
// file as before and libX11 keeps the parsed table there; later starts map it instead (opening
// the input method, 7-11 ms, then takes a fraction of a millisecond). libX11 uses it only for a
// user who is not root and owns the folder; compose, dead keys and input methods work as ever.
// It sets an environment variable: call it before any thread starts. Does nothing off X11.
void UseComposeCache(const std::filesystem::path& dir);

// The folder that holds the running program, or empty when the platform does not say.
std::filesystem::path ExecutableDir();

// The asset folder: `chosen` (the --assets option) when not empty, else $TILEMOOR_ASSETS when set,
// else share/tilemoor beside the program's folder (`exeDir`/../share/tilemoor: an install, or a
// build folder, which links it to the source tree). A folder counts only when it holds the
// fonts/ folder. Empty, with the reason in `error`, when the chosen folder is not an asset
// folder or none is found.
std::filesystem::path LocateAssetDir(const std::string& chosen, const std::filesystem::path& exeDir,
                                     std::string* error);

// Makes `dir` private to the user (rwx for the owner only); false when that is refused.
bool MakePrivate(const std::filesystem::path& dir);

}  // namespace os

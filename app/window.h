#pragma once
// The windowed game: the desktop host services, the remote configuration service, the SDL front
// end and the frame loop.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/settings.h"
#include "platform/engine/host.h"
#include "platform/engine/prefs.h"

namespace tilemoor {

struct WindowRun {
    std::optional<uint64_t> seed;  // default: a random one
    std::string assetDir;          // art, fonts and sound
    // Where the window's place is remembered between runs (window.toml); empty: not at all.
    std::filesystem::path windowFile;
    // Why progress is not kept in this run (None: it is); the player is told once.
    engine::SaveProblem saving = engine::SaveProblem::None;
    bool recordDamaged = false;  // true: the player is told once that the damaged record was reset
    Settings::Ads ads;           // the house video's latency, length and fill
    Settings::RemoteConfig remoteConfig;  // where the remote tuning is fetched from
};

// Runs the game in a window until it is closed, setting the desktop services and the sound
// device on the host for that time, and fetching the remote tuning from `run.remoteConfig`.
int RunWindow(const WindowRun& run, engine::HostScope& host);

}  // namespace tilemoor

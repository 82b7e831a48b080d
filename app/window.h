#pragma once
// The windowed game: the desktop host services, the remote configuration service, the SDL front
// end and the frame loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/settings.h"
#include "platform/engine/host.h"
#include "platform/engine/prefs.h"

namespace tilemoor {

// How the player's record opened, for the notices the player is shown once each.
struct RecordState {
    // Why progress is not kept in this run (None: it is).
    engine::SaveProblem saving = engine::SaveProblem::None;
    bool damaged = false;  // true: a damaged record was set aside for a fresh one
};

struct WindowRun {
    std::optional<uint64_t> seed;  // default: a random one
    std::string assetDir;          // art, fonts and sound
    // Where the window's place is remembered between runs (window.toml); empty: not at all.
    std::filesystem::path windowFile;
    // Called once, after the window has opened and before the first scene is made: hands the
    // player's record to the host (waiting for its opening, which runs while the window opens)
    // and says how it opened.
    std::function<RecordState()> record;
    // True when the data folder holds no record yet: the first scene's background is then the
    // first theme's, and is rasterised while the window opens.
    bool newPlayer = false;
    Settings::Ads ads;                    // the house video's latency, length and fill
    Settings::RemoteConfig remoteConfig;  // where the remote tuning is fetched from
};

// Runs the game in a window until it is closed, setting the desktop services and the sound
// device on the host for that time, and fetching the remote tuning from `run.remoteConfig`.
int RunWindow(const WindowRun& run, engine::HostScope& host);

}  // namespace tilemoor

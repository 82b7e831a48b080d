#pragma once
// The windowed game: the desktop host services, the SDL front end and the frame loop.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/host.h"

namespace tilemoor {

// Runs the game in a window until it is closed, with art, fonts and sound from `assetDir`,
// setting the desktop services and the sound device on the host for that time; the seed defaults
// to a random one.
int RunWindow(std::optional<uint64_t> seed, const std::string& assetDir, engine::HostScope& host);

}  // namespace tilemoor

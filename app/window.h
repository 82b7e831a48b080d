#pragma once
// The windowed game: the desktop host services, the SDL front end and the frame loop.

#include <cstdint>
#include <optional>
#include <string>

namespace tilemoor {

// Runs the game in a window until it is closed, with art, fonts and sound from `assetDir`; the
// seed defaults to a random one.
int RunWindow(std::optional<uint64_t> seed, const std::string& assetDir);

}  // namespace tilemoor

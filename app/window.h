#pragma once
// The windowed game: the desktop host services, the SDL front end and the frame loop.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/settings.h"

namespace tilemoor {

int RunWindow(const Settings& settings, std::optional<uint64_t> seed,
              const std::filesystem::path& dataDir);

}  // namespace tilemoor

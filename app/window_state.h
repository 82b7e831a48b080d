#pragma once
// The window's place between runs (frontend::WindowPlacement), kept in window.toml beside the
// settings file, never in the player record, and written when the window closes. The file is
// outside input: a value out of range or of the wrong type is left out (an error line), and a
// broken or missing file, or one without a size, gives no placement, so the window opens at its
// default place.

#include <filesystem>
#include <optional>

#include "platform/sdl/front_end.h"

namespace tilemoor {

inline constexpr const char* kWindowFileName = "window.toml";

// The placement in `file`, or nothing when it is missing, unreadable, broken or lacks a size.
std::optional<frontend::WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file);
// Writes the placement to `file` through a temporary file and a rename, so a crash mid-write
// leaves the old file; false, with an error line, when it cannot be written.
bool SaveWindowPlacement(const std::filesystem::path& file, const frontend::WindowPlacement& state);

}  // namespace tilemoor

/*
 * Keeps a window placement as a few TOML keys, with one function to load it and one to save it.
 * Loading turns the text into a table and then takes it key by key through ReadInt and ReadBool,
 * so a bad value costs only its own setting, unless it is part of the size. Saving writes the same
 * key names by hand, so a key renamed on one side must be renamed on the other. The ranges are
 * checked on loading alone.
 */
#include "app/window_state.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include <toml++/toml.h>

#include "app/toml_text.h"
#include "platform/engine/log.h"

namespace tilemoor {
namespace {

using frontend::WindowPlacement;

// The integer at `key` when it lies in [low, high]; otherwise nothing, with an error line when
// the key is there but wrong.
std::optional<int> ReadInt(const toml::table& table, const char* key, int low, int high,
                           const std::string& path) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    // Only a TOML integer passes: 800.0 or "800" gives nothing here and is reported like a number
    // out of range.
    std::optional<int64_t> value = node->value_exact<int64_t>();
    if (!value || *value < low || *value > high) {
        engine::Log::Error("Window file " + path + ": " + key + " should be a whole number from " +
                           std::to_string(low) + " to " + std::to_string(high) + "; ignored");
        return std::nullopt;
    }
    // Lossless, because the 64-bit value was compared with two int bounds first.
    return static_cast<int>(*value);
}

// A missing key and a wrong type both give false, but only the wrong type is logged; 1 counts as a
// wrong type.
bool ReadBool(const toml::table& table, const char* key, const std::string& path) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return false;
    std::optional<bool> value = node->value_exact<bool>();
    if (!value) {
        engine::Log::Error("Window file " + path + ": " + key +
                           " should be true or false; ignored");
        return false;
    }
    return *value;
}

}  // namespace

std::optional<frontend::WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file) {
    const std::string path = file.string();
    std::error_code ec;
    // With the error code, a failed lookup gives false instead of throwing, so a first run passes
    // quietly.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) return std::nullopt;
    toml::table table;
    try {
        table = tilemoor::ParseToml(content.str(), path);
    } catch (const toml::parse_error& error) {
        engine::Log::Error(
            "Window file " + path + ", line " + std::to_string(error.source().begin.line) + ": " +
            std::string(error.description()) + "; the window opens at its default place");
        return std::nullopt;
    }
    std::optional<int> width =
        ReadInt(table, "width", WindowPlacement::kMinWidth, WindowPlacement::kLargest, path);
    std::optional<int> height =
        ReadInt(table, "height", WindowPlacement::kMinHeight, WindowPlacement::kLargest, path);
    // Tested after both reads, so two bad values give two error lines.
    if (!width || !height) return std::nullopt;
    frontend::WindowPlacement state;
    state.width = *width;
    state.height = *height;
    // Without a position the window is placed by the desktop; a centred default marks that.
    std::optional<int> x =
        ReadInt(table, "x", -WindowPlacement::kLargest, WindowPlacement::kLargest, path);
    std::optional<int> y =
        ReadInt(table, "y", -WindowPlacement::kLargest, WindowPlacement::kLargest, path);
    // Both coordinates or neither: x = 40 beside a bad y leaves both at kUnplaced.
    state.x = x && y ? *x : WindowPlacement::kUnplaced;
    state.y = x && y ? *y : WindowPlacement::kUnplaced;
    state.fullscreen = ReadBool(table, "fullscreen", path);
    state.maximized = ReadBool(table, "maximized", path);
    return state;
}

bool SaveWindowPlacement(const std::filesystem::path& file,
                         const frontend::WindowPlacement& state) {
    std::error_code ec;
    // A bare file name has no parent to create. A failure here shows up as the failed write below.
    if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temporary = file;
    // Appends to the name, giving window.toml.new in the same folder, so the rename stays within
    // one file system.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "# The game's window when it last closed; written by the game.\n";
        if (state.placed()) out << "x = " << state.x << "\ny = " << state.y << "\n";
        out << "width = " << state.width << "\nheight = " << state.height << "\n"
            << "fullscreen = " << (state.fullscreen ? "true" : "false") << "\n"
            << "maximized = " << (state.maximized ? "true" : "false") << "\n";
        // Brings write errors out before the test; the destructor would swallow them. The
        // enclosing block then closes the file before it is renamed.
        out.flush();
        if (!out) {
            engine::Log::Error("Cannot write the window file " + temporary.string());
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        engine::Log::Error("Cannot write the window file " + file.string() + ": " + ec.message());
        // Reuses ec, so the rename's message has to be logged first.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace tilemoor

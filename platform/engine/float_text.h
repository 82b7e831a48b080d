#pragma once
// Floats to and from text in the C locale, whatever the standard library: the shortest text that
// reads back as the same float, and a whole-text parse. Standard libraries without the floating
// std::to_chars/std::from_chars (libc++ 13, the web build's) get an equal result by other means.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The shortest round-trip form of `value`: 1 as "1", 0.5 as "0.5".
std::string ShortestText(float value);

// Appends `value` in fixed notation with `decimals` places (0 to 20), as printf's "%.Nf" writes
// it, allocating nothing beyond the growth of `out` (for keys built every frame).
void AppendFixedText(std::string& out, float value, int decimals);

// `text` read whole as a decimal float ("1.5", "-2", "3e2"); null for anything else, including
// leading or trailing spaces and a leading '+'.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace engine

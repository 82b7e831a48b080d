#pragma once
// Typed Devanagari: turns the code points the keyboard delivers (one a key with InScript, a whole
// syllable or more at once from a phonetic input method) into presses of the tiles whose unit they
// spell. Typed text is gathered until it equals the unit of a pressable tile; while it is also the
// start of a longer pressable unit (क before क्ष) the press waits for the next key, or for a short
// pause. Text that can no longer become any pressable unit starts over from the latest code point.
// Nukta letters match in either form (U+0958 or क + U+093C). Only pressable tiles count, so a tile
// that is used, or locked by the lesson, is never pressed by typing.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilemoor {

class TypedUnits {
public:
    static constexpr double kWaitSeconds = 0.6;  // how long a complete but extendable unit waits

    // The units of the four tiles; nothing for a tile that cannot be pressed now.
    using Tiles = std::function<std::array<std::optional<std::string>, 4>()>;
    // Presses a tile by index; the tiles are read again after each press.
    using Press = std::function<void(int)>;

    // Takes text typed at game time `now`; Devanagari feeds the pending unit, anything else ends it.
    void Type(std::string_view utf8, double now, const Tiles& tiles, const Press& press);
    // Presses the pending unit once it has waited kWaitSeconds; call every frame.
    void Tick(double now, const Tiles& tiles, const Press& press);
    const std::string& pending() const { return pending_; }
    void Clear() { pending_.clear(); }

    // The text in the one form used for matching (nukta letters decomposed).
    static std::string Normalize(std::string_view utf8);
    // Splits UTF-8 into code points (each as its bytes), as keys deliver them one at a time; a
    // malformed byte is a piece of its own.
    static std::vector<std::string> CodePoints(std::string_view utf8);

private:
    // Adds one normalised code point and presses what it completes.
    void Add(const std::string& codePoint, double now, const Tiles& tiles, const Press& press);

    std::string pending_;
    double since_ = 0;  // game time of the last code point added
};

}  // namespace tilemoor

#include "puzzle/typed_units.h"

#include <cstdint>
#include <vector>

namespace tilemoor {
namespace {

// The value of a code point of up to three bytes, or 0 for anything else.
uint32_t Value(const std::string& cp) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(cp[i]); };
    if (cp.size() == 1) return b(0);
    if (cp.size() == 2) return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    if (cp.size() == 3) return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    return 0;
}

// The three-byte UTF-8 of a code point in U+0800..U+FFFF.
std::string Encode(uint32_t v) {
    return {static_cast<char>(0xE0 | (v >> 12)), static_cast<char>(0x80 | ((v >> 6) & 0x3F)),
            static_cast<char>(0x80 | (v & 0x3F))};
}

bool IsDevanagari(uint32_t v) { return (v >= 0x0900 && v <= 0x097F) || v == 0x200C || v == 0x200D; }

// The letter under a precomposed nukta letter, or 0.
uint32_t NuktaBase(uint32_t v) {
    switch (v) {
        case 0x0929:
            return 0x0928;  // ऩ
        case 0x0931:
            return 0x0930;  // ऱ
        case 0x0934:
            return 0x0933;  // ऴ
        case 0x0958:
            return 0x0915;  // क़
        case 0x0959:
            return 0x0916;  // ख़
        case 0x095A:
            return 0x0917;  // ग़
        case 0x095B:
            return 0x091C;  // ज़
        case 0x095C:
            return 0x0921;  // ड़
        case 0x095D:
            return 0x0922;  // ढ़
        case 0x095E:
            return 0x092B;  // फ़
        case 0x095F:
            return 0x092F;  // य़
        default:
            return 0;
    }
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<std::string> TypedUnits::CodePoints(std::string_view utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 1;
        if (i + length > utf8.size()) length = 1;
        out.emplace_back(utf8.substr(i, length));
        i += length;
    }
    return out;
}

std::string TypedUnits::Normalize(std::string_view utf8) {
    std::string out;
    for (const std::string& cp : CodePoints(utf8)) {
        uint32_t base = NuktaBase(Value(cp));
        out += base ? Encode(base) + Encode(0x093C) : cp;
    }
    return out;
}

void TypedUnits::Type(std::string_view utf8, double now, const Tiles& tiles, const Press& press) {
    for (const std::string& cp : CodePoints(utf8)) {
        if (!IsDevanagari(Value(cp))) {
            pending_.clear();
            continue;
        }
        for (const std::string& piece : CodePoints(Normalize(cp))) Add(piece, now, tiles, press);
    }
}

void TypedUnits::Add(const std::string& codePoint, double now, const Tiles& tiles,
                     const Press& press) {
    // Tries `text` against the pressable tiles: the index of the tile it completes, whether some
    // longer unit still starts with it.
    struct Match {
        int exact = -1;
        bool longer = false;
    };
    auto match = [&tiles](const std::string& text) {
        Match m;
        const auto units = tiles();
        for (int i = 0; i < 4; ++i) {
            if (!units[i]) continue;
            std::string unit = Normalize(*units[i]);
            if (unit == text && m.exact < 0) m.exact = i;
            if (unit.size() > text.size() && StartsWith(unit, text)) m.longer = true;
        }
        return m;
    };
    const std::string before = pending_;
    pending_ += codePoint;
    since_ = now;
    Match m = match(pending_);
    if (m.exact >= 0 && !m.longer) {
        pending_.clear();
        press(m.exact);
        return;
    }
    if (m.exact >= 0 || m.longer) return;  // wait for more
    // The new code point cannot extend the pending text: a complete unit before it is pressed,
    // and the code point starts over on its own.
    pending_.clear();
    if (!before.empty()) {
        Match earlier = match(before);
        if (earlier.exact >= 0) press(earlier.exact);
        Add(codePoint, now, tiles, press);
    }
}

void TypedUnits::Tick(double now, const Tiles& tiles, const Press& press) {
    if (pending_.empty() || now - since_ < kWaitSeconds) return;
    const auto units = tiles();
    for (int i = 0; i < 4; ++i) {
        if (units[i] && Normalize(*units[i]) == pending_) {
            pending_.clear();
            press(i);
            return;
        }
    }
}

}  // namespace tilemoor

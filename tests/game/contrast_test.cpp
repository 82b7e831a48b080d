// Tile text meets WCAG AA contrast (4.5:1) against its tile, computed from the art itself: the
// tile's opaque face tinted by the screen's colour, and every see-through layer drawn over it.
// The faces are opaque, so no theme background shows through under a letter. A locked tile and a
// used tile (its mask, an empty socket) look clearly different. The hint's green and the timer's
// red are colours of the game's rules and are not checked here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "screens/ui.h"
#include "tests/game/wcag.h"

namespace {

using engine::Color;

using wcag::Contrast;

Color Hex(const std::string& hex) {
    auto channel = [&](int i) { return std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.f; };
    return {channel(0), channel(1), channel(2), 1};
}

Color Over(Color top, float alpha, Color under) {
    return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
            top.b * alpha + under.b * (1 - alpha), 1};
}

// The colours of one picture: its opaque faces (plain fills and gradient stops) and the
// see-through layers drawn over them (fill and opacity).
struct Art {
    std::vector<Color> faces;
    std::vector<std::pair<Color, float>> layers;
};

Art ReadArt(const std::string& assetPath) {
    std::ifstream in(std::string(TM_ASSET_DIR) + "/" + assetPath);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    EXPECT_FALSE(svg.empty()) << assetPath;
    Art art;
    static const std::regex element(R"re(<(rect|stop)\b([^>]*)/>)re");
    static const std::regex fill(R"re((?:fill|stop-color)="(#[0-9a-fA-F]{6})")re");
    static const std::regex opacity(R"re(opacity="([0-9.]+)")re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
         it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[2];
        std::smatch f, o;
        if (!std::regex_search(attributes, f, fill)) continue;  // a gradient fill or none
        if (!std::regex_search(attributes, o, opacity))
            art.faces.push_back(Hex(f[1]));
        else if (!art.faces.empty())  // a layer drawn before the faces (a shadow) is under them
            art.layers.emplace_back(Hex(f[1]), std::stof(o[1]));
    }
    return art;
}

// Tinting multiplies the art's colours by the image colour.
Color Tint(Color art, Color tint) { return {art.r * tint.r, art.g * tint.g, art.b * tint.b, 1}; }

// The lowest contrast of `text` over the faces of `art` tinted by `tint`, each alone and under
// each see-through layer that is lighter or darker than it.
double WorstContrast(const Art& art, Color tint, Color text) {
    double worst = 1e9;
    for (Color face : art.faces) {
        Color tinted = Tint(face, tint);
        worst = std::min(worst, Contrast(text, tinted));
        for (auto [layer, alpha] : art.layers)
            worst = std::min(worst, Contrast(text, Over(Tint(layer, tint), alpha, tinted)));
    }
    return worst;
}

TEST(TileContrast, EveryTileLetterMeetsWcagAa) {
    struct Pair {
        const char* what;
        const char* art;
        Color tint;
        Color text;
    };
    const Pair pairs[] = {
        {"a pressable letter tile", "art/tile.svg", tilemoor::ui::kTile, tilemoor::ui::kTileText},
        {"a letter tile behind the lesson's lock", "art/tile.svg", tilemoor::ui::kTileLocked,
         tilemoor::ui::kTileText},
        {"a word slot", "art/slot.svg", Color::White(), Color::White()},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.what);
        Art art = ReadArt(p.art);
        ASSERT_FALSE(art.faces.empty()) << "an opaque face hides the background under the letter";
        EXPECT_EQ(p.tint.a, 1.f) << "the tile is drawn opaque";
        EXPECT_GE(WorstContrast(art, p.tint, p.text), 4.5);
    }
}

TEST(TileContrast, ALockedTileAndAUsedTileLookDifferent) {
    Art tile = ReadArt("art/tile.svg");
    Art mask = ReadArt("art/mask.svg");
    ASSERT_FALSE(tile.faces.empty());
    ASSERT_FALSE(mask.faces.empty()) << "the used tile's mask covers the letter that left it";
    Color locked = Tint(tile.faces.back(), tilemoor::ui::kTileLocked);
    Color pressable = Tint(tile.faces.back(), tilemoor::ui::kTile);
    Color used = mask.faces.front();
    auto distance = [](Color a, Color b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); };
    EXPECT_GT(distance(locked, used), 0.15);
    EXPECT_GT(distance(locked, pressable), 0.15);
    EXPECT_GT(distance(pressable, used), 0.15);
}

}  // namespace

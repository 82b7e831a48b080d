// The loading scene, the first of every launch: the theme background, the game's name on a row of
// letter tiles, the spinning loading bar with the "Loading" text under it, and the tuning fetcher
// whose event moves the game on to the home screen.

#include <string>

#include "screens/rotate.h"
#include "screens/scenes.h"
#include "screens/ui.h"
#include "services/remote_configs_manager.h"

namespace tilemoor {

using engine::GameObject;

namespace {

constexpr const char* kTitle = "TILEMOOR";
constexpr float kTileSize = 108;
constexpr float kTileGap = 10;

// The picture behind everything.
// TODO(themes): the theme background's BgManager takes this place once it exists.
void AddBackground(GameObject& canvas) {
    ui::Picture(canvas, "Background", "art/bg_dawn.svg", {0, 0}, canvas.size);
}

// The game's name, one letter tile per letter, the tiles set a little askew like a hand of
// letters just dealt.
void AddTitle(GameObject& canvas) {
    std::string title = kTitle;
    float width = title.size() * kTileSize + (title.size() - 1) * kTileGap;
    GameObject& row = ui::Node(canvas, "Title", {0, 330}, {width, kTileSize});
    for (size_t i = 0; i < title.size(); ++i) {
        float x = -width / 2 + kTileSize / 2 + i * (kTileSize + kTileGap);
        float lift = i % 2 == 0 ? 8.f : -8.f;
        auto& tile = ui::Picture(row, std::string("TitleTile") + std::to_string(i), "art/tile.svg",
                                 {x, lift}, {kTileSize, kTileSize}, ui::kTile);
        tile.gameObject().localRotationZ = i % 2 == 0 ? 4.f : -4.f;
        ui::Label(tile.gameObject(), "Letter", std::string(1, title[i]), {0, 2},
                  {kTileSize, kTileSize}, 70, engine::Color::White());
    }
}

// The spinning bar (the loading controller's object) and the text under it.
void AddLoadingBar(GameObject& canvas) {
    auto& bar = ui::Picture(canvas, "Rotate", "art/loading_ring.svg", {0, -130}, {230, 230});
    ui::Picture(canvas, "LoadingStar", "art/star.svg", {0, -130}, {96, 96});
    Rotate& rotate = bar.gameObject().AddComponent<Rotate>();
    // Left-aligned from a fixed start, so the word stays put while the dots come and go.
    rotate._textLoading =
        &ui::Label(canvas, "_textLoading", Rotate::kTexts[0], {30, -320}, {360, 100}, 64);
    rotate._textLoading->align = engine::TextAlign::Left;
}

}  // namespace

void BuildLoadingScene(engine::World& world) {
    AddSceneEssentials(world);
    world.Create("RemoteConfigsManager").AddComponent<RemoteConfigsManager>();

    GameObject& canvas = world.Create("Canvas");
    canvas.size = {engine::kCanvasWidth, engine::kCanvasHeight};
    AddBackground(canvas);
    AddTitle(canvas);
    AddLoadingBar(canvas);
}

}  // namespace tilemoor

// The loading scene, the first of every launch: the theme background, the game's name in tiles
// where the home screen shows it, the spinning loading bar with the "Loading" text under it, and
// the tuning fetcher whose event moves the game on to the home screen.

#include <string>

#include "screens/bg_manager.h"
#include "screens/rotate.h"
#include "screens/scenes.h"
#include "screens/ui.h"
#include "services/remote_configs_manager.h"

namespace tilemoor {

using engine::GameObject;

namespace {

// The spinning bar (the loading controller's object) and the text under it.
void AddLoadingBar(GameObject& canvas) {
    auto& bar = ui::Picture(canvas, "Rotate", "art/loading_ring.svg", {0, -130}, {230, 230});
    ui::Picture(canvas, "LoadingStar", "art/star.svg", {0, -130}, {96, 96});
    Rotate& rotate = bar.gameObject().AddComponent<Rotate>();
    // A light pill under the text keeps it legible on every theme, dark ones too.
    ui::Block(canvas, "LoadingPanel", {0, -320}, {420, 110}, {1, 0.98f, 0.95f, 0.94f}, 55)
        .raycastTarget = false;
    // Left-aligned from a fixed start, so the word stays put while the dots come and go.
    rotate._textLoading =
        &ui::Label(canvas, "_textLoading", Rotate::kTexts[0], {30, -320}, {360, 100}, 64);
    rotate._textLoading->align = engine::TextAlign::Left;
}

}  // namespace

void BuildLoadingScene(engine::World& world) {
    AddSceneEssentials(world);
    world.Create("RemoteConfigsManager").AddComponent<RemoteConfigsManager>();

    GameObject& canvas = CreateThemedCanvas(world);
    ui::GameTitle(canvas);
    AddLoadingBar(canvas);
}

}  // namespace tilemoor

#pragma once
// For the window benches: the game screen "Main" opened in a real window as the game opens it
// (its scene list, the same front end, renderer choice and assets), silent.

#include "app/game.h"
#include "platform/engine/world.h"
#include "platform/sdl/front_end.h"

namespace bench {

// Loads "Main" into the world and opens the window: 0, or 2 without the scene, 1 without a window.
inline int OpenMainWindow(engine::World& world, frontend::FrontEnd& frontEnd) {
    tilemoor::RegisterScenes(world);
    if (!world.LoadScene("Main")) return 2;
    frontend::FrontEndOptions options;
    options.assetDir = TM_ASSET_DIR;
    options.audio = false;
    return frontEnd.Open(options) ? 0 : 1;
}

}  // namespace bench

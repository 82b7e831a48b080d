#include "app/game.h"

#include "app/demo_scene.h"
#include "screens/scenes.h"

namespace tilemoor {

void RegisterScenes(engine::World& world) {
    world.RegisterScene(kDemoScene, BuildDemoScene);
    world.RegisterScene(kMainScene, BuildMainScene);
}

// Until the home and loading screens exist, the game opens straight on a classic game.
std::string FirstScene() { return kMainScene; }

}  // namespace tilemoor

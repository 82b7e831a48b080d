#include "app/game.h"

#include "app/demo_scene.h"

namespace tilemoor {

void RegisterScenes(engine::World& world) { world.RegisterScene(kDemoScene, BuildDemoScene); }

std::string FirstScene() { return kDemoScene; }

}  // namespace tilemoor

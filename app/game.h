#pragma once
// What the program runs: the scenes it registers and the scene it opens on. Both fronts, the
// window and the headless runner, start the same way through these.

#include <string>

#include "platform/engine/world.h"

namespace tilemoor {

void RegisterScenes(engine::World& world);
std::string FirstScene();

}  // namespace tilemoor

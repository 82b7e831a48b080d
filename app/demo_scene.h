#pragma once
// The widget showcase: a scene that shows every kind of widget the engine draws, a tween that
// spins a picture, a routine that cycles a caption and a button that plays the tap sound. It is
// the window's first scene until the game's own scenes take over.

#include "platform/engine/world.h"

namespace tilemoor {

inline constexpr const char* kDemoScene = "Demo";
void BuildDemoScene(engine::World& world);

}  // namespace tilemoor

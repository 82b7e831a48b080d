#pragma once
// The game's scenes, built in code, and the objects every scene carries: the player record (so
// the record exists before anything reads it, however the scene was reached), the sound player
// and the service front, both single instances that survive loads.

#include "platform/engine/world.h"

namespace tilemoor {

inline constexpr const char* kMainScene = "Main";
inline constexpr const char* kHomeScene = "Home";
inline constexpr const char* kLoadingScene = "Loading";

// The player record, sound player and service front, first in every scene.
void AddSceneEssentials(engine::World& world);
void BuildMainScene(engine::World& world);
void BuildHomeScene(engine::World& world);
// The loading screen and the tuning fetcher.
void BuildLoadingScene(engine::World& world);

}  // namespace tilemoor

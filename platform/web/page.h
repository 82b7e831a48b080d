#pragma once
// What the page reaches of the live game through the functions the program exports to it
// (tilemoor_back, tilemoor_type_text, tilemoor_object_rect, tilemoor_automation_run): the world
// they act on, set by the program for as long as that world runs. Each call's work runs between
// frames, through the world's main-thread queue, which also wakes a loop at rest.

#include <functional>
#include <string>

#include "platform/engine/world.h"

namespace web {

// The automation runner of the page: runs `script` in the live game and calls `done` once with
// the headless runner's exit code (0, 1 or 2) and its FAIL or ERROR line (or "").
using AutomationRunner =
    std::function<void(const std::string& script, std::function<void(int, std::string)> done)>;

// The world the page's calls act on, and the runner of its automation; null and {} detach. The
// page hears from then on whether that world wants typed text (Module.tilemoorTextWanted).
void AttachWorld(engine::World* world, AutomationRunner automation = {});

// The rectangle of the one active object named `path` (a name path as the script language takes
// it), as "x y width height" in CSS pixels from the canvas element's top-left corner, for a
// canvas of `cssWidth` x `cssHeight` CSS pixels; "" when no single object has that name.
std::string ObjectRectText(const engine::World& world, const std::string& path, double cssWidth,
                           double cssHeight);

}  // namespace web

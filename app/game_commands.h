#pragma once
// The automation commands that drive the game itself: spelling and solving the word in play,
// writing and checking Constant's fields, checking the latest toast, and a screenshot of what
// the window would show.

#include "app/script_runner.h"

namespace tilemoor {

void AddGameCommands(ScriptRunner& runner);

}  // namespace tilemoor

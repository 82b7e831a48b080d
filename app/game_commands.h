#pragma once
// The automation commands that drive the game itself: spelling and solving the word in play,
// typing text as a keyboard would, writing and checking Constant's fields, checking the latest
// toast, and a screenshot of what the window would show.

#include <string>

#include "app/script_runner.h"

namespace tilemoor {

// `assetDir` is the asset folder the screenshots draw with.
void AddGameCommands(ScriptRunner& runner, const std::string& assetDir);

}  // namespace tilemoor

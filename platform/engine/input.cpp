/*
 * Reads this frame's input from the current world; without one, the back key counts as up and the
 * text is empty.
 */
#include "platform/engine/input.h"

#include "platform/engine/world.h"

namespace engine {

bool Input::BackKeyDown() {
    World* w = World::CurrentOrNull();
    return w && w->backKeyDown();
}

const std::string& Input::TypedText() {
    static const std::string none;
    World* w = World::CurrentOrNull();
    return w ? w->typedText() : none;
}

}  // namespace engine

#pragma once
// The pop-in that every popup of the game opens with: three linear scale steps of 0.2 s to 110 %,
// 90 % and 100 %. PopIns remembers the pop-in running on each popup of its owner, so that opening
// a popup again first stops the one still running on it (and its scale tween) and starts anew.

#include <map>

#include "platform/engine/routine.h"
#include "platform/engine/world.h"

namespace tilemoor {

engine::Routine PopIn(engine::GameObject& popup);

class PopIns {
public:
    // Stops a pop-in still running on the popup, with its tween.
    void Stop(engine::Component& owner, engine::GameObject& popup);
    // Starts the pop-in on the popup, run by `owner`.
    void Start(engine::Component& owner, engine::GameObject& popup);
    // The popup-opening steps: stop a pop-in still running on the popup, show the backdrop, set
    // the popup's scale to zero, show it and start its pop-in.
    void Open(engine::Component& owner, engine::GameObject& backdrop, engine::GameObject& popup);

private:
    std::map<const engine::GameObject*, engine::RoutineHandle> running_;
};

}  // namespace tilemoor

/*
 * Runs the bounce a popup opens with and keeps its routine in a map keyed by the popup's address.
 * Start and Open go through Stop first, so a restart replaces the bounce under way instead of
 * competing with it for the scale.
 */
#include "screens/popup.h"

#include "platform/engine/tween.h"

namespace tilemoor {

engine::Routine PopIn(engine::GameObject& popup) {
    constexpr float t = 0.2f;
    auto& tweens = engine::Tweens::Current();
    for (float s : {1.1f, 0.9f, 1.0f}) {
        tweens.Scale(popup, {s, s, s}, t);
        co_await engine::Wait(t);
    }
}

// A finished pop-in keeps its entry until the next Stop, which then still cancels the popup's
// tweens; a popup with no entry is left alone.
void PopIns::Stop(engine::Component& /*owner*/, engine::GameObject& popup) {
    // The handle stops the routine as it goes.
    if (running_.erase(&popup)) engine::Tweens::Current().Cancel(popup);
}

void PopIns::Start(engine::Component& owner, engine::GameObject& popup) {
    Stop(owner, popup);
    running_[&popup].Start(owner, PopIn(popup));
}

void PopIns::Open(engine::Component& owner, engine::GameObject& backdrop,
                  engine::GameObject& popup) {
    Stop(owner, popup);
    backdrop.SetActive(true);
    // Zeroed before the popup is activated, so it does not appear at its old size ahead of the
    // first step.
    popup.localScale = {0, 0, 0};
    popup.SetActive(true);
    Start(owner, popup);
}

}  // namespace tilemoor

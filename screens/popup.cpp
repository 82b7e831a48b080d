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

void PopIns::Stop(engine::Component& owner, engine::GameObject& popup) {
    auto it = running_.find(&popup);
    if (it == running_.end()) return;
    owner.StopCoroutine(it->second);
    engine::Tweens::Current().Cancel(popup);
    running_.erase(it);
}

void PopIns::Start(engine::Component& owner, engine::GameObject& popup) {
    Stop(owner, popup);
    running_[&popup] = owner.StartCoroutine(PopIn(popup));
}

void PopIns::Open(engine::Component& owner, engine::GameObject& backdrop,
                  engine::GameObject& popup) {
    Stop(owner, popup);
    backdrop.SetActive(true);
    popup.localScale = {0, 0, 0};
    popup.SetActive(true);
    Start(owner, popup);
}

}  // namespace tilemoor

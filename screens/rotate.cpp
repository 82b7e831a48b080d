/*
 * Runs the loading screen as two loops and one exit. Awake starts both loops: the spin renews
 * itself when its tweens complete, and the label renews itself through a timed Invoke. The exit is
 * the config event, heard between OnEnable and OnDisable, which starts the coroutine that clears
 * the screen and loads the home scene.
 */
#include "screens/rotate.h"

#include <cmath>

#include "platform/engine/float_text.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "screens/scenes.h"
#include "services/remote_configs_manager.h"

namespace tilemoor {

Rotate::Rotate() {
    // Invoke finds the method by this string, so it must match the one passed in SetText.
    RegisterInvokable("SetText", [this] { SetText(); });
}

void Rotate::Awake() {
    instance = this;
    RotateLoadingBar();
    SetText();
}

void Rotate::OnEnable() { RemoteConfigsManager::onConfigFatch.Subscribe(this, &Rotate::OnFatch); }

void Rotate::OnDisable() {
    RemoteConfigsManager::onConfigFatch.Unsubscribe(this, &Rotate::OnFatch);
}

void Rotate::OnDestroy() {
    // Compared first, so that destroying an older controller does not clear the pointer to a newer
    // one.
    if (instance == this) instance = nullptr;
}

void Rotate::RotateLoadingBar() {
    engine::GameObject& bar = gameObject();
    // A finished turn leaves the bar at a whole turn; the same pose at 0 keeps the spin going
    // forwards. The tweens drop their callbacks if the bar is destroyed.
    bar.localRotationZ = std::fmod(bar.localRotationZ, 360.f);
    auto& tweens = world().tweens();
    // The targets are absolute angles: the first tween goes to 180, the second to 360, and the
    // next turn folds 360 back to 0.
    tweens.RotateZ(bar, angle, speed).OnComplete([this, &tweens] {
        tweens.RotateZ(gameObject(), angle * 2, speed).OnComplete([this] {
            if (gameObject().activeSelf()) RotateLoadingBar();
        });
    });
}

void Rotate::SetText() {
    if (count >= 0 && count < static_cast<int>(kTexts.size())) _textLoading->text = kTexts[count];
    // The index runs 0, 1, 2, 3 and back to 0; with speed at 0.5 each text stays for 0.125 s.
    if (++count >= 4) count = 0;
    Invoke("SetText", speed * 0.25);
}

void Rotate::OnFatch() { StartCoroutine(LoadGame(1)); }

engine::Routine Rotate::LoadGame(float delay) {
    engine::Log::Error("LoadGame " + engine::ShortestText(delay));
    co_await engine::Wait(delay);
    _textLoading->gameObject().SetActive(false);
    // Only the image is switched off; the object stays active, since this coroutine runs on its
    // component.
    if (auto* image = gameObject().GetComponent<engine::Image>()) image->SetEnabled(false);
    world().LoadScene(kHomeScene);
}

}  // namespace tilemoor

#pragma once
// The loading screen's controller, on the loading bar's image object: it spins the bar (two half
// turns of `speed` seconds each, repeated while the bar is active), cycles the "Loading" label
// through its four ten-character texts every quarter of `speed`, and, once the tuning fetcher has
// settled the tuning values (its `onConfigFatch` event), waits one second and loads "Home". It
// listens to the event only while enabled, so a firing after the scene is gone reaches nothing.

#include <array>
#include <string>

#include "platform/engine/routine.h"
#include "platform/engine/widgets.h"

namespace tilemoor {

class Rotate : public engine::Component {
public:
    static inline Rotate* instance = nullptr;

    // The text cycle: every text is ten characters, so the label does not change width.
    static constexpr std::array<const char*, 4> kTexts = {"Loading   ", "Loading.  ", "Loading.. ",
                                                          "Loading..."};

    engine::Text* _textLoading = nullptr;

    Rotate();
    void Awake() override;  // the controller's creation
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // One full turn of the bar, as two tweens; the next turn follows while the bar is active.
    void RotateLoadingBar();
    // Shows the text of the current step and schedules the next step.
    void SetText();
    // The tuning-fetched handler.
    void OnFatch();
    // Waits `delay` seconds, hides the text and the bar, and loads "Home".
    engine::Routine LoadGame(float delay);

private:
    float angle = 180;
    float speed = 0.5f;
    int count = 0;
};

}  // namespace tilemoor

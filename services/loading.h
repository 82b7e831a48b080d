#pragma once
// Loading: the controller of the waiting popup of the rewarded video. Shown, it asks Ads for a
// video, turns its spinner and keeps the game screen's back key away (BACK_KEY cleared); it hides
// itself on the first outcome of the video: the reward enters the challenge through the home
// screen, a failed load shows "No ads", a close just hides. Hidden, it lets go of the outcome
// events, so later callbacks of the same video reach nothing, and gives the back key back.

#include <functional>

#include "platform/engine/object.h"

namespace tilemoor {

class Loading : public engine::Component {
public:
    static constexpr const char* kNoAds = "No ads";

    // Scene wiring: the spinning ray image, and the home screen's BtnPlay that admits the
    // challenge (called with 2, a challenge after a rewarded video).
    engine::GameObject* Bar = nullptr;
    std::function<void(int mode)> homeBtnPlay;

    void OnEnable() override;
    void OnDisable() override;

    // One full turn of the spinner, in two half turns; it goes on while Bar is active.
    void RotateRay();
    void RewardSuccess();
    void RewardFail();
    void RewardClose();

private:
    void Hide();

    float angle = 180;   // degrees of a half turn
    float speed = 0.5f;  // seconds of a half turn
};

}  // namespace tilemoor

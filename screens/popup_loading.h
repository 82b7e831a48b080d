#pragma once
// The waiting popup of a rewarded video ("PopupLoading" of the home screen): a spinning bar over a
// layer that takes every press. Until the home screen has a rewarded-video service, its stand-in
// controller holds the back key off while it is shown (BACK_KEY), spins the bar, and after one
// second reports "No ads" and closes, as a video that fails to load would.

#include "platform/engine/widgets.h"

namespace tilemoor {

class PopupLoadingStandIn : public engine::Component {
public:
    static constexpr const char* kNoAds = "No ads";
    static constexpr double kGiveUpSeconds = 1.0;

    engine::GameObject* Bar = nullptr;

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine GiveUp();
    void RotateRay();
};

// Builds the hidden popup under `layer` and returns it.
engine::GameObject& BuildPopupLoading(engine::GameObject& layer);

}  // namespace tilemoor

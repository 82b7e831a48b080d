/*
 * Ties one video request to the time the popup is enabled. OnEnable asks for the video and listens
 * to the three static events of Ads; each handler ends in Hide, whose deactivation brings on
 * OnDisable to undo the setup. Ads::instance and Bar must be set before the object is enabled.
 */
#include "services/loading.h"

#include <cmath>

#include "data/constant.h"
#include "platform/engine/tween.h"
#include "services/ads.h"

namespace tilemoor {

void Loading::OnEnable() {
    Constant::BACK_KEY = false;
    Ads::instance->RequestReward();
    Ads::onRewardSuccess.Subscribe(this, &Loading::RewardSuccess);
    Ads::onRewardFail.Subscribe(this, &Loading::RewardFail);
    Ads::onRewardClose.Subscribe(this, &Loading::RewardClose);
    Bar->SetActive(true);
    RotateRay();
}

void Loading::OnDisable() {
    Ads::onRewardSuccess.Unsubscribe(this, &Loading::RewardSuccess);
    Ads::onRewardFail.Unsubscribe(this, &Loading::RewardFail);
    Ads::onRewardClose.Unsubscribe(this, &Loading::RewardClose);
    Bar->SetActive(false);
    // A half turn left running would compete with the one started by the next OnEnable.
    engine::Tweens::Current().Cancel(*Bar);
    Constant::BACK_KEY = true;
}

void Loading::RotateRay() {
    // Tweens run at constant speed. A turn ends at a full circle; the next one starts from the
    // same place, not from 360.
    Bar->localRotationZ = std::fmod(Bar->localRotationZ, 360.f);
    auto& tweens = engine::Tweens::Current();
    // The targets are absolute angles, 180 and then 360, which is why the angle is wrapped first.
    tweens.RotateZ(*Bar, angle, speed).OnComplete([this, &tweens] {
        tweens.RotateZ(*Bar, angle * 2, speed).OnComplete([this] {
            if (Bar->activeInHierarchy()) RotateRay();
        });
    });
}

void Loading::RewardSuccess() {
    if (homeBtnPlay) homeBtnPlay(2);
    Hide();
}

void Loading::RewardFail() {
    Ads::instance->ShowMsg(std::string(kNoAds));
    Hide();
}

void Loading::RewardClose() { Hide(); }

void Loading::Hide() { gameObject().SetActive(false); }

}  // namespace tilemoor

// The rewarded-video half of Ads: the request, the network's seven callbacks, the give-up bound
// of a load and the spaced-out reloads after failures.

#include <algorithm>

#include "platform/engine/log.h"
#include "services/ads.h"

namespace tilemoor {

void Ads::RequestReward() {
    engine::Log::Info("Request reward");
    if (reward == nullptr) {
        reward = &engine::AdNetwork::Current().RewardedVideo();
        WireRewardHandlers(true);
    }
    RequestRewardBasedVideo();
}

// Attaches (or detaches) the seven handlers, in the order of the network's callbacks.
void Ads::WireRewardHandlers(bool attach) {
    auto wire = [this, attach](auto& event, auto handler) {
        if (attach)
            event.Subscribe(this, handler);
        else
            event.Unsubscribe(this, handler);
    };
    wire(reward->OnAdLoaded, &Ads::HandleRewardBasedVideoLoaded);
    wire(reward->OnAdFailedToLoad, &Ads::HandleRewardBasedVideoFailedToLoad);
    wire(reward->OnAdOpening, &Ads::HandleRewardBasedVideoOpened);
    wire(reward->OnAdStarted, &Ads::HandleRewardBasedVideoStarted);
    wire(reward->OnAdRewarded, &Ads::HandleRewardBasedVideoRewarded);
    wire(reward->OnAdClosed, &Ads::HandleRewardBasedVideoClosed);
    wire(reward->OnAdLeavingApplication, &Ads::HandleRewardBasedVideoLeftApplication);
}

// A network that was uninstalled before the service went may be gone already: leave it alone.
void Ads::DetachRewardHandlers() {
    if (reward == &engine::AdNetwork::Current().RewardedVideo()) WireRewardHandlers(false);
    reward = nullptr;
}

void Ads::RequestRewardBasedVideo() {
    if (reward == nullptr) return;
    reload_.Stop();
    giveUp_.Start(*this, GiveUpLoadLater());
    reward->LoadAd(engine::AdRequest{}, rewardedUnitId);
}

void Ads::HandleRewardBasedVideoLoaded() {
    engine::Log::Info("reward load");
    nextReloadSeconds_ = kFirstReloadSeconds;
    if (!reward->IsLoaded()) {
        UAVideoNotReady();
        return;
    }
    reward->Show();
}

void Ads::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    engine::Log::Info("reward load fail");
    engine::Log::Info("Rewarded video load failed: " + message);
    giveUp_.Stop();
    reload_.Start(*this, ReloadLater(nextReloadSeconds_));
    nextReloadSeconds_ = std::min(nextReloadSeconds_ * 2, kLongestReloadSeconds);
    onRewardFail.Raise();
}

void Ads::HandleRewardBasedVideoOpened() {
    engine::Log::Info("reward open");
    giveUp_.Stop();
    UAVideoOpened();
}

void Ads::HandleRewardBasedVideoStarted() { engine::Log::Info("reward start"); }

void Ads::HandleRewardBasedVideoRewarded(const std::string& /*type*/, double /*amount*/) {
    engine::Log::Info("reward");
    giveUp_.Stop();
    UAVideoReward();
    onRewardSuccess.Raise();
}

void Ads::HandleRewardBasedVideoClosed() {
    engine::Log::Info("reward close");
    giveUp_.Stop();
    UAVideoClosed();
    onRewardClose.Raise();
}

void Ads::HandleRewardBasedVideoLeftApplication() { engine::Log::Info("reward left"); }

// A load still unanswered after the bound is given up as failed. The network may still answer
// later; a video it then loads is shown as any other.
engine::Routine Ads::GiveUpLoadLater() {
    co_await engine::Wait(kLoadGiveUpSeconds);
    engine::Log::Info("reward load timeout");
    onRewardFail.Raise();
}

engine::Routine Ads::ReloadLater(double seconds) {
    co_await engine::Wait(seconds);
    RequestRewardBasedVideo();
}

}  // namespace tilemoor

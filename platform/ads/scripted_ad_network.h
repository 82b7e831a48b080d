#pragma once
// The rewarded-video network of headless runs, driven by the automation script on the game clock.
// The script sets how loads answer (succeed or fail, so many seconds after they are requested;
// by default they fail after 1 s) and reports the reward and the close itself, whatever the state.
// A shown video plays the same card as the house video; its countdown runs on the game clock but
// only the script pays the reward.

#include <deque>
#include <functional>
#include <string>

#include "platform/ads/house_video_card.h"
#include "platform/ads/video_load.h"
#include "platform/engine/ad_network.h"

namespace ads {

class ScriptedAdNetwork final : public engine::AdNetwork, public engine::RewardedVideoAd {
public:
    // `videoSeconds`: the countdown the card starts from.
    ScriptedAdNetwork(engine::World& world, double videoSeconds);

    void Initialize(const std::string& appId) override;
    RewardedVideoAd& RewardedVideo() override { return *this; }
    void LoadAd(const engine::AdRequest& request, const std::string& adUnitId) override;
    bool IsLoaded() const override { return load_.loaded(); }
    void Show() override;

    // Script controls.
    void SetLoadOutcome(bool succeed, double afterSeconds);
    void ReportReward();  // the video paid its reward, now
    void ReportClose();   // the video was closed, now
    int loadsRequested() const { return loadsRequested_; }

    static constexpr const char* kScriptedFailure = "scripted failure";

private:
    struct Due {
        double time;
        std::function<void()> work;
    };
    void Tick();
    void At(double time, std::function<void()> work);
    HouseVideoCard& Card();

    engine::World& world_;
    double videoSeconds_;
    bool succeed_ = false;
    double afterSeconds_ = 1;
    VideoLoad load_;
    bool playing_ = false;
    bool rewarded_ = false;
    double playStart_ = 0;
    int loadsRequested_ = 0;
    std::deque<Due> due_;
    HouseVideoCard* card_ = nullptr;
};

}  // namespace ads

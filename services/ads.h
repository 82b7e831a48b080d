#pragma once
// The service front that screens and the puzzle call for what lies outside the game: the toast,
// the network check, full-screen and rewarded video, and the analytics reports of play. One lives
// for the whole run (a later copy destroys itself as it is created), reached through `instance`.
// The toast is drawn over every scene for about two seconds and never takes a press.
//
// Rewarded video (services/ads_video.cpp): the waiting popup asks for a video with RequestReward
// and learns the outcome through the three static events. The network's seven callbacks are
// handled on the main thread (each writes its log line, reports, then acts). A load that gets no
// answer within kLoadGiveUpSeconds counts as failed; after a failed load the next load starts
// after a pause that doubles from kFirstReloadSeconds up to kLongestReloadSeconds, and a loaded
// video starts the pause afresh.

#include <optional>
#include <string>

#include "platform/engine/ad_network.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"
#include "platform/engine/widgets.h"

namespace tilemoor {

class Ads : public engine::Component {
public:
    static inline Ads* instance = nullptr;
    static constexpr const char* kNoInternet = "Internet Connection not Available.";
    static constexpr double kToastSeconds = 2.0;

    using OnRewardSuccess = engine::StaticEvent<>;
    using OnRewardFail = engine::StaticEvent<>;
    using OnRewardClose = engine::StaticEvent<>;
    static inline OnRewardSuccess onRewardSuccess;
    static inline OnRewardFail onRewardFail;
    static inline OnRewardClose onRewardClose;

    // Account values, from the settings: the ads application and the rewarded ad unit.
    static inline std::string appId;
    static inline std::string rewardedUnitId;

    static constexpr double kLoadGiveUpSeconds = 15;
    static constexpr double kFirstReloadSeconds = 1;
    static constexpr double kLongestReloadSeconds = 60;

    void Awake() override;
    void OnDestroy() override;

    // Shows a short message; with no text, the missing-network message.
    void ShowMsg(std::optional<std::string> msg = std::nullopt);
    // No full-screen advertisement is ever loaded: this logs the attempt and reports the failure.
    void ShowInterstitial();
    bool CheckNetwork() const;

    // Attaches the seven handlers on the first call, then loads a video (shown once loaded).
    void RequestReward();
    // Asks the network to load a rewarded video with an empty request.
    void RequestRewardBasedVideo();

    // The rewarded-video network's callbacks.
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const std::string& type, double amount);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    // Analytics reports of play (services/ua_reports.cpp). Each reads the values it reports at
    // the moment of the call.
    void UAGameStart();
    void UAChallenge(int type);
    void UAClassicScore(int wordCount);
    void UAChallengeScore(int wordCount);
    void UALanguage();
    void UAGameOver();
    void UABgChange();

    // Analytics reports of the advertisements, placed at the open scene: the rewarded video
    // opened (starts the ad timer), loaded but not ready, paid its reward, closed (stops the ad
    // timer and reports the show with its time); the full-screen show that failed.
    void UAVideoOpened();
    void UAVideoNotReady();
    void UAVideoReward();
    void UAVideoClosed();
    void UAInterstitialFailed();

    // Focus: lost schedules the return reminders, gained withdraws them. Pause: the ad timer
    // pauses and resumes with the application once a video was requested in this run.
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;

    // The network's rewarded-video object: empty until a video is first requested in this run,
    // then set for good, with the seven handlers attached to it.
    engine::RewardedVideoAd* reward = nullptr;

    // The text of the latest toast shown in this world, for the automation; empty before any.
    static const std::string& LastToast() { return lastToast_; }

private:
    engine::Routine HideToastLater();
    void BuildToast();
    engine::Routine GiveUpLoadLater();
    engine::Routine ReloadLater(double seconds);
    // The handlers stay attached while the service lives; a destroyed service takes them away.
    void DetachRewardHandlers();
    void WireRewardHandlers(bool attach);

    engine::RoutineHandle giveUp_;
    engine::RoutineHandle reload_;
    double nextReloadSeconds_ = kFirstReloadSeconds;

    engine::GameObject* toast_ = nullptr;
    engine::Text* toastText_ = nullptr;
    engine::RoutineHandle toastRoutine_;
    static inline std::string lastToast_;
};

}  // namespace tilemoor

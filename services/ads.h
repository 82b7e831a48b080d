#pragma once
// The service front that screens and the puzzle call for what lies outside the game: the toast,
// the network check, full-screen and rewarded video, and the analytics reports of play. One lives
// for the whole run (a later copy destroys itself as it is created), reached through `instance`.
// The toast is drawn over every scene for about two seconds and never takes a press.

#include <optional>
#include <string>

#include "platform/engine/routine.h"
#include "platform/engine/widgets.h"

namespace tilemoor {

class Ads : public engine::Component {
public:
    static inline Ads* instance = nullptr;
    static constexpr const char* kNoInternet = "Internet Connection not Available.";
    static constexpr double kToastSeconds = 2.0;

    void Awake() override;
    void OnDestroy() override;

    // Shows a short message; with no text, the missing-network message.
    void ShowMsg(std::optional<std::string> msg = std::nullopt);
    // No full-screen advertisement is ever loaded: this logs the attempt and reports the failure.
    void ShowInterstitial();
    bool CheckNetwork() const;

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

    // Set when a rewarded video was first requested in this run.
    bool reward = false;

    // The text of the latest toast shown, for the automation.
    static const std::string& LastToast() { return lastToast_; }

private:
    engine::Routine HideToastLater();
    void BuildToast();

    engine::GameObject* toast_ = nullptr;
    engine::Text* toastText_ = nullptr;
    engine::RoutineHandle toastRoutine_;
    static inline std::string lastToast_;
};

}  // namespace tilemoor

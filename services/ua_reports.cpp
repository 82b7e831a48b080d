// The analytics front end of Ads: the reports that the screens, the puzzle and the video
// handlers make at fixed moments, with the event names, keys and values the analytics
// receivers expect, in the order they expect them.

#include "data/constant.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "record/user_record.h"
#include "services/ads.h"
#include "services/analytics.h"
#include "services/reminders.h"

namespace tilemoor {

namespace {

constexpr const char* kWatchAdAndPlay = "WATCH_AD_AND_PLAY";
constexpr const char* kPaidStar = "PAID_STAR";

std::string ModeName(Constant::MODE mode) { return mode == Constant::TIME ? "TIME" : "CLASSIC"; }

}  // namespace

void Ads::UAGameStart() { Publisher::GameStarted(); }

void Ads::UAChallenge(int type) {
    std::string payType = type == 2 ? kWatchAdAndPlay : kPaidStar;
    CustomEvents::Send("PLAY_CHALLENGE",
                       {{"PAY_TYPE", payType}, {"STAR", int64_t{UserRecord::GetStar()}}});
    GameAnalytics::NewProgressionEvent(ProgressionStatus::Undefined, "CHALLENGE_PAYMENT", payType);
}

void Ads::UAChallengeScore(int wordCount) {
    CustomEvents::Send("CHALLENGE_WORD_COUNT", {{"WORD_COUNT_CHAL", int64_t{wordCount}}});
    GameAnalytics::NewProgressionEvent(ProgressionStatus::Complete, "CHALLENGE_SCORE", {},
                                       wordCount);
}

void Ads::UAClassicScore(int wordCount) {
    CustomEvents::Send("CLASSIC_WORD_COUNT", {{"WORD_COUNT_CLASSIC", int64_t{wordCount}}});
    GameAnalytics::NewProgressionEvent(ProgressionStatus::Complete, "CLASSIC_SCORE", {}, wordCount);
    Publisher::GameFinished(static_cast<float>(wordCount));
}

void Ads::UALanguage() {
    int32_t lang = UserRecord::GetLang();
    CustomEvents::Send("USER_LEAGUAGE", {{"LEAGUAGE", int64_t{lang}}});
    GameAnalytics::NewDesignEvent("LEAGUAGE", static_cast<float>(lang));
}

void Ads::UAGameOver() {
    CustomEvents::Send("GAMEOVER", {{"GAME_TYPE", ModeName(Constant::cMode)},
                                    {"GAME_LANGUAGE", int64_t{UserRecord::GetLang()}}});
}

void Ads::UABgChange() {
    int32_t bg = UserRecord::GetBg();
    CustomEvents::Send("BgChange", {{"BG_CHANGE", int64_t{bg}}});
    GameAnalytics::NewDesignEvent("BG_CHANGE", static_cast<float>(bg));
}

void Ads::UAVideoOpened() { GameAnalytics::StartTimer(world().sceneName()); }

void Ads::UAVideoNotReady() {
    GameAnalytics::NewAdEvent(AdAction::FailedShow, AdType::RewardedVideo, kAdNetworkName,
                              world().sceneName());
}

void Ads::UAVideoReward() {
    GameAnalytics::NewAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, kAdNetworkName,
                              world().sceneName());
}

void Ads::UAVideoClosed() {
    const std::string& placement = world().sceneName();
    double elapsed = GameAnalytics::StopTimer(placement);
    GameAnalytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, kAdNetworkName, placement,
                              elapsed);
}

void Ads::UAInterstitialFailed() {
    GameAnalytics::NewAdEvent(AdAction::FailedShow, AdType::Interstitial, kAdNetworkName,
                              world().sceneName());
}

void Ads::OnApplicationFocus(bool focused) {
    engine::Log::Info(focused ? "focus true" : "focus false");
    if (focused)
        Reminders::CancelAll();
    else
        Reminders::ScheduleAll();
}

void Ads::OnApplicationPause(bool paused) {
    if (!reward) return;
    if (paused)
        GameAnalytics::PauseTimer(world().sceneName());
    else
        GameAnalytics::ResumeTimer(world().sceneName());
}

}  // namespace tilemoor

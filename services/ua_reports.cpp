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

// The key of the running ad timer: the scene the video opened in. A video that pays its reward
// often closes in another scene (the reward loads the game), and its time must still count.
std::string g_adTimerKey;

// The running ad timer's key, or the open scene's when no video is running.
std::string AdTimerKey(const engine::World& world) {
    return g_adTimerKey.empty() ? world.sceneName() : g_adTimerKey;
}

}  // namespace

void Ads::UAGameStart() { Publisher::GameStarted(); }

void Ads::UAChallenge(int type) {
    std::string payType = type == 2 ? kWatchAdAndPlay : kPaidStar;
    CustomEvents::Send("PLAY_CHALLENGE",
                       {{"PAY_TYPE", payType}, {"STAR", int64_t{UserRecord::GetStar()}}});
    PlayAnalytics::ReportProgression(ProgressionStatus::Undefined, "CHALLENGE_PAYMENT", payType);
}

void Ads::UAChallengeScore(int wordCount) {
    CustomEvents::Send("CHALLENGE_WORD_COUNT", {{"WORD_COUNT_CHAL", int64_t{wordCount}}});
    PlayAnalytics::ReportProgression(ProgressionStatus::Complete, "CHALLENGE_SCORE", {}, wordCount);
}

void Ads::UAClassicScore(int wordCount) {
    CustomEvents::Send("CLASSIC_WORD_COUNT", {{"WORD_COUNT_CLASSIC", int64_t{wordCount}}});
    PlayAnalytics::ReportProgression(ProgressionStatus::Complete, "CLASSIC_SCORE", {}, wordCount);
    Publisher::GameFinished(static_cast<float>(wordCount));
}

void Ads::UALanguage() {
    int32_t lang = UserRecord::GetLang();
    CustomEvents::Send("USER_LEAGUAGE", {{"LEAGUAGE", int64_t{lang}}});
    PlayAnalytics::ReportDesign("LEAGUAGE", static_cast<float>(lang));
}

void Ads::UAGameOver() {
    CustomEvents::Send("GAMEOVER", {{"GAME_TYPE", ModeName(Constant::cMode)},
                                    {"GAME_LANGUAGE", int64_t{UserRecord::GetLang()}}});
}

void Ads::UABgChange() {
    int32_t bg = UserRecord::GetBg();
    CustomEvents::Send("BgChange", {{"BG_CHANGE", int64_t{bg}}});
    PlayAnalytics::ReportDesign("BG_CHANGE", static_cast<float>(bg));
}

void Ads::UAVideoOpened() {
    g_adTimerKey = world().sceneName();
    PlayAnalytics::StartClock(g_adTimerKey);
}

void Ads::UAVideoNotReady() {
    PlayAnalytics::ReportAd(AdAction::FailedShow, AdType::RewardedVideo, kAdNetworkName,
                            world().sceneName());
}

void Ads::UAVideoReward() {
    PlayAnalytics::ReportAd(AdAction::RewardReceived, AdType::RewardedVideo, kAdNetworkName,
                            world().sceneName());
}

void Ads::UAVideoClosed() {
    double elapsed = PlayAnalytics::StopClock(AdTimerKey(world()));
    g_adTimerKey.clear();
    PlayAnalytics::ReportAd(AdAction::Show, AdType::RewardedVideo, kAdNetworkName,
                            world().sceneName(), elapsed);
}

void Ads::UAInterstitialFailed() {
    PlayAnalytics::ReportAd(AdAction::FailedShow, AdType::Interstitial, kAdNetworkName,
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
        PlayAnalytics::PauseClock(AdTimerKey(world()));
    else
        PlayAnalytics::ResumeClock(AdTimerKey(world()));
}

}  // namespace tilemoor

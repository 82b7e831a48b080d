/*
 * Turns the calls of the four receivers into events that all leave through Report, which hands
 * them to engine::Analytics. Most calls only build a name and a list of fields; the clocks also
 * keep state between calls, in a static map of timers shared by the whole program. The open flags
 * hold back no report: Fb::Activate reads the social one just to choose between opening the
 * receiver first and reporting at once.
 */
#include "services/analytics.h"

#include <cmath>

#include "platform/engine/single_instance.h"
#include "platform/engine/world.h"

namespace tilemoor {

namespace {

// With no current world the reading is 0, so clock calls made between worlds still work.
double GameNow() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->time() : 0.0;
}

// Seconds rounded to whole milliseconds, so reports carry no float noise.
double Millis(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

void Report(const char* receiver, std::string name, AnalyticsFields fields = {}) {
    engine::Analytics::Report({receiver, std::move(name), std::move(fields)});
}

const char* StatusName(ProgressionStatus status) {
    return status == ProgressionStatus::Complete ? "complete" : "undefined";
}

// The default branch serves RewardReceived and gives every path a return. An action added to the
// enum is reported as "reward_received" until it gets its own case.
const char* ActionName(AdAction action) {
    switch (action) {
        case AdAction::Show:
            return "show";
        case AdAction::FailedShow:
            return "failed_show";
        default:
            return "reward_received";
    }
}

const char* TypeName(AdType type) {
    return type == AdType::Interstitial ? "interstitial" : "rewarded_video";
}

}  // namespace

void PlayAnalytics::Open() { open_ = true; }

void PlayAnalytics::ReportProgression(ProgressionStatus status, const std::string& progression01,
                                      const std::string& progression02, std::optional<int> score) {
    std::string name = progression01;
    AnalyticsFields fields{{"status", std::string(StatusName(status))},
                           {"progression01", progression01}};
    // The second part joins the name after a colon and is also sent as its own field: "classic"
    // and "5" give the name "classic:5". When it is empty, both the colon and the field are left
    // out.
    if (!progression02.empty()) {
        name += ":" + progression02;
        fields.emplace_back("progression02", progression02);
    }
    // The test is for presence, not for value, so a score of 0 is still reported.
    if (score) fields.emplace_back("score", int64_t{*score});
    Report("progression", std::move(name), std::move(fields));
}

void PlayAnalytics::ReportDesign(const std::string& eventName, float value) {
    Report("design", eventName, {{"value", static_cast<double>(value)}});
}

void PlayAnalytics::ReportAd(AdAction action, AdType type, const std::string& network,
                             const std::string& placement, std::optional<double> durationSeconds) {
    AnalyticsFields fields{{"ad_type", std::string(TypeName(type))},
                           {"ad_sdk_name", network},
                           {"placement", placement}};
    if (durationSeconds) fields.emplace_back("duration", Millis(*durationSeconds));
    Report("ad", ActionName(action), std::move(fields));
}

void PlayAnalytics::StartClock(const std::string& key) {
    // Replaces the whole entry, so restarting a key also drops its banked seconds and its paused
    // state.
    timers_[key] = Timer{GameNow(), 0, false};
    Report("timer", "start", {{"key", key}});
}

double PlayAnalytics::StopClock(const std::string& key) {
    auto it = timers_.find(key);
    double elapsed = 0;
    if (it != timers_.end()) {
        const Timer& t = it->second;
        // Adds the current stretch to the banked ones, unless paused, when that stretch is already
        // banked. Started at 10, paused at 14, resumed at 20 and stopped at 23, a clock gives 4 +
        // 3 = 7 seconds.
        elapsed = t.banked + (t.paused ? 0 : GameNow() - t.startedAt);
        timers_.erase(it);
    }
    elapsed = Millis(elapsed);
    // Sent for an unknown key too, with an elapsed time of 0.
    Report("timer", "stop", {{"key", key}, {"elapsed", elapsed}});
    return elapsed;
}

void PlayAnalytics::PauseClock(const std::string& key) {
    auto it = timers_.find(key);
    // Banking twice would count the same stretch again: after a start at 10 and a pause at 14, a
    // second pause at 16 would add 6 to the 4. The entry stays in the map, so ClockRunning remains
    // true during a pause.
    if (it != timers_.end() && !it->second.paused) {
        it->second.banked += GameNow() - it->second.startedAt;
        it->second.paused = true;
    }
    Report("timer", "pause", {{"key", key}});
}

void PlayAnalytics::ResumeClock(const std::string& key) {
    auto it = timers_.find(key);
    // Only a paused clock gets a new start; moving the start of a running one would lose the
    // seconds since it began.
    if (it != timers_.end() && it->second.paused) {
        it->second.startedAt = GameNow();
        it->second.paused = false;
    }
    Report("timer", "resume", {{"key", key}});
}

void CustomEvents::Send(const std::string& eventName, AnalyticsFields parameters) {
    Report("custom", eventName, std::move(parameters));
}

void SocialAnalytics::Open(const std::function<void()>& done) {
    // Set before `done` runs, so the callback already finds the receiver open.
    open_ = true;
    if (done) done();
}

void SocialAnalytics::ReportActivation() { Report("social", "ACTIVATE_APP"); }

void SocialAnalytics::ReportAppEvent(const std::string& eventName, float valueToSum,
                                     const std::map<std::string, std::string>& parameters) {
    AnalyticsFields fields{{"value", static_cast<double>(valueToSum)}};
    for (const auto& [key, value] : parameters) fields.emplace_back(key, value);
    Report("social", eventName, std::move(fields));
}

void Publisher::GameStarted() { Report("publisher", "game_started"); }

void Publisher::GameFinished(float score) {
    Report("publisher", "game_finished", {{"score", static_cast<double>(score)}});
}

void GATrack::Awake() {
    if (!engine::ClaimSingleInstance(instance, *this)) return;
    PlayAnalytics::Open();
}

void GATrack::OnDestroy() { engine::ReleaseSingleInstance(instance, *this); }

void Fb::Awake() {
    // A copy that loses the claim leaves here and reports no second activation at start.
    if (!engine::ClaimSingleInstance(instance, *this)) return;
    Activate();
}

void Fb::OnDestroy() { engine::ReleaseSingleInstance(instance, *this); }

void Fb::OnApplicationPause(bool paused) {
    if (!paused) Activate();
}

void Fb::Activate() {
    if (SocialAnalytics::isOpen())
        SocialAnalytics::ReportActivation();
    else
        SocialAnalytics::Open(SocialAnalytics::ReportActivation);
}

void Fb::GamePlayType(int mode) {
    SocialAnalytics::ReportAppEvent("GAME_MODE", static_cast<float>(mode),
                                    {{"TYPE", mode == 1 ? "CHALLENGE" : "CLASSIC"}});
}

}  // namespace tilemoor

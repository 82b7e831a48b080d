#pragma once
// The game's four analytics receivers and their bootstrap objects. Every call here becomes one
// report through engine::Analytics, which the host writes to the event log and, when configured,
// uploads; no receiver answers anything the game uses.
//   - PlayAnalytics: the game analytics receiver: progression, design and ad events, and timers
//     keyed by a text;
//   - CustomEvents: the engine's custom events, a name and a map of values;
//   - SocialAnalytics: the social receiver's app events (a value to sum and text parameters) and
//     the app's activation;
//   - Publisher: the publisher wrapper's game started and game finished calls.
// `GATrack` and `Fb` are the single live objects that bring up the game analytics and social
// receivers; `Fb` also reports the app activation at start and on each return from a pause.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/analytics.h"
#include "platform/engine/object.h"

namespace tilemoor {

// The ad network that serves the rewarded videos, as the ad events name it.
inline constexpr const char* kAdNetworkName = "house";

using AnalyticsFields = std::vector<std::pair<std::string, engine::AnalyticsValue>>;

enum class ProgressionStatus { Undefined, Complete };
enum class AdAction { Show, FailedShow, RewardReceived };
enum class AdType { RewardedVideo, Interstitial };

class PlayAnalytics {
public:
    static void Open();
    static bool isOpen() { return open_; }

    // `progression02` may be empty (one progression name); `score` is optional.
    static void ReportProgression(ProgressionStatus status, const std::string& progression01,
                                  const std::string& progression02 = {},
                                  std::optional<int> score = std::nullopt);
    static void ReportDesign(const std::string& eventName, float value);
    // `durationSeconds` only for the show of a rewarded video.
    static void ReportAd(AdAction action, AdType type, const std::string& network,
                         const std::string& placement,
                         std::optional<double> durationSeconds = std::nullopt);

    // Timers on the game clock, reported as "timer" events. Starting a running key restarts it;
    // StopClock returns the seconds it ran, not counting pauses, and 0 for a key that is not running.
    static void StartClock(const std::string& key);
    static double StopClock(const std::string& key);
    static void PauseClock(const std::string& key);
    static void ResumeClock(const std::string& key);
    static bool ClockRunning(const std::string& key) { return timers_.count(key) > 0; }

private:
    struct Timer {
        double startedAt = 0;  // game seconds of the start or the latest resume
        double banked = 0;     // seconds run before the latest pause
        bool paused = false;
    };
    static inline bool open_ = false;
    static inline std::map<std::string, Timer> timers_;
};

class CustomEvents {
public:
    static void Send(const std::string& eventName, AnalyticsFields parameters);
};

class SocialAnalytics {
public:
    static bool isOpen() { return open_; }
    // Opens the receiver and then calls `done`.
    static void Open(const std::function<void()>& done);
    // The app's activation (at start and on each return from a pause).
    static void ReportActivation();
    static void ReportAppEvent(const std::string& eventName, float valueToSum,
                               const std::map<std::string, std::string>& parameters);

private:
    static inline bool open_ = false;
};

class Publisher {
public:
    static void GameStarted();
    static void GameFinished(float score);
};

// Brings up the game analytics receiver once per run.
class GATrack : public engine::Component {
public:
    static inline GATrack* instance = nullptr;
    void Awake() override;
    void OnDestroy() override;
};

// Brings up the social receiver and reports the app's activation; reports the entry type of
// each game the home screen starts.
class Fb : public engine::Component {
public:
    static inline Fb* instance = nullptr;
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // The entry type of the home screen's play buttons: 0 classic, 1 challenge paid with stars,
    // 2 challenge after a rewarded video.
    void GamePlayType(int mode);

private:
    static void Activate();
};

}  // namespace tilemoor

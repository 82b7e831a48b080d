#pragma once
// The game's four analytics receivers and their bootstrap objects. Every call here becomes one
// report through engine::Analytics, which the host writes to the event log and, when configured,
// uploads; no receiver answers anything the game uses.
//   - GameAnalytics: progression, design and ad events, and timers keyed by a text;
//   - CustomEvents: the engine's custom events, a name and a map of values;
//   - SocialSdk: app events of the social SDK (a value to sum and text parameters), activation;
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

class GameAnalytics {
public:
    static void Initialize();
    static bool initialized() { return initialized_; }

    // `progression02` may be empty (one progression name); `score` is optional.
    static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                    const std::string& progression02 = {},
                                    std::optional<int> score = std::nullopt);
    static void NewDesignEvent(const std::string& eventName, float value);
    // `durationSeconds` only for the show of a rewarded video.
    static void NewAdEvent(AdAction action, AdType type, const std::string& sdkName,
                           const std::string& placement,
                           std::optional<double> durationSeconds = std::nullopt);

    // Timers on the game clock. Starting a running key restarts it; Stop returns the seconds
    // it ran, not counting pauses, and 0 for a key that is not running.
    static void StartTimer(const std::string& key);
    static double StopTimer(const std::string& key);
    static void PauseTimer(const std::string& key);
    static void ResumeTimer(const std::string& key);
    static bool TimerRunning(const std::string& key) { return timers_.count(key) > 0; }

private:
    struct Timer {
        double startedAt = 0;  // game seconds of the start or the latest resume
        double banked = 0;     // seconds run before the latest pause
        bool paused = false;
    };
    static inline bool initialized_ = false;
    static inline std::map<std::string, Timer> timers_;
};

class CustomEvents {
public:
    static void Send(const std::string& eventName, AnalyticsFields parameters);
};

class SocialSdk {
public:
    static bool IsInitialized() { return initialized_; }
    // Initialises the SDK and then calls `done`.
    static void Init(const std::function<void()>& done);
    static void ActivateApp();
    static void LogAppEvent(const std::string& eventName, float valueToSum,
                            const std::map<std::string, std::string>& parameters);

private:
    static inline bool initialized_ = false;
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

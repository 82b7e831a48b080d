/*
 * Settles the reward delay and the challenge cost, from the remote service or from built-in
 * values, and raises onConfigFatch once they are written. Start begins the fetch and then a timer,
 * ForceOn, which applies the built-in values unless a remote answer stops it first. Both outcomes
 * write to Constant, where the rest of the game reads them.
 */
#include "services/remote_configs_manager.h"

#include "data/constant.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"

namespace tilemoor {

namespace {
constexpr int32_t kBuiltInRewardDelay = 20;
constexpr int32_t kBuiltInChallengeCost = 20;

void Line(const std::string& text) { engine::Log::Error(text); }
}  // namespace

void RemoteConfigsManager::Start() {
    // Logged before the claim, so a copy that loses it leaves this line but not "Start Set".
    Line("Start" + engine::RemoteConfig::AssignmentId());
    if (!engine::ClaimSingleInstance(instance, *this)) return;
    Line("Start Set");
    FetchRemoteConfiguration();
    forceOn_.Start(*this, ForceOn());
}

void RemoteConfigsManager::OnDestroy() {
    // The flag keeps a copy that never subscribed from unsubscribing.
    if (subscribed_)
        engine::RemoteConfig::FetchCompleted.Unsubscribe(
            this, &RemoteConfigsManager::ApplyRemoteSettings);
    engine::ReleaseSingleInstance(instance, *this);
}

void RemoteConfigsManager::FetchRemoteConfiguration() {
    Line("FetchRemoteConfiguration");
    // CONFIG works as a one-time gate: both branches below clear it, so a later call does nothing
    // until it is set again.
    if (!Constant::CONFIG) return;
    Line(std::string("FetchRemoteConfiguration In ") + (CheckNetwork() ? "True" : "False"));
    if (CheckNetwork()) {
        Line("FetchRemoteConfiguration If");
        Constant::CONFIG = false;
        // Subscribing comes before the fetch so that even an immediate answer is heard, and the
        // flag prevents a second subscription if the gate is reopened.
        if (!subscribed_) {
            engine::RemoteConfig::FetchCompleted.Subscribe(
                this, &RemoteConfigsManager::ApplyRemoteSettings);
            subscribed_ = true;
        }
        engine::RemoteConfig::FetchConfigs(userAttributes, appAttributes);
    } else {
        Line("FetchRemoteConfiguration Else");
        Constant::CONFIG = false;
        SetEventSettingsLocal();
    }
}

bool RemoteConfigsManager::CheckNetwork() const {
    switch (engine::RemoteConfig::Endpoint()) {
        case engine::ConfigEndpoint::None:
            return false;
        case engine::ConfigEndpoint::ThisMachine:
            // A service on this machine needs no internet, so reachability is not asked.
            return true;
        case engine::ConfigEndpoint::Internet:
            break;
    }
    return engine::Application::InternetReachability() != engine::Reachability::NotReachable;
}

engine::Routine RemoteConfigsManager::ForceOn() {
    co_await engine::Wait(kForceOnSeconds);
    SetEventSettingsLocal();
}

void RemoteConfigsManager::SetEventSettingsLocal() {
    Line("SetEventSettingsLocal");
    forceOn_.Stop();
    Constant::REMOTE_REWARD_DELAY = kBuiltInRewardDelay;
    Constant::REWARD_DELAY = kBuiltInRewardDelay;
    Constant::REMOTE_CHAL_COST = kBuiltInChallengeCost;
    Constant::CHAL_COST = kBuiltInChallengeCost;
    // Raised last, so listeners find all four values in place.
    onConfigFatch.Raise();
}

void RemoteConfigsManager::ApplyRemoteSettings(engine::ConfigResponse response) {
    // Only a remote answer changes the settings. Default and cached ones are just logged and leave
    // the timer running, so ForceOn can still supply the built-in values.
    switch (response.origin) {
        case engine::ConfigOrigin::Default:
            Line("ApplyRemoteSettings Default");
            break;
        case engine::ConfigOrigin::Cached:
            Line("ApplyRemoteSettings Cachd");
            break;
        case engine::ConfigOrigin::Remote:
            Line("ApplyRemoteSettings Remote");
            SetEventSettingsRemote();
            break;
    }
}

void RemoteConfigsManager::SetEventSettingsRemote() {
    Line("SetEventSettingsRemote");
    // The values below are read from RemoteConfig and not from the response, so its own origin is
    // checked as well.
    if (engine::RemoteConfig::Origin() != engine::ConfigOrigin::Remote) {
        Line("SetEventSettingsRemote return");
        return;
    }
    // Stopped first, or ForceOn would later overwrite the remote values with the built-in 20 and
    // 20.
    forceOn_.Stop();
    Constant::REMOTE_REWARD_DELAY = engine::RemoteConfig::GetInt("REWARD_DELAY", 0);
    Constant::REMOTE_CHAL_COST = engine::RemoteConfig::GetInt("CHAL_COST", 0);
    Constant::REWARD_DELAY = Constant::REMOTE_REWARD_DELAY;
    Constant::CHAL_COST = Constant::REMOTE_CHAL_COST;
    onConfigFatch.Raise();
}

}  // namespace tilemoor

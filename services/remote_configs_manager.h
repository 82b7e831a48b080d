#pragma once
// The tuning fetcher: settles the reward interval and the challenge price once per run. It asks
// the remote configuration service for "REWARD_DELAY" and "CHAL_COST" and, when no remote answer
// comes in time (or there is nothing to reach), falls back to the built-in values; either way it
// then raises `onConfigFatch`, on which the loading screen waits. It lives in the loading scene
// and keeps its object alive across loads; a later copy writes its start line and destroys
// itself. Every line it logs is an error-level line.
//
// The sequences after its start: an answer of remote origin within 6 s applies the remote values
// and raises the event once; otherwise the built-in values are applied at 6 s (and a remote answer
// that comes later applies its values and raises the event again); with nothing reachable the
// built-in values are applied at once and again at 6 s.

#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/engine/remote_config.h"
#include "platform/engine/routine.h"

namespace tilemoor {

class RemoteConfigsManager : public engine::Component {
public:
    static inline RemoteConfigsManager* instance = nullptr;
    // The tuning-fetched event.
    static inline engine::StaticEvent<> onConfigFatch;

    // Seconds the fetcher waits for a remote answer before it applies the built-in values.
    static constexpr double kForceOnSeconds = 6.0;

    engine::UserAttributes userAttributes;
    engine::AppAttributes appAttributes;

    void Start() override;
    void OnDestroy() override;

    // Starts the one fetch of the process, or applies the built-in values when nothing is
    // reachable.
    void FetchRemoteConfiguration();
    // Whether the fetch can reach its address: always for one on this machine, never without
    // one, otherwise when the internet is reachable.
    bool CheckNetwork() const;
    // Applies the built-in values and raises the event.
    void SetEventSettingsLocal();
    // The fetch-completion handler.
    void ApplyRemoteSettings(engine::ConfigResponse response);
    // Applies the fetched values and raises the event.
    void SetEventSettingsRemote();

private:
    // The timed fallback: after kForceOnSeconds, the built-in values.
    engine::Routine ForceOn();

    engine::RoutineHandle forceOn_;
    bool subscribed_ = false;
};

}  // namespace tilemoor

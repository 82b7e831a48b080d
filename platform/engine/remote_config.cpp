/*
 * Puts a static front over the host's configuration service. Values, origin and assignment id are
 * read from its current configuration on each call, so an update shows at the next read. A fetch's
 * outcome travels back through the FetchCompleted event.
 */
#include "platform/engine/remote_config.h"

#include "platform/engine/host.h"
#include "platform/engine/log.h"

namespace engine {

// The callback is dropped without being called, so callers must not wait for completion.
void NullRemoteConfig::Fetch(Done) {
    if (said_) return;
    said_ = true;
    Log::Info("No remote configuration service is installed: the built-in tuning stays");
}

void RemoteConfig::FetchConfigs(const UserAttributes&, const AppAttributes&) {
    // The attributes are not passed on; the callback captures nothing and only raises the event.
    HostRemoteConfig().Fetch([](ConfigResponse response) { FetchCompleted.Raise(response); });
}

ConfigOrigin RemoteConfig::Origin() { return HostRemoteConfig().current().origin; }

int32_t RemoteConfig::GetInt(std::string_view key, int32_t fallback) {
    const ConfigValues& values = HostRemoteConfig().current().values;
    auto it = values.find(key);
    // A stored 0 is returned as 0; the fallback serves only an absent key.
    return it == values.end() ? fallback : it->second;
}

std::string RemoteConfig::AssignmentId() { return HostRemoteConfig().current().assignmentId; }

ConfigEndpoint RemoteConfig::Endpoint() { return HostRemoteConfig().Endpoint(); }

const char* RemoteConfig::OriginName(ConfigOrigin origin) {
    switch (origin) {
        case ConfigOrigin::Cached:
            return "cached";
        case ConfigOrigin::Remote:
            return "remote";
        case ConfigOrigin::Default:
            // Default leaves the switch and shares the final return, which also covers a value
            // outside the enum.
            break;
    }
    return "default";
}

void RemoteConfig::LogFetchFailure(const std::string& why, ConfigOrigin staying) {
    Log::Error("Remote configuration: " + why + "; the " + OriginName(staying) +
               " configuration stays in use");
}

}  // namespace engine

#include "platform/engine/remote_config.h"

#include "platform/engine/log.h"

namespace engine {

namespace {

// Nothing to reach: a fetch never completes and the built-in configuration stays.
class NoRemoteConfig final : public RemoteConfigService {
public:
    void Fetch(Done) override {}
    ConfigEndpoint Endpoint() const override { return ConfigEndpoint::None; }
};

NoRemoteConfig g_none;
RemoteConfigService* g_service = &g_none;

}  // namespace

void RemoteConfig::Install(RemoteConfigService* service) {
    g_service = service ? service : &g_none;
}

void RemoteConfig::FetchConfigs(const UserAttributes&, const AppAttributes&) {
    g_service->Fetch([](ConfigResponse response) { FetchCompleted.Raise(response); });
}

ConfigOrigin RemoteConfig::Origin() { return g_service->current().origin; }

int32_t RemoteConfig::GetInt(std::string_view key, int32_t fallback) {
    const ConfigValues& values = g_service->current().values;
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

std::string RemoteConfig::AssignmentId() { return g_service->current().assignmentId; }

ConfigEndpoint RemoteConfig::Endpoint() { return g_service->Endpoint(); }

const char* RemoteConfig::OriginName(ConfigOrigin origin) {
    switch (origin) {
        case ConfigOrigin::Cached:
            return "cached";
        case ConfigOrigin::Remote:
            return "remote";
        case ConfigOrigin::Default:
            break;
    }
    return "default";
}

void RemoteConfig::LogFetchFailure(const std::string& why, ConfigOrigin staying) {
    Log::Error("Remote configuration: " + why + "; the " + OriginName(staying) +
               " configuration stays in use");
}

}  // namespace engine

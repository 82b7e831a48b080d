#pragma once
// The remote configuration service that the tuning fetcher asks for its values. The service
// holds a current configuration (its origin, integer values by key and an assignment id): the
// built-in one (origin Default, no values), a copy kept from an earlier run (Cached) or one just
// delivered (Remote). A fetch asks for a fresh one; when it completes, on the main thread, the
// service has updated its current configuration and raises FetchCompleted with the outcome.
//
// The game reaches the host's service (engine::HostScope) through the static `RemoteConfig`
// front. With none installed, NullRemoteConfig answers: nothing to reach, origin Default, no
// values, and a fetch never completes.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/event.h"

namespace engine {

enum class ConfigOrigin { Default, Cached, Remote };
enum class ConfigRequestStatus { Failed, Success };

// What a completed fetch reports: where the configuration now in use came from, and whether the
// request itself succeeded.
struct ConfigResponse {
    ConfigOrigin origin = ConfigOrigin::Default;
    ConfigRequestStatus status = ConfigRequestStatus::Failed;
};

// Where a fetch would go: nowhere (no address set), this machine (needs no network) or beyond.
enum class ConfigEndpoint { None, ThisMachine, Internet };

// Attributes sent with a fetch; the game sends none, so both records are empty.
struct UserAttributes {};
struct AppAttributes {};

using ConfigValues = std::map<std::string, int32_t, std::less<>>;

// A configuration as a service holds it.
struct ConfigSnapshot {
    ConfigOrigin origin = ConfigOrigin::Default;
    ConfigValues values;
    std::string assignmentId;
};

class RemoteConfigService {
public:
    using Done = std::function<void(ConfigResponse)>;
    virtual ~RemoteConfigService() = default;

    // Starts a fetch; `done` runs once on the main thread when it completes, after the current
    // configuration has been updated. A fetch may never complete.
    virtual void Fetch(Done done) = 0;
    virtual ConfigEndpoint Endpoint() const = 0;

    const ConfigSnapshot& current() const { return current_; }

protected:
    ConfigSnapshot current_;
};

// The service of a host that has none: nothing to reach, so a fetch never completes and the
// built-in configuration stays (the first fetch says so once).
class NullRemoteConfig final : public RemoteConfigService {
public:
    void Fetch(Done done) override;
    ConfigEndpoint Endpoint() const override { return ConfigEndpoint::None; }

private:
    bool said_ = false;
};

// Static front over the host's service.
class RemoteConfig {
public:
    // Raised on the main thread each time a fetch completes.
    static inline StaticEvent<ConfigResponse> FetchCompleted;

    static void FetchConfigs(const UserAttributes& user, const AppAttributes& app);
    static ConfigOrigin Origin();
    // The integer under `key` in the current configuration, or `fallback` when it has none.
    static int32_t GetInt(std::string_view key, int32_t fallback);
    static std::string AssignmentId();
    static ConfigEndpoint Endpoint();

    static const char* OriginName(ConfigOrigin origin);
    // The error line of a service whose fetch failed: why, and which configuration stays.
    static void LogFetchFailure(const std::string& why, ConfigOrigin staying);
};

}  // namespace engine

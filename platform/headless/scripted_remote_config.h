#pragma once
// The remote configuration service of a headless run, answered by the script instead of a
// server. The script programs the answer of the next fetch (its origin, the configuration's
// values, and after how many game seconds it comes) or that fetches stay silent, which is the
// default. An answer whose document was malformed completes the fetch as failed, with the origin
// of the configuration already in use. The fetch goes beyond the machine, so the script's network
// switch decides whether the game tries it.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/remote_config.h"
#include "platform/engine/world.h"

namespace headless {

class ScriptedRemoteConfig final : public engine::RemoteConfigService {
public:
    struct Answer {
        engine::ConfigOrigin origin = engine::ConfigOrigin::Remote;
        // The delivered configuration; empty when the document was malformed.
        std::optional<engine::ConfigValues> values;
        double afterSeconds = 0;
        // Lines logged (at error level) when the answer arrives: values treated as absent.
        std::vector<std::string> problems;
        // Why the document is malformed, when it is.
        std::string malformed;
    };

    // The next fetch gets `answer`; nullopt: fetches never complete.
    void Program(std::optional<Answer> answer) { answer_ = std::move(answer); }

    void Fetch(Done done) override;
    engine::ConfigEndpoint Endpoint() const override { return engine::ConfigEndpoint::Internet; }

    // Hands the answers that fall due in the world's next frame to its main-thread queue; the
    // runner calls it before every frame.
    void BeforeFrame(engine::World& world);

private:
    struct Pending {
        Answer answer;
        double dueTime;
        Done done;
    };
    void Complete(const Pending& pending);

    std::optional<Answer> answer_;
    std::vector<Pending> pending_;
};

}  // namespace headless

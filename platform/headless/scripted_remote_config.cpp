/*
 * Fetch stamps a copy of the programmed answer with a due time, BeforeFrame moves due entries to
 * the world's queue, and Complete applies them and calls the callback. Complete replaces current_
 * only when the answer carries values.
 */
#include "platform/headless/scripted_remote_config.h"

#include "platform/engine/log.h"
#include "platform/headless/headless_host.h"

namespace headless {

void ScriptedRemoteConfig::Fetch(Done done) {
    // With nothing programmed the callback is dropped, so the caller hears neither success nor
    // failure.
    if (!answer_) return;
    engine::World* world = engine::World::CurrentOrNull();
    double now = world ? world->time() : 0;
    pending_.push_back({*answer_, now + answer_->afterSeconds, std::move(done)});
}

// An answer due at 0.05 s is posted by the call made at 2/60 s, which looks ahead to 3/60 s; the
// added 1e-9 absorbs rounding.
void ScriptedRemoteConfig::BeforeFrame(engine::World& world) {
    // The frame about to run happens at this time (game time stands still while paused); an
    // answer due by then is drained first in it.
    double next = world.time() + (world.paused() ? 0 : kFrameSeconds) + 1e-9;
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].dueTime <= next) {
            // The task captures this, so the service must outlive it.
            world.Post([this, pending = std::move(pending_[i])] { Complete(pending); });
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // Advances only when nothing was erased, since an erase slides the next entry into
            // position i.
            ++i;
        }
    }
}

void ScriptedRemoteConfig::Complete(const Pending& pending) {
    for (const std::string& problem : pending.answer.problems) engine::Log::Error(problem);
    engine::ConfigResponse response;
    if (pending.answer.values) {
        current_.origin = pending.answer.origin;
        // An answer of Default origin empties the values even if it carries some.
        current_.values = pending.answer.origin == engine::ConfigOrigin::Default
                              ? engine::ConfigValues{}
                              : *pending.answer.values;
        response = {current_.origin, engine::ConfigRequestStatus::Success};
    } else {
        // A malformed document: the configuration in use stays.
        response = {current_.origin == engine::ConfigOrigin::Remote ? engine::ConfigOrigin::Cached
                                                                    : current_.origin,
                    engine::ConfigRequestStatus::Failed};
        engine::RemoteConfig::LogFetchFailure(
            "the fetched document is malformed (" + pending.answer.malformed + ")",
            response.origin);
    }
    pending.done(response);
}

}  // namespace headless

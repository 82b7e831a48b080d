#include "app/startup_notices.h"

#include "services/ads.h"

namespace tilemoor {

void StartupNotices::SoundTried(bool opened) {
    if (!opened) pending.insert(pending.begin(), kNoSoundNotice);
    awaitingSound = false;
}

void StartupNotices::Update() {
    if (awaitingSound) return;
    if (pending.empty()) {
        world().Destroy(gameObject());
        return;
    }
    if (Ads::instance == nullptr || world().time() < nextAt_) return;
    Ads::instance->ShowMsg(pending.front());
    pending.erase(pending.begin());
    nextAt_ = world().time() + Ads::kToastSeconds;
    if (pending.empty()) world().Destroy(gameObject());
}

StartupNotices* AddStartupNotices(engine::World& world, std::vector<std::string> messages,
                                  bool awaitSound) {
    if (messages.empty() && !awaitSound) return nullptr;
    engine::GameObject& holder = world.Create("StartupNotices");
    world.DontDestroyOnLoad(holder);
    auto& notices = holder.AddComponent<StartupNotices>();
    notices.pending = std::move(messages);
    notices.awaitingSound = awaitSound;
    return &notices;
}

}  // namespace tilemoor

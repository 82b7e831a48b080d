#include "app/startup_notices.h"

#include "services/ads.h"

namespace tilemoor {

void StartupNotices::Update() {
    if (pending.empty() || Ads::instance == nullptr || world().time() < nextAt_) return;
    Ads::instance->ShowMsg(pending.front());
    pending.erase(pending.begin());
    nextAt_ = world().time() + Ads::kToastSeconds;
    if (pending.empty()) world().Destroy(gameObject());
}

void AddStartupNotices(engine::World& world, std::vector<std::string> messages) {
    if (messages.empty()) return;
    engine::GameObject& holder = world.Create("StartupNotices");
    world.DontDestroyOnLoad(holder);
    holder.AddComponent<StartupNotices>().pending = std::move(messages);
}

}  // namespace tilemoor

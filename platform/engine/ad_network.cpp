/*
 * Picks the host's ad network; the null one posts its load failure to the current World, and
 * without a World raises no event.
 */
#include "platform/engine/ad_network.h"

#include "platform/engine/host.h"
#include "platform/engine/log.h"

namespace engine {

AdNetwork& AdNetwork::Current() { return HostAds(); }

void NullAdNetwork::LoadAd(const AdRequest&, const std::string&) {
    if (!said_) {
        said_ = true;
        Log::Info("No ad network is installed: every video load fails");
    }
    if (World* world = World::CurrentOrNull())
        world->Post([this] { OnAdFailedToLoad.Raise("no ad network"); });
}

}  // namespace engine

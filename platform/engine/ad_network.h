#pragma once
// The rewarded-video network the game asks for videos: an ads SDK on a phone, the house video on
// the desktop, a scripted network in headless runs. The network keeps one rewarded-video object
// for the whole process; the game attaches its handlers to that object's seven events and asks it
// to load and show videos.
//
// Contract of every network: the seven events are raised on the main thread (a network that works
// on a thread of its own hands its callbacks over through World::Post), never from inside LoadAd
// or Show, and at most one video loads at a time (a LoadAd while one is loading joins that load).
// Reward and close may come in either order, and a reward may come after the close.

#include <map>
#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/world.h"

namespace engine {

// What a load asks for. The game sends an empty request: no keywords, no test devices, no extras.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::string> testDevices;
    std::map<std::string, std::string> extras;
};

// The network's one rewarded-video object.
class RewardedVideoAd {
public:
    virtual ~RewardedVideoAd() = default;
    RewardedVideoAd() = default;
    RewardedVideoAd(const RewardedVideoAd&) = delete;
    RewardedVideoAd& operator=(const RewardedVideoAd&) = delete;

    // Starts loading a video for the ad unit; the answer is OnAdLoaded or OnAdFailedToLoad.
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    // A loaded video is waiting to be shown.
    virtual bool IsLoaded() const = 0;
    // Shows the loaded video (nothing when none is loaded): OnAdOpening, OnAdStarted, then
    // OnAdRewarded when it has played long enough and OnAdClosed when the player closes it.
    virtual void Show() = 0;

    StaticEvent<> OnAdLoaded;
    StaticEvent<const std::string&> OnAdFailedToLoad;  // the network's reason
    StaticEvent<> OnAdOpening;
    StaticEvent<> OnAdStarted;
    StaticEvent<const std::string&, double> OnAdRewarded;  // reward type and amount
    StaticEvent<> OnAdClosed;
    StaticEvent<> OnAdLeavingApplication;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    // Starts the network with the ads application identifier.
    virtual void Initialize(const std::string& appId) = 0;
    virtual RewardedVideoAd& RewardedVideo() = 0;

    // The host's network (engine::HostScope); with none installed, NullAdNetwork. A network
    // stays on the host only while it lives: take it off before it goes, and users that hold its
    // rewarded-video object let go of it then.
    static AdNetwork& Current();
};

// The network of a host that has none: it has no videos, so every load fails on the next frame
// (the first load says once that no network is installed).
class NullAdNetwork final : public AdNetwork, public RewardedVideoAd {
public:
    void Initialize(const std::string&) override {}
    RewardedVideoAd& RewardedVideo() override { return *this; }
    void LoadAd(const AdRequest&, const std::string&) override;
    bool IsLoaded() const override { return false; }
    void Show() override {}

private:
    bool said_ = false;
};

}  // namespace engine

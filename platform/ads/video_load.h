#pragma once

// The load state both rewarded-video networks keep, so that they answer loads alike: a request
// while a video is loaded is answered "loaded" again, a request while a load runs is answered by
// that load, and a video that is shown must be loaded anew. Main thread only.

#include <string>

#include "platform/engine/ad_network.h"

namespace ads {

class VideoLoad {
public:
    enum class Request { AnswerLoaded, Joined, Started };

    // Notes a load request; on Started the network answers it later with Finish.
    Request Ask() {
        if (loaded_) return Request::AnswerLoaded;
        if (loading_) return Request::Joined;
        loading_ = true;
        return Request::Started;
    }

    // Ends the load under way and raises its outcome on `ad`.
    void Finish(engine::RewardedVideoAd& ad, bool filled, const std::string& failure) {
        loading_ = false;
        loaded_ = filled;
        if (filled)
            ad.OnAdLoaded.Raise();
        else
            ad.OnAdFailedToLoad.Raise(failure);
    }

    // Takes the loaded video for a play; false when none is loaded.
    bool Take() {
        if (!loaded_) return false;
        loaded_ = false;
        return true;
    }

    bool loaded() const { return loaded_; }

private:
    bool loading_ = false;
    bool loaded_ = false;
};

}  // namespace ads

/*
 * Answers load and show requests through one queue in time order, due_, which Tick empties from
 * the card's frame hook. Events of LoadAd and Show are therefore raised after the call has
 * returned, while ReportReward and ReportClose raise theirs at once.
 */
#include "platform/ads/scripted_ad_network.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"

namespace ads {

ScriptedAdNetwork::ScriptedAdNetwork(engine::World& world, double videoSeconds)
    : world_(world), videoSeconds_(videoSeconds) {}

void ScriptedAdNetwork::Initialize(const std::string& /*appId*/) {
    engine::Log::Info("Ads: scripted network");
}

void ScriptedAdNetwork::SetLoadOutcome(bool succeed, double afterSeconds) {
    succeed_ = succeed;
    afterSeconds_ = afterSeconds;
}

void ScriptedAdNetwork::LoadAd(const engine::AdRequest& /*request*/,
                               const std::string& /*adUnitId*/) {
    ++loadsRequested_;
    switch (load_.Ask()) {
        case VideoLoad::Request::AnswerLoaded:
            At(world_.time(), [this] { OnAdLoaded.Raise(); });
            return;
        case VideoLoad::Request::Joined:
            // The load already running raises one event that answers this request too.
            return;
        case VideoLoad::Request::Started:
            break;
    }
    // Copied now, so a later SetLoadOutcome affects only loads that start after it.
    bool succeed = succeed_;
    At(world_.time() + afterSeconds_,
       [this, succeed] { load_.Finish(*this, succeed, kScriptedFailure); });
}

void ScriptedAdNetwork::Show() {
    // playing_ is tested first because Take uses up the loaded video; a Show during a play must
    // leave the next one loaded.
    if (playing_ || !load_.Take()) return;
    playing_ = true;
    rewarded_ = false;
    playStart_ = world_.time();
    Card().Play(static_cast<int>(std::ceil(videoSeconds_)));
    At(world_.time(), [this] {
        OnAdOpening.Raise();
        OnAdStarted.Raise();
    });
}

void ScriptedAdNetwork::ReportReward() {
    if (playing_) {
        // Keeps Tick from writing the count over the reward line.
        rewarded_ = true;
        Card().SetRewarded();
    }
    OnAdRewarded.Raise("Reward", 1);
}

void ScriptedAdNetwork::ReportClose() {
    if (playing_) Card().Hide();
    // Cleared before the event, so a handler may call Show again at once.
    playing_ = false;
    OnAdClosed.Raise();
}

void ScriptedAdNetwork::At(double time, std::function<void()> work) {
    // Kept in time order; equal times in the order asked.
    auto it = std::upper_bound(due_.begin(), due_.end(), time,
                               [](double t, const Due& d) { return t < d.time; });
    due_.insert(it, Due{time, std::move(work)});
    Card();  // its frame hook runs the due work
}

// Every frame: runs what is due, then moves the countdown (it stops at 1 s until the script
// pays the reward).
void ScriptedAdNetwork::Tick() {
    // The small margin absorbs rounding, so work due at this very frame is not put off to the
    // next.
    while (!due_.empty() && due_.front().time <= world_.time() + 1e-9) {
        // Moved out and removed before it runs, because the work may call At and change due_.
        auto work = std::move(due_.front().work);
        due_.pop_front();
        work();
    }
    if (playing_ && !rewarded_) {
        // For a 5 s video, 1.3 s in, 3.7 s are left and the card shows 4.
        double left = std::ceil(videoSeconds_ - (world_.time() - playStart_));
        Card().SetRemaining(std::max(1, static_cast<int>(left)));
    }
}

// Made on first use, by At or Show, so even a load before any showing gets the frame hook.
HouseVideoCard& ScriptedAdNetwork::Card() {
    if (card_ == nullptr) {
        card_ = &HouseVideoCard::Create(world_);
        card_->onClose = [this] { ReportClose(); };
        card_->onFrame = [this] { Tick(); };
    }
    return *card_;
}

}  // namespace ads

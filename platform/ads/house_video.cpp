#include "platform/ads/house_video.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"

namespace ads {

HouseVideo::HouseVideo(engine::World& world, Options options, uint64_t seed)
    : world_(world), options_(options), random_(seed), worker_([this] { Run(); }) {
    Card();  // from the start, so that it hears of every pause of the application
}

HouseVideo::~HouseVideo() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // The card stays with the world; it no longer reaches this network.
    card_->onClose = nullptr;
    card_->onPause = nullptr;
    world_.Destroy(card_->gameObject());
}

void HouseVideo::Initialize(const std::string& /*appId*/) {
    engine::Log::Info("Ads: house video network");
}

void HouseVideo::LoadAd(const engine::AdRequest& /*request*/, const std::string& /*adUnitId*/) {
    switch (load_.Ask()) {
        case VideoLoad::Request::AnswerLoaded:
            After(0, [this] { Deliver([this] { OnAdLoaded.Raise(); }); });
            return;
        case VideoLoad::Request::Joined:
            return;
        case VideoLoad::Request::Started:
            break;
    }
    After(options_.loadLatencySeconds, [this] {
        bool filled = options_.fill &&
                      std::uniform_real_distribution<double>(0, 1)(random_) >= options_.failShare;
        Deliver([this, filled] { load_.Finish(*this, filled, kNoFill); });
    });
}

void HouseVideo::Show() {
    if (playing_ || !load_.Take()) return;
    playing_ = true;
    uint64_t play = ++play_;
    auto seconds = static_cast<int>(std::ceil(options_.videoSeconds));
    Card().Play(seconds);
    After(0, [this, play] {
        Deliver([this, play] {
            if (play != play_) return;
            OnAdOpening.Raise();
            OnAdStarted.Raise();
        });
    });
    // One tick a second for the countdown, then the reward.
    for (int left = seconds - 1; left >= 1; --left) {
        After(options_.videoSeconds - left, [this, play, left] {
            Deliver([this, play, left] {
                if (play == play_ && playing_) Card().SetRemaining(left);
            });
        });
    }
    After(options_.videoSeconds, [this, play] {
        Deliver([this, play] {
            if (play != play_ || !playing_) return;
            Card().SetRewarded();
            OnAdRewarded.Raise("Reward", 1);
        });
    });
}

// The close button: the card goes at once; the network reports the close from its thread.
void HouseVideo::Close() {
    if (!playing_) return;
    playing_ = false;
    ++play_;
    Card().Hide();
    After(0, [this] { Deliver([this] { OnAdClosed.Raise(); }); });
}

HouseVideoCard& HouseVideo::Card() {
    if (card_ == nullptr) {
        card_ = &HouseVideoCard::Create(world_);
        card_->onClose = [this] { Close(); };
        card_->onPause = [this](bool paused) { SetPaused(paused); };
    }
    return *card_;
}

double HouseVideo::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

void HouseVideo::After(double delay, std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        double now = Now();
        tasks_.push_back({now + std::max(0.0, delay), now, nextOrder_++, std::move(work)});
    }
    wake_.notify_all();
}

void HouseVideo::SetPaused(bool paused) {
    {
        std::lock_guard lock(mutex_);
        if (paused == paused_) return;
        paused_ = paused;
        double now = Now();
        if (paused) {
            pausedAt_ = now;
        } else {
            // Every task is due as much later as the pause lasted while it waited.
            for (Task& task : tasks_) task.due += now - std::max(pausedAt_, task.added);
        }
    }
    wake_.notify_all();
}

void HouseVideo::Deliver(std::function<void()> work) { world_.Post(std::move(work)); }

void HouseVideo::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty() || paused_) {
            wake_.wait(lock);
            continue;
        }
        auto next =
            std::min_element(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        double wait = next->due - Now();
        if (wait > 0) {
            wake_.wait_for(lock, std::chrono::duration<double>(wait));
            continue;
        }
        std::function<void()> work = std::move(next->work);
        tasks_.erase(next);
        lock.unlock();
        work();
        lock.lock();
    }
}

}  // namespace ads

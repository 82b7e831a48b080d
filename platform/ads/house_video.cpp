/*
 * Plays the part of a rewarded video network with a card and a timeline of delayed tasks. LoadAd,
 * Show and Close queue work through After; once due, it passes its event to Deliver, which posts
 * it to the world instead of raising it on the timeline. The timeline is a worker thread guarded
 * by mutex_, or a timeout on the main loop in the browser. Each play has a number, by which posted
 * work recognises that its play is over.
 */
#include "platform/ads/house_video.h"

#include <algorithm>
#include <cmath>
#if defined(__EMSCRIPTEN__)
#include <emscripten/eventloop.h>
#endif

#include "platform/engine/log.h"

namespace ads {

HouseVideo::HouseVideo(engine::World& world, Options options, uint64_t seed)
    : world_(world), options_(options), random_(seed) {
    Card();  // from the start, so that it hears of every pause of the application
#if !defined(__EMSCRIPTEN__)
    worker_ = std::thread([this] { Run(); });
#endif
}

HouseVideo::~HouseVideo() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the worker cannot check the flag, miss the change and then
        // sleep through the notification.
        stopping_ = true;
    }
    wake_.notify_all();
#if defined(__EMSCRIPTEN__)
    if (timer_) emscripten_clear_timeout(timer_);
#else
    // Waits for a task already running; those still queued are dropped. Run uses the members, so
    // it must end before they are destroyed.
    worker_.join();
#endif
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
            // Even a ready video is answered through the timeline, so the caller gets no event
            // from inside its own call.
            After(0, [this] { Deliver([this] { OnAdLoaded.Raise(); }); });
            return;
        case VideoLoad::Request::Joined:
            return;
        case VideoLoad::Request::Started:
            break;
    }
    After(options_.loadLatencySeconds, [this] {
        // With failShare 0.25 a draw of 0.1 fails and one of 0.25 fills. When fill is off, nothing
        // is drawn.
        bool filled = options_.fill &&
                      std::uniform_real_distribution<double>(0, 1)(random_) >= options_.failShare;
        // load_ has no lock, so its change is posted instead of being made on the worker thread.
        Deliver([this, filled] { load_.Finish(*this, filled, kNoFill); });
    });
}

void HouseVideo::Show() {
    // The order matters: during a play the loaded video is not taken. A refused call raises no
    // event.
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
        // For 2.5 seconds the card starts at 3, shows 2 after 0.5 and 1 after 1.5 seconds, and the
        // reward comes at 2.5.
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
    // Ticks and the reward of this play may still be queued; the new number turns them into
    // no-ops, so closing early earns nothing, even if another play has begun.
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
        // The time of adding lets SetPaused correct tasks queued during a pause; the order number
        // settles equal due times.
        tasks_.push_back({now + std::max(0.0, delay), now, nextOrder_++, std::move(work)});
    }
    WakeTimeline();
}

void HouseVideo::SetPaused(bool paused) {
    {
        std::lock_guard lock(mutex_);
        // A repeated pause must not move pausedAt_, or the time already paused would be lost.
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
    WakeTimeline();
}

void HouseVideo::Deliver(std::function<void()> work) { world_.Post(std::move(work)); }

// The caller must hold mutex_ and have at least one task, since an empty list gives end().
std::vector<HouseVideo::Task>::iterator HouseVideo::NextTask() {
    return std::min_element(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
}

#if !defined(__EMSCRIPTEN__)
void HouseVideo::WakeTimeline() { wake_.notify_all(); }

void HouseVideo::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty() || paused_) {
            wake_.wait(lock);
            continue;
        }
        auto next = NextTask();
        double wait = next->due - Now();
        if (wait > 0) {
            // A notification ends the sleep early, and the loop then looks afresh for a stop, a
            // pause or an earlier task.
            wake_.wait_for(lock, std::chrono::duration<double>(wait));
            continue;
        }
        // Moved out and erased before unlocking: the work may call After, which takes the same
        // mutex and can invalidate the iterator.
        std::function<void()> work = std::move(next->work);
        tasks_.erase(next);
        lock.unlock();
        work();
        lock.lock();
    }
}
#else
// In the browser the timeline has no thread: a browser timeout set for the next due task runs
// it on the main loop, between frames, and sets the one after.
void HouseVideo::WakeTimeline() {
    // Replaces the pending timeout, so at most one is set at a time.
    if (timer_) emscripten_clear_timeout(timer_);
    timer_ = 0;
    if (stopping_ || paused_ || tasks_.empty()) return;
    const double wait = std::max(0.0, NextTask()->due - Now());
    timer_ = emscripten_set_timeout(
        [](void* self) {
            auto* video = static_cast<HouseVideo*>(self);
            video->timer_ = 0;
            video->RunDueTasks();
        },
        wait * 1000, this);
}

void HouseVideo::RunDueTasks() {
    // Conditions are checked again after each task, as its work may pause the timeline or queue
    // more.
    while (!stopping_ && !paused_ && !tasks_.empty()) {
        auto next = NextTask();
        if (next->due > Now()) break;
        std::function<void()> work = std::move(next->work);
        tasks_.erase(next);
        work();
    }
    WakeTimeline();
}
#endif

}  // namespace ads

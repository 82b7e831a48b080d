#pragma once
// The desktop's rewarded-video network: a house video of our own, no advertising service. A load
// answers after the configured latency (a configured share of loads fails, for trying the failure
// path); showing plays the full-screen card with a countdown of the configured length, reports
// "opened" and "started", pays the reward when the countdown ends, and reports "closed" when the
// player presses the close button (before the end: closed without a reward).
//
// Its timeline runs on a thread of its own (in a browser, on browser timeouts on the main loop),
// on the wall clock; every callback reaches the game
// through the world's main-thread queue, where the events are raised. The card and the state that
// the game reads (IsLoaded) belong to the main thread. While the application is paused the
// timeline stands still, as a video does while its game is in the background. Destroy it before
// the world; it stops and joins its thread.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/ads/house_video_card.h"
#include "platform/ads/video_load.h"
#include "platform/engine/ad_network.h"

namespace ads {

class HouseVideo final : public engine::AdNetwork, public engine::RewardedVideoAd {
public:
    struct Options {
        double loadLatencySeconds = 2;
        double videoSeconds = 5;
        bool fill = true;      // false: every load fails
        double failShare = 0;  // 0..1, the share of loads that fail even with fill
    };

    HouseVideo(engine::World& world, Options options, uint64_t seed);
    ~HouseVideo() override;
    HouseVideo(const HouseVideo&) = delete;
    HouseVideo& operator=(const HouseVideo&) = delete;

    void Initialize(const std::string& appId) override;
    RewardedVideoAd& RewardedVideo() override { return *this; }
    void LoadAd(const engine::AdRequest& request, const std::string& adUnitId) override;
    bool IsLoaded() const override { return load_.loaded(); }
    void Show() override;

    // The reason given for a load that gets no video.
    static constexpr const char* kNoFill = "no fill";

private:
    struct Task {
        double due;    // seconds on the worker's clock
        double added;  // when it was asked for
        uint64_t order;
        std::function<void()> work;  // runs on the worker
    };

    // Worker side.
    void Run();
    // The task due first (tasks_ not empty; under the lock).
    std::vector<Task>::iterator NextTask();
    // Tells the timeline that its tasks or its pause changed.
    void WakeTimeline();
    double Now() const;
    // Runs `work` on the worker after `delay` seconds.
    void After(double delay, std::function<void()> work);
    // From the worker: hands `work` to the main thread.
    void Deliver(std::function<void()> work);
    // From the main thread: holds the timeline still, or lets it go on where it stood.
    void SetPaused(bool paused);

    // Main-thread side.
    void Close();
    HouseVideoCard& Card();

    engine::World& world_;
    const Options options_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Task> tasks_;
    uint64_t nextOrder_ = 0;
    bool stopping_ = false;
    bool paused_ = false;
    double pausedAt_ = 0;
    std::mt19937_64 random_;  // worker only
    const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    std::thread worker_;
#if defined(__EMSCRIPTEN__)
    // Runs the tasks that are due, then waits for the next (the browser's timeline).
    void RunDueTasks();
    long timer_ = 0;  // the browser timeout of the next due task, or 0
#endif

    // Main thread only.
    VideoLoad load_;
    bool playing_ = false;
    uint64_t play_ = 0;  // which showing the worker's ticks belong to
    HouseVideoCard* card_ = nullptr;
};

}  // namespace ads

#pragma once
// A local HTTP server on an ephemeral port of 127.0.0.1 for the network tests, with a handler
// per path, and helpers that step a world until a posted result has arrived.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/world.h"

class TestServer {
public:
    TestServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Stopping a server whose accept loop has not begun would leave the loop running.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestServer() {
        Release();
        server_.stop();
        thread_.join();
    }
    httplib::Server& server() { return server_; }
    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Blocks a handler for up to `limit`, or until Release (at the latest when the server goes).
    void Stall(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, limit, [this] { return releasedFlag_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        releasedFlag_ = true;
        released_.notify_all();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool releasedFlag_ = false;
};

// Steps the world (60 frames a game second, as fast as it can) until `done` holds; false when it
// has not held within a generous bound of real time.
inline bool StepUntil(engine::World& world, const std::function<bool()>& done,
                      std::chrono::seconds bound = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        world.Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

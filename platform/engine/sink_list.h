#pragma once
// An ordered, thread-safe list of callbacks with ids: the sinks of the log and of the analytics
// front. Sinks are called in the order added, under the list's lock, so a sink never runs
// concurrently with itself.

#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class SinkList {
public:
    using Sink = std::function<void(Args...)>;

    int Add(Sink sink) {
        std::lock_guard lock(mutex_);
        int id = nextId_++;
        sinks_.emplace_back(id, std::move(sink));
        return id;
    }
    void Remove(int id) {
        std::lock_guard lock(mutex_);
        std::erase_if(sinks_, [id](auto& p) { return p.first == id; });
    }
    // Calls every sink with `args`, in the order added; returns how many there were.
    size_t Call(Args... args) {
        std::lock_guard lock(mutex_);
        for (auto& [id, sink] : sinks_) sink(args...);
        return sinks_.size();
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<int, Sink>> sinks_;
    int nextId_ = 1;
};

}  // namespace engine

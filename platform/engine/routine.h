#pragma once
// Timed routines: C++20 coroutines that run in steps separated by waits. A routine is created
// suspended and runs its first step when a component starts it (Component::StartCoroutine); it then
// resumes in the routine phase of a later frame (Wait, NextFrame) or in the end-of-frame phase
// (EndOfFrame). It belongs to the component that started it and is stopped when that component is
// disabled or destroyed, or by StopCoroutine. Waits count game time, which stands still while the
// application is paused.
//
// A wait of s seconds that begins at game time T resumes on the first frame whose time is at least
// T + s; at 60 frames a second, Wait(0.3f) resumes 18 frames later. Wait(0) resumes on the next
// frame.

#include <cstdint>
#include <exception>
#include <utility>
#if __has_include(<coroutine>)
#include <coroutine>
#else
// A standard library whose coroutine support is still experimental (libc++ 13, the web build's).
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace std
#endif

namespace engine {

enum class ResumeAt { Start, Time, NextFrame, EndOfFrame };

class Routine {
public:
    struct promise_type {
        ResumeAt resumeAt = ResumeAt::Start;
        double resumeTime = 0;     // for ResumeAt::Time
        uint64_t resumeFrame = 0;  // for NextFrame: the frame after this one

        promise_type() { ++liveFrames; }
        ~promise_type() { --liveFrames; }
        promise_type(const promise_type&) = delete;
        promise_type& operator=(const promise_type&) = delete;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        static inline int64_t liveFrames = 0;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine frame over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Coroutine frames alive in the process; a leak shows as a count that never returns to zero.
    static int64_t LiveFrames() { return promise_type::liveFrames; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The current game time and frame, as the scheduler sees them; set by the world each frame.
struct RoutineClock {
    static inline double now = 0;
    static inline uint64_t frame = 0;
};

// co_await Wait(s): resume on the first frame at least s game seconds from now.
struct Wait {
    double seconds;
    explicit Wait(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        if (seconds <= 0) {
            p.resumeAt = ResumeAt::NextFrame;
            p.resumeFrame = RoutineClock::frame + 1;
        } else {
            p.resumeAt = ResumeAt::Time;
            p.resumeTime = RoutineClock::now + seconds;
        }
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resume in the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().resumeAt = ResumeAt::NextFrame;
        h.promise().resumeFrame = RoutineClock::frame + 1;
    }
    void await_resume() const noexcept {}
};

// co_await EndOfFrame(): resume at the end of this frame, after the tweens and before rendering.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().resumeAt = ResumeAt::EndOfFrame;
    }
    void await_resume() const noexcept {}
};

}  // namespace engine

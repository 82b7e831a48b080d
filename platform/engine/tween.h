#pragma once
// Tweens: a property of a scene object driven from its value at the tween's first step to a target
// over a duration, linearly, stepped once a frame after the routines. A tween started in frame f
// takes its starting value in f's tween step and reaches the target after `duration` game seconds
// (12 frames for 0.2 s at 60 fps), when its completion callback runs once. The update callback
// receives the tween's current value (for move, scale and rotate: the progress 0..1).
//
// Targets are held by ObjectId, so a tween on an object that has been destroyed is dropped without
// callbacks. Cancel drops a tween without its completion callback.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

using TweenId = uint64_t;

class Tweens;

// A handle to configure a tween just made; it does nothing once the tween is gone.
class TweenRef {
public:
    TweenRef(Tweens* owner, TweenId id) : owner_(owner), id_(id) {}
    TweenRef& OnUpdate(std::function<void(float)> callback);
    TweenRef& OnComplete(std::function<void()> callback);
    TweenId id() const { return id_; }

private:
    Tweens* owner_;
    TweenId id_;
};

class Tweens {
public:
    enum class Kind { Move, MoveLocalY, RotateZ, Scale, Value };

    // The active world's tween manager.
    static Tweens& Current();

    TweenRef Move(GameObject& target, Vec3 to, float duration);
    TweenRef MoveLocalY(GameObject& target, float toY, float duration);
    TweenRef RotateZ(GameObject& target, float toDegrees, float duration);
    TweenRef Scale(GameObject& target, Vec3 to, float duration);
    TweenRef Value(GameObject& target, float from, float to, float duration);

    void Cancel(GameObject& target);
    void Cancel(TweenId id);
    void Pause(GameObject& target);
    void Resume(GameObject& target);
    // Drops every tween without calling completion callbacks.
    void CancelAll();
    bool IsTweening(const GameObject& target) const;
    size_t Count() const;

    // Advances every tween by the frame's delta; run by the world once per frame.
    void Step(World& world, double deltaTime, uint64_t frame);

private:
    friend class TweenRef;
    struct Tween {
        TweenId id;
        ObjectId target;
        Kind kind;
        Vec3 from{}, to{};
        float duration;
        double elapsed = 0;  // seconds; double so long runs end on the exact frame
        uint64_t createdFrame;
        bool initialised = false;
        bool paused = false;
        bool dead = false;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
    };
    TweenRef Add(GameObject& target, Kind kind, Vec3 from, Vec3 to, float duration);
    Tween* Find(TweenId id);
    void Apply(GameObject& target, const Tween& t, float progress);

    std::vector<Tween> tweens_;
    std::vector<Tween> added_;  // made during a step; they join after it
    bool stepping_ = false;
    TweenId nextId_ = 1;
};

}  // namespace engine

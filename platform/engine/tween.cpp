/*
 * Steps linear tweens held in two lists: tweens_, which Step walks, and added_, which takes tweens
 * made while a step is running, so a callback can start one without reallocating the vector being
 * walked. The factory methods go through Add, and the TweenRef they return looks its tween up by
 * id at each configuring call, because entries move in memory. Cancelling only sets a flag; Step
 * erases flagged entries from tweens_ once its walk is over, then appends added_.
 */
#include "platform/engine/tween.h"

#include <algorithm>

#include "platform/engine/world.h"

namespace engine {

TweenRef& TweenRef::OnUpdate(std::function<void(float)> callback) {
    if (auto* t = owner_->Find(id_)) t->onUpdate = std::move(callback);
    return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> callback) {
    if (auto* t = owner_->Find(id_)) t->onComplete = std::move(callback);
    return *this;
}

Tweens& Tweens::Current() { return World::Current().tweens(); }

TweenRef Tweens::Add(GameObject& target, Kind kind, Vec3 from, Vec3 to, float duration) {
    // A negative duration becomes 0, which completes on the tween's first step.
    Tween t{nextId_++, target.id(),        kind, from, to, std::max(0.f, duration),
            0,         RoutineClock::frame};
    auto& list = stepping_ ? added_ : tweens_;
    list.push_back(std::move(t));
    return {this, list.back().id};
}

TweenRef Tweens::Move(GameObject& target, Vec3 to, float duration) {
    return Add(target, Kind::Move, {}, to, duration);
}
TweenRef Tweens::MoveLocalY(GameObject& target, float toY, float duration) {
    return Add(target, Kind::MoveLocalY, {}, {0, toY, 0}, duration);
}
TweenRef Tweens::RotateZ(GameObject& target, float toDegrees, float duration) {
    return Add(target, Kind::RotateZ, {}, {0, 0, toDegrees}, duration);
}
TweenRef Tweens::Scale(GameObject& target, Vec3 to, float duration) {
    return Add(target, Kind::Scale, {}, to, duration);
}
TweenRef Tweens::Value(GameObject& target, float from, float to, float duration) {
    auto ref = Add(target, Kind::Value, {from, 0, 0}, {to, 0, 0}, duration);
    // Left false, the flag would make the first Step overwrite from with the target's
    // localPosition.
    Find(ref.id())->initialised = true;  // a value tween starts from the given value
    return ref;
}

// Searches both lists, so a tween made inside a callback can be configured at once. The pointer
// holds only until its list next changes.
Tweens::Tween* Tweens::Find(TweenId id) {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (t.id == id && !t.dead) return &t;
    return nullptr;
}

void Tweens::Cancel(GameObject& target) {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (t.target == target.id()) t.dead = true;
}

void Tweens::Cancel(TweenId id) {
    if (auto* t = Find(id)) t->dead = true;
}

void Tweens::Pause(GameObject& target) {
    // Pausing keeps elapsed, so Resume carries on from the same progress. A tween made after this
    // call is not paused.
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (t.target == target.id()) t.paused = true;
}

void Tweens::Resume(GameObject& target) {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (t.target == target.id()) t.paused = false;
}

void Tweens::CancelAll() {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list) t.dead = true;
}

bool Tweens::IsTweening(const GameObject& target) const {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (t.target == target.id() && !t.dead) return true;
    return false;
}

// Paused tweens are left out here, although IsTweening still reports them.
size_t Tweens::Count() const {
    size_t n = 0;
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (!t.dead && !t.paused) ++n;
    return n;
}

void Tweens::Apply(GameObject& target, const Tween& t, float progress) {
    switch (t.kind) {
        case Kind::Move:
            target.localPosition = Lerp(t.from, t.to, progress);
            break;
        case Kind::MoveLocalY:
            // Only y is written, so x and z stay free for other code to change meanwhile.
            target.localPosition.y = Lerp(t.from.y, t.to.y, progress);
            break;
        case Kind::RotateZ:
            target.localRotationZ = Lerp(t.from.z, t.to.z, progress);
            break;
        case Kind::Scale:
            target.localScale = Lerp(t.from, t.to, progress);
            break;
        case Kind::Value:
            break;
    }
}

void Tweens::Step(World& world, double deltaTime, uint64_t frame) {
    stepping_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].dead || tweens_[i].paused) continue;
        GameObject* target = world.Resolve(tweens_[i].target);
        if (!target) {
            tweens_[i].dead = true;
            continue;
        }
        Tween& t = tweens_[i];
        if (!t.initialised) {
            t.initialised = true;
            t.from = t.kind == Kind::Scale     ? target->localScale
                     : t.kind == Kind::RotateZ ? Vec3{0, 0, target->localRotationZ}
                                               : target->localPosition;
        }
        // The creation frame adds no time: a 0.2 s tween made in frame 100 at 60 fps applies its
        // starting value there and completes in frame 112, after 12 deltas.
        if (frame > t.createdFrame) t.elapsed += deltaTime;
        // The tolerance absorbs rounding: 0.2f widened to double is about 0.200000003, which
        // twelve steps of 1/60 would just miss, costing an extra frame. A zero duration is done at
        // once, so the division below never sees it.
        bool done = t.elapsed >= t.duration - 1e-6;
        float progress = done ? 1.f : static_cast<float>(t.elapsed / t.duration);
        Apply(*target, t, progress);
        float value = t.kind == Kind::Value ? Lerp(t.from.x, t.to.x, progress) : progress;
        // Callbacks may add or cancel tweens; copy what is needed before calling them.
        auto onUpdate = t.onUpdate;
        if (onUpdate) onUpdate(value);
        // The update callback may have cancelled this very tween, in which case completion must
        // not run.
        if (done && !tweens_[i].dead) {
            // Marked before the callback, so that inside onComplete this tween no longer counts in
            // IsTweening and a follow-up can be started on the same target.
            tweens_[i].dead = true;
            auto onComplete = std::move(tweens_[i].onComplete);
            if (onComplete) onComplete();
        }
    }
    stepping_ = false;
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
    for (auto& t : added_) tweens_.push_back(std::move(t));
    added_.clear();
}

}  // namespace engine

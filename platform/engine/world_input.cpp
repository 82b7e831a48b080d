// Input routing of the world: what the front ends queue (presses, drags, wheel turns, the back
// key, typed text, focus moves, the hover point) and how the first step of a frame hands it on:
// presses to buttons by hit test (a press that moves past the slop becomes a drag of the innermost
// object that takes drags and clicks nothing; a wheel turn is a drag of what lies under the
// pointer), the back key to the topmost live component that holds it, typed text to the frame's
// readers. The rest of the world is in world.cpp.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/widgets.h"
#include "platform/engine/world.h"

namespace engine {

void World::PointerDown(Vec2 p) { pointerQueue_.push_back({PointerKind::Down, p}); }
void World::PointerUp(Vec2 p) { pointerQueue_.push_back({PointerKind::Up, p}); }
void World::Tap(Vec2 p) { pointerQueue_.push_back({PointerKind::Tap, p}); }
void World::PointerMove(Vec2 p) { pointerQueue_.push_back({PointerKind::Move, p}); }
void World::Wheel(Vec2 p, Vec2 delta) { pointerQueue_.push_back({PointerKind::Wheel, p, delta}); }
void World::BackKey() { backKeyQueued_ = true; }
void World::TypeText(const std::string& utf8) { typedQueue_ += utf8; }
void World::TextReaderLive(bool live) {
    const bool wanted = textWanted();
    textReaders_ = std::max(0, textReaders_ + (live ? 1 : -1));
    if (textWanted() != wanted && textWantedListener_) textWantedListener_(textWanted());
}
void World::SetTextWantedListener(std::function<void(bool)> listener) {
    textWantedListener_ = std::move(listener);
}
void World::FocusKey(FocusMove move) { focusQueue_.push_back(move); }
void World::PointerHover(Vec2 p) { hover_ = p; }
void World::PointerLeave() { hover_.reset(); }

Button* World::HoveredButton() const {
    GameObject* hit = hover_ ? HitTest(*hover_) : nullptr;
    Button* b = hit ? hit->GetComponentInParent<Button>() : nullptr;
    return b && b->interactable && b->IsLive() ? b : nullptr;
}

Button* World::PressedButton() const {
    Button* b = HoveredButton();
    return b && b->gameObject().id() == pressedButton_ ? b : nullptr;
}

Button* World::FocusedButton() const { return focus_.visible() ? focus_.Focused(*this) : nullptr; }

namespace {
bool TakesPresses(const GameObject& o) {
    for (auto& c : o.components())
        if (c->IsLive() && c->TakesPresses()) return true;
    return false;
}

bool Contains(const GameObject& o, Vec2 p) {
    Affine inv;
    if (!o.LocalToCanvas().Invert(inv)) return false;
    Vec2 local = inv.Apply(p);
    return std::abs(local.x) <= o.size.x / 2 && std::abs(local.y) <= o.size.y / 2;
}

bool ClipsChildren(const GameObject& o) {
    for (auto& c : o.components())
        if (c->IsLive() && c->ClipsChildren()) return true;
    return false;
}

// The innermost live component on the object or its ancestors that takes drags.
Component* DragTaker(GameObject* o) {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (c->IsLive() && c->TakesDrags()) return c.get();
    return nullptr;
}
}  // namespace

GameObject* World::HitTest(Vec2 p) const {
    GameObject* top = nullptr;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!o.activeSelf_ || o.destroyed_) return;
        bool takes = TakesPresses(o), clips = ClipsChildren(o);
        if (takes || clips) {  // the rectangle test only where it matters
            bool inside = Contains(o, p);
            if (takes && inside) top = &o;
            if (clips && !inside) return;
        }
        for (auto& child : o.children_) walk(*child);
    };
    for (auto& root : roots_) walk(*root);
    return top;
}

void World::Deliver(const PointerEvent& event) {
    if (event.kind == PointerKind::Move) {
        DeliverMove(event.point);
        return;
    }
    GameObject* hit = HitTest(event.point);
    Button* button = hit ? hit->GetComponentInParent<Button>() : nullptr;
    ObjectId buttonId = button ? button->gameObject().id() : ObjectId{};
    switch (event.kind) {
        case PointerKind::Down:
            pressedButton_ = buttonId;
            pressHeld_ = true;
            dragging_ = false;
            pressPoint_ = lastPoint_ = event.point;
            pressHit_ = hit ? hit->id() : ObjectId{};
            break;
        case PointerKind::Up:
            if (button && pressedButton_ == buttonId && !dragging_) button->Click();
            pressedButton_ = {};
            pressHeld_ = dragging_ = false;
            pressHit_ = {};
            break;
        case PointerKind::Tap:
            if (button) button->Click();
            break;
        case PointerKind::Wheel:
            if (Component* taker = DragTaker(hit)) taker->OnDrag(event.delta);
            break;
        case PointerKind::Move:
            break;
    }
}

void World::DeliverMove(Vec2 p) {
    if (!pressHeld_) return;
    if (!dragging_) {
        Vec2 moved = p - pressPoint_;
        if (std::hypot(moved.x, moved.y) < kDragSlop) return;
        dragging_ = true;
        pressedButton_ = {};  // a drag is no click
        lastPoint_ = pressPoint_;
    }
    Component* taker = DragTaker(Resolve(pressHit_));
    if (taker) taker->OnDrag(p - lastPoint_);
    lastPoint_ = p;
}

Component* World::BackKeyHolder() const {
    Component* holder = nullptr;
    ForEachObject([&](GameObject& o) {
        for (auto& c : o.components_)
            if (c->live_ && c->TakesBackKey()) holder = c.get();
    });
    return holder;
}

void World::ProcessInput() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postMutex_);
        work.swap(posted_);
    }
    for (auto& w : work) w();

    backKeyDown_ = backKeyQueued_;
    backKeyQueued_ = false;
    if (backKeyDown_) {
        if (Component* holder = BackKeyHolder()) {
            backKeyDown_ = false;
            holder->OnBackKey();
        }
    }
    typedText_ = std::move(typedQueue_);
    typedQueue_.clear();
    auto events = std::move(pointerQueue_);
    pointerQueue_.clear();
    // The pointer, or typed letters (Space is also the press key), hide the focus mark.
    if (!events.empty() || typedText_.find_first_not_of(' ') != std::string::npos) focus_.Hide();
    for (auto& e : events) Deliver(e);
    auto moves = std::move(focusQueue_);
    focusQueue_.clear();
    for (FocusMove m : moves) focus_.Apply(*this, m);
    focus_.Settle(*this);
}

}  // namespace engine

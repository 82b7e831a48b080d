#include "platform/engine/focus.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/scroll_view.h"
#include "platform/engine/widgets.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

constexpr float kRowHeight = 40;  // centres closer in height than this read as one row

Vec2 CentreOf(const Button& b) { return b.gameObject().CanvasRect().Center(); }

// The button nearest from `origin` in direction `dir`, favouring ones straight ahead.
Button* Nearest(const std::vector<Button*>& buttons, Vec2 origin, Vec2 dir) {
    Button* best = nullptr;
    float bestScore = 0;
    for (Button* b : buttons) {
        Vec2 c = CentreOf(*b);
        float dx = c.x - origin.x, dy = c.y - origin.y;
        float along = dx * dir.x + dy * dir.y;
        if (along <= 1) continue;
        float across = std::abs(dx * dir.y - dy * dir.x);
        float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    return best;
}

// The button closest to `origin`.
Button* Closest(const std::vector<Button*>& buttons, Vec2 origin) {
    Button* best = nullptr;
    float bestDistance = 0;
    for (Button* b : buttons) {
        Vec2 c = CentreOf(*b);
        float d = std::hypot(c.x - origin.x, c.y - origin.y);
        if (!best || d < bestDistance) {
            best = b;
            bestDistance = d;
        }
    }
    return best;
}

// Reading order: rows from the top, then from the left.
bool ReadsBefore(Vec2 l, Vec2 r) {
    float rowL = std::floor(-l.y / kRowHeight), rowR = std::floor(-r.y / kRowHeight);
    if (rowL != rowR) return rowL < rowR;
    return l.x < r.x;
}

bool IsWithin(const GameObject* o, const GameObject& ancestor) {
    for (; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

// The scroll view that clips the button out of sight, when a press on the visible part of the
// view would reach the view (so scrolling would bring the button into reach); else null.
ScrollView* ScrolledAway(const World& world, const Button& button) {
    ScrollView* view = button.gameObject().GetComponentInParent<ScrollView>();
    if (!view || !view->IsLive() || !view->content) return nullptr;
    Rect r = view->gameObject().CanvasRect();
    Vec2 c = CentreOf(button);
    Vec2 inside{std::clamp(c.x, r.x + 1, r.x + r.w - 1), std::clamp(c.y, r.y + 1, r.y + r.h - 1)};
    return IsWithin(world.HitTest(inside), view->gameObject()) ? view : nullptr;
}

// Scrolls the view so the button's centre comes to the view's centre, within the view's range.
void ScrollIntoView(ScrollView& view, const Button& button) {
    const GameObject& o = view.gameObject();
    float scale = o.size.x > 0 ? o.CanvasRect().w / o.size.x : 1;
    if (scale <= 0) return;
    float shift = (o.CanvasRect().Center().x - CentreOf(button).x) / scale;
    Vec2 at = view.content->anchoredPosition;
    at.x = std::clamp(at.x + shift, std::min(view.minX, view.maxX), std::max(view.minX, view.maxX));
    view.content->SetAnchoredPosition(at);
}

}  // namespace

bool ButtonFocus::IsReachable(const World& world, const Button& button) {
    if (!button.IsLive() || !button.interactable) return false;
    GameObject* hit = world.HitTest(CentreOf(button));
    if (hit && hit->GetComponentInParent<Button>() == &button) return true;
    return ScrolledAway(world, button) != nullptr;
}

std::vector<Button*> ButtonFocus::Reachable(const World& world) {
    std::vector<Button*> found;
    world.ForEachObject([&](GameObject& o) {
        if (auto* b = o.GetComponent<Button>(); b && IsReachable(world, *b)) found.push_back(b);
    });
    std::stable_sort(found.begin(), found.end(), [](const Button* l, const Button* r) {
        return ReadsBefore(CentreOf(*l), CentreOf(*r));
    });
    return found;
}

Button* ButtonFocus::Focused(const World& world) const {
    GameObject* o = world.Resolve(focused_);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b && IsReachable(world, *b) ? b : nullptr;
}

void ButtonFocus::FocusOn(const World& world, const Button& button) {
    if (ScrollView* view = ScrolledAway(world, button)) ScrollIntoView(*view, button);
    focused_ = button.gameObject().id();
    at_ = CentreOf(button);
}

void ButtonFocus::Reset(const Button* entry) {
    focused_ = {};
    visible_ = false;
    entry_ = entry ? entry->gameObject().id() : ObjectId{};
    if (entry) entryAt_ = CentreOf(*entry);
}

Button* ButtonFocus::FirstKeyTarget(const World& world, const std::vector<Button*>& buttons,
                                    FocusMove move) const {
    // The entry counts while its object lives (a later scene has its own).
    if (world.Resolve(entry_))
        if (Button* b = Closest(buttons, entryAt_)) return b;
    return move == FocusMove::Previous ? buttons.back() : buttons.front();
}

void ButtonFocus::Settle(const World& world) {
    const bool pressed = std::exchange(pressedNow_, false);
    if (!visible_ || focused_ == ObjectId{} || Focused(world)) return;
    // Anything but the player's own press (a popup opening over the button, the game taking it
    // away) hides the mark rather than moving it where the player has not looked.
    if (!pressed) {
        visible_ = false;
        return;
    }
    std::vector<Button*> buttons = Reachable(world);
    if (Button* b = Closest(buttons, at_)) FocusOn(world, *b);
}

void ButtonFocus::Apply(World& world, FocusMove move) {
    std::vector<Button*> buttons = Reachable(world);
    const bool wasVisible = visible_;
    visible_ = true;
    if (buttons.empty()) return;
    Button* current = Focused(world);
    if (!wasVisible || focused_ == ObjectId{}) {
        // The first key shows where the focus is, or puts it on the first (last) button.
        if (!current) FocusOn(world, *FirstKeyTarget(world, buttons, move));
        return;
    }
    Button* next = nullptr;
    switch (move) {
        case FocusMove::Press:
            if (current) {
                pressedNow_ = true;
                current->Click();
            } else
                next = Closest(buttons, at_);
            break;
        case FocusMove::Next: {
            auto after = std::find_if(buttons.begin(), buttons.end(), [this](const Button* b) {
                return ReadsBefore(at_, CentreOf(*b));
            });
            next = after != buttons.end() ? *after : buttons.front();
            break;
        }
        case FocusMove::Previous: {
            auto before = std::find_if(buttons.rbegin(), buttons.rend(), [this](const Button* b) {
                return ReadsBefore(CentreOf(*b), at_);
            });
            next = before != buttons.rend() ? *before : buttons.back();
            break;
        }
        case FocusMove::Left:
            next = Nearest(buttons, at_, {-1, 0});
            break;
        case FocusMove::Right:
            next = Nearest(buttons, at_, {1, 0});
            break;
        case FocusMove::Up:
            next = Nearest(buttons, at_, {0, 1});
            break;
        case FocusMove::Down:
            next = Nearest(buttons, at_, {0, -1});
            break;
    }
    if (next) FocusOn(world, *next);
}

}  // namespace engine

#pragma once
// Keyboard focus over buttons, so that the whole game can be played without a mouse: Tab and
// Shift+Tab walk the reachable buttons in reading order (top to bottom, then left to right), the
// arrow keys go to the nearest one in that direction, and Press clicks the focused button exactly
// as a tap would. A button is reachable while it is live and pressable and is what a press at its
// centre would reach (so buttons under a popup's overlay are skipped), or one that a scroll view
// has scrolled out of sight (focusing it scrolls it into view). The focus is shown (the
// front end draws a mark) from the first focus key until the pointer is used or text other than
// spaces is typed (Space is also the press key); the first key only shows it, so Enter or Space
// never presses a button the player has not seen focused. A shown focus whose button its own
// press takes out of reach (a used tile) hands the focus to the nearest reachable one; one taken
// out of reach otherwise (a popup opening over it) is hidden, and a hidden one stays put, so
// neither a popup nor typing moves it. Reset clears the focus where the game starts afresh (a new word), so
// no key lands on a button the player aimed at before. None of this changes the game's state
// except Press.

#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class Button;
class World;

enum class FocusMove { Next, Previous, Left, Right, Up, Down, Press };

class ButtonFocus {
public:
    // The reachable buttons now, in reading order.
    static std::vector<Button*> Reachable(const World& world);
    // Whether the button is reachable now.
    static bool IsReachable(const World& world, const Button& button);

    // Moves the focus, or presses the focused button. With nothing focused any key focuses the
    // entry button of the last Reset (or the reachable one closest to where it was), else the
    // first reachable button (Previous: the last), and presses nothing.
    void Apply(World& world, FocusMove move);
    // The focused button while it is reachable, or null.
    Button* Focused(const World& world) const;
    // Whether the focus mark is shown.
    bool visible() const { return visible_; }
    // The pointer was used: the mark hides until the next focus key.
    void Hide() { visible_ = false; }
    // Clears the focus and hides its mark; the next focus key starts from `entry` (may be null).
    void Reset(const Button* entry);
    // Once a frame: a shown focus whose button the focus's own press took out of reach (a used
    // tile) moves to the reachable button closest to where it was; taken out of reach otherwise
    // (covered by a popup), it is hidden.
    void Settle(const World& world);

private:
    // Focuses the button, scrolling it into sight when a scroll view hides it.
    void FocusOn(const World& world, const Button& button);

    // The button a first key focuses when nothing is focused, or null.
    Button* FirstKeyTarget(const World& world, const std::vector<Button*>& buttons,
                           FocusMove move) const;

    ObjectId focused_{};
    Vec2 at_{};  // canvas centre of the focused button when it was focused
    ObjectId entry_{};
    Vec2 entryAt_{};  // canvas centre of the entry button at the Reset
    bool visible_ = false;
    bool pressedNow_ = false;  // the focus pressed its button in this frame's input
};

}  // namespace engine

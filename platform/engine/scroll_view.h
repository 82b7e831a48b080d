#pragma once
// A horizontal scroll view: it shows its content (a ScrollContent child) only inside its own
// rectangle and lets the player drag it, or turn the mouse wheel over it, between the two ends
// of its range. Presses on the visible part of the content go through to the content's buttons;
// a press that moves becomes a drag and presses nothing. Where the content sits is the content's
// anchored (local) position; code may set it directly, and the range bounds only the player.

#include "platform/engine/widgets.h"

namespace engine {

class ScrollView : public Component {
public:
    ScrollContent* content = nullptr;
    float minX = 0;  // the content's x at the far end (scrolled fully left)
    float maxX = 0;  // the content's x at the start

    bool TakesPresses() const override { return true; }
    bool ClipsChildren() const override { return true; }
    bool TakesDrags() const override { return content != nullptr; }
    void OnDrag(Vec2 canvasDelta) override;
    void Describe(Description& description) const override;
};

}  // namespace engine

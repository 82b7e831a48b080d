#pragma once
// The theme list of the theme popup: one item per theme, each a thumbnail of its picture with a
// frame that marks the chosen theme, in a horizontal scroll view. BgEvent runs it: each time the
// list is shown it scrolls the stored theme into view and marks it; choosing an item stores the
// theme at once (the backgrounds follow when the popup closes).

#include <array>

#include "platform/engine/scroll_view.h"
#include "platform/engine/widgets.h"

namespace tilemoor {

class BgEvent : public engine::Component {
public:
    // Where the content sits for each stored theme, so that theme is in view.
    static constexpr std::array<float, 6> kScrollOffsets = {0, -155, -384, -600, -820, -978};

    engine::ScrollView* scrollRect = nullptr;  // the scroll view that holds the list
    engine::ScrollContent* content = nullptr;  // one child per theme, in theme order

    void OnEnable() override;
    void BtnSelect(int index);
    // Frames the stored theme's item and makes it the one item that cannot be chosen.
    void SetUI();
};

// Builds the list, centred at `pos` in `popup`, and returns its controller.
BgEvent& BuildThemeList(engine::GameObject& popup, engine::Vec2 pos);

}  // namespace tilemoor

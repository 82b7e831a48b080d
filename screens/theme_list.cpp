/*
 * Builds the scrolling row of theme items and keeps it in step with the theme stored in the player
 * record. The record is the only state: a press writes the new theme there, and SetUI reads it
 * back to set each item's frame and button. The builder gives the controller its content before
 * adding the items, and the order in which they are added ties child index to theme number.
 */
#include "screens/theme_list.h"

#include <string>

#include "record/user_record.h"
#include "screens/bg_manager.h"
#include "screens/ui.h"

namespace tilemoor {

namespace {

constexpr engine::Vec2 kViewport{700, 440};
constexpr engine::Vec2 kItem{240, 420};
// Items are 240 wide, so this leaves gaps of 30; the centres run -186, 84, 354 and so on.
constexpr float kItemPitch = 270;
// The first item's centre, from the viewport's centre, with the content at x = 0.
constexpr float kFirstItemX = -kViewport.x / 2 + 44 + kItem.x / 2;

}  // namespace

void BgEvent::OnEnable() {
    // A stored number outside the offset table leaves the content where it was.
    int theme = UserRecord::GetBg();
    if (theme >= 0 && theme < static_cast<int>(kScrollOffsets.size()))
        content->SetAnchoredPosition({kScrollOffsets[static_cast<size_t>(theme)], 0});
    SetUI();
}

void BgEvent::BtnSelect(int index) {
    UserRecord::SetBg(index);
    SetUI();
}

void BgEvent::SetUI() {
    // Child index is taken as theme index, so the content must hold nothing but theme items, each
    // with an Image and a Button of its own.
    const auto& items = content->gameObject().children();
    for (size_t i = 0; i < items.size(); ++i) {
        bool chosen = static_cast<int>(i) == UserRecord::GetBg();
        items[i]->GetComponent<engine::Image>()->SetEnabled(chosen);
        items[i]->GetComponent<engine::Button>()->interactable = !chosen;
    }
}

BgEvent& BuildThemeList(engine::GameObject& popup, engine::Vec2 pos) {
    engine::GameObject& view = ui::Node(popup, "ThemeList", pos, kViewport);
    auto& scroll = view.AddComponent<engine::ScrollView>();
    auto& list = view.AddComponent<BgEvent>();
    list.scrollRect = &scroll;
    engine::GameObject& content = ui::Node(view, "content", {0, 0}, {0, 0});
    list.content = &content.AddComponent<engine::ScrollContent>();
    scroll.content = list.content;
    // The offsets fall from first to last, so the last one is the lower limit. It brings the sixth
    // item from 1164 to 186, where its right edge at 306 sits 44 inside the viewport's edge at
    // 350, the same margin the first item has on the left.
    scroll.minX = BgEvent::kScrollOffsets.back();
    scroll.maxX = BgEvent::kScrollOffsets.front();
    for (int i = 0; i < kThemeCount; ++i) {
        engine::GameObject& item = ui::Node(content, "BtnSelect" + std::to_string(i),
                                            {kFirstItemX + kItemPitch * i, 0}, kItem);
        // The chosen theme cannot be chosen again, but it is shown in full colour, framed.
        auto& frame = item.AddComponent<engine::Image>();
        frame.color = {0.96f, 0.65f, 0.14f, 1};
        frame.cornerRadius = 34;
        frame.dimsUnderButton = false;
        // The index is copied because the loop variable is gone by the time of a press; the
        // controller is held by reference and must outlive the button.
        ui::MakeButton(item, [&list, i] { list.BtnSelect(i); });
        auto& edge = ui::Block(item, "Edge", {0, 0}, {kItem.x - 24, kItem.y - 24},
                               engine::Color::White(), 24);
        // The edge covers most of the button, so it must not take the press; Picture already does
        // this for the thumbnail.
        edge.raycastTarget = false;
        edge.dimsUnderButton = false;
        ui::Picture(item, "Thumbnail", kThemeArt[static_cast<size_t>(i)], {0, 0},
                    {kItem.x - 36, kItem.y - 36})
            .dimsUnderButton = false;
    }
    return list;
}

}  // namespace tilemoor

// The meaning caption stays clear of everything the player can press on the game screen.

#include <algorithm>
#include <vector>

#include "platform/engine/widgets.h"
#include "platform/engine/world.h"
#include "tests/game/game_fixture.h"

namespace {

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(GameTest, TheMeaningCaptionCoversNothingPressable) {
    for (const char* mode : {"CLASSIC", "TIME"}) {
        SCOPED_TRACE(mode);
        StartEnglish(0, 5, mode);
        Run("solve\nwait 2.2\nexpect active MeaningCaption true\n");
        const auto captions = world->FindAll("MeaningCaption");
        ASSERT_EQ(captions.size(), 1u);
        const engine::Rect caption = captions[0]->CanvasRect();
        // Presses on the caption reach no part of it.
        for (float dx : {-400.f, 0.f, 400.f}) {
            const engine::GameObject* hit =
                world->HitTest({caption.Center().x + dx, caption.Center().y});
            EXPECT_TRUE(hit == nullptr || (hit != captions[0] && hit->parent() != captions[0]))
                << (hit ? hit->name : "");
        }
        // And it lies over no button of the screen, letters included.
        std::vector<engine::GameObject*> stack = world->FindAll("Canvas");
        int checked = 0;
        while (!stack.empty()) {
            engine::GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy()) continue;
            for (auto& child : o->children()) stack.push_back(child.get());
            if (o->GetComponent<engine::Button>() == nullptr) continue;
            ++checked;
            EXPECT_FALSE(Overlap(caption, o->CanvasRect())) << o->name;
        }
        EXPECT_GE(checked, 7);  // back, four letters, hint, shuffle
    }
}

}  // namespace

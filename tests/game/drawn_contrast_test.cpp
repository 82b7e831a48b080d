// Every caption on the drawn home and game screens and their popups reads at WCAG AA contrast
// (4.5:1 for normal text; in a phone-sized window no caption is large), measured from the drawn
// pixels: each screen is rendered as a screenshot is, once as shown and once with every caption's
// text taken away, and each caption's fully inked pixels are compared with what lies beneath them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/widgets.h"
#include "platform/sdl/canvas_view.h"
#include "platform/sdl/front_end.h"
#include "tests/game/game_fixture.h"
#include "tests/game/wcag.h"

namespace {

constexpr int kWidth = 720, kHeight = 1280;  // the screenshots' size
constexpr double kLeast = 4.5;

using Rgb = engine::Color;
using wcag::Contrast;

Rgb At(const frontend::Pixels& p, int x, int y) {
    const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    return {px[0] / 255.f, px[1] / 255.f, px[2] / 255.f, 1};
}

double Difference(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string Describe(Rgb c) {
    std::ostringstream s;
    s << "(" << std::lround(c.r * 255) << ", " << std::lround(c.g * 255) << ", "
      << std::lround(c.b * 255) << ")";
    return s.str();
}

// One caption's worst contrast: its text colour (as drawn where the text changes the picture
// most, so fully inked) against what lies beneath each pixel the text inks at least half.
struct Measure {
    double worst = 1e9;
    Rgb text{}, beneath{};
    bool drawn = false;
};

Measure MeasureCaption(const frontend::Pixels& shown, const frontend::Pixels& bare,
                       const engine::Rect& canvasRect) {
    const frontend::CanvasView view = frontend::CanvasView::Fit(kWidth, kHeight);
    engine::Vec2 topLeft = view.ToDevice({canvasRect.x, canvasRect.y + canvasRect.h});
    engine::Vec2 bottomRight = view.ToDevice({canvasRect.x + canvasRect.w, canvasRect.y});
    // A little margin: glyphs may reach past the label's box.
    const int x0 = std::max(0, static_cast<int>(topLeft.x) - 3);
    const int y0 = std::max(0, static_cast<int>(topLeft.y) - 3);
    const int x1 = std::min(kWidth, static_cast<int>(bottomRight.x) + 3);
    const int y1 = std::min(kHeight, static_cast<int>(bottomRight.y) + 3);
    Measure m;
    double most = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (double d = Difference(At(shown, x, y), At(bare, x, y)); d > most) {
                most = d;
                m.text = At(shown, x, y);
            }
    m.drawn = most > 0.15;
    if (!m.drawn) return m;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb under = At(bare, x, y);
            if (Difference(At(shown, x, y), under) < 0.5 * most) continue;
            if (double c = Contrast(m.text, under); c < m.worst) {
                m.worst = c;
                m.beneath = under;
            }
        }
    return m;
}

bool Within(const engine::GameObject* o, const engine::GameObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

struct Screen {
    const char* name;    // the case's name
    const char* script;  // from the player's record to the screen
    const char* root;    // the object whose captions are measured
};

const Screen kScreens[] = {
    {"Home", "load Home\nframes 2\n", "Canvas"},
    {"LanguagePopup", "load Home\nframes 2\ntap BtnLanguageSelection\nwait 1\n", "LSelection"},
    {"QuitQuestion", "load Home\nframes 2\nkey back\nwait 1\n", "PopupExit"},
    {"Themes", "load Home\nframes 2\ntap BtnBg\nwait 1\n", "PopupBg"},
    {"Credits", "load Home\nframes 2\ntap BtnAbout\nwait 1\n", "PopupCredit"},
    {"WatchAdOffer", "pref STAR 3\nload Home\nframes 2\ntap BtnPlay1\nwait 1\n", "WatchAd"},
    {"Game", "load Main\nframes 2\nwait 1\n", "Canvas"},
    {"Challenge", "set cMode TIME\nload Main\nframes 2\nwait 1\n", "Canvas"},
    {"ChallengeOver", "set cMode TIME\nload Main\nframes 2\nwait 11.5\n", "GameOver"},
    {"Reward", "set REWARD_DELAY 1\nload Main\nframes 2\nsolve\nwait 3\n", "Reward"},
    {"Meaning", "load Main\nframes 2\nsolve\nwait 1.5\n", "MeaningCaption"},
    {"Finish",
     "pref WORD_COUNT_ENGLISH 550\npref WORD_COUNT_HINDI 550\nload Main\nframes 2\nwait 1\n",
     "Finish"},
};

// A player past the lesson with 12 stars, in English (LANG 1) or Hindi (LANG 0).
std::string Player(int language) {
    return "pref WORD 1\npref L_SEL 1\npref TUTO 1\npref STAR 12\npref LANG " +
           std::to_string(language) + "\n";
}

class DrawnContrast : public GameTest,
                      public ::testing::WithParamInterface<std::tuple<Screen, int>> {
protected:
    // Renders the screen with and without its captions and checks each caption under `root`.
    void CheckCaptions(const char* rootName) {
        engine::GameObject& root = runner->Object(rootName);
        std::vector<engine::Text*> captions;
        world->ForEachObject([&](engine::GameObject& o) {
            auto* text = o.GetComponent<engine::Text>();
            if (text && text->IsLive() && !text->text.empty() && Within(&o, root))
                captions.push_back(text);
        });
        ASSERT_FALSE(captions.empty());
        auto shown = frontend::RenderToPixels(*world, TM_ASSET_DIR, kWidth, kHeight);
        std::vector<std::string> kept;
        for (engine::Text* t : captions) kept.push_back(std::exchange(t->text, std::string()));
        auto bare = frontend::RenderToPixels(*world, TM_ASSET_DIR, kWidth, kHeight);
        for (size_t i = 0; i < captions.size(); ++i) captions[i]->text = kept[i];
        ASSERT_TRUE(shown && bare);
        for (size_t i = 0; i < captions.size(); ++i) {
            const engine::GameObject& o = captions[i]->gameObject();
            Measure m = MeasureCaption(*shown, *bare, o.CanvasRect());
            SCOPED_TRACE(o.name + " \"" + kept[i] + "\"");
            EXPECT_TRUE(m.drawn) << "the caption draws nothing";
            if (m.drawn) {
                EXPECT_GE(m.worst, kLeast)
                    << "text " << Describe(m.text) << " on " << Describe(m.beneath);
            }
        }
    }
};

TEST_P(DrawnContrast, EveryCaptionMeetsWcagAa) {
    const auto& [screen, language] = GetParam();
    Run(Player(language) + screen.script);
    CheckCaptions(screen.root);
}

INSTANTIATE_TEST_SUITE_P(Screens, DrawnContrast,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::Values(1, 0)),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, int>>& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) == 1 ? "English" : "Hindi");
                         });

}  // namespace

// Renders a small scene to PNG and reads the pixels back: plain, rounded, SVG and rotated
// images, preserved aspect, labels (rich text, alignment, Devanagari shaping), dimmed buttons,
// the letterbox bars, missing assets that are skipped with one log line each, and the hover,
// press and focus feedback.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/widgets.h"
#include "platform/sdl/canvas_view.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/system_fonts.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Color;
using engine::Vec2;

// Wider than the canvas's aspect: the canvas is 540 x 960 with 30-pixel bars left and right.
constexpr int kWidth = 600, kHeight = 960;
const std::string kFixtures = TM_SDL_FIXTURES;
const std::string kOutput = TM_SDL_OUTPUT_DIR;
const std::string kLatinFont = std::string(TM_FONT_DIR) + "/Quicksand-Medium.ttf";
const std::string kHindiFont = std::string(TM_FONT_DIR) + "/NotoSansDevanagari-Regular.ttf";
const char* const kHindiText = "किताब क्षत्रिय";

const Color kBackground{0.1f, 0.2f, 0.3f, 1};

// A PNG read back as RGBA, addressed in device pixels or canvas coordinates.
class Png {
public:
    explicit Png(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Png() { SDL_FreeSurface(surface_); }
    bool ok() const { return surface_ && surface_->w == kWidth && surface_->h == kHeight; }
    SDL_Color At(int x, int y) const {
        auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    SDL_Color AtCanvas(Vec2 c) const {
        Vec2 d = view_.ToDevice(c);
        return At(static_cast<int>(d.x), static_cast<int>(d.y));
    }
    const frontend::CanvasView& view() const { return view_; }

private:
    SDL_Surface* surface_ = nullptr;
    frontend::CanvasView view_ = frontend::CanvasView::Fit(kWidth, kHeight);
};

testing::AssertionResult Near(SDL_Color got, Color want, int tolerance = 3) {
    int r = static_cast<int>(std::lround(want.r * 255)),
        g = static_cast<int>(std::lround(want.g * 255)),
        b = static_cast<int>(std::lround(want.b * 255));
    if (std::abs(got.r - r) <= tolerance && std::abs(got.g - g) <= tolerance &&
        std::abs(got.b - b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want (" << r
           << ", " << g << ", " << b << ")";
}

bool IsBackground(SDL_Color c) { return Near(c, kBackground, 2); }

// Device-pixel rectangle of a canvas rectangle given by centre and size.
struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
};
Box DeviceBox(const Png& png, Vec2 centre, Vec2 size) {
    Vec2 a = png.view().ToDevice({centre.x - size.x / 2, centre.y + size.y / 2});
    Vec2 b = png.view().ToDevice({centre.x + size.x / 2, centre.y - size.y / 2});
    return {static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
            static_cast<int>(std::ceil(b.x)), static_cast<int>(std::ceil(b.y))};
}

// Pixels in the box that are not the background ("ink"), with their horizontal extent.
struct Ink {
    int count = 0, minX = 1 << 30, maxX = -1;
    int width() const { return maxX >= minX ? maxX - minX + 1 : 0; }
};
Ink InkIn(const Png& png, Box box) {
    Ink ink;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, kHeight); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.right, kWidth); ++x)
            if (!IsBackground(png.At(x, y))) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
            }
    return ink;
}

engine::GameObject& Place(engine::GameObject& o, Vec2 at, Vec2 size) {
    o.localPosition = {at.x, at.y, 0};
    o.size = size;
    return o;
}

engine::Image& AddImage(engine::GameObject& o, Color color, const std::string& sprite = "") {
    auto& image = o.AddComponent<engine::Image>();
    image.color = color;
    image.sprite = sprite;
    return image;
}

engine::Text& AddText(engine::GameObject& o, const std::string& text, const std::string& font,
                      float size, Color color) {
    auto& label = o.AddComponent<engine::Text>();
    label.text = text;
    label.font = font;
    label.fontSize = size;
    label.color = color;
    return label;
}

// A button with a white plate and a black "OK" label above its centre.
void AddButton(engine::World& w, const char* name, Vec2 at, bool interactable) {
    auto& button = Place(w.Create(name), at, {400, 160});
    AddImage(button, Color::White());
    button.AddComponent<engine::Button>().interactable = interactable;
    auto& label = Place(button.AddChild("Label"), {0, 0}, {400, 160});
    AddText(label, "OK", kLatinFont, 100, Color::Black());
}

class SceneRenderTest : public WorldTest {
protected:
    int sink = 0;
    std::vector<std::string> errors;
    void SetUp() override {
        WorldTest::SetUp();
        sink = engine::Log::AddSink([this](double, engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        engine::Log::RemoveSink(sink);
        WorldTest::TearDown();
    }
};

TEST_F(SceneRenderTest, DrawsTheTreeWhereAndAsItsComponentsSay) {
    LoadScene("Scene", [](engine::World& w) {
        auto& bg =
            Place(w.Create("Background"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
        bg.AddComponent<engine::SpriteRenderer>().color = kBackground;

        AddImage(Place(w.Create("Rect"), {-300, 700}, {300, 200}), {0.9f, 0.1f, 0.1f, 1});
        AddImage(Place(w.Create("Rounded"), {300, 700}, {300, 200}), {0.1f, 0.8f, 0.2f, 1})
            .cornerRadius = 60;
        AddImage(Place(w.Create("Disc"), {-300, 350}, {240, 240}), {1, 0.5f, 1, 1}, "art/disc.svg");
        auto& bar = Place(w.Create("Bar"), {300, 350}, {400, 40});
        bar.localRotationZ = 30;
        AddImage(bar, {1, 0.9f, 0, 1});
        AddImage(Place(w.Create("Wide"), {-300, 0}, {240, 240}), Color::White(), "art/wide.svg")
            .preserveAspect = true;
        AddText(Place(w.Create("Label"), {0, -200}, {600, 150}), "<color=#00ff00>Hel</color>lo",
                kLatinFont, 80, Color::White())
            .align = engine::TextAlign::Left;
        AddText(Place(w.Create("Hindi"), {0, -420}, {1000, 150}), kHindiText, kHindiFont, 100,
                Color::White());
        AddButton(w, "Dimmed", {-250, -700}, false);
        AddButton(w, "Live", {250, -700}, true);
        // Inactive objects and disabled components draw nothing.
        auto& hidden = Place(w.Create("Hidden"), {0, 350}, {100, 100});
        AddImage(hidden, Color::White());
        hidden.SetActive(false);
        AddImage(Place(w.Create("Disabled"), {0, 0}, {100, 100}), Color::White()).SetEnabled(false);
    });
    const std::string path = kOutput + "/scene_render.png";
    ASSERT_TRUE(frontend::RenderToPng(*world, kFixtures, kWidth, kHeight, path));
    Png png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Letterbox bars, background, hidden and disabled objects.
    Color bar{frontend::kBarColor.r / 255.f, frontend::kBarColor.g / 255.f,
              frontend::kBarColor.b / 255.f, 1};
    EXPECT_TRUE(Near(png.At(5, 480), bar));
    EXPECT_TRUE(Near(png.At(kWidth - 5, 480), bar));
    EXPECT_TRUE(Near(png.AtCanvas({0, 520}), kBackground));
    EXPECT_TRUE(Near(png.AtCanvas({0, 350}), kBackground));
    EXPECT_TRUE(Near(png.AtCanvas({0, 0}), kBackground));

    // Plain rectangle: its colour inside, the background just outside.
    EXPECT_TRUE(Near(png.AtCanvas({-300, 700}), {0.9f, 0.1f, 0.1f, 1}));
    EXPECT_TRUE(Near(png.AtCanvas({-300 + 140, 700 + 90}), {0.9f, 0.1f, 0.1f, 1}));
    EXPECT_TRUE(Near(png.AtCanvas({-300 + 165, 700}), kBackground));
    EXPECT_TRUE(Near(png.AtCanvas({-300, 700 + 110}), kBackground));

    // Rounded rectangle: filled along its edges, cut at its corners.
    EXPECT_TRUE(Near(png.AtCanvas({300, 700}), {0.1f, 0.8f, 0.2f, 1}));
    EXPECT_TRUE(Near(png.AtCanvas({300 + 145, 700}), {0.1f, 0.8f, 0.2f, 1}));
    EXPECT_TRUE(Near(png.AtCanvas({300 + 145, 700 + 95}), kBackground));

    // SVG sprite tinted by the image colour: orange disc times (1, 0.5, 1); transparent corners.
    EXPECT_TRUE(
        Near(png.AtCanvas({-300, 350}), {0xf0 / 255.f, 0x80 / 255.f * 0.5f, 0x20 / 255.f, 1}));
    EXPECT_TRUE(Near(png.AtCanvas({-300 + 110, 350 + 110}), kBackground));

    // Bar turned 30 degrees counter-clockwise: its right end rises.
    float c = std::cos(30 * 3.14159265f / 180), s = std::sin(30 * 3.14159265f / 180);
    EXPECT_TRUE(Near(png.AtCanvas({300 + 160 * c, 350 + 160 * s}), {1, 0.9f, 0, 1}));
    EXPECT_TRUE(Near(png.AtCanvas({300 + 160 * c, 350 - 160 * s}), kBackground));
    EXPECT_TRUE(Near(png.AtCanvas({300 - 160 * c, 350 - 160 * s}), {1, 0.9f, 0, 1}));

    // 2:1 picture kept at its aspect inside a square: full width, half height.
    EXPECT_TRUE(Near(png.AtCanvas({-300, 0}), {0x20 / 255.f, 0x80 / 255.f, 0xf0 / 255.f, 1}));
    EXPECT_TRUE(Near(png.AtCanvas({-300 + 110, 0}), {0x20 / 255.f, 0x80 / 255.f, 0xf0 / 255.f, 1}));
    EXPECT_TRUE(Near(png.AtCanvas({-300, 90}), kBackground));

    // Label: ink of both colours inside its rectangle, starting at its left edge; none around it.
    Box label = DeviceBox(png, {0, -200}, {600, 150});
    int green = 0, white = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            SDL_Color p = png.At(x, y);
            if (p.g > 220 && p.r < 60 && p.b < 60) ++green;
            if (p.r > 220 && p.g > 220 && p.b > 220) ++white;
        }
    EXPECT_GT(green, 20);
    EXPECT_GT(white, 20);
    Ink labelInk = InkIn(png, label);
    EXPECT_GE(labelInk.minX, label.left);
    EXPECT_LE(labelInk.minX, label.left + 10);
    EXPECT_EQ(InkIn(png, {label.left - 20, label.top - 20, label.right + 20, label.top}).count, 0);
    EXPECT_EQ(
        InkIn(png, {label.left - 20, label.bottom, label.right + 20, label.bottom + 20}).count, 0);
    EXPECT_EQ(InkIn(png, {label.left - 20, label.top, label.left, label.bottom}).count, 0);

    // Devanagari is shaped: conjuncts and vowel signs make it narrower than its unshaped glyphs.
    Ink hindi = InkIn(png, DeviceBox(png, {0, -420}, {1000, 150}));
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(kHindiFont.c_str(), 50);  // 100 canvas pixels at scale 0.5
    ASSERT_NE(font, nullptr);
    int unshaped = 0;
    TTF_SizeUTF8(font, kHindiText, &unshaped, nullptr);
    TTF_CloseFont(font);
    TTF_Quit();
    EXPECT_GT(hindi.width(), unshaped / 2);
    EXPECT_LT(hindi.width(), unshaped * 9 / 10);

    // Buttons: the live one's plate is white and its label black; the dimmed one's plate is
    // 0.78 grey at half alpha over the background, and its label lighter.
    EXPECT_TRUE(Near(png.AtCanvas({250 - 170, -700 + 60}), Color::White()));
    Color plate = Color::White() * frontend::kDimmed;
    Color blended{plate.r * plate.a + kBackground.r * (1 - plate.a),
                  plate.g * plate.a + kBackground.g * (1 - plate.a),
                  plate.b * plate.a + kBackground.b * (1 - plate.a), 1};
    EXPECT_TRUE(Near(png.AtCanvas({-250 - 170, -700 + 60}), blended, 4));
    auto darkest = [&](Vec2 centre) {
        Box b = DeviceBox(png, centre, {200, 120});
        int least = 255;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) least = std::min<int>(least, png.At(x, y).r);
        return least;
    };
    EXPECT_LT(darkest({250, -700}), 20);
    EXPECT_GT(darkest({-250, -700}), 40);
}

// Turned art is turned in software and drawn upright: a 2:1 picture turned 90 and 45 degrees lies
// where the turn puts it, and turned back to 360 it is drawn as before.
TEST_F(SceneRenderTest, TurnedArtLiesWhereItsTurnPutsIt) {
    const Color blue{0x20 / 255.f, 0x80 / 255.f, 0xf0 / 255.f, 1};
    LoadScene("Scene", [](engine::World& w) {
        auto& bg =
            Place(w.Create("Background"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
        bg.AddComponent<engine::SpriteRenderer>().color = kBackground;
        auto& upright = Place(w.Create("Upright"), {-300, 500}, {240, 120});
        upright.localRotationZ = 360;
        AddImage(upright, Color::White(), "art/wide.svg");
        auto& quarter = Place(w.Create("Quarter"), {300, 500}, {240, 120});
        quarter.localRotationZ = 90;
        AddImage(quarter, Color::White(), "art/wide.svg");
        auto& eighth = Place(w.Create("Eighth"), {0, -300}, {400, 40});
        eighth.localRotationZ = 45;
        AddImage(eighth, {1, 0.5f, 1, 1}, "art/wide.svg");
        // Hanging over the canvas's left edge, and wholly beyond its right edge.
        auto& edge = Place(w.Create("Edge"), {-540, -700}, {400, 200});
        edge.localRotationZ = 30;
        AddImage(edge, Color::White(), "art/wide.svg");
        auto& beyond = Place(w.Create("Beyond"), {1400, 0}, {200, 100});
        beyond.localRotationZ = 10;
        AddImage(beyond, Color::White(), "art/wide.svg");
    });
    const std::string path = kOutput + "/scene_turned.png";
    ASSERT_TRUE(frontend::RenderToPng(*world, kFixtures, kWidth, kHeight, path));
    Png png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Near(png.AtCanvas({-300 + 100, 500}), blue));
    EXPECT_TRUE(Near(png.AtCanvas({-300, 500 + 80}), kBackground));
    // A quarter turn: tall instead of wide.
    EXPECT_TRUE(Near(png.AtCanvas({300, 500 + 100}), blue));
    EXPECT_TRUE(Near(png.AtCanvas({300, 500 - 100}), blue));
    EXPECT_TRUE(Near(png.AtCanvas({300 + 100, 500}), kBackground));
    // An eighth turn counter-clockwise, tinted: the right end rises.
    const Color tinted{blue.r, blue.g * 0.5f, blue.b, 1};
    float d = 150 * std::cos(45 * 3.14159265f / 180);
    EXPECT_TRUE(Near(png.AtCanvas({d, -300 + d}), tinted));
    EXPECT_TRUE(Near(png.AtCanvas({-d, -300 - d}), tinted));
    EXPECT_TRUE(Near(png.AtCanvas({d, -300 - d}), kBackground));
    // The part inside the canvas is drawn.
    EXPECT_TRUE(Near(png.AtCanvas({-540 + 60, -700 + 20}), blue));
    EXPECT_TRUE(Near(png.AtCanvas({-540 + 60, -700 + 160}), kBackground));
}

TEST(TurnSvg, TheCanvasIsTheTurnedBoundsAndTheDrawingIsWrapped) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">"
        "<rect width=\"200\" height=\"100\"/></svg>";
    int w = 0, h = 0;
    std::string turned = frontend::TurnSvg(svg, 200, 100, 90, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 200);
    EXPECT_NE(turned.find("rotate(90)"), std::string::npos);
    EXPECT_NE(turned.find("<rect width=\"200\" height=\"100\"/></g></svg>"), std::string::npos);
    turned = frontend::TurnSvg(svg, 100, 100, 45, w, h);
    EXPECT_EQ(w, 142);  // 100 * sqrt(2), rounded up
    EXPECT_EQ(h, 142);
    // A part of the turned canvas: its size, the drawing shifted by the part's place.
    SDL_Rect part{10, 20, 30, 40};
    turned = frontend::TurnSvg(svg, 200, 100, 90, w, h, &part);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 200);
    EXPECT_NE(turned.find("width=\"30\" height=\"40\" viewBox=\"0 0 30 40\""), std::string::npos);
    EXPECT_NE(turned.find("translate(40 80) rotate(90)"), std::string::npos);
    // Unturned, a fractional size: the canvas is rounded up and the picture starts at its corner.
    turned = frontend::TurnSvg(svg, 150, 37.5f, 0, w, h);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 38);
    EXPECT_NE(turned.find("translate(75 18.75) rotate(0) scale(0.75 0.375)"), std::string::npos)
        << turned;
    // Without a view box or a size there is nothing to turn about.
    EXPECT_TRUE(frontend::TurnSvg("<svg><rect/></svg>", 10, 10, 30, w, h).empty());
    EXPECT_TRUE(frontend::TurnSvg("not svg", 10, 10, 30, w, h).empty());
}

TEST_F(SceneRenderTest, LabelsMixScriptsThroughTheFallbackFontAndWrapAndShrinkToFit) {
    const std::string longText = "a unit of language that native speakers can identify and use";
    LoadScene("Fonts", [&](engine::World& w) {
        auto& bg =
            Place(w.Create("Background"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
        bg.AddComponent<engine::SpriteRenderer>().color = kBackground;
        // The same Devanagari word, once through a Latin label's fallback font, once directly.
        AddText(Place(w.Create("Fallback"), {-250, 600}, {500, 150}), "शब्द", kLatinFont, 100,
                Color::White())
            .fallbackFont = kHindiFont;
        AddText(Place(w.Create("Direct"), {250, 600}, {500, 150}), "शब्द", kHindiFont, 100,
                Color::White());
        AddText(Place(w.Create("NoFallback"), {250, 350}, {500, 150}), "शब्द", kLatinFont, 100,
                Color::White());
        // A long line: as it is, it runs past its box; wrapped and shrunk, it stays inside.
        AddText(Place(w.Create("Overflowing"), {0, 0}, {500, 120}), longText, kLatinFont, 60,
                Color::White());
        auto& fitted = AddText(Place(w.Create("Fitted"), {0, -400}, {500, 120}), longText,
                               kLatinFont, 60, Color::White());
        fitted.wrap = fitted.shrinkToFit = true;
    });
    const std::string path = kOutput + "/mixed_fonts.png";
    ASSERT_TRUE(frontend::RenderToPng(*world, kFixtures, kWidth, kHeight, path));
    Png png(path);
    ASSERT_TRUE(png.ok());

    const int fallback = InkIn(png, DeviceBox(png, {-250, 600}, {500, 150})).count;
    const int direct = InkIn(png, DeviceBox(png, {250, 600}, {500, 150})).count;
    const int missing = InkIn(png, DeviceBox(png, {250, 350}, {500, 150})).count;
    EXPECT_GT(direct, 100);
    EXPECT_NEAR(fallback, direct, direct / 20);
    EXPECT_GT(std::abs(missing - direct), direct / 10);  // boxes, not the word

    const Ink overflowing = InkIn(png, DeviceBox(png, {0, 0}, {1080, 120}));
    EXPECT_GT(overflowing.width(), png.view().scale * 560);
    const Box box = DeviceBox(png, {0, -400}, {500, 120});
    const Box canvas = DeviceBox(png, {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
    const Ink inside = InkIn(png, box);
    EXPECT_GT(inside.count, 300);
    EXPECT_GT(inside.width(), png.view().scale * 300);
    EXPECT_EQ(InkIn(png, {canvas.left, box.top - 40, canvas.right, box.top}).count, 0);
    EXPECT_EQ(InkIn(png, {canvas.left, box.bottom, canvas.right, box.bottom + 40}).count, 0);
    EXPECT_EQ(InkIn(png, {canvas.left, box.top, box.left, box.bottom}).count, 0);
    EXPECT_EQ(InkIn(png, {box.right, box.top, canvas.right, box.bottom}).count, 0);
}

// Objects placed at no number or absurdly far (a scroll or a script gone wrong) are not drawn,
// nor is anything they hold, and their pixel arithmetic never overflows; the rest is drawn.
TEST_F(SceneRenderTest, ObjectsAtNoNumberOrFarOutAreNotDrawn) {
    LoadScene("Scene", [](engine::World& w) {
        auto& bg =
            Place(w.Create("Background"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
        bg.AddComponent<engine::SpriteRenderer>().color = kBackground;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        int n = 0;
        for (Vec2 at :
             {Vec2{nan, 0}, Vec2{0, inf}, Vec2{-inf, 0}, Vec2{1e30f, 0}, Vec2{0, -3e9f}}) {
            auto& lost = Place(w.Create("Lost" + std::to_string(n++)), at, {200, 200});
            AddImage(lost, Color::White());
            auto& held = Place(lost.AddChild("Held"), {-at.x, -at.y}, {200, 200});
            AddImage(held, {0.9f, 0.1f, 0.1f, 1});
            AddText(Place(lost.AddChild("Label"), {0, 0}, {400, 100}), "far", kLatinFont, 60,
                    Color::White());
        }
        auto& big = Place(w.Create("Huge"), {0, 0}, {200, 200});
        big.localScale = {1e9f, 1e9f, 1};
        AddImage(big, Color::White());
        AddImage(Place(w.Create("Rect"), {0, -400}, {200, 200}), {0.1f, 0.1f, 0.9f, 1});
    });
    const std::string path = kOutput + "/far_out.png";
    ASSERT_TRUE(frontend::RenderToPng(*world, kFixtures, kWidth, kHeight, path));
    Png png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(Near(png.AtCanvas({0, 0}), kBackground)) << "nothing held by a lost object";
    EXPECT_TRUE(Near(png.AtCanvas({0, 600}), kBackground)) << "nothing scaled past every screen";
    EXPECT_TRUE(Near(png.AtCanvas({0, -400}), {0.1f, 0.1f, 0.9f, 1}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SceneRenderTest, SkipsMissingAssetsWithOneErrorLineEach) {
    LoadScene("Scene", [](engine::World& w) {
        auto& bg =
            Place(w.Create("Background"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
        bg.AddComponent<engine::SpriteRenderer>().color = kBackground;
        AddImage(Place(w.Create("NoArt"), {0, 400}, {200, 200}), Color::White(), "art/missing.svg");
        AddText(Place(w.Create("NoFont"), {0, 0}, {400, 100}), "text", "fonts/missing.ttf", 60,
                Color::White());
        AddImage(Place(w.Create("Rect"), {0, -400}, {200, 200}), {0.9f, 0.1f, 0.1f, 1});
    });
    const std::string path = kOutput + "/missing_assets.png";
    ASSERT_TRUE(frontend::RenderToPng(*world, kFixtures, kWidth, kHeight, path));
    Frames(1);
    ASSERT_TRUE(frontend::RenderToPng(*world, kFixtures, kWidth, kHeight, path));

    ASSERT_EQ(errors.size(), 2u);
    std::sort(errors.begin(), errors.end());
    EXPECT_NE(errors[0].find("art/missing.svg"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("fonts/missing.ttf"), std::string::npos) << errors[1];
    Png png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(Near(png.AtCanvas({0, 400}), kBackground));
    EXPECT_TRUE(Near(png.AtCanvas({0, 0}), kBackground));
    EXPECT_TRUE(Near(png.AtCanvas({0, -400}), {0.9f, 0.1f, 0.1f, 1}));
}

// A folder, or a pipe, standing where an asset belongs is skipped like a missing file (SDL's
// loaders would read a folder as a file of endless size).
TEST_F(SceneRenderTest, AFolderOrPipeInPlaceOfAnAssetIsSkippedLikeAMissingFile) {
    const std::string root = kOutput + "/not_files";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/art/folder.svg");
    std::filesystem::create_directories(root + "/fonts/folder.ttf");
    ASSERT_EQ(::mkfifo((root + "/art/pipe.svg").c_str(), 0600), 0);
    LoadScene("Scene", [&root](engine::World& w) {
        auto& bg =
            Place(w.Create("Background"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
        bg.AddComponent<engine::SpriteRenderer>().color = kBackground;
        AddImage(Place(w.Create("Folder"), {0, 400}, {200, 200}), Color::White(),
                 root + "/art/folder.svg");
        AddImage(Place(w.Create("Pipe"), {0, -400}, {200, 200}), Color::White(),
                 root + "/art/pipe.svg");
        AddText(Place(w.Create("NoFont"), {0, 0}, {400, 100}), "text", root + "/fonts/folder.ttf",
                60, Color::White());
    });
    const std::string path = kOutput + "/not_files.png";
    ASSERT_TRUE(frontend::RenderToPng(*world, kFixtures, kWidth, kHeight, path));
    EXPECT_EQ(errors.size(), 3u);
    Png png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(Near(png.AtCanvas({0, 400}), kBackground));
    EXPECT_TRUE(Near(png.AtCanvas({0, -400}), kBackground));
    std::filesystem::remove_all(root);
}

// A bundled font that is gone is drawn with an installed font, with one error line naming it.
TEST_F(SceneRenderTest, AMissingBundledFontIsDrawnWithASystemFont) {
    if (frontend::SystemFontFile(false).empty()) GTEST_SKIP() << "no installed font to stand in";
    LoadScene("Scene", [](engine::World& w) {
        auto& bg =
            Place(w.Create("Background"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
        bg.AddComponent<engine::SpriteRenderer>().color = kBackground;
        AddText(Place(w.Create("Gone"), {0, 0}, {800, 300}), "HHHH", "fonts/gone-Medium.ttf", 200,
                Color::White());
    });
    const std::string path = kOutput + "/system_font.png";
    ASSERT_TRUE(frontend::RenderToPng(*world, kFixtures, kWidth, kHeight, path));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("drawing with the system font"), std::string::npos) << errors[0];
    Png png(path);
    ASSERT_TRUE(png.ok());
    int lit = 0;
    for (int x = -380; x <= 380; x += 4)
        for (int y = -100; y <= 100; y += 4)
            lit += Near(png.AtCanvas(Vec2{float(x), float(y)}), Color::White(), 40) ? 1 : 0;
    EXPECT_GT(lit, 50);  // the letters are there
}

// Hover, press and focus feedback is drawn only: the button grows under the pointer, shrinks and
// darkens while held, and the focused one wears a ring beyond its rectangle; the world's objects
// and timing stay as they were, and only the release clicks.
TEST_F(SceneRenderTest, FeedbackIsDrawnOnlyAndChangesNothingInTheWorld) {
    int clicks = 0;
    LoadScene("Scene", [&clicks](engine::World& w) {
        auto& bg =
            Place(w.Create("Background"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
        bg.AddComponent<engine::SpriteRenderer>().color = kBackground;
        auto& plate = Place(w.Create("Plate"), {0, 0}, {400, 160});
        AddImage(plate, Color::White());
        plate.AddComponent<engine::Button>().onClick = [&clicks] { ++clicks; };
    });
    auto render = [&](const char* name) {
        const std::string path = kOutput + "/feedback_" + name + ".png";
        EXPECT_TRUE(frontend::RenderToPng(*world, kFixtures, kWidth, kHeight, path));
        return path;
    };
    engine::GameObject& plate = *world->FindAll("Plate").front();
    world->Step(1.0 / 60);
    const double idle = world->IdleSeconds();

    Png plain(render("plain"));
    ASSERT_TRUE(plain.ok());
    const Box around = DeviceBox(plain, {0, 0}, {700, 400});
    const int width = InkIn(plain, around).width();
    EXPECT_NEAR(width, 400 * plain.view().scale, 3);

    world->PointerHover({0, 0});
    EXPECT_EQ(world->IdleSeconds(), idle) << "hovering needs no frame of the world";
    Png hovered(render("hovered"));
    EXPECT_NEAR(InkIn(hovered, around).width(), width * frontend::kHoverScale, 3);
    EXPECT_TRUE(Near(hovered.AtCanvas({0, 0}), Color::White()));

    world->PointerDown({0, 0});
    world->Step(1.0 / 60);
    Png held(render("held"));
    EXPECT_NEAR(InkIn(held, around).width(), width * frontend::kPressScale, 3);
    const float tint = frontend::kPressTint;
    EXPECT_TRUE(Near(held.AtCanvas({0, 0}), {tint, tint, tint, 1}));
    EXPECT_EQ(clicks, 0);

    world->PointerUp({0, 0});
    world->PointerLeave();
    world->FocusKey(engine::FocusMove::Next);
    world->Step(1.0 / 60);
    EXPECT_EQ(clicks, 1);
    Png focused(render("focused"));
    EXPECT_GT(InkIn(focused, around).width(), width * frontend::kHoverScale + 10)
        << "the ring lies outside the button";

    EXPECT_EQ(plate.localScale.x, 1.f);
    EXPECT_EQ(plate.localScale.y, 1.f);
}

}  // namespace

// Drawing only what changed, in a window of the software renderer: after every frame of a scene
// that changes in many ways (art turning under a popup, a label, a move, objects hidden and shown,
// a fade, the pixels lost), the window holds exactly what drawing the whole frame gives; a frame
// in which nothing changed draws nothing, and art turning under a popup redraws only where it is.

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scroll_view.h"
#include "platform/engine/widgets.h"
#include "platform/sdl/scene_renderer.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Color;
using engine::Vec2;

constexpr int kWidth = 489, kHeight = 870;
const std::string kAssets = TM_ASSET_DIR;

engine::GameObject& Place(engine::GameObject& o, Vec2 at, Vec2 size) {
    o.localPosition = {at.x, at.y, 0};
    o.size = size;
    return o;
}

engine::Image& AddImage(engine::GameObject& o, const std::string& sprite, Color color) {
    auto& image = o.AddComponent<engine::Image>();
    image.sprite = sprite;
    image.color = color;
    return image;
}

// The dawn theme's background over the whole canvas, under every test scene.
void AddBackground(engine::World& w) {
    AddImage(Place(w.Create("Background"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight}),
             "art/bg_dawn.svg", Color::White());
}

// Whether a device pixel lies in the changed region.
bool Contains(const std::vector<SDL_Rect>& rects, SDL_Point p) {
    for (const SDL_Rect& r : rects)
        if (SDL_PointInRect(&p, &r)) return true;
    return false;
}

// The changed region's area, in pixels.
long Area(const std::vector<SDL_Rect>& rects) {
    long area = 0;
    for (const SDL_Rect& r : rects) area += static_cast<long>(r.w) * r.h;
    return area;
}

class RetainedRenderTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("retained", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window_) << SDL_GetError();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_TRUE(renderer_) << SDL_GetError();
        surface_ = SDL_GetWindowSurface(window_);
        ASSERT_TRUE(surface_);
        scene_ = std::make_unique<frontend::SceneRenderer>(renderer_, kAssets);
        ASSERT_TRUE(scene_->retained());
        // The whole frame, drawn each time by a renderer of its own into a picture of the same
        // pixel format.
        reference_ =
            SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, surface_->format->format);
        ASSERT_TRUE(reference_);
        referenceRenderer_ = SDL_CreateSoftwareRenderer(reference_);
        ASSERT_TRUE(referenceRenderer_);
        referenceScene_ = std::make_unique<frontend::SceneRenderer>(referenceRenderer_, kAssets);
        ASSERT_FALSE(referenceScene_->retained());
    }
    void TearDown() override {
        referenceScene_.reset();
        if (referenceRenderer_) SDL_DestroyRenderer(referenceRenderer_);
        if (reference_) SDL_FreeSurface(reference_);
        scene_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        WorldTest::TearDown();
    }

    // Renders a frame in the window; returns what it says changed.
    std::vector<SDL_Rect> Render() {
        std::vector<SDL_Rect> changed = scene_->Render(*world);
        SDL_RenderFlush(renderer_);
        return changed;
    }

    // Whether the window shows what drawing the whole frame gives (the unused byte of a pixel
    // format without alpha aside); names the first pixel that differs.
    testing::AssertionResult ShowsTheWholeFrame() {
        referenceScene_->Render(*world);
        SDL_RenderFlush(referenceRenderer_);
        const uint32_t mask =
            surface_->format->Amask
                ? 0xFFFFFFFFu
                : surface_->format->Rmask | surface_->format->Gmask | surface_->format->Bmask;
        for (int y = 0; y < kHeight; ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch);
            const auto* b = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(reference_->pixels) + y * reference_->pitch);
            for (int x = 0; x < kWidth; ++x)
                if ((a[x] ^ b[x]) & mask)
                    return testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << std::hex << (a[x] & mask)
                           << ", not " << (b[x] & mask);
        }
        return testing::AssertionSuccess();
    }

    // A surface's pixels, row after row.
    static std::vector<uint32_t> Pixels(const SDL_Surface* s) {
        std::vector<uint32_t> out;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            out.insert(out.end(), row, row + s->w);
        }
        return out;
    }

    // The frame as a renderer that draws it for the first time draws it (nothing kept from
    // earlier frames); empty when it cannot be drawn.
    std::vector<uint32_t> FirstDrawing() {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, reference_->format->format);
        SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
        std::vector<uint32_t> out;
        if (r) {
            frontend::SceneRenderer(r, kAssets).Render(*world);
            SDL_RenderFlush(r);
            out = Pixels(s);
            SDL_DestroyRenderer(r);
        }
        SDL_FreeSurface(s);
        return out;
    }

    // Whether the window shows what a first drawing of the frame gives.
    testing::AssertionResult ShowsAFirstDrawing() {
        const std::vector<uint32_t> first = FirstDrawing(), shown = Pixels(surface_);
        if (first.size() != shown.size()) return testing::AssertionFailure() << "not drawn";
        const uint32_t mask =
            surface_->format->Amask
                ? 0xFFFFFFFFu
                : surface_->format->Rmask | surface_->format->Gmask | surface_->format->Bmask;
        for (size_t i = 0; i < first.size(); ++i)
            if ((first[i] ^ shown[i]) & mask)
                return testing::AssertionFailure() << "pixel " << i % kWidth << "," << i / kWidth;
        return testing::AssertionSuccess();
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<frontend::SceneRenderer> scene_;
    SDL_Surface* reference_ = nullptr;
    SDL_Renderer* referenceRenderer_ = nullptr;
    std::unique_ptr<frontend::SceneRenderer> referenceScene_;
};

TEST_F(RetainedRenderTest, EveryFrameShowsWhatDrawingItWholeGives) {
    engine::GameObject *ray = nullptr, *tile = nullptr, *shade = nullptr, *panel = nullptr;
    engine::Text* label = nullptr;
    LoadScene("Scene", [&](engine::World& w) {
        AddBackground(w);
        tile = &Place(w.Create("Tile"), {-200, 500}, {200, 200});
        AddImage(*tile, "art/tile.svg", Color::White());
        auto& caption = Place(w.Create("Caption"), {0, 760}, {900, 120});
        label = &caption.AddComponent<engine::Text>();
        label->text = "Tilemoor";
        label->font = "fonts/Quicksand-Medium.ttf";
        label->fontSize = 80;
        label->color = Color::White();
        shade = &Place(w.Create("Shade"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
        AddImage(*shade, "", {0, 0, 0, 0.6f});
        ray = &Place(w.Create("Ray"), {0, 40}, {1150, 1150});
        AddImage(*ray, "art/ray.svg", Color::White());
        panel = &Place(w.Create("Panel"), {0, 0}, {800, 700});
        AddImage(*panel, "art/panel.svg", Color::White());
        AddImage(Place(panel->AddChild("Star"), {0, 50}, {230, 230}), "art/star.svg",
                 Color::White());
    });
    ASSERT_FALSE(Render().empty());  // the first frame draws everything
    ASSERT_TRUE(ShowsTheWholeFrame());
    EXPECT_TRUE(Render().empty()) << "a frame in which nothing changed draws nothing";

    for (int frame = 0; frame < 48; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // A degree or more a frame: every frame turns the ray a step at least.
        ray->localRotationZ += 1.1f + 0.37f * static_cast<float>(frame % 5);
        bool onlyTheRay = false;
        switch (frame) {
            case 8:
                label->text = "Tiles";
                break;
            case 12:
                tile->localPosition.x += 3.3f;
                break;
            case 16:
                ray->SetActive(false);
                break;
            case 20:
                ray->SetActive(true);
                break;
            case 24:
                panel->GetComponent<engine::Image>()->color.a = 0.5f;
                break;
            case 28:
                shade->SetActive(false);
                break;
            case 30:
                shade->SetActive(true);
                break;
            case 34:
                scene_->Invalidate();
                break;  // the window's pixels were lost
            case 38:
                panel->localScale = {1.1f, 1.1f, 1};
                break;
            default:
                onlyTheRay = ray->activeSelf();
                break;
        }
        world->Step(kFrame);
        std::vector<SDL_Rect> changed = Render();
        ASSERT_TRUE(ShowsTheWholeFrame());
        if (frame == 6) {
            // What the opaque panel hides of the ray is left out of the turn: the same pixels as
            // a whole frame in which nothing is opaque (an alpha just under 1 draws at 255).
            auto& face = *panel->GetComponent<engine::Image>();
            face.color.a = 0.9999f;
            EXPECT_TRUE(ShowsTheWholeFrame());
            face.color.a = 1;
        }
        if (onlyTheRay && frame > 2) {
            // Under the popup only where the ray is, before or after: not the whole window, and
            // not under the opaque panel above it until the panel is see-through.
            EXPECT_LT(Area(changed), static_cast<long>(kWidth) * kHeight / 2);
            EXPECT_GT(Area(changed), 0);
            const SDL_Point panelCentre{kWidth / 2, kHeight / 2};
            EXPECT_EQ(Contains(changed, panelCentre), frame > 24);
        }
    }
    // Turned art turns in whole degrees: a turn of less than half of one draws nothing, and the
    // window still shows what a whole drawing of the turned scene gives.
    ray->localRotationZ = std::round(ray->localRotationZ) + 0.3f;
    world->Step(kFrame);
    Render();
    ray->localRotationZ += 0.1f;
    world->Step(kFrame);
    EXPECT_TRUE(Render().empty());
    EXPECT_TRUE(ShowsTheWholeFrame());
    ray->localRotationZ += 0.7f;
    world->Step(kFrame);
    EXPECT_FALSE(Render().empty());
    EXPECT_TRUE(ShowsTheWholeFrame());
}

// Turned art is blended into the window where it is turned, and its texture is written only
// where something else draws it: the ray standing still under a star that moves (drawn into the
// kept layer then), turning again, fading while it turns (a modulated copy), and at
// full alpha again after the window's pixels were lost, each frame what a whole drawing gives.
TEST_F(RetainedRenderTest, TurnedArtDrawnItselfOrFromItsTextureShowsTheWholeFrame) {
    engine::GameObject *ray = nullptr, *star = nullptr;
    engine::Image* shade = nullptr;
    LoadScene("Scene", [&](engine::World& w) {
        AddBackground(w);
        shade = &AddImage(
            Place(w.Create("Shade"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight}), "",
            {0, 0, 0, 0.6f});
        ray = &Place(w.Create("Ray"), {0, 40}, {1150, 1150});
        AddImage(*ray, "art/ray.svg", Color::White());
        AddImage(Place(w.Create("Panel"), {0, 0}, {800, 700}), "art/panel.svg", Color::White());
        // Over a spoke, and see-through: it hides nothing of the ray, which stays the same.
        star = &Place(w.Create("Star"), {0, 480}, {230, 230});
        AddImage(*star, "art/star.svg", {1, 1, 1, 0.9f});
    });
    ASSERT_FALSE(Render().empty());
    ASSERT_TRUE(ShowsTheWholeFrame());
    auto& rayImage = *ray->GetComponent<engine::Image>();
    for (int frame = 0; frame < 22; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // The ray stands still while the star over it moves; the shade under it changes first,
        // so that the layer kept under the star is made anew, with the ray in it.
        const bool still = frame >= 3 && frame < 9;
        if (still)
            star->localPosition.x += 3.5f;
        else
            ray->localRotationZ += 1.3f;
        if (frame == 3) shade->color.a = 0.55f;
        rayImage.color.a = frame >= 12 && frame < 16 ? 0.6f : 1;
        if (frame == 18) scene_->Invalidate();
        world->Step(kFrame);
        EXPECT_FALSE(Render().empty());
        ASSERT_TRUE(ShowsTheWholeFrame());
    }
}

// Art turned by less than half a degree from a whole turn is drawn upright, as its whole degree
// says, the same pixels as at no turn at all; half a degree more turns it by one.
TEST_F(RetainedRenderTest, ArtWithinHalfADegreeOfAWholeTurnIsDrawnUpright) {
    engine::GameObject* tile = nullptr;
    LoadScene("Scene", [&](engine::World& w) {
        AddBackground(w);
        tile = &Place(w.Create("Tile"), {-40, 120}, {300, 300});
        AddImage(*tile, "art/tile.svg", Color::White());
    });
    auto frame = [&](float degrees) {
        tile->localRotationZ = degrees;
        referenceScene_->Render(*world);
        SDL_RenderFlush(referenceRenderer_);
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * kWidth],
                        static_cast<const uint8_t*>(reference_->pixels) + y * reference_->pitch,
                        static_cast<size_t>(kWidth) * 4);
        return pixels;
    };
    const std::vector<uint32_t> upright = frame(0);
    for (float degrees : {0.3f, -0.4f, 359.7f, -359.8f, 720.2f}) {
        SCOPED_TRACE(degrees);
        EXPECT_TRUE(frame(degrees) == upright);
        Render();
        EXPECT_TRUE(ShowsTheWholeFrame());
    }
    EXPECT_FALSE(frame(0.6f) == upright);
}

// Tinted and fading copies, which the window's frames blend themselves instead of through the
// renderer, and turned labels, which they turn themselves: a tinted tile turning with its letter,
// a picture fading, a tinted label turning and moving off the canvas's edge and a fading one
// under a clip, each frame drawing what a whole drawing gives.
TEST_F(RetainedRenderTest, TintedAndFadingCopiesShowWhatDrawingThemWholeGives) {
    engine::GameObject *tile = nullptr, *star = nullptr, *caption = nullptr;
    engine::Text *tinted = nullptr, *clipped = nullptr, *letter = nullptr;
    LoadScene("Scene", [&](engine::World& w) {
        AddBackground(w);
        tile = &Place(w.Create("Tile"), {-150, 300}, {260, 260});
        AddImage(*tile, "art/tile.svg", {0.95f, 0.55f, 0.2f, 1});
        letter = &Place(tile->AddChild("Letter"), {0, 6}, {260, 260}).AddComponent<engine::Text>();
        letter->text = "A";
        letter->font = "fonts/Quicksand-Medium.ttf";
        letter->fontSize = 120;
        letter->color = {0.2f, 0.1f, 0.3f, 1};
        star = &Place(w.Create("Star"), {200, -200}, {330, 330});
        AddImage(*star, "art/star.svg", {1, 1, 1, 1});
        caption = &Place(w.Create("Caption"), {0, -650}, {900, 120});
        tinted = &caption->AddComponent<engine::Text>();
        tinted->text = "Tilemoor";
        tinted->font = "fonts/Quicksand-Medium.ttf";
        tinted->fontSize = 90;
        tinted->color = {0.3f, 0.8f, 1, 1};
        auto& panel = Place(w.Create("Panel"), {0, 600}, {500, 90});
        panel.AddComponent<engine::ScrollView>();  // shows its children only inside it
        auto& inner = Place(panel.AddChild("Words"), {60, 20}, {700, 200});
        clipped = &inner.AddComponent<engine::Text>();
        clipped->text = "Moor";
        clipped->font = "fonts/Quicksand-Medium.ttf";
        clipped->fontSize = 140;
        clipped->color = {1, 1, 1, 1};
    });
    ASSERT_FALSE(Render().empty());
    ASSERT_TRUE(ShowsTheWholeFrame());
    for (int frame = 0; frame < 16; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        tile->localRotationZ += 7.3f;
        star->GetComponent<engine::Image>()->color.a = 1 - 0.06f * static_cast<float>(frame);
        caption->localPosition.x += 23.7f;  // goes on past the canvas's right edge
        caption->localRotationZ -= 2.6f;
        letter->color.a = frame < 12 ? 1 : 0.5f;
        tinted->color.a = frame % 3 == 0 ? 1 : 0.7f;
        clipped->color.a = 0.2f + 0.05f * static_cast<float>(frame);
        if (frame == 9) tile->GetComponent<engine::Image>()->color = {0.4f, 0.9f, 0.5f, 0.6f};
        world->Step(kFrame);
        EXPECT_FALSE(Render().empty());
        ASSERT_TRUE(ShowsTheWholeFrame());
    }
}

// A turned opaque picture hides the turned art under it as an upright one does: a tile flying and
// turning with its letter under its mask (as a used letter button does), over a star that turns
// and fades under it and over a turned tile at rest, which it covers at first and then leaves. Every frame
// shows what a whole drawing gives, also against a whole drawing in which nothing is opaque (an
// alpha just under 1 draws at 255); and while the tile holds still, what changes under the mask
// is not redrawn where the mask hides it.
TEST_F(RetainedRenderTest, ATurnedOpaquePictureHidesWhatIsUnderIt) {
    engine::GameObject *tile = nullptr, *star = nullptr, *mask = nullptr;
    engine::Text* letter = nullptr;
    LoadScene("Scene", [&](engine::World& w) {
        AddBackground(w);
        star = &Place(w.Create("Star"), {-130, 230}, {230, 230});
        AddImage(*star, "art/star.svg", {0.6f, 0.9f, 1, 0.8f});
        auto& resting = Place(w.Create("Resting"), {-110, 170}, {200, 200});
        resting.localRotationZ = -20;
        AddImage(resting, "art/tile.svg", {0.5f, 0.8f, 0.9f, 1});
        auto& restingLetter =
            Place(resting.AddChild("Letter"), {0, 6}, {200, 200}).AddComponent<engine::Text>();
        restingLetter.text = "R";
        restingLetter.font = "fonts/Quicksand-Medium.ttf";
        restingLetter.fontSize = 110;
        restingLetter.color = {0.2f, 0.1f, 0.3f, 1};
        tile = &Place(w.Create("Tile"), {-150, 200}, {200, 200});
        tile->localRotationZ = 12;
        AddImage(*tile, "art/tile.svg", {0.95f, 0.55f, 0.2f, 1});
        letter = &Place(tile->AddChild("Letter"), {0, 6}, {200, 200}).AddComponent<engine::Text>();
        letter->text = "A";
        letter->font = "fonts/Quicksand-Medium.ttf";
        letter->fontSize = 110;
        letter->color = {0.2f, 0.1f, 0.3f, 1};
        mask = &Place(tile->AddChild("Mask"), {0, 0}, {200, 200});
        AddImage(*mask, "art/mask.svg", Color::White());
    });
    ASSERT_FALSE(Render().empty());
    ASSERT_TRUE(ShowsTheWholeFrame());
    auto& face = *mask->GetComponent<engine::Image>();
    for (int frame = 0; frame < 28; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const bool still = frame == 6 || frame == 7;
        if (!still) {
            tile->localRotationZ += 3.7f;
            tile->localPosition.x += 13.1f;
        }
        star->localRotationZ -= 2.3f;
        star->GetComponent<engine::Image>()->color.a = 0.8f - 0.02f * static_cast<float>(frame);
        if (frame == 7) letter->text = "B";
        mask->SetActive(frame < 12 || frame > 14);
        world->Step(kFrame);
        const std::vector<SDL_Rect> changed = Render();
        EXPECT_FALSE(changed.empty());
        ASSERT_TRUE(ShowsTheWholeFrame());
        // Nothing kept from an earlier frame (the tile at rest was laid out while covered) shows
        // where the flying tile has left.
        ASSERT_TRUE(ShowsAFirstDrawing());
        if (mask->activeSelf()) {
            face.color.a = 0.9999f;
            EXPECT_TRUE(ShowsTheWholeFrame());
            face.color.a = 1;
        }
        if (frame == 7) {
            // The star turned and the letter changed under the mask, which held still.
            const engine::Vec2 at =
                scene_->view().ToDevice({tile->localPosition.x, tile->localPosition.y});
            EXPECT_FALSE(Contains(changed, {static_cast<int>(at.x), static_cast<int>(at.y)}));
        }
    }
}

// Art turning under a popup keeps the screen under it drawn in a layer; letting that go while
// the window rests (SceneRenderer::Rest) changes no pixel of any frame before or after it: a
// still frame still draws nothing, the next turn redraws only around the ray, and the layer is
// made again once the turning runs on.
TEST_F(RetainedRenderTest, LettingTheLayerGoAtRestChangesNoPixel) {
    engine::GameObject* ray = nullptr;
    LoadScene("Scene", [&](engine::World& w) {
        AddBackground(w);
        AddImage(Place(w.Create("Tile"), {-200, 500}, {200, 200}), "art/tile.svg", Color::White());
        AddImage(Place(w.Create("Shade"), {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight}),
                 "", {0, 0, 0, 0.6f});
        ray = &Place(w.Create("Ray"), {0, 40}, {1150, 1150});
        AddImage(*ray, "art/ray.svg", Color::White());
        auto& panel = Place(w.Create("Panel"), {0, 0}, {800, 700});
        AddImage(panel, "art/panel.svg", Color::White());
        AddImage(Place(panel.AddChild("Star"), {0, 50}, {230, 230}), "art/star.svg",
                 Color::White());
    });
    ASSERT_FALSE(Render().empty());
    const auto turn = [&] {
        ray->localRotationZ += 2.3f;
        world->Step(kFrame);
        return Render();
    };
    // Rests with and without a layer held, and one right after the layer was made again.
    for (int rest = 0; rest < 3; ++rest) {
        SCOPED_TRACE("rest " + std::to_string(rest));
        for (int frame = 0; frame < 3; ++frame) {
            const std::vector<SDL_Rect> changed = turn();
            ASSERT_TRUE(ShowsTheWholeFrame()) << "frame " << frame;
            EXPECT_GT(Area(changed), 0);
            EXPECT_LT(Area(changed), static_cast<long>(kWidth) * kHeight / 2) << "frame " << frame;
        }
        EXPECT_TRUE(scene_->layered()) << "the screen under the turning ray is kept";
        scene_->Rest();
        if (rest == 1) scene_->Rest();  // twice in a row: nothing more to let go
        EXPECT_FALSE(scene_->layered());
        world->Step(kFrame);
        EXPECT_TRUE(Render().empty()) << "a still frame after the rest draws nothing";
        EXPECT_TRUE(ShowsTheWholeFrame());
    }
}

// A picture drawn stretched (its size animating) is drawn in one piece, with what changes over it,
// but only its own rectangle grows to hold it: a small change far from it stays a small rectangle
// of its own.
TEST_F(RetainedRenderTest, AStretchedPictureTakesOnlyItsOwnRectangleWhole) {
    engine::GameObject *slot = nullptr, *tile = nullptr, *bee = nullptr;
    LoadScene("Scene", [&](engine::World& w) {
        AddBackground(w);
        slot = &Place(w.Create("Slot"), {-300, 600}, {200, 200});
        AddImage(*slot, "art/slot.svg", Color::White());
        tile = &Place(w.Create("Tile"), {300, -600}, {150, 150});
        AddImage(*tile, "art/tile.svg", {0.9f, 0.6f, 0.3f, 1});
        // Over the slot's corner: the slot's cells and its are not one rectangle.
        bee = &Place(w.Create("Bee"), {-180, 700}, {90, 90});
        AddImage(*bee, "art/star.svg", Color::White());
    });
    ASSERT_FALSE(Render().empty());
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const float k = 1 - 0.09f * static_cast<float>(frame + 1);
        slot->localScale = {k, k, 1};
        tile->localPosition.x -= 6.3f;
        bee->localPosition.y -= 9.7f;
        world->Step(kFrame);
        const std::vector<SDL_Rect> changed = Render();
        ASSERT_TRUE(ShowsTheWholeFrame());
        // The slot's and the tile's rectangles, not the one around both (most of the window).
        EXPECT_GE(changed.size(), 2u);
        EXPECT_LT(Area(changed), static_cast<long>(kWidth) * kHeight / 8);
    }
}

// While a picture's size changes from frame to frame its raster comes from the ladder of sizes;
// once the size holds for a frame, or when the picture is drawn again after a frame without it,
// it is rasterised at its own size, as in a first frame.
TEST_F(RetainedRenderTest, ArtOfAChangingSizeTakesTheLadderUntilTheSizeHolds) {
    engine::GameObject* tile = nullptr;
    LoadScene("Scene", [&](engine::World& w) {
        tile = &Place(w.Create("Tile"), {0, 0}, {600, 600});
        AddImage(*tile, "art/tile.svg", Color::White());
    });
    // The whole frame as the reference renderer draws it frame after frame (ShowsTheWholeFrame
    // draws it there), and as a renderer that draws it for the first time does.
    auto scale = [&](float k) { tile->localScale = {k, k, 1}; };
    struct Step {
        const char* what;
        float scale;
        bool shown;
        bool ladder;  // drawn from the ladder, not at its own size
    };
    const Step steps[] = {
        {"first frame", 1, true, false},
        {"shrinking", 0.83f, true, true},
        {"still shrinking", 0.71f, true, true},
        {"held", 0.71f, true, false},
        {"held again", 0.71f, true, false},
        {"hidden", 0.71f, false, false},
        {"shown again at a new size", 0.62f, true, false},
        {"growing", 0.77f, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        scale(step.scale);
        tile->SetActive(step.shown);
        Render();
        EXPECT_TRUE(ShowsTheWholeFrame());
        const std::vector<uint32_t> drawn = Pixels(reference_), fresh = FirstDrawing();
        ASSERT_FALSE(fresh.empty());
        if (step.ladder)
            EXPECT_NE(drawn, fresh);
        else
            EXPECT_EQ(drawn, fresh);
    }
}

}  // namespace

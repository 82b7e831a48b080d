#pragma once
// Draws what the world holds, once per call, into the whole output of an SDL renderer: bars in a
// dark neutral colour, the design canvas letterboxed between them, and the object tree in drawing
// order (parent before children, later siblings on top), walking only objects active in hierarchy
// and drawing only live components: images and sprite renderers (art or plain, optionally
// rounded, rectangles, tinted by their colour) and text labels; each live component draws itself
// through the renderer's painter (Component::Draw). Images and labels under a button that is not
// interactable draw dimmed. Rotation, scale and mirroring come from each object's
// canvas transform.
//
// Feedback that changes nothing in the world: the pressable button under the pointer draws a
// little larger, the one held down a little smaller and darker, and the focused button (while the
// world shows the focus) larger with a two-tone frame around it, drawn over everything.
//
// Art and labels are rasterised at the device size they are drawn at. While that size changes
// from frame to frame (a scale tween), rasters are taken from a coarse ladder of sizes instead, so
// an animation does not rasterise anew every frame; once the size holds still the exact size is
// used again.
//
// A frame is first written down as a list of drawing operations, then carried out by its
// FrameDifference (platform/sdl/frame_difference.h): in a window drawn by SDL's software renderer,
// only what changed since the last frame; a GPU renderer draws every frame whole.

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/widgets.h"
#include "platform/engine/world.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/canvas_view.h"
#include "platform/sdl/frame_difference.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/text_painter.h"
#include "platform/sdl/texture_cache.h"

namespace frontend {

// The colour outside the canvas.
inline constexpr SDL_Color kBarColor{24, 24, 27, 255};
// The colour of the canvas where nothing is drawn.
inline constexpr SDL_Color kCanvasColor{0, 0, 0, 255};
// What a button that is not interactable multiplies its images and labels by.
inline constexpr engine::Color kDimmed{0.78f, 0.78f, 0.78f, 0.5f};
// Feedback: the drawing scale of a hovered or focused button and of a pressed one, and what a
// pressed button's images and labels are multiplied by.
inline constexpr float kHoverScale = 1.04f;
inline constexpr float kPressScale = 0.95f;
inline constexpr float kPressTint = 0.86f;

class SceneRenderer : private engine::Painter {
public:
    SceneRenderer(SDL_Renderer* renderer, std::string assetDir);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the tree over the output (the whole of it, or what changed since the last render)
    // and returns the device rectangles that changed, none when nothing did; the caller
    // presents them.
    const std::vector<SDL_Rect>& Render(const engine::World& world);
    // The next render draws the whole output (its pixels were lost, or shown elsewhere).
    void Invalidate() { frame_.Invalidate(); }
    // The output is to show the same pixels for a while: what is held only to draw the next
    // changes sooner is let go (FrameDifference::Rest).
    void Rest() { frame_.Rest(); }
    // Whether a layer of the frame difference is held (for tests and measuring).
    bool layered() const { return frame_.layered(); }
    // The large art of the first frame is read from and kept in `folder` between runs
    // (SpritePainter::KeepStartRasters).
    void KeepStartRasters(const std::string& folder) { sprites_.KeepStartRasters(folder); }
    // Whether only changed pixels are drawn (SDL's software renderer drawing into a window).
    bool retained() const { return frame_.retained(); }
    // The letterbox of the last render.
    const CanvasView& view() const { return view_; }

    using PendingTurn = frontend::PendingTurn;
    using DrawOp = frontend::DrawOp;

private:
    // Keeps SDL_ttf initialised for as long as the painters hold fonts.
    struct TtfSession {
        TtfSession();
        ~TtfSession();
    };

    void Visit(const engine::GameObject& object, const engine::Affine& parent,
               const engine::Button* button);
    // The painter, for the object being visited.
    void Picture(const engine::PictureLook& picture, const void* who) override;
    void Label(const engine::Text& label) override;
    void DrawPicture(const engine::GameObject& object, const engine::Affine& m,
                     const std::string& sprite, engine::Color color, float cornerRadius,
                     bool preserveAspect, const void* who);
    void DrawLabel(const engine::GameObject& object, const engine::Affine& m,
                   const engine::Text& label, bool dimmed);
    // Fills the object's rectangle (width x height, centred) with a plain colour when its
    // transform is upright; false when it is turned or mirrored (then it is drawn as a texture).
    bool FillRect(const engine::Affine& m, float width, float height, engine::Color color);
    // Draws `texture` over the local rectangle (left, bottom, width, height) of the transform;
    // in software, turned, it is turned by the game when `turnsAs` names its drawer.
    void Draw(SDL_Texture* texture, const engine::Affine& m, float left, float bottom, float width,
              float height, engine::Color color, bool snap, const SDL_Rect* opaque = nullptr,
              const void* turnsAs = nullptr);
    // The device rectangle within which turned art and textures are turned: the canvas.
    SDL_Rect TurnsVisibleIn() const;
    // The frame around the focused button, in canvas units outside its rectangle.
    void DrawFocusMark();
    // The raster size to use for `value` this frame (see the class comment).
    float Settle(const void* who, int channel, float value);
    // Writes down an operation (its clip is the current one).
    void Record(DrawOp op);
    // Turns the frame's turned art from the top down, each with what the opaque pictures over
    // it hide (turned ones included); drops what then draws nothing.
    void ResolveTurns();

    TtfSession ttf_;
    SDL_Renderer* renderer_;
    Assets assets_;
    TextureCache cache_;
    SpritePainter sprites_;
    TextPainter texts_;
    CanvasView view_;
    // The object being visited, its canvas transform and whether it draws dimmed.
    const engine::GameObject* object_ = nullptr;
    engine::Affine transform_{};
    bool dimmed_ = false;
    bool software_ = false;     // SDL's software renderer: turned art is turned by us
    bool pressedLook_ = false;  // the object being visited is under the pressed button
    // Feedback targets of this render, and where the focused button was drawn.
    const engine::Button* hovered_ = nullptr;
    const engine::Button* pressed_ = nullptr;
    const engine::Button* focused_ = nullptr;
    const engine::GameObject* focusObject_ = nullptr;
    engine::Affine focusTransform_{};
    // The raster sizes each drawer asked for in the frame it last drew in and in the one before,
    // kept from frame to frame (a drawer costs an allocation only in its first frame); drawers
    // not seen for kForgetSizesAfter frames are forgotten.
    struct Sizes {
        std::array<float, 2> before{}, now{};
        uint64_t frame = 0;       // the render that set `now`
        bool drewBefore = false;  // it drew in the render before that one too
    };
    std::unordered_map<const void*, Sizes> sizes_;
    uint64_t frames_ = 0;  // renders begun
    static constexpr uint64_t kForgetSizesAfter = 64;
    std::vector<SDL_Rect> hidden_;  // what the pictures over a turned one hide, kept for reuse
    // The frame being written down, and what carries it out.
    std::vector<DrawOp> ops_;
    SDL_Rect clip_{};  // the current clip while the frame is written down
    SDL_Rect output_{};
    FrameDifference frame_;
};

// The smallest step of the raster ladder (2^(k/8)) that is at least `value`.
float LadderCeil(float value);

}  // namespace frontend

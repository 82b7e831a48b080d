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
// A frame is first written down as a list of drawing operations, then carried out. In a window
// drawn by SDL's software renderer, whose pixels stay from one frame to the next, only what
// changed is drawn again: the operations are compared with the last frame's, and only the cells
// (ChangedRegion) where those that differ draw are redrawn (every operation that touches them,
// clipped to them) and shown.
// A frame in which nothing changed draws and shows nothing. When the first operations stay the
// same while a later one changes frame after frame (the screen under a popup whose ray turns),
// what they draw is kept in one window-sized layer and copied instead of drawn again. The pixels
// are those a full redraw gives; Invalidate forces one. A GPU renderer draws every frame whole.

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
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the tree over the output (the whole of it, or what changed since the last render)
    // and returns the device rectangles that changed, none when nothing did; the caller
    // presents them.
    const std::vector<SDL_Rect>& Render(const engine::World& world);
    // The next render draws the whole output (its pixels were lost, or shown elsewhere).
    void Invalidate() { invalid_ = true; }
    // Whether only changed pixels are drawn (SDL's software renderer drawing into a window).
    bool retained() const { return retained_; }
    // The letterbox of the last render.
    const CanvasView& view() const { return view_; }

    // Turned art, turned when the frame's operations are all known (SpritePainter::Turned).
    struct PendingTurn {
        const void* who;
        std::string sprite;
        int width, height;
        float degrees;
        engine::Vec2 centre;
        SDL_Rect visible;
    };
    // One drawing operation: a texture copied (texture set) or a plain fill (texture null).
    struct DrawOp {
        SDL_Texture* texture = nullptr;
        uint64_t serial = 0;  // the texture's pixels (TextureSerial)
        SDL_Rect from{};      // source rectangle; empty for the whole texture
        SDL_FRect to{};
        double angle = 0;  // degrees clockwise about `pivot` (relative to `to`), if turning
        SDL_FPoint pivot{};
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        bool turning = false;  // drawn through SDL's turning copy (which also mirrors)
        SDL_Color color{};     // colour and alpha modulation, or the fill colour
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Rect clip{};    // device clip rectangle
        SDL_Rect bounds{};  // the device pixels it can touch, within the clip
        bool exact = true;  // clipping it anywhere gives the same pixels inside the clip
        // Where within its bounds it can draw anything, when that is known more finely (the
        // parts of a turned picture that are not transparent); empty: all of its bounds.
        std::vector<SDL_Rect> cover;
        SDL_Rect opaque{};  // device pixels it covers with opaque ones, within its bounds
        // Turned art whose texture is made when the frame is carried out (then set above).
        std::shared_ptr<const PendingTurn> turn;
    };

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
    // Draws `texture` over the local rectangle (left, bottom, width, height) of the transform.
    void Draw(SDL_Texture* texture, const engine::Affine& m, float left, float bottom, float width,
              float height, engine::Color color, bool snap, const SDL_Rect* opaque = nullptr);
    // The frame around the focused button, in canvas units outside its rectangle.
    void DrawFocusMark();
    // The raster size to use for `value` this frame (see the class comment).
    float Settle(const void* who, int channel, float value);
    // Writes down an operation (its clip is the current one).
    void Record(DrawOp op);
    // Turns the frame's turned art, each with what the opaque pictures over it hide.
    void ResolveTurns();
    // Carries out the frame's operations where they changed and sets changed_.
    void Carry(const SDL_Rect& output);
    // Carries out `ops[from, to)` clipped to `area`.
    void Replay(size_t from, size_t to, const SDL_Rect& area);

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
    std::unordered_map<const void*, std::array<float, 2>> previous_, current_;
    // The frame being written down, the last one carried out, and the first operations of a
    // frame that `layer_` holds drawn.
    std::vector<DrawOp> ops_, last_, layerOps_;
    SDL_Rect clip_{};  // the current clip while the frame is written down
    SDL_Rect output_{};
    std::vector<SDL_Rect> changed_;
    SDL_Texture* layer_ = nullptr;
    size_t lastPrefix_ = 0;  // how many operations the last frame shared with the one before
    bool retained_ = false;
    bool invalid_ = true;
};

// Whether two operations draw the same pixels (everything but what is derived from them).
bool SameOp(const SceneRenderer::DrawOp& a, const SceneRenderer::DrawOp& b);

// The side, in device pixels, of the cells a changed region is made of.
inline constexpr int kRegionCell = 16;
// Where `now` draws differently from `before`, within `output`: every cell of a grid of
// kRegionCell-pixel squares that an operation which changed draws in, before or after
// (operations in the same places are compared in pairs; otherwise all but the common first and
// last ones count as changed), less the cells an unchanged operation drawn after every change
// covers with opaque pixels, and every cell of each inexact operation that touches one of
// those. Returned as rectangles that do not overlap (runs of cells along each row of cells, rows
// with the same runs merged; the one rectangle around them all when an inexact operation is in
// it, so that it is drawn in one piece), clipped to the output; none when nothing changed.
std::vector<SDL_Rect> ChangedRegion(const std::vector<SceneRenderer::DrawOp>& before,
                                    const std::vector<SceneRenderer::DrawOp>& now,
                                    const SDL_Rect& output);

// The smallest step of the raster ladder (2^(k/8)) that is at least `value`.
float LadderCeil(float value);

}  // namespace frontend

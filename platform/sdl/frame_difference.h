#pragma once
// The frame difference: a frame is written down as a list of drawing operations (DrawOp), then
// carried out into an SDL renderer's output. Where the output keeps its pixels from one frame to
// the next (SDL's software renderer drawing into a window), only what changed is drawn again: the
// operations are compared with the last frame's, and only the cells (ChangedRegion) where those
// that differ draw are redrawn (every operation that touches them, clipped to them) and shown. A
// frame in which nothing changed draws and shows nothing. When the first operations stay the
// same while a later one changes frame after frame (the screen under a popup whose ray turns),
// what they draw is kept in one window-sized layer and copied instead of drawn again. The pixels
// are those a full redraw gives; Invalidate forces one. Elsewhere every frame is drawn whole.

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/sdl/modulated_blend.h"

namespace frontend {

// Turned art, or a turned texture drawn at its own size (a label), turned when the frame's
// operations are all known (SpritePainter::Turned, SpritePainter::TurnedTexture).
struct PendingTurn {
    const void* who;
    std::string sprite;  // the art; empty for a texture
    int width, height;
    float degrees;
    engine::Vec2 centre;
    SDL_Rect visible;
    SDL_Texture* texture = nullptr;  // the texture to turn, for a texture
    bool hides = false;  // drawn at full alpha: what it turns opaque hides what lies under it
};
// Turned pixels made only where they are drawn (SpritePainter's turned art): blended straight
// into the window's pixels where the frame difference draws there itself, instead of being
// written into their texture and read back; written into the texture before anything else
// draws it.
class TurnedPixels {
public:
    // Blends the pixels that lie inside `clip` over `window`, the texture's top left at `at`,
    // giving what BlendPlain gives from the filled texture; false, drawing nothing, when the
    // pixels or the window are not of the formats it takes.
    virtual bool BlendOver(const PixelRows& window, SDL_Point at, const SDL_Rect& clip) = 0;
    // Makes the texture hold the pixels (at once, when it does already); false when its pixels
    // cannot be written, and it is not to be drawn.
    virtual bool Fill() = 0;

protected:
    ~TurnedPixels() = default;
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
    // The texture's pixels, when they are made only where they are drawn; valid while the frame
    // is carried out.
    TurnedPixels* turned = nullptr;
};

// Whether two operations draw the same pixels (everything but what is derived from them).
bool SameOp(const DrawOp& a, const DrawOp& b);

// The side, in device pixels, of the cells a changed region is made of.
inline constexpr int kRegionCell = 16;
// Where `now` draws differently from `before`, within `output`: every cell of a grid of
// kRegionCell-pixel squares that an operation which changed draws in, before or after
// (operations in the same places are compared in pairs; otherwise all but the common first and
// last ones count as changed), less the cells an unchanged operation drawn after every change
// covers with opaque pixels, and every cell of each inexact operation that touches one of
// those. Returned as rectangles that do not overlap (runs of cells along each row of cells, rows
// with the same runs merged), clipped to the output, with each inexact operation in it wholly
// inside one of them, so that it is drawn in one piece (the rectangles it touches, and any box
// that then meets them, become the one box around them all); none when nothing changed.
std::vector<SDL_Rect> ChangedRegion(const std::vector<DrawOp>& before,
                                    const std::vector<DrawOp>& now, const SDL_Rect& output);
// The same into `rects`, with `grid` for the cells: buffers kept from frame to frame.
void ChangedRegion(const std::vector<DrawOp>& before, const std::vector<DrawOp>& now,
                   const SDL_Rect& output, std::vector<uint8_t>& grid,
                   std::vector<SDL_Rect>& rects);

// Carries frames out into one renderer's output, keeping the last frame's operations (and, while
// a change runs over an unchanged start of the list, the layer that holds that start drawn) to
// draw only what differs when the output is retained; otherwise draws each frame whole.
class FrameDifference {
public:
    // `retained`: the output keeps its pixels between frames, so only changes are drawn.
    FrameDifference(SDL_Renderer* renderer, bool retained);
    ~FrameDifference();
    FrameDifference(const FrameDifference&) = delete;
    FrameDifference& operator=(const FrameDifference&) = delete;

    // Carries out the frame's operations `ops` where they changed and returns the device
    // rectangles that changed; `ops` is left holding an earlier frame's operations.
    const std::vector<SDL_Rect>& Carry(std::vector<DrawOp>& ops, const SDL_Rect& output);
    // The next frame draws the whole output.
    void Invalidate() { invalid_ = true; }
    // The output is to stay as it is for a while: the layer that holds the first operations
    // drawn (a window's worth of pixels) is let go, and made again once a change runs over an
    // unchanged start two frames running. What the frames show does not change.
    void Rest();
    // Whether such a layer is held.
    bool layered() const { return layer_ != nullptr; }
    bool retained() const { return retained_; }

private:
    // Carries out `ops[from, to)` clipped to `area`.
    void Replay(const std::vector<DrawOp>& ops, size_t from, size_t to, const SDL_Rect& area);
    // The window surface's pixels when the renderer draws into them one for one; none otherwise.
    PixelRows WindowPixels() const;
    // Draws a blended copy into `window_` within `clip` itself (BlendModulated or BlendPlain:
    // the renderer's pixels, several times faster); false when it is not such a copy, its
    // pixels are of a kind those do not take, or its texture's pixels cannot be read, and the
    // renderer is to draw it.
    bool BlendedHere(const DrawOp& op, const SDL_Rect& clip);
    // Draws turned pixels made where they are drawn (DrawOp::turned) into `window_` within
    // `clip` itself, unmade in their texture; false when the copy is not a plain blend at the
    // texture's own size or they cannot be blended so, and the texture is to be filled.
    bool TurnedHere(const DrawOp& op, const SDL_Rect& clip);

    SDL_Renderer* renderer_;
    // The last frame carried out, and the first operations of a frame that `layer_` holds drawn.
    std::vector<DrawOp> last_, layerOps_;
    std::vector<SDL_Rect> changed_;
    std::vector<uint8_t> cells_;  // the changed region's grid, kept for reuse
    SDL_Texture* layer_ = nullptr;
    PixelRows window_;       // while a frame is drawn in the window: its pixels (WindowPixels)
    size_t lastPrefix_ = 0;  // how many operations the last frame shared with the one before
    bool retained_;
    bool invalid_ = true;
};

}  // namespace frontend

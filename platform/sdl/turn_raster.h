#pragma once
// Turning a raster in software. Each output pixel samples the upright picture bilinearly, in
// premultiplied alpha, at the point that turns onto the pixel's centre, so a picture that only
// rotates is rasterised once and then turned every frame for a small part of what rasterising it
// anew costs (or SDL turning it in software). A turn by a multiple of 90 degrees moves pixels
// exactly; anywhere else the result is what a GPU's linear filtering of the same raster shows.

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace frontend {

class TurnableRaster {
public:
    // Copies the pixels of `upright` (32 bits a pixel, with alpha) inside a transparent border.
    explicit TurnableRaster(const SDL_Surface& upright);

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel format of the picture and of what Turn writes.
    Uint32 format() const { return format_; }

    // Writes the part `part` of the picture turned by `degrees` (clockwise on screen) about its
    // centre into `out`: the turned picture lies centred on a canvas the size of its turned bounds
    // (TurnedBounds), and `part` is a rectangle of that canvas. `out` holds pixels of format()
    // with `outPitch` bytes a row, at least `part.w` x `part.h` of them; pixels the picture does
    // not cover are transparent. `out` must be transparent outside the rectangles `covered`
    // holds on entry (what the last turn into it drew; none for a cleared `out`), and on return
    // `covered` holds rectangles, not overlapping, outside which every pixel of `out` is. Blocks
    // of `out` wholly inside one of the `hidden` rectangles (of `out`) may be left transparent.
    // The blocks, kBlock pixels a side, lie on a grid through the point `grid` of `out`: where
    // `out` lies in a frame drawn in cells of that size, a grid on the frame's keeps the
    // rectangles `covered` reports to the fewest cells.
    void Turn(float degrees, const SDL_Rect& part, void* out, int outPitch,
              std::vector<SDL_Rect>& covered, const std::vector<SDL_Rect>& hidden = {},
              SDL_Point grid = {0, 0}) const;

    // The largest rectangle of the upright picture whose pixels are all fully opaque (alpha
    // 255); empty when there is none.
    const SDL_Rect& opaqueCore() const { return core_; }
    // A rectangle of `part` (relative to it, as Turn's `out`) every pixel of which a turn by
    // `degrees` into `part` makes fully opaque, unless the pixel's block lies wholly inside
    // one of the turn's `hidden` rectangles; empty when there is none. It is a rectangle
    // inscribed in the turned opaque core, shrunk so that each of its pixels samples four texels
    // of the core: their mix is alpha 255 exactly.
    SDL_Rect OpaqueWhenTurned(float degrees, const SDL_Rect& part) const;

    static constexpr int kBlock = 16;  // output pixels a side of a block tested at once

    // A turn laid out once (Lay) and drawn wherever it is wanted: into a picture of its own
    // (Write) or straight over other pixels (Blend), the very pixels Turn gives either way.
    class Layout {
    public:
        // Where in the part the turn has pixels that are not transparent, as Turn reports it.
        const std::vector<SDL_Rect>& covered() const { return covered_; }
        // Whether every block it left out as hidden lies wholly inside one of `hidden`: then it
        // draws what a layout of the same turn with those hidden would wherever that shows.
        bool StillHidden(const std::vector<SDL_Rect>& hidden) const;
        // Where in the part every pixel of the turn is fully opaque, block by block (runs along
        // a row of blocks joined); blocks left out as hidden are not among them.
        const std::vector<SDL_Rect>& opaque() const { return opaque_; }

    private:
        friend class TurnableRaster;
        struct Row {  // a row's first source point and the pixels whose samples touch the picture
            double x, y;
            int first, end;
        };
        struct Block {  // a block that draws, over flat squares of one colour or sampled
            SDL_Rect r;
            uint32_t colour;
            bool flat;
        };
        double c_ = 1, s_ = 0;
        int32_t stepX_ = 0, stepY_ = 0;
        std::vector<Row> rows_;
        std::vector<Block> blocks_;  // row of blocks by row of blocks, from the top
        std::vector<SDL_Rect> covered_;
        std::vector<SDL_Rect> hidden_;  // the blocks left out as hidden
        std::vector<SDL_Rect> opaque_;
        std::vector<int8_t> groups_;  // Lay's buffer: which groups of blocks hold anything
    };
    // Lays out the turn Turn makes with these arguments into `layout` (its buffers reused).
    void Lay(float degrees, const SDL_Rect& part, const std::vector<SDL_Rect>& hidden,
             SDL_Point grid, Layout& layout) const;
    // Writes a layout's pixels into `out` as Turn does, `covered` saying on entry what of `out`
    // is to be cleared first and on return what the layout covers.
    void Write(const Layout& layout, void* out, int outPitch, std::vector<SDL_Rect>& covered) const;
    // Blends `count` pixels of format() over `count` of a target, as a copy of them would be,
    // leaving the target as it is wherever a pixel is transparent.
    using RowBlend = void (*)(const uint32_t* source, uint32_t* target, int count);
    // Blends the layout's pixels inside `within` (a rectangle of the part, as Turn's `out`) with
    // `blend` over `target`, which holds the part's pixel (0, 0) with `targetPitch` bytes a row:
    // what blending Write's picture over it there gives, without the picture.
    void Blend(const Layout& layout, const SDL_Rect& within, void* target, int targetPitch,
               RowBlend blend) const;

private:
    // Where the output pixels of a turn into `part` sample the padded copy (see Source).
    struct Mapping {
        double c, s;              // the turn's cosine and sine
        double originX, originY;  // the centre of the part's first pixel, about the canvas's centre
        double halfWidth, halfHeight;
        // The source point (texel index units, in the padded copy) under the centre of output
        // pixel (px, py) of the part: the inverse turn of that centre.
        double X(double px, double py) const {
            return (originX + px) * c + (originY + py) * s + halfWidth + 0.5;
        }
        double Y(double px, double py) const {
            return -(originX + px) * s + (originY + py) * c + halfHeight + 0.5;
        }
    };
    Mapping Map(float degrees, const SDL_Rect& part) const;
    // Samples pixels [from, end) of row `py` of a sampled block into `out` (its first pixel
    // first), leaving those over empty squares as they are.
    void Sample(const Layout& layout, int py, int from, int end, uint32_t* out) const;

    static constexpr int kCell = 4;  // texels a side of an occupancy cell
    enum Square : uint8_t { kEmpty, kFlat, kMixed };
    // Whether any texel of the padded copy in x0..x1, y0..y1 (inclusive) is not transparent.
    bool Occupied(int x0, int y0, int x1, int y1) const;
    // Whether every 2 x 2 square of texels starting in x0..x1, y0..y1 (inclusive) is four equal
    // texels that are not transparent: then every sample there is that one colour.
    bool Flat(int x0, int y0, int x1, int y1) const;
    // Whether every texel of the padded copy in x0..x1, y0..y1 (inclusive) is fully opaque.
    bool Solid(int x0, int y0, int x1, int y1) const;
    // Whether every cell of `table` (a summed-area table of cells) under x0..x1, y0..y1 is
    // marked; false for a range reaching past the picture's texels.
    bool AllCells(const std::vector<uint32_t>& table, int x0, int y0, int x1, int y1) const;
    // The texel at index `at` of the padded copy.
    uint32_t Texel(size_t at) const {
        return indices_.empty() ? pixels_[guard_ + at] : palette_[indices_[guard_ + at]];
    }

    int width_ = 0;
    int height_ = 0;
    SDL_Rect core_{0, 0, 0, 0};  // opaqueCore()
    int alphaShift_ = 24;
    Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
    // The padded copy, (width + 2) x (height + 2) with a transparent border around. A picture of
    // at most 255 colours besides transparency (most art) is kept as a byte a texel indexing
    // `palette_`, 0 for every transparent texel: a quarter of the bytes a turn reads, which is
    // what a turn's time goes on. Any other is kept as its texels in `pixels_`, with `squares_`
    // saying per texel what the 2 x 2 square it starts holds: kEmpty, kFlat (four equal texels,
    // not transparent) or kMixed.
    // Each array holds the padded copy after `guard_` transparent texels, with as many after it.
    size_t guard_ = 0;
    std::vector<uint8_t> indices_;
    std::vector<uint32_t> palette_;
    std::vector<uint32_t> pixels_;
    std::vector<uint8_t> squares_;
    int cellsWide_ = 0;
    // Summed-area tables over cells of kCell x kCell texels, with a zero row and column: of the
    // cells holding a texel that is not transparent, and of those whose squares are all flat.
    std::vector<uint32_t> occupancy_;
    std::vector<uint32_t> flat_;
    std::vector<uint32_t> solid_;  // of the cells whose texels are all fully opaque
};

}  // namespace frontend

#include "platform/sdl/turn_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

#include "platform/sdl/device_rect.h"
#include "platform/sdl/sprite_painter.h"

namespace frontend {

namespace {

// Sample positions are kept in 16.16 fixed point; weights use the top 8 bits of the fraction.
constexpr int kFractionBits = 16;
constexpr double kOne = 1 << kFractionBits;

// `v` in 16.16 fixed point, rounded to the nearest step.
int32_t Fixed(double v) { return static_cast<int32_t>(v * kOne + (v >= 0 ? 0.5 : -0.5)); }

// The steps t (0 <= t < count) for which start + t * step lies strictly inside (low, high), as
// [first, end); empty when there are none.
void InsideRange(double start, double step, double low, double high, int count, int& first,
                 int& end) {
    double lo = -INFINITY, hi = INFINITY;
    if (step == 0) {
        if (!(start > low && start < high)) lo = hi = 0;
    } else {
        double a = (low - start) / step, b = (high - start) / step;
        lo = std::min(a, b);
        hi = std::max(a, b);
    }
    first = static_cast<int>(std::clamp(std::floor(lo) + 1, 0.0, static_cast<double>(count)));
    end = static_cast<int>(std::clamp(std::ceil(hi), 0.0, static_cast<double>(count)));
    if (end < first) end = first;
}

// The bilinear mix of four texels with fractions fx, fy (0..255) towards t10 and t01, each
// colour byte weighted by its texel's alpha (premultiplied); the alpha byte is at `shift`.
[[gnu::noinline]] uint32_t Mix(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx,
                               uint32_t fy, int shift) {
    // The weights sum to 65536, so every sum below fits 32 bits.
    const uint32_t wa[4] = {(256 - fx) * (256 - fy) * ((t00 >> shift) & 0xFF),
                            fx * (256 - fy) * ((t10 >> shift) & 0xFF),
                            (256 - fx) * fy * ((t01 >> shift) & 0xFF),
                            fx * fy * ((t11 >> shift) & 0xFF)};
    const uint32_t alpha = wa[0] + wa[1] + wa[2] + wa[3];
    if (alpha == 0) return 0;
    const float inverse = 1.f / static_cast<float>(alpha);
    uint32_t v = ((alpha + (1u << 15)) >> 16) << shift;
    for (int ch = 0; ch < 32; ch += 8) {
        if (ch == shift) continue;
        const uint32_t sum = wa[0] * ((t00 >> ch) & 0xFF) + wa[1] * ((t10 >> ch) & 0xFF) +
                             wa[2] * ((t01 >> ch) & 0xFF) + wa[3] * ((t11 >> ch) & 0xFF);
        const auto value = static_cast<uint32_t>(static_cast<float>(sum) * inverse + 0.5f);
        v |= std::min<uint32_t>(value, 255) << ch;
    }
    return v;
}

// The texels of a picture kept as themselves, with what each texel's 2 x 2 square holds.
struct PlainTexels {
    const uint32_t* texels;
    const uint8_t* squares;
    size_t stride;
    uint8_t Square(size_t at) const { return squares[at]; }
    uint32_t operator[](size_t at) const { return texels[at]; }
};

// The texels of a picture kept as indices into its palette, 0 for transparency: a square's kind
// is read from its four indices (two equal indices are two equal texels).
struct IndexedTexels {
    const uint8_t* indices;
    const uint32_t* palette;
    size_t stride;
    uint8_t Square(size_t at) const {
        // Each row's two indices in one load.
        uint16_t upper, lower;
        std::memcpy(&upper, indices + at, 2);
        std::memcpy(&lower, indices + at + stride, 2);
        if ((upper | lower) == 0) return 0;
        return upper == lower && (upper & 0xFF) == upper >> 8 ? 1 : 2;
    }
    uint32_t operator[](size_t at) const { return palette[indices[at]]; }
};

// Samples `count` pixels into `out`, the first at source point (sx, sy) of the padded texels
// (16.16 fixed point), each next one a step further. A texel's square (0 nothing, 1 four equal
// texels, 2 anything else) decides: samples in empty squares are left as they are, those in flat
// ones take the square's colour.
template <class Texels>
void SampleSpan(const Texels& texels, int shift, int32_t sx, int32_t sy, int32_t stepX,
                int32_t stepY, uint32_t* out, int count) {
    const size_t stride = texels.stride;
    for (int i = 0; i < count; ++i, sx += stepX, sy += stepY) {
        const size_t at = static_cast<size_t>(sy >> kFractionBits) * stride +
                          static_cast<size_t>(sx >> kFractionBits);
        const uint8_t square = texels.Square(at);
        if (square == 0) continue;
        out[i] = square == 1 ? texels[at]
                             : Mix(texels[at], texels[at + 1], texels[at + stride],
                                   texels[at + stride + 1], (sx >> (kFractionBits - 8)) & 0xFF,
                                   (sy >> (kFractionBits - 8)) & 0xFF, shift);
    }
}

// The palette of the texels that are not transparent (alpha under `alphaMask` not zero) and each
// texel's index into it, 0 for a transparent one; false when they hold more than 255 colours.
bool Index(const std::vector<uint32_t>& texels, uint32_t alphaMask, std::vector<uint32_t>& palette,
           std::vector<uint8_t>& indices) {
    palette.assign(1, 0);
    indices.assign(texels.size(), 0);
    // An open-addressed table of the colours met, twice the palette's size at most.
    constexpr size_t kSlots = 512;
    std::vector<uint32_t> colours(kSlots, 0);
    std::vector<uint8_t> slots(kSlots, 0);  // index into the palette; 0: free
    uint32_t last = 0;
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint32_t v = texels[i];
        if (!(v & alphaMask)) continue;
        if (v != last) {
            size_t slot = (v * 2654435761u) >> 23;  // the top 9 bits of a multiplicative hash
            while (slots[slot] && colours[slot] != v) slot = (slot + 1) % kSlots;
            if (!slots[slot]) {
                if (palette.size() == 256) return false;
                colours[slot] = v;
                slots[slot] = static_cast<uint8_t>(palette.size());
                palette.push_back(v);
            }
            last = v;
            lastIndex = slots[slot];
        }
        indices[i] = lastIndex;
    }
    palette.resize(256, 0);  // any byte indexes it
    return true;
}

// A summed-area table, with a zero row and column, of `marked` (cellsWide x cellsHigh).
std::vector<uint32_t> Summed(const std::vector<uint8_t>& marked, int cellsWide, int cellsHigh) {
    const size_t row = static_cast<size_t>(cellsWide) + 1;
    std::vector<uint32_t> table(row * (static_cast<size_t>(cellsHigh) + 1), 0);
    for (int y = 1; y <= cellsHigh; ++y)
        for (int x = 1; x <= cellsWide; ++x)
            table[y * row + x] = marked[static_cast<size_t>(y - 1) * cellsWide + x - 1] +
                                 table[(y - 1) * row + x] + table[y * row + x - 1] -
                                 table[(y - 1) * row + x - 1];
    return table;
}

// Whether `block` lies wholly inside one of `rects`.
bool Inside(const SDL_Rect& block, const std::vector<SDL_Rect>& rects) {
    return std::any_of(rects.begin(), rects.end(), [&](const SDL_Rect& r) {
        return r.x <= block.x && r.y <= block.y && r.x + r.w >= block.x + block.w &&
               r.y + r.h >= block.y + block.h;
    });
}

// The largest rectangle (by area) of texels whose alpha byte, at `shift`, is 255, in the
// width x height picture held at (1, 1) of `texels` (`stride` a row), in the picture's
// coordinates: for each row, the run of opaque texels above each column makes a histogram whose
// largest rectangle a stack finds in one pass.
SDL_Rect LargestOpaque(const std::vector<uint32_t>& texels, size_t stride, int width, int height,
                       int shift) {
    SDL_Rect best{0, 0, 0, 0};
    long bestArea = 0;
    std::vector<int> runs(static_cast<size_t>(width) + 1, 0);  // a zero past the last column
    std::vector<int> starts;
    starts.reserve(static_cast<size_t>(width) + 1);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = &texels[(static_cast<size_t>(y) + 1) * stride + 1];
        for (int x = 0; x < width; ++x)
            runs[x] = ((row[x] >> shift) & 0xFF) == 0xFF ? runs[x] + 1 : 0;
        starts.clear();
        for (int x = 0; x <= width; ++x) {
            while (!starts.empty() && runs[starts.back()] >= runs[x]) {
                const int h = runs[starts.back()];
                starts.pop_back();
                const int left = starts.empty() ? 0 : starts.back() + 1;
                if (const long area = static_cast<long>(h) * (x - left); area > bestArea) {
                    bestArea = area;
                    best = {left, y - h + 1, x - left, h};
                }
            }
            starts.push_back(x);
        }
    }
    return best;
}

// The largest rectangle, upright, inside a width x height one turned by `radians` about its
// centre (centred on that centre): its width and height.
void InscribedUpright(double width, double height, double radians, double& outWidth,
                      double& outHeight) {
    const double s = std::abs(std::sin(radians)), c = std::abs(std::cos(radians));
    const bool wide = width >= height;
    const double longer = wide ? width : height, shorter = wide ? height : width;
    if (shorter <= 2 * s * c * longer || std::abs(s - c) < 1e-10) {
        // Two corners touch the longer sides; the box is as tall as the shorter side allows.
        const double half = shorter / 2;
        outWidth = wide ? half / s : half / c;
        outHeight = wide ? half / c : half / s;
    } else {
        // All four corners touch the sides.
        const double cos2 = c * c - s * s;
        outWidth = (width * c - height * s) / cos2;
        outHeight = (height * c - width * s) / cos2;
    }
}

}  // namespace

TurnableRaster::TurnableRaster(const SDL_Surface& upright)
    : width_(upright.w),
      height_(upright.h),
      alphaShift_(upright.format->Ashift),
      format_(upright.format->format),
      pixels_(static_cast<size_t>(upright.w + 2) * static_cast<size_t>(upright.h + 2), 0) {
    const auto* src = static_cast<const uint8_t*>(upright.pixels);
    const size_t stride = static_cast<size_t>(width_) + 2;
    for (int y = 0; y < height_; ++y)
        std::memcpy(&pixels_[(y + 1) * stride + 1], src + static_cast<ptrdiff_t>(y) * upright.pitch,
                    static_cast<size_t>(width_) * 4);
    // What each texel's 2 x 2 square holds: kept with the texels, or read from the indices.
    const uint32_t alphaMask = 0xFFu << alphaShift_;
    squares_.assign(pixels_.size(), kEmpty);
    for (int y = 0; y + 1 < height_ + 2; ++y)
        for (int x = 0; x + 1 < width_ + 2; ++x) {
            const uint32_t* top = &pixels_[y * stride + x];
            if (!((top[0] | top[1] | top[stride] | top[stride + 1]) & alphaMask)) continue;
            const bool flat =
                top[0] == top[1] && top[0] == top[stride] && top[0] == top[stride + 1];
            squares_[y * stride + x] = flat ? kFlat : kMixed;
        }
    // Which cells hold a texel that is not transparent, and which only flat squares.
    cellsWide_ = (width_ + 2 + kCell - 1) / kCell;
    const int cellsHigh = (height_ + 2 + kCell - 1) / kCell;
    std::vector<uint8_t> occupied(static_cast<size_t>(cellsWide_) * cellsHigh, 0);
    std::vector<uint8_t> flat(occupied.size(), 1), solid(occupied.size(), 1);
    for (int y = 0; y < height_ + 2; ++y)
        for (int x = 0; x < width_ + 2; ++x) {
            const size_t cell = static_cast<size_t>(y / kCell) * cellsWide_ + x / kCell;
            const uint32_t texel = pixels_[y * stride + x];
            if (texel & alphaMask) occupied[cell] = 1;
            if ((texel & alphaMask) != alphaMask) solid[cell] = 0;
            if (squares_[y * stride + x] != kFlat) flat[cell] = 0;
        }
    core_ = LargestOpaque(pixels_, stride, width_, height_, alphaShift_);
    occupancy_ = Summed(occupied, cellsWide_, cellsHigh);
    flat_ = Summed(flat, cellsWide_, cellsHigh);
    solid_ = Summed(solid, cellsWide_, cellsHigh);
    if (Index(pixels_, alphaMask, palette_, indices_)) {
        pixels_ = {};
        squares_ = {};
    } else {
        palette_ = {};
        indices_ = {};
    }
    // A sample within a rounding step of the picture's edge may start a texel outside the padded
    // copy (the fixed-point steps drift by under 1 / 4096 of a texel): it reads the transparent
    // guard instead of memory that is not the picture's.
    guard_ = 2 * stride + 2;
    auto guarded = [&](auto& texels) {
        std::remove_reference_t<decltype(texels)> wider(texels.size() + 2 * guard_, 0);
        std::copy(texels.begin(), texels.end(), wider.begin() + static_cast<ptrdiff_t>(guard_));
        texels.swap(wider);
    };
    if (indices_.empty()) {
        guarded(pixels_);
        guarded(squares_);
    } else {
        guarded(indices_);
    }
}

bool TurnableRaster::Occupied(int x0, int y0, int x1, int y1) const {
    x0 = std::max(x0, 0) / kCell;
    y0 = std::max(y0, 0) / kCell;
    x1 = std::min(x1, width_ + 1) / kCell + 1;
    y1 = std::min(y1, height_ + 1) / kCell + 1;
    if (x0 >= x1 || y0 >= y1) return false;
    const size_t row = static_cast<size_t>(cellsWide_) + 1;
    auto at = [&](int x, int y) { return occupancy_[static_cast<size_t>(y) * row + x]; };
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0) != 0;
}

bool TurnableRaster::Flat(int x0, int y0, int x1, int y1) const {
    return AllCells(flat_, x0, y0, x1, y1);
}

bool TurnableRaster::Solid(int x0, int y0, int x1, int y1) const {
    return AllCells(solid_, x0, y0, x1, y1);
}

bool TurnableRaster::AllCells(const std::vector<uint32_t>& table, int x0, int y0, int x1,
                              int y1) const {
    if (x0 < 0 || y0 < 0 || x1 > width_ || y1 > height_ || x0 > x1 || y0 > y1) return false;
    const int cx0 = x0 / kCell, cy0 = y0 / kCell, cx1 = x1 / kCell + 1, cy1 = y1 / kCell + 1;
    const size_t row = static_cast<size_t>(cellsWide_) + 1;
    auto at = [&](int x, int y) { return table[static_cast<size_t>(y) * row + x]; };
    const uint32_t cells = static_cast<uint32_t>((cx1 - cx0) * (cy1 - cy0));
    return at(cx1, cy1) - at(cx0, cy1) - at(cx1, cy0) + at(cx0, cy0) == cells;
}

TurnableRaster::Mapping TurnableRaster::Map(float degrees, const SDL_Rect& part) const {
    int fullWidth = 0, fullHeight = 0;
    TurnedBounds(width_, height_, degrees, fullWidth, fullHeight);
    const double radians = degrees * std::numbers::pi / 180;
    // Multiples of 90 degrees turn pixel centres onto pixel centres exactly.
    double c = std::cos(radians), s = std::sin(radians);
    if (std::abs(c) < 1e-9) c = 0;
    if (std::abs(s) < 1e-9) s = 0;
    return {c,
            s,
            part.x + 0.5 - fullWidth / 2.0,
            part.y + 0.5 - fullHeight / 2.0,
            width_ / 2.0,
            height_ / 2.0};
}

SDL_Rect TurnableRaster::OpaqueWhenTurned(float degrees, const SDL_Rect& part) const {
    // A pixel whose source point (sx, sy) lies in [x0 + 1, x0 + w) x [y0 + 1, y0 + h) of the
    // padded copy, for the core (x0, y0, w, h), samples texels floor(sx) and floor(sx) + 1 of
    // the core in x, and likewise in y: a flat square gives one of them, a flat block their one
    // colour, and Mix weights four alphas of 255 by weights summing to 65536, which is 255
    // exactly. Turn steps the source point in 16.16 fixed point from a fresh start at least every
    // kBlock pixels, under 1 / 4096 of a texel from the point computed here: the margin keeps the
    // sampled texels inside the core.
    constexpr double kMargin = 1.0 / 64;
    if (core_.w < 2 || core_.h < 2 || Empty(part)) return {0, 0, 0, 0};
    const double left = core_.x + 1 + kMargin, right = core_.x + core_.w - kMargin;
    const double top = core_.y + 1 + kMargin, bottom = core_.y + core_.h - kMargin;
    const Mapping map = Map(degrees, part);
    auto inside = [&](int px, int py) {
        const double x = map.X(px, py), y = map.Y(px, py);
        return x >= left && x <= right && y >= top && y <= bottom;
    };
    // The largest upright box inside the turned core, about the core's centre turned onto the
    // part; its pixels are those whose centres it holds, less a pixel a side while a corner's
    // source point falls outside the core (rounding). The source points of the pixels between
    // the four corners lie between theirs, so inside the core, which is convex.
    double boxWidth = 0, boxHeight = 0;
    InscribedUpright(right - left, bottom - top, degrees * std::numbers::pi / 180, boxWidth,
                     boxHeight);
    const double u = (left + right) / 2 - map.halfWidth - 0.5,
                 v = (top + bottom) / 2 - map.halfHeight - 0.5;
    const double centreX = u * map.c - v * map.s - map.originX,
                 centreY = u * map.s + v * map.c - map.originY;
    int x0 = static_cast<int>(std::ceil(centreX - boxWidth / 2)),
        x1 = static_cast<int>(std::floor(centreX + boxWidth / 2));
    int y0 = static_cast<int>(std::ceil(centreY - boxHeight / 2)),
        y1 = static_cast<int>(std::floor(centreY + boxHeight / 2));
    for (int tries = 0; !(inside(x0, y0) && inside(x1, y0) && inside(x0, y1) && inside(x1, y1));
         ++tries) {
        ++x0, --x1, ++y0, --y1;
        if (x0 > x1 || y0 > y1 || tries == 3) return {0, 0, 0, 0};
    }
    // Only pixels of the part are written.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, part.w - 1);
    y1 = std::min(y1, part.h - 1);
    if (x0 > x1 || y0 > y1) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void TurnableRaster::Turn(float degrees, const SDL_Rect& part, void* out, int outPitch,
                          std::vector<SDL_Rect>& covered, const std::vector<SDL_Rect>& hidden,
                          SDL_Point grid) const {
    Layout layout;
    Lay(degrees, part, hidden, grid, layout);
    Write(layout, out, outPitch, covered);
}

void TurnableRaster::Lay(float degrees, const SDL_Rect& part, const std::vector<SDL_Rect>& hidden,
                         SDL_Point grid, Layout& layout) const {
    layout.blocks_.clear();
    layout.covered_.clear();
    layout.hidden_.clear();
    layout.opaque_.clear();
    const Mapping map = Map(degrees, part);
    const double c = map.c, s = map.s;
    layout.c_ = c;
    layout.s_ = s;
    layout.stepX_ = Fixed(c);
    layout.stepY_ = Fixed(-s);
    const size_t stride = static_cast<size_t>(width_) + 2;
    auto sourceX = [&](double px, double py) { return map.X(px, py); };
    auto sourceY = [&](double px, double py) { return map.Y(px, py); };

    // Each row's first source point and the pixels whose samples touch the picture.
    std::vector<Layout::Row>& rows = layout.rows_;
    rows.resize(static_cast<size_t>(std::max(part.h, 0)));
    for (int py = 0; py < part.h; ++py) {
        Layout::Row& r = rows[static_cast<size_t>(py)];
        r.x = sourceX(0, py);
        r.y = sourceY(0, py);
        // Only samples with a texel inside the picture: 0 < x < width + 1 (padded).
        int firstX = 0, endX = 0, firstY = 0, endY = 0;
        InsideRange(r.x, c, 0, width_ + 1, part.w, firstX, endX);
        InsideRange(r.y, -s, 0, height_ + 1, part.w, firstY, endY);
        r.first = std::max(firstX, firstY);
        r.end = std::min(endX, endY);
    }
    // Blocks of the output whose samples fall only on transparent texels are left transparent.
    // The blocks lie on a grid through `grid`; those along the edges are cut to `out`.
    const int gridX = (grid.x % kBlock + kBlock) % kBlock,
              gridY = (grid.y % kBlock + kBlock) % kBlock;
    std::vector<SDL_Rect>& covered = layout.covered_;
    // The texels under the source points of a rectangle's corners (its samples lie between
    // them), and whether any of the picture's is not transparent.
    struct Source {
        int x0, y0, x1, y1;
        bool occupied;
    };
    auto source = [&](int x, int y, int w, int h) {
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (int corner = 0; corner < 4; ++corner) {
            const double px = x + (corner & 1 ? w - 1 : 0);
            const double py = y + (corner & 2 ? h - 1 : 0);
            x0 = std::min(x0, sourceX(px, py));
            x1 = std::max(x1, sourceX(px, py));
            y0 = std::min(y0, sourceY(px, py));
            y1 = std::max(y1, sourceY(px, py));
        }
        Source r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                 static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)), false};
        r.occupied = Occupied(r.x0, r.y0, r.x1 + 1, r.y1 + 1);
        return r;
    };
    // Groups of kGroup x kGroup blocks are tested first: none of the blocks of an empty one is.
    constexpr int kGroup = 4, kGroupSide = kGroup * kBlock;
    const int firstX = gridX > 0 ? gridX - kBlock : 0, firstY = gridY > 0 ? gridY - kBlock : 0;
    const int groupsWide = (part.w - firstX + kGroupSide - 1) / kGroupSide;
    std::vector<int8_t>& groups = layout.groups_;  // -1 not tested yet, 0 empty, 1 not
    groups.assign(static_cast<size_t>(std::max(groupsWide, 0)) *
                      std::max((part.h - firstY + kGroupSide - 1) / kGroupSide, 0),
                  -1);
    auto groupEmpty = [&](int blockX, int blockY) {
        const int column = (blockX - firstX) / kGroupSide, row = (blockY - firstY) / kGroupSide;
        int8_t& known = groups[static_cast<size_t>(row) * groupsWide + column];
        if (known < 0) {
            const int gx = std::max(firstX + column * kGroupSide, 0),
                      gy = std::max(firstY + row * kGroupSide, 0);
            const int gw = std::min(firstX + (column + 1) * kGroupSide, part.w) - gx,
                      gh = std::min(firstY + (row + 1) * kGroupSide, part.h) - gy;
            known = source(gx, gy, gw, gh).occupied ? 1 : 0;
        }
        return known == 0;
    };
    for (int blockY = firstY; blockY < part.h; blockY += kBlock) {
        const int by = std::max(blockY, 0);
        const int blockRows = std::min(blockY + kBlock, part.h) - by;
        for (int blockX = firstX; blockX < part.w; blockX += kBlock) {
            const int bx = std::max(blockX, 0);
            const int blockColumns = std::min(blockX + kBlock, part.w) - bx;
            const SDL_Rect block{bx, by, blockColumns, blockRows};
            if (Inside(block, hidden)) {
                layout.hidden_.push_back(block);
                continue;
            }
            if (groupEmpty(blockX, blockY)) continue;
            const Source from = source(bx, by, blockColumns, blockRows);
            if (!from.occupied) continue;
            const int sx0 = from.x0, sy0 = from.y0, sx1 = from.x1, sy1 = from.y1;
            // Runs of blocks along a row of blocks make one rectangle.
            if (!covered.empty() && covered.back().y == by &&
                covered.back().x + covered.back().w == bx)
                covered.back().w += blockColumns;
            else
                covered.push_back(block);
            // A block whose samples, with a texel to spare on every side for the rounding of
            // the fixed-point steps, read fully opaque texels alone is fully opaque: a flat
            // square gives one of them, and Mix weights four alphas of 255 by weights summing
            // to 65536. Those texels lie inside the picture, so every pixel of it samples.
            if (Solid(sx0 - 1, sy0 - 1, sx1 + 2, sy1 + 2)) {
                std::vector<SDL_Rect>& opaque = layout.opaque_;
                if (!opaque.empty() && opaque.back().y == by &&
                    opaque.back().x + opaque.back().w == bx)
                    opaque.back().w += blockColumns;
                else
                    opaque.push_back(block);
            }
            // Every sample of a block over flat squares alone is their one colour (a texel to
            // spare on every side for the rounding of the fixed-point steps).
            const bool flat = Flat(sx0 - 1, sy0 - 1, sx1 + 1, sy1 + 1);
            const uint32_t colour = flat ? Texel(static_cast<size_t>(sy0) * stride + sx0) : 0;
            layout.blocks_.push_back({block, colour, flat});
        }
    }
}

bool TurnableRaster::Layout::StillHidden(const std::vector<SDL_Rect>& hidden) const {
    return std::all_of(hidden_.begin(), hidden_.end(),
                       [&](const SDL_Rect& block) { return Inside(block, hidden); });
}

void TurnableRaster::Sample(const Layout& layout, int py, int from, int end, uint32_t* out) const {
    const Layout::Row& r = layout.rows_[static_cast<size_t>(py)];
    const size_t stride = static_cast<size_t>(width_) + 2;
    const int32_t stepX = layout.stepX_, stepY = layout.stepY_;
    // The fixed-point steps start afresh at every kBlock-th pixel of the row (or at its first
    // that samples the picture), so that the samples, and the pixels, are the same on any grid
    // of blocks and wherever a run of them starts.
    for (const int first = from; from < end;) {
        const int start = std::max(r.first, from / kBlock * kBlock);
        const int to = std::min(end, (from / kBlock + 1) * kBlock);
        const int32_t x = Fixed(r.x + start * layout.c_) + (from - start) * stepX,
                      y = Fixed(r.y - start * layout.s_) + (from - start) * stepY;
        uint32_t* at = out + (from - first);
        if (indices_.empty())
            SampleSpan(PlainTexels{pixels_.data() + guard_, squares_.data() + guard_, stride},
                       alphaShift_, x, y, stepX, stepY, at, to - from);
        else
            SampleSpan(IndexedTexels{indices_.data() + guard_, palette_.data(), stride},
                       alphaShift_, x, y, stepX, stepY, at, to - from);
        from = to;
    }
}

void TurnableRaster::Write(const Layout& layout, void* out, int outPitch,
                           std::vector<SDL_Rect>& covered) const {
    // What the last turn drew is cleared; everything else of `out` is transparent already.
    for (const SDL_Rect& r : covered)
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memset(static_cast<uint8_t*>(out) + static_cast<ptrdiff_t>(y) * outPitch +
                            static_cast<ptrdiff_t>(r.x) * 4,
                        0, static_cast<size_t>(r.w) * 4);
    covered = layout.covered_;
    for (const Layout::Block& block : layout.blocks_) {
        const SDL_Rect& b = block.r;
        for (int py = b.y; py < b.y + b.h; ++py) {
            const Layout::Row& r = layout.rows_[static_cast<size_t>(py)];
            const int first = std::max(r.first, b.x), end = std::min(r.end, b.x + b.w);
            if (first >= end) continue;
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) +
                                                    static_cast<ptrdiff_t>(py) * outPitch);
            if (block.flat)
                std::fill(row + first, row + end, block.colour);
            else
                Sample(layout, py, first, end, row + first);
        }
    }
}

void TurnableRaster::Blend(const Layout& layout, const SDL_Rect& within, void* target,
                           int targetPitch, RowBlend blend) const {
    const int left = within.x, right = within.x + within.w;
    const int top = within.y, bottom = within.y + within.h;
    const auto& blocks = layout.blocks_;
    auto it = std::partition_point(blocks.begin(), blocks.end(),
                                   [&](const Layout::Block& b) { return b.r.y + b.r.h <= top; });
    // Row by row of each row of blocks, the runs of its blocks inside `within` are turned into
    // one cleared buffer (transparent between them) and blended in one call.
    std::vector<uint32_t> turned;
    while (it != blocks.end() && it->r.y < bottom) {
        auto rowEnd = it;
        while (rowEnd != blocks.end() && rowEnd->r.y == it->r.y) ++rowEnd;
        auto met =
            std::find_if(it, rowEnd, [&](const Layout::Block& b) { return b.r.x + b.r.w > left; });
        auto metEnd =
            std::find_if(met, rowEnd, [&](const Layout::Block& b) { return b.r.x >= right; });
        if (met != metEnd) {
            const int x0 = std::max(left, met->r.x);
            const int x1 = std::min(right, (metEnd - 1)->r.x + (metEnd - 1)->r.w);
            turned.resize(static_cast<size_t>(x1 - x0));
            const int rowsEnd = std::min(it->r.y + it->r.h, bottom);
            for (int py = std::max(it->r.y, top); py < rowsEnd; ++py) {
                const Layout::Row& r = layout.rows_[static_cast<size_t>(py)];
                std::fill(turned.begin(), turned.end(), 0u);
                for (auto b = met; b != metEnd; ++b) {
                    const int first = std::max({r.first, b->r.x, left});
                    const int end = std::min({r.end, b->r.x + b->r.w, right});
                    if (first >= end) continue;
                    uint32_t* at = turned.data() + (first - x0);
                    if (b->flat)
                        std::fill(at, at + (end - first), b->colour);
                    else
                        Sample(layout, py, first, end, at);
                }
                blend(turned.data(),
                      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) +
                                                  static_cast<ptrdiff_t>(py) * targetPitch) +
                          x0,
                      x1 - x0);
            }
        }
        it = rowEnd;
    }
}

}  // namespace frontend

#include "platform/sdl/frame_difference.h"

#include <algorithm>

#include "platform/sdl/device_rect.h"
#include "platform/sdl/modulated_blend.h"

namespace frontend {

namespace {

// The fewest first operations (the bars and the canvas are two) worth keeping in a layer.
constexpr size_t kLayerMinOps = 3;

}  // namespace

bool SameOp(const DrawOp& a, const DrawOp& b) {
    return a.texture == b.texture && a.serial == b.serial && Same(a.from, b.from) &&
           a.to.x == b.to.x && a.to.y == b.to.y && a.to.w == b.to.w && a.to.h == b.to.h &&
           a.angle == b.angle && a.pivot.x == b.pivot.x && a.pivot.y == b.pivot.y &&
           a.flip == b.flip && a.turning == b.turning && Same(a.color, b.color) &&
           a.blend == b.blend && Same(a.clip, b.clip) && a.exact == b.exact;
}

namespace {

// A set of cells of the output, as a grid of flags held in a buffer kept by the caller.
class Cells {
public:
    Cells(const SDL_Rect& output, std::vector<uint8_t>& grid)
        : output_(output),
          columns_((output.w + kRegionCell - 1) / kRegionCell),
          rows_((output.h + kRegionCell - 1) / kRegionCell),
          marked_(grid) {
        marked_.assign(static_cast<size_t>(std::max(columns_, 0)) * std::max(rows_, 0), 0);
    }

    bool empty() const { return count_ == 0; }
    // Marks every cell the rectangle touches; true when one was not marked before.
    bool Add(const SDL_Rect& r) {
        bool grew = false;
        Visit(r, [&](uint8_t& cell) {
            if (!cell) {
                cell = 1;
                ++count_;
                grew = true;
            }
        });
        return grew;
    }
    // Unmarks every cell wholly inside the rectangle.
    void RemoveInside(const SDL_Rect& r) {
        if (Empty(r)) return;
        const int c0 = (r.x + kRegionCell - 1) / kRegionCell, c1 = (r.x + r.w) / kRegionCell;
        const int r0 = (r.y + kRegionCell - 1) / kRegionCell, r1 = (r.y + r.h) / kRegionCell;
        for (int row = std::max(r0, 0); row < std::min(r1, rows_); ++row)
            for (int column = std::max(c0, 0); column < std::min(c1, columns_); ++column) {
                uint8_t& cell = marked_[static_cast<size_t>(row) * columns_ + column];
                count_ -= cell;
                cell = 0;
            }
    }
    bool Touches(const SDL_Rect& r) {
        bool touches = false;
        Visit(r, [&](uint8_t& cell) { touches = touches || cell; });
        return touches;
    }
    // Runs of marked cells along each row, rows with the same runs merged, into `rects`.
    void Rects(std::vector<SDL_Rect>& rects) const {
        rects.clear();
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_;) {
                if (!At(column, row)) {
                    ++column;
                    continue;
                }
                int end = column;
                while (end < columns_ && At(end, row)) ++end;
                SDL_Rect run = Intersection({column * kRegionCell, row * kRegionCell,
                                             (end - column) * kRegionCell, kRegionCell},
                                            output_);
                column = end;
                // The same run as one ending just above lengthens it.
                auto above = std::find_if(rects.begin(), rects.end(), [&](const SDL_Rect& r) {
                    return r.x == run.x && r.w == run.w && r.y + r.h == run.y;
                });
                if (above != rects.end())
                    above->h += run.h;
                else
                    rects.push_back(run);
            }
        }
    }

private:
    uint8_t At(int column, int row) const {
        return marked_[static_cast<size_t>(row) * columns_ + column];
    }
    template <class F>
    void Visit(const SDL_Rect& r, F&& f) {
        const SDL_Rect in = Intersection(r, output_);
        if (Empty(in)) return;
        const int c0 = in.x / kRegionCell, c1 = (in.x + in.w - 1) / kRegionCell;
        const int r0 = in.y / kRegionCell, r1 = (in.y + in.h - 1) / kRegionCell;
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column)
                f(marked_[static_cast<size_t>(row) * columns_ + column]);
    }

    SDL_Rect output_;
    int columns_;
    int rows_;
    std::vector<uint8_t>& marked_;
    size_t count_ = 0;
};

// Marks the cells the operation draws in.
void AddOp(Cells& cells, const DrawOp& op) {
    if (op.cover.empty()) {
        cells.Add(op.bounds);
        return;
    }
    for (const SDL_Rect& r : op.cover) cells.Add(Intersection(r, op.bounds));
}

// The cells' rectangle around `r`, within the output.
SDL_Rect CellBox(const SDL_Rect& r, const SDL_Rect& output) {
    const int left = r.x / kRegionCell * kRegionCell, top = r.y / kRegionCell * kRegionCell;
    const int right = (r.x + r.w + kRegionCell - 1) / kRegionCell * kRegionCell;
    const int bottom = (r.y + r.h + kRegionCell - 1) / kRegionCell * kRegionCell;
    return Intersection({left, top, right - left, bottom - top}, output);
}

// Makes the region's rectangles such that every inexact operation touching one lies wholly in
// one (it is drawn in one piece), merging only what must be: the rectangles an inexact
// operation touches become one box around them and it, boxes that meet become one, and so on
// until nothing changes. The rectangles stay apart, so that no pixel is drawn twice.
void DrawInexactWhole(const std::vector<DrawOp>& now, const SDL_Rect& output,
                      std::vector<SDL_Rect>& rects) {
    auto meet = [](const SDL_Rect& a, const SDL_Rect& b) { return !Empty(Intersection(a, b)); };
    std::vector<SDL_Rect> boxes;
    for (bool grew = true; grew;) {
        grew = false;
        for (const DrawOp& op : now) {
            if (op.exact || Empty(op.bounds)) continue;
            const SDL_Rect whole = CellBox(op.bounds, output);
            auto in = std::find_if(boxes.begin(), boxes.end(),
                                   [&](const SDL_Rect& b) { return meet(b, op.bounds); });
            if (in != boxes.end()) {
                if (!Same(Union(*in, whole), *in)) {
                    *in = Union(*in, whole);
                    grew = true;
                }
            } else if (std::any_of(rects.begin(), rects.end(),
                                   [&](const SDL_Rect& r) { return meet(r, op.bounds); })) {
                boxes.push_back(whole);
                grew = true;
            }
        }
        // Rectangles a box meets join it, and boxes that meet become one.
        for (SDL_Rect& box : boxes) {
            for (auto r = rects.begin(); r != rects.end();) {
                if (meet(*r, box)) {
                    box = Union(box, *r);
                    r = rects.erase(r);
                    grew = true;
                } else {
                    ++r;
                }
            }
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size();)
                if (meet(boxes[i], boxes[j])) {
                    boxes[i] = Union(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(j));
                    grew = true;
                } else {
                    ++j;
                }
    }
    rects.insert(rects.end(), boxes.begin(), boxes.end());
}

}  // namespace

std::vector<SDL_Rect> ChangedRegion(const std::vector<DrawOp>& before,
                                    const std::vector<DrawOp>& now, const SDL_Rect& output) {
    std::vector<uint8_t> grid;
    std::vector<SDL_Rect> rects;
    ChangedRegion(before, now, output, grid, rects);
    return rects;
}

void ChangedRegion(const std::vector<DrawOp>& before, const std::vector<DrawOp>& now,
                   const SDL_Rect& output, std::vector<uint8_t>& grid,
                   std::vector<SDL_Rect>& rects) {
    Cells cells(output, grid);
    if (before.size() == now.size()) {
        size_t after = 0;  // the operations from here on did not change
        for (size_t i = 0; i < now.size(); ++i) {
            if (SameOp(before[i], now[i])) continue;
            AddOp(cells, before[i]);
            AddOp(cells, now[i]);
            after = i + 1;
        }
        // What an unchanged operation above every change covers with opaque pixels shows it,
        // as before.
        for (size_t i = after; i < now.size(); ++i) cells.RemoveInside(now[i].opaque);
    } else {
        const size_t shorter = std::min(before.size(), now.size());
        size_t first = 0, last = 0;
        while (first < shorter && SameOp(before[first], now[first])) ++first;
        while (last < shorter - first &&
               SameOp(before[before.size() - 1 - last], now[now.size() - 1 - last]))
            ++last;
        for (size_t i = first; i < before.size() - last; ++i) AddOp(cells, before[i]);
        for (size_t i = first; i < now.size() - last; ++i) AddOp(cells, now[i]);
    }
    // An inexact operation is drawn whole, in one piece, or not at all: with one in it, the
    // region is the one rectangle around its cells.
    bool inexact = false;
    for (bool grew = !cells.empty(); grew;) {
        grew = false;
        for (const auto& op : now) {
            if (op.exact || !cells.Touches(op.bounds)) continue;
            inexact = true;
            grew = cells.Add(op.bounds) || grew;
        }
    }
    cells.Rects(rects);
    if (inexact && rects.size() > 1) DrawInexactWhole(now, output, rects);
}

FrameDifference::FrameDifference(SDL_Renderer* renderer, bool retained)
    : renderer_(renderer), retained_(retained) {}

FrameDifference::~FrameDifference() {
    if (layer_) SDL_DestroyTexture(layer_);
}

void FrameDifference::Rest() {
    if (layer_) SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    layerOps_.clear();
}

const std::vector<SDL_Rect>& FrameDifference::Carry(std::vector<DrawOp>& ops,
                                                    const SDL_Rect& output) {
    changed_.clear();
    if (!retained_) {
        Replay(ops, 0, ops.size(), output);
        last_.swap(ops);
        changed_.push_back(output);
        return changed_;
    }
    size_t prefix = 0;
    if (!invalid_)
        while (prefix < std::min(last_.size(), ops.size()) && SameOp(last_[prefix], ops[prefix]))
            ++prefix;
    if (invalid_)
        changed_.push_back(output);
    else
        ChangedRegion(last_, ops, output, cells_, changed_);
    invalid_ = false;
    if (changed_.empty()) {
        lastPrefix_ = prefix;
        last_.swap(ops);
        return changed_;
    }
    bool layered = layer_ && layerOps_.size() <= ops.size() &&
                   std::equal(layerOps_.begin(), layerOps_.end(), ops.begin(), SameOp);
    if (!layered && layer_) {
        SDL_DestroyTexture(layer_);
        layer_ = nullptr;
        layerOps_.clear();
    }
    // The same first operations under a change, two frames running: keep them drawn.
    if (!layered && prefix >= kLayerMinOps && prefix == lastPrefix_ && prefix < ops.size()) {
        SDL_Window* window = SDL_RenderGetWindow(renderer_);
        SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
        if (surface)
            layer_ = SDL_CreateTexture(renderer_, surface->format->format, SDL_TEXTUREACCESS_TARGET,
                                       output.w, output.h);
        if (layer_ && SDL_SetRenderTarget(renderer_, layer_) == 0) {
            Replay(ops, 0, prefix, output);
            SDL_SetRenderTarget(renderer_, nullptr);
            layerOps_.assign(ops.begin(), ops.begin() + static_cast<ptrdiff_t>(prefix));
            layered = true;
        } else if (layer_) {
            SDL_DestroyTexture(layer_);
            layer_ = nullptr;
        }
    }
    if (layered) SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    window_ = WindowPixels();
    for (const SDL_Rect& area : changed_) {
        if (layered) {
            SDL_RenderSetClipRect(renderer_, &area);
            SDL_RenderCopy(renderer_, layer_, &area, &area);
        }
        Replay(ops, layered ? layerOps_.size() : 0, ops.size(), area);
    }
    window_ = {};
    lastPrefix_ = prefix;
    last_.swap(ops);
    return changed_;
}

void FrameDifference::Replay(const std::vector<DrawOp>& ops, size_t from, size_t to,
                             const SDL_Rect& area) {
    for (size_t i = from; i < to; ++i) {
        const DrawOp& op = ops[i];
        const SDL_Rect clip = Intersection(op.clip, area);
        if (Empty(Intersection(op.bounds, clip))) continue;
        if (!op.cover.empty() &&
            std::none_of(op.cover.begin(), op.cover.end(),
                         [&](const SDL_Rect& r) { return !Empty(Intersection(r, clip)); }))
            continue;
        SDL_RenderSetClipRect(renderer_, &clip);
        if (!op.texture) {
            SDL_SetRenderDrawBlendMode(renderer_, op.blend);
            SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_RenderFillRectF(renderer_, &op.to);
            continue;
        }
        if (op.turned) {
            if ((window_.pixels && TurnedHere(op, clip)) || !op.turned->Fill()) continue;
        }
        if (window_.pixels && BlendedHere(op, clip)) continue;
        SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
        SDL_SetTextureAlphaMod(op.texture, op.color.a);
        SDL_SetTextureBlendMode(op.texture, op.blend);
        const SDL_Rect* source = Empty(op.from) ? nullptr : &op.from;
        if (op.turning)
            SDL_RenderCopyExF(renderer_, op.texture, source, &op.to, op.angle, &op.pivot, op.flip);
        else
            SDL_RenderCopyF(renderer_, op.texture, source, &op.to);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

PixelRows FrameDifference::WindowPixels() const {
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || SDL_MUSTLOCK(surface) || SDL_GetRenderTarget(renderer_)) return {};
    // Drawn in the surface's own pixels only where the renderer draws them one for one.
    float sx = 0, sy = 0;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    if (sx != 1 || sy != 1 || viewport.x != 0 || viewport.y != 0) return {};
    return {surface->pixels, surface->pitch, surface->w, surface->h, surface->format->format};
}

bool FrameDifference::TurnedHere(const DrawOp& op, const SDL_Rect& clip) {
    if (op.blend != SDL_BLENDMODE_BLEND || op.color.r != 255 || op.color.g != 255 ||
        op.color.b != 255 || op.color.a != 255 || op.turning)
        return false;
    // As BlendedHere places a copy of the texture: at the destination's whole pixels, unscaled.
    if (static_cast<int>(op.to.w) != op.from.w || static_cast<int>(op.to.h) != op.from.h)
        return false;
    const SDL_Point at{static_cast<int>(op.to.x), static_cast<int>(op.to.y)};
    const SDL_Rect part{at.x, at.y, op.from.w, op.from.h};
    const SDL_Rect within = Intersection(Intersection(clip, part), {0, 0, window_.w, window_.h});
    // What the renderer was asked to draw before is drawn first.
    SDL_RenderFlush(renderer_);
    return op.turned->BlendOver(window_, at, within);
}

bool FrameDifference::BlendedHere(const DrawOp& op, const SDL_Rect& clip) {
    const bool modulated =
        op.color.r != 255 || op.color.g != 255 || op.color.b != 255 || op.color.a != 255;
    if (op.blend != SDL_BLENDMODE_BLEND ||
        (op.turning && (op.angle != 0 || op.flip != SDL_FLIP_NONE)))
        return false;
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(op.texture, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING ||
        !(modulated ? CanBlendModulated(format, window_.format)
                    : CanBlendPlain(format, window_.format)))
        return false;
    // The renderer's own placing: the source within the texture, the destination's position
    // and size truncated to whole pixels, and a copy only when the sizes agree (else it scales).
    const SDL_Rect whole{0, 0, w, h};
    const SDL_Rect from = Empty(op.from) ? whole : Intersection(op.from, whole);
    if (Empty(from)) return true;  // draws nothing
    const SDL_Point at{static_cast<int>(op.to.x), static_cast<int>(op.to.y)};
    if (static_cast<int>(op.to.w) != from.w || static_cast<int>(op.to.h) != from.h) return false;
    // What the renderer was asked to draw before is drawn first.
    SDL_RenderFlush(renderer_);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(op.texture, nullptr, &pixels, &pitch) != 0) return false;
    const PixelRows source{pixels, pitch, w, h, format};
    auto blend = [&](const SDL_Rect& within) {
        if (modulated)
            BlendModulated(source, from, op.color, window_, at, within);
        else
            BlendPlain(source, from, window_, at, within);
    };
    if (op.cover.empty()) {
        blend(clip);
    } else {
        // Outside its cover the picture is transparent: nothing to blend there.
        for (const SDL_Rect& r : op.cover)
            if (SDL_Rect in = Intersection(r, clip); !Empty(in)) blend(in);
    }
    SDL_UnlockTexture(op.texture);
    return true;
}

}  // namespace frontend

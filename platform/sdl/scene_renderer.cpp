#include "platform/sdl/scene_renderer.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/engine/log.h"
#include "platform/sdl/device_rect.h"

namespace frontend {

namespace {

// The texture budget: room for six rasters the size of the output, and at least 8 MiB. A long
// session fills it with labels shown once (each word's meaning caption) and then stays there.
constexpr size_t kMinCacheBytes = 8u << 20;
constexpr size_t kCacheOutputs = 6;
// Of that, the rasters of animating sizes: the ladder of one window-sized picture popping in
// (about six times its own size) would pass it; the slots and labels that pop in on every word
// fit it many times over, and are found again on the next.
constexpr size_t kMinTransientBytes = 2u << 20;
constexpr size_t kTransientOutputs = 1;
// The steps in which turned art is turned, in degrees.
constexpr float kTurnStep = 1;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

int Pixels(float v) { return std::max(1, static_cast<int>(std::ceil(v - 0.01f))); }

// The device pixels inside the box of x0..x1, y0..y1, with a pixel to spare on every side for
// the renderer's rounding.
SDL_Rect Cover(float x0, float y0, float x1, float y1) {
    int left = static_cast<int>(std::floor(x0)) - 1, top = static_cast<int>(std::floor(y0)) - 1;
    int right = static_cast<int>(std::ceil(x1)) + 1, bottom = static_cast<int>(std::ceil(y1)) + 1;
    return {left, top, right - left, bottom - top};
}

// The farthest a drawn object may lie from the canvas origin, or be scaled, in canvas units.
constexpr float kFarthest = 1e6f;

// True when every term of the transform is a number within kFarthest.
bool Placeable(const engine::Affine& m) {
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        if (!(std::abs(v) <= kFarthest)) return false;  // also false for NaN
    return true;
}

bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

}  // namespace

float LadderCeil(float value) {
    if (!(value > 0)) return value;
    float k = std::ceil(std::log2(value) * 8 - 1e-4f);
    return std::exp2(k / 8);
}

SceneRenderer::TtfSession::TtfSession() {
    if (TTF_Init() != 0) engine::Log::Error(std::string("SDL_ttf: ") + TTF_GetError());
}

SceneRenderer::TtfSession::~TtfSession() { TTF_Quit(); }

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::string assetDir)
    : renderer_(renderer),
      assets_(std::move(assetDir)),
      cache_(kMinCacheBytes),
      sprites_(renderer, assets_, cache_),
      texts_(renderer, assets_, cache_),
      software_(IsSoftware(renderer)),
      // A software renderer's window keeps its pixels between frames; a GPU's back buffer does not.
      frame_(renderer, software_ && SDL_RenderGetWindow(renderer) != nullptr) {}

const std::vector<SDL_Rect>& SceneRenderer::Render(const engine::World& world) {
    ++frames_;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    view_ = CanvasView::Fit(width, height);
    const size_t outputBytes =
        4 * static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    cache_.SetBudget(std::max(kMinCacheBytes, kCacheOutputs * outputBytes));
    cache_.SetTransientBudget(std::max(kMinTransientBytes, kTransientOutputs * outputBytes));
    const SDL_Rect output{0, 0, width, height};
    if (!Same(output, output_)) frame_.Invalidate();
    output_ = output;

    ops_.clear();
    clip_ = output;
    DrawOp bars;
    bars.to = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    bars.color = kBarColor;
    bars.blend = SDL_BLENDMODE_NONE;
    Record(bars);
    SDL_Rect canvas{
        static_cast<int>(std::lround(view_.left)), static_cast<int>(std::lround(view_.top)),
        static_cast<int>(std::lround(view_.width)), static_cast<int>(std::lround(view_.height))};
    DrawOp ground = bars;
    ground.to = {static_cast<float>(canvas.x), static_cast<float>(canvas.y),
                 static_cast<float>(canvas.w), static_cast<float>(canvas.h)};
    ground.color = kCanvasColor;
    Record(ground);
    clip_ = Intersection(canvas, output);

    hovered_ = world.HoveredButton();
    pressed_ = world.PressedButton();
    focused_ = world.FocusedButton();
    focusObject_ = nullptr;
    for (auto& root : world.roots()) Visit(*root, engine::Affine{}, nullptr);
    DrawFocusMark();

    ResolveTurns();
    const std::vector<SDL_Rect>& changed = frame_.Carry(ops_, output);
    cache_.EndFrame();
    sprites_.EndFrame();
    if (frames_ % kForgetSizesAfter == 0)
        std::erase_if(sizes_, [&](const auto& entry) {
            return entry.second.frame + kForgetSizesAfter < frames_;
        });
    return changed;
}

void SceneRenderer::Record(DrawOp op) {
    op.clip = clip_;
    if (op.texture && !op.turn) {
        op.serial = TextureSerial(op.texture);
        int tw = op.from.w, th = op.from.h;
        if (Empty(op.from)) SDL_QueryTexture(op.texture, nullptr, nullptr, &tw, &th);
        const bool upright = !op.turning || (op.angle == 0 && op.flip == SDL_FLIP_NONE);
        // The renderer truncates a destination's size to whole pixels.
        op.exact = upright && static_cast<int>(op.to.w) == tw && static_cast<int>(op.to.h) == th;
    }
    if (op.turning && (op.angle != 0 || op.flip != SDL_FLIP_NONE)) {
        // The box of the turned corners.
        const double radians = op.angle * std::numbers::pi / 180;
        const float c = static_cast<float>(std::cos(radians)),
                    s = static_cast<float>(std::sin(radians));
        const float px = op.to.x + op.pivot.x, py = op.to.y + op.pivot.y;
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (float cx : {op.to.x, op.to.x + op.to.w}) {
            for (float cy : {op.to.y, op.to.y + op.to.h}) {
                const float x = px + (cx - px) * c - (cy - py) * s;
                const float y = py + (cx - px) * s + (cy - py) * c;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
        op.bounds = Cover(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    } else {
        op.bounds = Cover(op.to.x, op.to.y, op.to.x + op.to.w, op.to.y + op.to.h);
    }
    op.bounds = Intersection(op.bounds, op.clip);
    if (Empty(op.bounds)) return;  // draws nothing
    op.opaque = Intersection(op.opaque, op.bounds);
    ops_.push_back(std::move(op));
}

void SceneRenderer::ResolveTurns() {
    // From the top down: what the operations above one hide is known when it is turned, turned
    // art's opaque part included.
    std::vector<SDL_Rect>& hidden = hidden_;
    hidden.clear();
    for (size_t i = ops_.size(); i-- > 0;) {
        DrawOp& op = ops_[i];
        if (op.turn) {
            const PendingTurn& t = *op.turn;
            SDL_Rect dst;
            const auto* e = t.texture
                                ? sprites_.TurnedTexture(t.who, t.texture, t.degrees, t.centre,
                                                         t.visible, hidden, dst)
                                : sprites_.Turned(t.who, t.sprite, t.width, t.height, t.degrees,
                                                  t.centre, t.visible, hidden, dst);
            if (!e || e->covered.empty()) {
                // Nothing to draw: nothing of it is visible, or all of that is hidden. It stays in
                // the list, drawing nothing, so that the frame's operations pair with the last
                // frame's one for one (a list of another length counts all between the first and
                // last that differ as changed).
                op.bounds = {0, 0, 0, 0};
                op.cover.clear();
                continue;
            }
            op.texture = e->texture;
            op.serial = TextureSerial(e->texture);
            op.from = {0, 0, e->width, e->height};
            op.cover = e->covered;
            op.turned = e->pixels;
            for (SDL_Rect& r : op.cover) {
                r.x += dst.x;
                r.y += dst.y;
            }
            if (t.hides && !Empty(e->opaque))
                op.opaque = Intersection(
                    {dst.x + e->opaque.x, dst.y + e->opaque.y, e->opaque.w, e->opaque.h},
                    op.bounds);
            // Its opaque blocks hide more than the box does, along its edges.
            if (t.hides && e->opaqueBlocks)
                for (const SDL_Rect& r : *e->opaqueBlocks)
                    if (SDL_Rect in = Intersection({dst.x + r.x, dst.y + r.y, r.w, r.h}, op.bounds);
                        !Empty(in))
                        hidden.push_back(in);
        }
        if (!Empty(op.opaque)) hidden.push_back(op.opaque);
    }
}

void SceneRenderer::Visit(const engine::GameObject& object, const engine::Affine& parent,
                          const engine::Button* button) {
    if (!object.activeSelf() || object.destroyed()) return;
    engine::Affine m =
        parent * engine::Affine::TRS({object.localPosition.x, object.localPosition.y},
                                     object.localRotationZ,
                                     {object.localScale.x, object.localScale.y});
    // An object at no number or this far out is on no screen, and its pixel arithmetic would
    // overflow: it and what it holds are not drawn.
    if (!Placeable(m)) return;
    if (auto* own = object.GetComponent<engine::Button>()) {
        button = own;
        float feedback = own == pressed_                      ? kPressScale
                         : own == hovered_ || own == focused_ ? kHoverScale
                                                              : 1.f;
        if (feedback != 1.f) m = m * engine::Affine::TRS({0, 0}, 0, {feedback, feedback});
        if (own == focused_) {
            focusObject_ = &object;
            focusTransform_ = m;
        }
    }
    bool dimmed = button && !button->interactable;
    pressedLook_ = button && button == pressed_;
    for (auto& component : object.components()) {
        if (!component->IsLive()) continue;
        object_ = &object;
        transform_ = m;
        dimmed_ = dimmed;
        cache_.SetTransientInserts(false);
        component->Draw(*this);
    }
    bool clips = false;
    for (auto& component : object.components())
        clips = clips || (component->IsLive() && component->ClipsChildren());
    if (!clips) {
        for (auto& child : object.children()) Visit(*child, m, button);
        return;
    }
    // Children are drawn only inside the object's rectangle (within the clip already set).
    const SDL_Rect outer = clip_;
    engine::Vec2 a = view_.ToDevice(m.Apply({-object.size.x / 2, object.size.y / 2}));
    engine::Vec2 b = view_.ToDevice(m.Apply({object.size.x / 2, -object.size.y / 2}));
    SDL_Rect inner{static_cast<int>(std::lround(std::min(a.x, b.x))),
                   static_cast<int>(std::lround(std::min(a.y, b.y))),
                   static_cast<int>(std::lround(std::abs(b.x - a.x))),
                   static_cast<int>(std::lround(std::abs(b.y - a.y)))};
    clip_ = Intersection(outer, inner);
    if (!Empty(clip_))
        for (auto& child : object.children()) Visit(*child, m, button);
    clip_ = outer;
}

void SceneRenderer::Picture(const engine::PictureLook& picture, const void* who) {
    engine::Color color =
        dimmed_ && picture.dimsUnderButton ? picture.color * kDimmed : picture.color;
    if (pressedLook_) color = color * engine::Color{kPressTint, kPressTint, kPressTint, 1};
    DrawPicture(*object_, transform_, picture.sprite, color, picture.cornerRadius,
                picture.preserveAspect, who);
}

void SceneRenderer::Label(const engine::Text& label) {
    DrawLabel(*object_, transform_, label, dimmed_ && label.dimsUnderButton);
}

void SceneRenderer::DrawFocusMark() {
    if (!focusObject_) return;
    // A white band inside a dark one, a little outside the button, so the mark shows on light
    // and dark art alike.
    constexpr float kGap = 8, kLight = 7, kDark = 4, kRoundness = 0.3f;
    const float margin = kGap + kLight + kDark;
    const float w = focusObject_->size.x + 2 * margin, h = focusObject_->size.y + 2 * margin;
    const float sx = focusTransform_.ScaleX() * view_.scale;
    const float sy = focusTransform_.ScaleY() * view_.scale;
    if (!(w * sx >= 1 && h * sy >= 1)) return;
    const float unit = std::min(sx, sy);
    const auto* ring =
        sprites_.FocusRing(Pixels(w * sx), Pixels(h * sy),
                           static_cast<int>(std::lround(std::min(w, h) * kRoundness * unit)),
                           std::max(2, static_cast<int>(std::lround(kLight * unit))),
                           std::max(1, static_cast<int>(std::lround(kDark * unit))));
    if (ring) Draw(ring->texture, focusTransform_, -w / 2, -h / 2, w, h, {1, 1, 1, 1}, false);
}

float SceneRenderer::Settle(const void* who, int channel, float value) {
    auto [at, fresh] = sizes_.try_emplace(who);
    Sizes& sizes = at->second;
    if (fresh || sizes.frame != frames_) {  // the drawer's first size this frame
        sizes.drewBefore = !fresh && sizes.frame + 1 == frames_;
        sizes.before = sizes.now;
        sizes.now = {};
        sizes.frame = frames_;
    }
    sizes.now[channel] = value;
    if (!sizes.drewBefore) return value;
    float before = sizes.before[channel];
    if (std::abs(before - value) <= 1e-3f * std::max(1.f, value)) return value;
    // A raster of an animating size is used for a few frames only: it leaves the cache with them.
    cache_.SetTransientInserts(true);
    return LadderCeil(value);
}

void SceneRenderer::DrawPicture(const engine::GameObject& object, const engine::Affine& m,
                                const std::string& sprite, engine::Color color, float cornerRadius,
                                bool preserveAspect, const void* who) {
    if (color.a <= 0) return;
    float sx = m.ScaleX(), sy = m.ScaleY();
    float w = object.size.x, h = object.size.y;
    if (!(w > 0 && h > 0 && sx > 0 && sy > 0)) return;
    if (sprite.empty()) {
        if (cornerRadius <= 0) {
            if (!FillRect(m, w, h, color))
                Draw(sprites_.White(), m, -w / 2, -h / 2, w, h, color, false);
            return;
        }
        float deviceW = w * sx * view_.scale, deviceH = h * sy * view_.scale;
        float rasterW = Settle(who, 0, deviceW), rasterH = Settle(who, 1, deviceH);
        float radius = cornerRadius * std::min(sx, sy) * view_.scale *
                       std::min(rasterW / deviceW, rasterH / deviceH);
        if (auto* e = sprites_.RoundedRect(Pixels(rasterW), Pixels(rasterH),
                                           static_cast<int>(std::lround(radius))))
            Draw(e->texture, m, -w / 2, -h / 2, w, h, color, false, &e->opaque);
        return;
    }
    engine::Vec2 natural;
    if (!sprites_.NaturalSize(sprite, natural)) return;
    if (preserveAspect) {
        float fit = std::min(w / natural.x, h / natural.y);
        w = natural.x * fit;
        h = natural.y * fit;
    }
    float rasterW = Settle(who, 0, w * sx * view_.scale);
    float rasterH = Settle(who, 1, h * sy * view_.scale);
    // In software, turned art is turned from a kept upright raster (see SpritePainter::Turned);
    // a GPU turns the upright raster for free.
    bool mirrored = m.a * m.d - m.b * m.c < 0;
    float degrees = static_cast<float>(-std::atan2(m.c, m.a) * 180.0 / std::numbers::pi);
    // In whole degrees, steps no player tells apart: art turning slower than a degree a frame
    // (the reward's ray, 36 degrees a second) changes in fewer frames, and the frames between
    // draw nothing.
    degrees = std::round(degrees / kTurnStep) * kTurnStep;
    if (software_ && !mirrored && std::abs(degrees) >= kTurnStep &&
        std::abs(degrees) <= 360 - kTurnStep) {
        engine::Vec2 centre = view_.ToDevice(m.Apply({0, 0}));
        const SDL_Rect visible = TurnsVisibleIn();
        SDL_Rect part{0, 0, 0, 0};
        if (sprites_.PlaceTurned(sprite, Pixels(rasterW), Pixels(rasterH), degrees, centre, visible,
                                 part)) {
            if (Empty(part)) return;  // turned art wholly outside the canvas
            // Turned once the whole frame is written down (Carry), so that the parts the
            // pictures drawn over it hide need not be turned.
            DrawOp op;
            op.to = {static_cast<float>(part.x), static_cast<float>(part.y),
                     static_cast<float>(part.w), static_cast<float>(part.h)};
            op.color = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
            op.turn = std::make_shared<const PendingTurn>(
                PendingTurn{who, sprite, Pixels(rasterW), Pixels(rasterH), degrees, centre, visible,
                            nullptr, color.a >= 1});
            Record(std::move(op));
            return;
        }
    }
    // In software, art whose turn rounds to a whole turn is drawn upright, as the whole degree
    // says: SDL would turn all of its raster again by the fraction of a degree left (the
    // reward's ray, each time it passes its starting angle).
    engine::Affine drawn = m;
    if (software_ && !mirrored &&
        (std::abs(degrees) < kTurnStep || std::abs(degrees) > 360 - kTurnStep))
        drawn = {m.ScaleX(), 0, m.tx, 0, m.ScaleY(), m.ty};
    if (auto* e = sprites_.Picture(sprite, Pixels(rasterW), Pixels(rasterH)))
        Draw(e->texture, drawn, -w / 2, -h / 2, w, h, color, false, &e->opaque);
}

void SceneRenderer::DrawLabel(const engine::GameObject& object, const engine::Affine& m,
                              const engine::Text& label, bool dimmed) {
    float alpha = label.color.a * (dimmed ? kDimmed.a : 1);
    if (alpha <= 0) return;
    float sx = m.ScaleX(), sy = m.ScaleY();
    if (!(sx > 0 && sy > 0)) return;
    float pixelsPerUnit = Settle(&label, 0, view_.scale * sy);
    // A wrapped label breaks at its width as drawn. A label that shrinks to fit is rendered at a
    // lower pixel density, on a ladder of steps of 0.9, the largest step whose block fits its
    // rectangle: fitting the height at full size is enough (wrapped lines only get fewer as the
    // font shrinks), and the steps between are searched by halves.
    const int wrapPixels = label.wrap ? static_cast<int>(object.size.x * pixelsPerUnit) : 0;
    const TextureCache::Entry* e = texts_.Render(label, pixelsPerUnit, wrapPixels);
    if (!e) return;
    const float roomW = object.size.x * pixelsPerUnit, roomH = object.size.y * pixelsPerUnit;
    auto fits = [&](const TextureCache::Entry* t) {
        return t->width <= roomW + 0.5f && t->height <= roomH + 0.5f;
    };
    if (label.shrinkToFit && roomW > 0 && roomH > 0 && !fits(e)) {
        auto step = [&](int k) {
            return texts_.Render(label, pixelsPerUnit * std::pow(0.9f, static_cast<float>(k)),
                                 wrapPixels);
        };
        float fit =
            std::min(roomW / static_cast<float>(e->width), roomH / static_cast<float>(e->height));
        int small = std::max(1, static_cast<int>(std::ceil(std::log(fit) / std::log(0.9f))));
        const TextureCache::Entry* best = step(small);
        while (best && !fits(best) && small < 40) best = step(++small);
        int large = 0;  // does not fit
        while (best && small - large > 1) {
            int mid = (small + large) / 2;
            const TextureCache::Entry* t = step(mid);
            if (t && fits(t)) {
                small = mid;
                best = t;
            } else {
                large = mid;
            }
        }
        if (best) e = best;
    }
    // The block's size in the label's local units.
    float tw = e->width / pixelsPerUnit, th = e->height / pixelsPerUnit;
    float halfW = object.size.x / 2;
    float left = label.align == engine::TextAlign::Left    ? -halfW
                 : label.align == engine::TextAlign::Right ? halfW - tw
                                                           : -tw / 2;
    float tint = (dimmed ? kDimmed.r : 1) * (pressedLook_ ? kPressTint : 1);
    Draw(e->texture, m, left, -th / 2, tw, th, {tint, tint, tint, alpha}, true, nullptr, &label);
}

SDL_Rect SceneRenderer::TurnsVisibleIn() const {
    return {static_cast<int>(std::floor(view_.left)), static_cast<int>(std::floor(view_.top)),
            static_cast<int>(std::ceil(view_.width)) + 1,
            static_cast<int>(std::ceil(view_.height)) + 1};
}

bool SceneRenderer::FillRect(const engine::Affine& m, float width, float height,
                             engine::Color color) {
    // Only an upright, unmirrored rectangle is a plain fill; a turned one is drawn as a texture.
    if (std::abs(m.b) > 1e-6f || std::abs(m.c) > 1e-6f || m.a <= 0 || m.d <= 0) return false;
    engine::Vec2 centre = view_.ToDevice(m.Apply({0, 0}));
    float s = view_.scale, w = width * m.a * s, h = height * m.d * s;
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    if (dst.w < 0.01f || dst.h < 0.01f) return true;
    DrawOp op;
    op.to = dst;
    op.color = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
    Record(op);
    return true;
}

void SceneRenderer::Draw(SDL_Texture* texture, const engine::Affine& m, float left, float bottom,
                         float width, float height, engine::Color color, bool snap,
                         const SDL_Rect* opaque, const void* turnsAs) {
    if (!texture) return;
    float sx = m.ScaleX(), sy = m.ScaleY();
    bool mirrored = m.a * m.d - m.b * m.c < 0;
    // A mirrored transform is taken as a mirror in local X followed by a rotation.
    float radians = mirrored ? std::atan2(-m.c, -m.a) : std::atan2(m.c, m.a);
    if (mirrored) left = -(left + width);
    engine::Vec2 centre = view_.ToDevice(m.Apply({0, 0}));
    float s = view_.scale;
    SDL_FRect dst{centre.x + left * sx * s, centre.y - (bottom + height) * sy * s, width * sx * s,
                  height * sy * s};
    if (dst.w < 0.01f || dst.h < 0.01f) return;
    // The canvas turns counter-clockwise with Y up; SDL turns clockwise with Y down.
    double angle = -radians * 180.0 / std::numbers::pi;
    if (turnsAs && software_ && !mirrored && std::abs(angle) >= 1e-3) {
        // In software, a turned texture drawn at its own size is turned as turned art is, in
        // whole degrees from a kept copy of its pixels (SpritePainter::TurnedTexture), instead of
        // by SDL, which turns all of it again for every rectangle it is drawn in.
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        const float degrees = std::round(static_cast<float>(angle) / kTurnStep) * kTurnStep;
        if (SpritePainter::CanTurnTexture(texture) && std::abs(dst.w - tw) <= 1.5f &&
            std::abs(dst.h - th) <= 1.5f && std::abs(degrees) >= kTurnStep &&
            std::abs(degrees) <= 360 - kTurnStep) {
            const engine::Vec2 middle =
                view_.ToDevice(m.Apply({left + width / 2, bottom + height / 2}));
            const SDL_Rect visible = TurnsVisibleIn();
            SDL_Rect part, placed;
            PlaceTurnedBox(tw, th, degrees, middle, visible, part, placed);
            if (Empty(part)) return;  // wholly outside the canvas
            DrawOp op;
            op.to = {static_cast<float>(part.x), static_cast<float>(part.y),
                     static_cast<float>(part.w), static_cast<float>(part.h)};
            op.color = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
            op.turn = std::make_shared<const PendingTurn>(
                PendingTurn{turnsAs, {}, tw, th, degrees, middle, visible, texture});
            Record(std::move(op));
            return;
        }
    }
    if (snap && std::abs(angle) < 1e-3) {
        float x = std::round(dst.x), y = std::round(dst.y);
        centre.x += x - dst.x;
        centre.y += y - dst.y;
        dst.x = x;
        dst.y = y;
    }
    if (std::abs(angle) < 1e-3) {
        // An upright raster made for about this size (rasters round their sides up to whole
        // pixels) is drawn at its own pixel size, so the software renderer copies it instead of
        // stretching it and dropping a row: each edge moves by under a pixel.
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        if (std::abs(dst.w - tw) <= 1.5f && std::abs(dst.h - th) <= 1.5f) {
            float x = std::round(dst.x + (dst.w - tw) / 2),
                  y = std::round(dst.y + (dst.h - th) / 2);
            centre.x += x - dst.x;
            centre.y += y - dst.y;
            dst = {x, y, static_cast<float>(tw), static_cast<float>(th)};
        }
    }
    DrawOp op;
    op.texture = texture;
    op.to = dst;
    op.turning = true;
    op.angle = angle;
    op.pivot = {centre.x - dst.x, centre.y - dst.y};
    op.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    op.color = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
    // Opaque art at full alpha needs no blending.
    op.blend = color.a >= 1 && IsMarkedOpaque(texture) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (opaque && !Empty(*opaque) && color.a >= 1 && std::abs(angle) < 1e-3 && !mirrored) {
        // Copied pixel for pixel: its opaque part covers what lies under it (a pixel less on
        // each side, for the renderer's rounding).
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        if (static_cast<int>(dst.w) == tw && static_cast<int>(dst.h) == th)
            op.opaque = {static_cast<int>(dst.x) + opaque->x + 1,
                         static_cast<int>(dst.y) + opaque->y + 1, opaque->w - 2, opaque->h - 2};
    }
    Record(op);
}

}  // namespace frontend

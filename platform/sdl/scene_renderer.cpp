#include "platform/sdl/scene_renderer.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/log.h"

namespace frontend {

namespace {

// The texture budget: room for eight rasters the size of the output, and at least 16 MiB.
constexpr size_t kMinCacheBytes = 16u << 20;
constexpr size_t kCacheOutputs = 8;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

int Pixels(float v) { return std::max(1, static_cast<int>(std::ceil(v - 0.01f))); }

}  // namespace

float LadderCeil(float value) {
    if (!(value > 0)) return value;
    float k = std::ceil(std::log2(value) * 8 - 1e-4f);
    return std::exp2(k / 8);
}

SceneRenderer::TtfSession::TtfSession() {
    if (TTF_Init() != 0) engine::Log::Error(std::string("SDL_ttf: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);
}

SceneRenderer::TtfSession::~TtfSession() { TTF_Quit(); }

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::string assetDir)
    : renderer_(renderer),
      assets_(std::move(assetDir)),
      cache_(kMinCacheBytes),
      sprites_(renderer, assets_, cache_),
      texts_(renderer, assets_, cache_) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::Render(const engine::World& world) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    view_ = CanvasView::Fit(width, height);
    cache_.SetBudget(std::max(kMinCacheBytes, kCacheOutputs * 4 * static_cast<size_t>(width) *
                                                  static_cast<size_t>(std::max(height, 0))));

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, kBarColor.r, kBarColor.g, kBarColor.b, kBarColor.a);
    SDL_RenderClear(renderer_);
    SDL_Rect canvas{
        static_cast<int>(std::lround(view_.left)), static_cast<int>(std::lround(view_.top)),
        static_cast<int>(std::lround(view_.width)), static_cast<int>(std::lround(view_.height))};
    SDL_SetRenderDrawColor(renderer_, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b,
                           kCanvasColor.a);
    SDL_RenderFillRect(renderer_, &canvas);
    SDL_RenderSetClipRect(renderer_, &canvas);

    hovered_ = world.HoveredButton();
    pressed_ = world.PressedButton();
    focused_ = world.FocusedButton();
    focusObject_ = nullptr;
    for (auto& root : world.roots()) Visit(*root, engine::Affine{}, nullptr);
    DrawFocusMark();

    SDL_RenderSetClipRect(renderer_, nullptr);
    cache_.EndFrame();
    sprites_.EndFrame();
    previous_.swap(current_);
    current_.clear();
}

void SceneRenderer::Visit(const engine::GameObject& object, const engine::Affine& parent,
                          const engine::Button* button) {
    if (!object.activeSelf() || object.destroyed()) return;
    engine::Affine m =
        parent * engine::Affine::TRS({object.localPosition.x, object.localPosition.y},
                                     object.localRotationZ,
                                     {object.localScale.x, object.localScale.y});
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
    // Children are drawn only inside the object's rectangle (within any clip already set).
    SDL_Rect outer;
    SDL_RenderGetClipRect(renderer_, &outer);
    bool hadClip = SDL_RenderIsClipEnabled(renderer_);
    engine::Vec2 a = view_.ToDevice(m.Apply({-object.size.x / 2, object.size.y / 2}));
    engine::Vec2 b = view_.ToDevice(m.Apply({object.size.x / 2, -object.size.y / 2}));
    SDL_Rect inner{static_cast<int>(std::lround(std::min(a.x, b.x))),
                   static_cast<int>(std::lround(std::min(a.y, b.y))),
                   static_cast<int>(std::lround(std::abs(b.x - a.x))),
                   static_cast<int>(std::lround(std::abs(b.y - a.y)))};
    SDL_Rect clip = inner;
    if (hadClip && !SDL_IntersectRect(&outer, &inner, &clip)) clip = {0, 0, 0, 0};
    if (clip.w > 0 && clip.h > 0) {
        SDL_RenderSetClipRect(renderer_, &clip);
        for (auto& child : object.children()) Visit(*child, m, button);
    }
    SDL_RenderSetClipRect(renderer_, hadClip ? &outer : nullptr);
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
    auto& slot = current_[who];
    slot[channel] = value;
    auto it = previous_.find(who);
    if (it == previous_.end()) return value;
    float before = it->second[channel];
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
            Draw(e->texture, m, -w / 2, -h / 2, w, h, color, false);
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
    // In software, turned art is rasterised turned (see SpritePainter::Turned) and drawn upright;
    // a GPU turns the upright raster for free.
    bool mirrored = m.a * m.d - m.b * m.c < 0;
    float degrees = static_cast<float>(-std::atan2(m.c, m.a) * 180.0 / std::numbers::pi);
    degrees = std::round(degrees * 20) / 20;  // steps of 0.05 degrees
    if (software_ && !mirrored && std::abs(degrees) >= 0.05f && std::abs(degrees) < 359.95f) {
        engine::Vec2 centre = view_.ToDevice(m.Apply({0, 0}));
        const SDL_Rect visible{static_cast<int>(std::floor(view_.left)),
                               static_cast<int>(std::floor(view_.top)),
                               static_cast<int>(std::ceil(view_.width)) + 1,
                               static_cast<int>(std::ceil(view_.height)) + 1};
        SDL_Rect part{0, 0, -1, -1};
        auto* e = sprites_.Turned(who, sprite, Pixels(rasterW), Pixels(rasterH), degrees, centre,
                                  visible, part);
        if (!e && part.w == 0) return;  // turned art wholly outside the canvas
        if (e) {
            SDL_FRect dst{static_cast<float>(part.x), static_cast<float>(part.y),
                          static_cast<float>(part.w), static_cast<float>(part.h)};
            SDL_SetTextureColorMod(e->texture, Channel(color.r), Channel(color.g),
                                   Channel(color.b));
            SDL_SetTextureAlphaMod(e->texture, Channel(color.a));
            SDL_RenderCopyF(renderer_, e->texture, nullptr, &dst);
            return;
        }
    }
    if (auto* e = sprites_.Picture(sprite, Pixels(rasterW), Pixels(rasterH)))
        Draw(e->texture, m, -w / 2, -h / 2, w, h, color, false);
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
    Draw(e->texture, m, left, -th / 2, tw, th, {tint, tint, tint, alpha}, true);
}

bool SceneRenderer::FillRect(const engine::Affine& m, float width, float height,
                             engine::Color color) {
    // Only an upright, unmirrored rectangle is a plain fill; a turned one is drawn as a texture.
    if (std::abs(m.b) > 1e-6f || std::abs(m.c) > 1e-6f || m.a <= 0 || m.d <= 0) return false;
    engine::Vec2 centre = view_.ToDevice(m.Apply({0, 0}));
    float s = view_.scale, w = width * m.a * s, h = height * m.d * s;
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    if (dst.w < 0.01f || dst.h < 0.01f) return true;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Channel(color.r), Channel(color.g), Channel(color.b),
                           Channel(color.a));
    SDL_RenderFillRectF(renderer_, &dst);
    return true;
}

void SceneRenderer::Draw(SDL_Texture* texture, const engine::Affine& m, float left, float bottom,
                         float width, float height, engine::Color color, bool snap) {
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
    if (snap && std::abs(angle) < 1e-3) {
        float x = std::round(dst.x), y = std::round(dst.y);
        centre.x += x - dst.x;
        centre.y += y - dst.y;
        dst.x = x;
        dst.y = y;
    }
    if (std::abs(angle) < 1e-3) {
        // An upright raster made for about this size is drawn at its own pixel size, so the
        // software renderer copies it instead of stretching it (a shift of under half a pixel).
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        if (std::abs(dst.w - tw) <= 1 && std::abs(dst.h - th) <= 1) {
            float x = std::round(dst.x + (dst.w - tw) / 2),
                  y = std::round(dst.y + (dst.h - th) / 2);
            centre.x += x - dst.x;
            centre.y += y - dst.y;
            dst = {x, y, static_cast<float>(tw), static_cast<float>(th)};
        }
    }
    SDL_FPoint pivot{centre.x - dst.x, centre.y - dst.y};
    SDL_SetTextureColorMod(texture, Channel(color.r), Channel(color.g), Channel(color.b));
    SDL_SetTextureAlphaMod(texture, Channel(color.a));
    // Opaque art at full alpha needs no blending.
    SDL_SetTextureBlendMode(texture, color.a >= 1 && IsMarkedOpaque(texture) ? SDL_BLENDMODE_NONE
                                                                             : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, angle, &pivot,
                      mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

}  // namespace frontend

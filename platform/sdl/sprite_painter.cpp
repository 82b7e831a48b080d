#include "platform/sdl/sprite_painter.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/os/freed_memory.h"
#include "platform/sdl/cache_key.h"
#include "platform/sdl/device_rect.h"
#include "platform/sdl/frame_difference.h"
#include "platform/sdl/image_library.h"

namespace frontend {

namespace {

bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

}  // namespace

void TurnedBounds(float width, float height, float degrees, int& outWidth, int& outHeight) {
    double radians = degrees * std::numbers::pi / 180;
    double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    outWidth = std::max(1, static_cast<int>(std::ceil(width * c + height * s - 1e-3)));
    outHeight = std::max(1, static_cast<int>(std::ceil(width * s + height * c - 1e-3)));
}

std::string TurnSvg(const std::string& svgText, float width, float height, float degrees,
                    int& outWidth, int& outHeight, const SDL_Rect* part) {
    size_t open = svgText.find("<svg");
    size_t close = open == std::string::npos ? open : svgText.find('>', open);
    size_t end = svgText.rfind("</svg>");
    if (close == std::string::npos || end == std::string::npos || end < close) return {};
    std::string_view tag(svgText.data() + open, close - open);
    float box[4];
    if (!SvgViewBox(tag, box) || !(width > 0) || !(height > 0)) return {};
    TurnedBounds(width, height, degrees, outWidth, outHeight);
    // Nine significant digits carry a float exactly, so the rasteriser scales by the very value
    // a plain raster of the document uses.
    auto num = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.9g", v);
        return std::string(buffer);
    };
    // Turned, the picture is centred on its canvas; unturned, it starts at the canvas's top-left
    // corner as a plain raster does (a fractional size leaves the last row or column partly
    // covered).
    const double centreX = degrees == 0 ? width / 2.0 : outWidth / 2.0;
    const double centreY = degrees == 0 ? height / 2.0 : outHeight / 2.0;
    SDL_Rect canvas = part ? *part : SDL_Rect{0, 0, outWidth, outHeight};
    std::string w = std::to_string(canvas.w), h = std::to_string(canvas.h);
    std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" +
                       h + "\" viewBox=\"0 0 " + w + " " + h + "\"><g transform=\"translate(" +
                       num(centreX - canvas.x) + " " + num(centreY - canvas.y) + ") rotate(" +
                       num(degrees) + ") scale(" + num(width / box[2]) + " " +
                       num(height / box[3]) + ") translate(" + num(-(box[0] + box[2] / 2)) + " " +
                       num(-(box[1] + box[3] / 2)) + ")\">";
    return head + svgText.substr(close + 1, end - close - 1) + "</g></svg>";
}

bool IsOpaque(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (!f->Amask) return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    // Every pixel ANDed together keeps the whole alpha mask only if each pixel has it; a row of
    // 32-bit pixels is one tight loop (a full-window raster takes well under a millisecond).
    Uint32 all = ~0u;
    for (int y = 0; y < surface->h && (all & f->Amask) == f->Amask; ++y) {
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            Uint32 pixel = 0;
            if (f->BytesPerPixel == 4)
                std::memcpy(&pixel, row + x * 4, 4);
            else
                std::memcpy(&pixel, row + x * f->BytesPerPixel, std::min<int>(4, f->BytesPerPixel));
            all &= pixel;
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return (all & f->Amask) == f->Amask;
}

SDL_Rect OpaqueCore(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (!f->Amask) return {0, 0, surface->w, surface->h};
    if (f->BytesPerPixel != 4 || surface->w <= 0 || surface->h <= 0) return {0, 0, 0, 0};
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {0, 0, 0, 0};
    auto opaque = [&](int x, int y) {
        Uint32 pixel = 0;
        std::memcpy(&pixel, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4,
                    4);
        return (pixel & f->Amask) == f->Amask;
    };
    // The opaque run through the centre of the middle row, then every row above and below that
    // is opaque all along it.
    SDL_Rect core{0, 0, 0, 0};
    const int cx = surface->w / 2, cy = surface->h / 2;
    if (opaque(cx, cy)) {
        int left = cx, right = cx + 1;
        while (left > 0 && opaque(left - 1, cy)) --left;
        while (right < surface->w && opaque(right, cy)) ++right;
        // The row's pixels ANDed together keep the whole alpha mask only if each has it.
        auto rowOpaque = [&](int y) {
            const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
            Uint32 all = ~0u;
            for (int x = left; x < right; ++x) {
                Uint32 pixel = 0;
                std::memcpy(&pixel, row + x * 4, 4);
                all &= pixel;
            }
            return (all & f->Amask) == f->Amask;
        };
        int top = cy, bottom = cy + 1;
        while (top > 0 && rowOpaque(top - 1)) --top;
        while (bottom < surface->h && rowOpaque(bottom)) ++bottom;
        core = {left, top, right - left, bottom - top};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return core;
}

unsigned UsableCores() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1;  // the web build has no threads: the calling thread makes every band
#elif defined(__linux__)
    // The processors this process may run on (taskset, a container's cpuset), not all online.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

int RasterBands(int width, int height, unsigned cores) {
    // Measured on bg_*.svg at 489 x 870: every band draws from the one parse but flattens all
    // of the document's shapes again (about a millisecond of processor time each), so two bands
    // take 0.7 of one pass's time, eight 0.35, and more than eight little less for much more
    // processor time; below about 256 x 256 pixels a raster takes a few milliseconds at most.
    constexpr int kMinRows = 32, kMaxBands = 8;
    if (cores < 2 || static_cast<long>(width) * height < kLargeRaster) return 1;
    return std::clamp(height / kMinRows, 1, std::min(static_cast<int>(cores), kMaxBands));
}

SpritePainter::SpritePainter(SDL_Renderer* renderer, const Assets& assets, TextureCache& cache)
    : renderer_(renderer), assets_(assets), cache_(cache) {
    maxTexture_ = MaxTextureSide(renderer_);
    cores_ = UsableCores();
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
        white_ = SDL_CreateTextureFromSurface(renderer_, s);
        if (white_) {
            SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
            StampTexture(white_, false);
        }
        SDL_FreeSurface(s);
    }
}

SpritePainter::~SpritePainter() {
    if (white_) SDL_DestroyTexture(white_);
    for (Kept& k : kept_) SDL_FreeSurface(k.raster);
    for (auto& [who, slot] : turned_) slot.Free();
}

int SpritePainter::Clamp(int pixels) const { return std::clamp(pixels, 1, maxTexture_); }

const TextureKey& SpritePainter::Key(TextureKey::Kind kind,
                                     std::initializer_list<int64_t> numbers) {
    rasterKey_.kind = kind;
    rasterKey_.numbers = {};
    std::copy_n(numbers.begin(), std::min(numbers.size(), rasterKey_.numbers.size()),
                rasterKey_.numbers.begin());
    return rasterKey_;
}

SDL_Texture* SpritePainter::Upload(SDL_Surface* surface, SDL_Rect* opaquePart) {
    if (!surface) return nullptr;
    // One scan when the opaque part is wanted: the whole surface is opaque when its core is all
    // of it (the core says nothing of formats other than 32 bits a pixel).
    bool opaque = false;
    if (opaquePart) {
        *opaquePart = OpaqueCore(surface);
        opaque = opaquePart->w == surface->w && opaquePart->h == surface->h;
    }
    if (!opaque && (!opaquePart || surface->format->BytesPerPixel != 4)) opaque = IsOpaque(surface);
    if (opaque && opaquePart) *opaquePart = {0, 0, surface->w, surface->h};
    return UploadSurface(renderer_, surface, opaque);
}

SpritePainter::Source* SpritePainter::Load(const std::string& sprite) {
    // A picture is looked up three or four times a frame in a row (its size, its place, its
    // raster): the last one found is told by its name alone, without hashing it.
    if (lastName_ && sprite == *lastName_) return lastSource_->ok ? lastSource_ : nullptr;
    auto [it, fresh] = sources_.try_emplace(sprite);
    Source& src = it->second;
    lastName_ = &it->first;  // sources are never forgotten: both stay valid
    lastSource_ = &src;
    if (!fresh) return src.ok ? &src : nullptr;
    src.id = static_cast<int64_t>(sources_.size());  // sources are never forgotten
    if (!assets_.Read(sprite, src.bytes)) {
        Assets::ReportOnce(sprite, "missing image file " + assets_.Resolve(sprite));
        return nullptr;
    }
    src.svg = EndsWithNoCase(sprite, ".svg");
    if (src.svg) {
        if (!SvgDeclaredSize(src.bytes, src.natural.x, src.natural.y)) {
            // No size in pixels: the parser's own (other units converted at 96 per inch).
            if (auto document = documents_.Get(sprite, src.bytes))
                src.natural = {document->width(), document->height()};
        }
    } else {
        SDL_Surface* s = DecodeBitmap(src.bytes, error_);
        if (s) src.natural = {static_cast<float>(s->w), static_cast<float>(s->h)};
        if (SDL_Texture* t = Upload(s)) cache_.Insert(BitmapKey(src), t);
    }
    if (!(src.natural.x > 0 && src.natural.y > 0)) {
        Assets::ReportOnce(sprite, "cannot decode image: " + (src.svg ? SDL_GetError() : error_));
        src.bytes.clear();
        return nullptr;
    }
    src.ok = true;
    return &src;
}

bool SpritePainter::NaturalSize(const std::string& sprite, engine::Vec2& size) {
    Source* src = Load(sprite);
    if (!src) return false;
    size = src->natural;
    return true;
}

const TextureCache::Entry* SpritePainter::Picture(const std::string& sprite, int width,
                                                  int height) {
    Source* src = Load(sprite);
    if (!src) return nullptr;
    if (!src->svg) {
        const TextureKey& key = BitmapKey(*src);
        if (auto* e = cache_.Find(key)) return e;
        SDL_Rect opaque{};
        SDL_Texture* t = Upload(DecodeBitmap(src->bytes, error_), &opaque);
        return t ? cache_.Insert(key, t, opaque) : nullptr;
    }
    width = Clamp(width);
    height = Clamp(height);
    const TextureKey& key = Key(TextureKey::Kind::Picture, {src->id, width, height});
    if (auto* e = cache_.Find(key)) return e;
    // Scale uniformly so the raster covers the box; drawing stretches it to the box exactly.
    float k = std::max(width / src->natural.x, height / src->natural.y);
    k = std::min(k, maxTexture_ / std::max(src->natural.x, src->natural.y));
    int rasterWidth = Clamp(static_cast<int>(std::lround(src->natural.x * k)));
    SDL_Rect opaque{};
    SDL_Texture* t = Upload(
        Rasterize(sprite, *src, rasterWidth, static_cast<int>(std::ceil(src->natural.y * k))),
        &opaque);
    if (!t) {
        Assets::ReportOnce(sprite, std::string("cannot rasterise SVG: ") + SDL_GetError());
        src->ok = false;
        return nullptr;
    }
    return cache_.Insert(key, t, opaque);
}

SDL_Surface* SpritePainter::Rasterize(const std::string& sprite, const Source& src, int width,
                                      int height) {
    const bool keep =
        store_ && framesEnded_ == 0 && static_cast<long>(width) * height >= kLargeRaster;
    if (keep)
        if (SDL_Surface* kept = store_->Load(sprite, src.bytes, width)) return kept;
    auto document = documents_.Get(sprite, src.bytes);
    SDL_Surface* raster =
        document ? document->RasterizeInBands(width, RasterBands(width, height, cores_)) : nullptr;
    if (static_cast<long>(width) * height >= kLargeRaster) trimAfterFrames_ = 2;
    if (raster && keep) {
        // Shared, not copied: the upload frees its hold and the write frees this one.
        ++raster->refcount;
        kept_.push_back({sprite, raster});
    }
    return raster;
}

void SpritePainter::KeepStartRasters(const std::string& folder) {
    store_ = std::make_unique<RasterStore>(folder, kSvgRasterMaker);
}

void PlaceTurnedBox(int width, int height, float degrees, engine::Vec2 centre,
                    const SDL_Rect& visible, SDL_Rect& dst, SDL_Rect& part) {
    int fullWidth = 0, fullHeight = 0;
    TurnedBounds(width, height, degrees, fullWidth, fullHeight);
    const SDL_Rect full{static_cast<int>(std::lround(centre.x - fullWidth / 2.f)),
                        static_cast<int>(std::lround(centre.y - fullHeight / 2.f)), fullWidth,
                        fullHeight};
    if (!SDL_IntersectRect(&full, &visible, &dst)) dst = {0, 0, 0, 0};
    part = {dst.x - full.x, dst.y - full.y, dst.w, dst.h};
}

bool SpritePainter::PlaceTurned(const std::string& sprite, int width, int height, float degrees,
                                engine::Vec2 centre, const SDL_Rect& visible, SDL_Rect& dst,
                                SDL_Rect* part) {
    dst = {0, 0, 0, 0};
    Source* src = Load(sprite);
    if (!src || !src->svg) return false;
    SDL_Rect placed;
    PlaceTurnedBox(Clamp(width), Clamp(height), degrees, centre, visible, dst, placed);
    if (part) *part = placed;
    return true;
}

const SpritePainter::Turning* SpritePainter::Turned(const void* who, const std::string& sprite,
                                                    int width, int height, float degrees,
                                                    engine::Vec2 centre, const SDL_Rect& visible,
                                                    const std::vector<SDL_Rect>& hidden,
                                                    SDL_Rect& dst) {
    SDL_Rect part;
    if (!PlaceTurned(sprite, width, height, degrees, centre, visible, dst, &part) || dst.w <= 0 ||
        dst.h <= 0)
        return nullptr;
    Source* src = Load(sprite);
    width = Clamp(width);
    height = Clamp(height);
    // The key is built in a buffer kept from frame to frame: a turn drawn every frame costs no
    // allocation to be told from the last.
    std::string& uprightKey = key_;
    uprightKey.assign(sprite);
    uprightKey += '|';
    AppendSize(uprightKey, width, height);
    return Turn(who, uprightKey, true, degrees, part, dst, visible, hidden, [&]() -> SDL_Surface* {
        int outWidth = 0, outHeight = 0;
        std::string svg = TurnSvg(src->bytes, width, height, 0, outWidth, outHeight);
        return svg.empty() ? nullptr : RasterizeSvg(svg, width, height);
    });
}

const SpritePainter::Turning* SpritePainter::TurnedTexture(const void* who, SDL_Texture* upright,
                                                           float degrees, engine::Vec2 centre,
                                                           const SDL_Rect& visible,
                                                           const std::vector<SDL_Rect>& hidden,
                                                           SDL_Rect& dst) {
    Uint32 format = 0;
    int access = 0, width = 0, height = 0;
    dst = {0, 0, 0, 0};
    if (!CanTurnTexture(upright) ||
        SDL_QueryTexture(upright, &format, &access, &width, &height) != 0)
        return nullptr;
    SDL_Rect part;
    PlaceTurnedBox(width, height, degrees, centre, visible, dst, part);
    if (dst.w <= 0 || dst.h <= 0) return nullptr;
    std::string& uprightKey = key_;
    uprightKey.assign("texture|");
    AppendInt(uprightKey, static_cast<long long>(TextureSerial(upright)));
    return Turn(who, uprightKey, false, degrees, part, dst, visible, hidden, [&]() -> SDL_Surface* {
        // A copy of the texture's pixels, read through its lock (a streaming texture's own).
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(upright, nullptr, &pixels, &pitch) != 0) return nullptr;
        SDL_Surface* view =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, format);
        SDL_Surface* copy = view ? SDL_DuplicateSurface(view) : nullptr;
        SDL_FreeSurface(view);
        SDL_UnlockTexture(upright);
        return copy;
    });
}

bool SpritePainter::CanTurnTexture(SDL_Texture* texture) {
    Uint32 format = 0;
    int access = 0;
    return texture && SDL_QueryTexture(texture, &format, &access, nullptr, nullptr) == 0 &&
           access == SDL_TEXTUREACCESS_STREAMING &&
           (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888);
}

template <class MakeUpright>
const SpritePainter::Turning* SpritePainter::Turn(const void* who, const std::string& uprightKey,
                                                  bool art, float degrees, const SDL_Rect& part,
                                                  const SDL_Rect& dst, const SDL_Rect& visible,
                                                  const std::vector<SDL_Rect>& hidden,
                                                  MakeUpright&& makeUpright) {
    // What will not show, relative to the part.
    std::vector<SDL_Rect>& unseen = unseen_;
    unseen.clear();
    for (const SDL_Rect& r : hidden) {
        SDL_Rect in;
        if (SDL_IntersectRect(&r, &dst, &in))
            unseen.push_back({in.x - dst.x, in.y - dst.y, in.w, in.h});
    }
    std::string& key = turnKey_;
    key.assign(uprightKey);
    key += '|';
    AppendFixed(key, degrees, 6);
    AppendRect(key, part.x, part.y, part.w, part.h);
    TurnedSlot& slot = turned_[who];
    slot.used = true;
    // The same turn laid out with no more hidden than is hidden now still stands: a picture at
    // rest under a moving one is not laid out again while the moving one covers more of it.
    if (slot.entry.texture && slot.key == key && slot.layout.StillHidden(unseen))
        return &slot.entry;
    slot.entry.texture = nullptr;
    slot.key = key;
    if (part.w > maxTexture_ || part.h > maxTexture_) return nullptr;
    // The picture is made upright once and turned from that raster.
    if (slot.uprightKey != uprightKey || !slot.upright) {
        slot.Free();
        slot.uprightKey = uprightKey;
        KeptUpright& kept = uprights_[uprightKey];
        if (!kept.raster) {
            SDL_Surface* raster = makeUpright();
            ++uprightsMade_;
            if (raster && raster->format->BytesPerPixel == 4 && raster->format->Amask)
                kept.raster = std::make_shared<const TurnableRaster>(*raster);
            SDL_FreeSurface(raster);
            kept.art = art;
        }
        slot.upright = kept.raster;
        if (!slot.upright) {
            uprights_.erase(uprightKey);
            return nullptr;
        }
    }
    // One streaming texture per slot, big enough for the visible part at any angle, cleared
    // when made; each turn clears what the last one drew.
    if (!slot.texture || slot.textureWidth < part.w || slot.textureHeight < part.h) {
        if (slot.texture) SDL_DestroyTexture(slot.texture);
        const int diagonal =
            static_cast<int>(std::ceil(std::hypot(slot.upright->width(), slot.upright->height()))) +
            1;
        slot.textureWidth = std::max(part.w, std::min(diagonal, visible.w));
        slot.textureHeight = std::max(part.h, std::min(diagonal, visible.h));
        slot.texture =
            SDL_CreateTexture(renderer_, slot.upright->format(), SDL_TEXTUREACCESS_STREAMING,
                              slot.textureWidth, slot.textureHeight);
        if (!slot.texture) return nullptr;
        SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
        slot.written.assign(1, {0, 0, slot.textureWidth, slot.textureHeight});
    }
    // The turn is laid out now, for where it draws; its pixels are made where they are drawn.
    // Its blocks lie on the frame's grid of changed cells: what it covers marks the fewest.
    static_assert(kRegionCell % TurnableRaster::kBlock == 0);
    slot.upright->Lay(degrees, part, unseen, {-dst.x, -dst.y}, slot.layout);
    slot.filled = false;
    slot.shownBefore = false;
    StampTexture(slot.texture, false);
    slot.entry.texture = slot.texture;
    slot.entry.width = part.w;
    slot.entry.height = part.h;
    slot.entry.opaque = slot.upright->OpaqueWhenTurned(degrees, part);
    slot.entry.covered = slot.layout.covered();
    slot.entry.opaqueBlocks = &slot.layout.opaque();
    slot.entry.pixels = &slot;
    return &slot.entry;
}

bool SpritePainter::TurnedSlot::BlendOver(const PixelRows& window, SDL_Point at,
                                          const SDL_Rect& clip) {
    if (!upright || !CanBlendPlain(upright->format(), window.format)) return false;
    const SDL_Rect within{clip.x - at.x, clip.y - at.y, clip.w, clip.h};
    if (Empty(within)) return true;
    // A layout drawn again in a later frame (a picture at rest, drawn again under or over
    // what moves) is written into the texture once and blended from there, not sampled again:
    // the texture holds the very pixels, transparent outside what the layout covers. In the
    // frame it is made it is sampled where it is drawn (each pixel once: the frame's rectangles
    // do not overlap), which a large picture drawn once (the reward's ray) wants.
    void* pixels = nullptr;
    int pitch = 0;
    if (shownBefore && Fill() && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        for (const SDL_Rect& r : layout.covered()) {
            SDL_Rect in;
            if (!SDL_IntersectRect(&r, &within, &in)) continue;
            for (int y = in.y; y < in.y + in.h; ++y)
                BlendPlainRun(
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                                      static_cast<ptrdiff_t>(y) * pitch) +
                        in.x,
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(window.pixels) +
                                                static_cast<ptrdiff_t>(at.y + y) * window.pitch) +
                        at.x + in.x,
                    in.w);
        }
        SDL_UnlockTexture(texture);
        return true;
    }
    upright->Blend(layout, within,
                   static_cast<uint8_t*>(window.pixels) +
                       static_cast<ptrdiff_t>(at.y) * window.pitch +
                       static_cast<ptrdiff_t>(at.x) * 4,
                   window.pitch, BlendPlainRun);
    return true;
}

bool SpritePainter::TurnedSlot::Fill() {
    if (filled) return true;
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || !upright || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
        return false;
    upright->Write(layout, pixels, pitch, written);
    SDL_UnlockTexture(texture);
    filled = true;
    return true;
}

void SpritePainter::TurnedSlot::Free() {
    if (texture) SDL_DestroyTexture(texture);
    entry = {};
    texture = nullptr;
    upright.reset();
    textureWidth = textureHeight = 0;
    uprightKey.clear();
    written.clear();
    filled = false;
}

void SpritePainter::EndFrame() {
    // Rasterising large art leaves megabytes of freed memory in the heaps of the threads that
    // made it (each band's parse and edges), which the allocator keeps unless asked; it is given
    // back at the end of the next frame, so that the frame that needed the art is not delayed.
    if (trimAfterFrames_ > 0 && --trimAfterFrames_ == 0) os::ReturnFreedMemory();
    // The first frame's rasters are written at the end of the second, once the first is shown.
    if (framesEnded_ < 2 && ++framesEnded_ == 2 && store_) {
        for (Kept& k : kept_) {
            store_->Save(k.sprite, sources_[k.sprite].bytes, k.raster);
            SDL_FreeSurface(k.raster);
        }
        kept_.clear();
    }
    for (auto it = turned_.begin(); it != turned_.end();) {
        if (it->second.used) {
            it->second.used = false;
            it->second.shownBefore = true;
            ++it;
        } else {
            it->second.Free();
            it = turned_.erase(it);
        }
    }
    ++uprightFrame_;
    size_t unused = 0;
    for (auto it = uprights_.begin(); it != uprights_.end();) {
        KeptUpright& kept = it->second;
        if (kept.raster.use_count() > 1) {
            kept.lastUse = uprightFrame_;
        } else if (!kept.art) {
            it = uprights_.erase(it);
            continue;
        } else {
            unused += kept.Bytes();
        }
        ++it;
    }
    while (unused > kKeptUprightBytes) {
        auto oldest = uprights_.end();
        for (auto it = uprights_.begin(); it != uprights_.end(); ++it)
            if (it->second.raster.use_count() == 1 &&
                (oldest == uprights_.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        unused -= oldest->second.Bytes();
        uprights_.erase(oldest);
    }
}

const TextureCache::Entry* SpritePainter::RoundedRect(int width, int height, int radius) {
    width = Clamp(width);
    height = Clamp(height);
    radius = std::clamp(radius, 0, std::min(width, height) / 2);
    const TextureKey& key = Key(TextureKey::Kind::RoundedRect, {width, height, radius});
    if (auto* e = cache_.Find(key)) return e;
    std::string w = std::to_string(width), h = std::to_string(height), r = std::to_string(radius);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" +
                      h + "\" viewBox=\"0 0 " + w + " " + h + "\"><rect x=\"0\" y=\"0\" width=\"" +
                      w + "\" height=\"" + h + "\" rx=\"" + r + "\" ry=\"" + r +
                      "\" fill=\"#ffffff\"/></svg>";
    SDL_Rect opaque{};
    SDL_Texture* t = Upload(RasterizeSvg(svg, width, height), &opaque);
    return t ? cache_.Insert(key, t, opaque) : nullptr;
}

const TextureCache::Entry* SpritePainter::FocusRing(int width, int height, int radius, int light,
                                                    int dark) {
    width = Clamp(width);
    height = Clamp(height);
    radius = std::clamp(radius, 0, std::min(width, height) / 2);
    const TextureKey& key = Key(TextureKey::Kind::FocusRing, {width, height, radius, light, dark});
    if (auto* e = cache_.Find(key)) return e;
    // A stroked rectangle inset by half its stroke, so each band lies inside the picture.
    auto band = [&](float inset, int stroke, const char* colour) {
        float r = std::max(0.f, static_cast<float>(radius) - inset);
        return "<rect x=\"" + std::to_string(inset) + "\" y=\"" + std::to_string(inset) +
               "\" width=\"" + std::to_string(width - 2 * inset) + "\" height=\"" +
               std::to_string(height - 2 * inset) + "\" rx=\"" + std::to_string(r) + "\" ry=\"" +
               std::to_string(r) + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" +
               std::to_string(stroke) + "\"/>";
    };
    std::string w = std::to_string(width), h = std::to_string(height);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" +
                      h + "\" viewBox=\"0 0 " + w + " " + h + "\">" +
                      band(dark / 2.f, dark, "#1a1626") +
                      band(static_cast<float>(dark) + light / 2.f, light, "#ffffff") + "</svg>";
    SDL_Texture* t = Upload(RasterizeSvg(svg, width, height));
    return t ? cache_.Insert(key, t) : nullptr;
}

}  // namespace frontend

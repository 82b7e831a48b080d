#include "platform/sdl/texture_cache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace frontend {

namespace {
std::atomic<uint64_t> g_lastSerial{0};
}

// The stamp is kept in the texture's user data as a number, serial * 2 + opaque.
void StampTexture(SDL_Texture* texture, bool opaque) {
    const uint64_t serial = ++g_lastSerial;
    SDL_SetTextureUserData(texture,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(serial * 2 + opaque)));
}

uint64_t TextureSerial(SDL_Texture* texture) {
    return reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture)) / 2;
}

bool IsMarkedOpaque(SDL_Texture* texture) {
    return (reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture)) & 1) != 0;
}

namespace {

// In SDL's software renderer, a texture of a surface's own 32-bit format with alpha, made
// streaming (the same pixels as SDL_CreateTextureFromSurface makes, which would be static) so
// that they can be read when drawn (BlendModulated); null elsewhere, or when it cannot be made.
SDL_Texture* ReadableTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_RendererInfo info{};
    const Uint32 format = surface->format->format;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE) ||
        (format != SDL_PIXELFORMAT_ABGR8888 && format != SDL_PIXELFORMAT_ARGB8888) ||
        SDL_HasColorKey(surface) || SDL_MUSTLOCK(surface))
        return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (t && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    return t;
}

}  // namespace

SDL_Texture* UploadSurface(SDL_Renderer* renderer, SDL_Surface* surface, bool opaque) {
    if (!surface) return nullptr;
    SDL_Texture* t = ReadableTexture(renderer, surface);
    if (!t) t = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    StampTexture(t, opaque);
    return t;
}

int MaxTextureSide(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0)
        return std::min(info.max_texture_width, info.max_texture_height);
    return 8192;
}

namespace {

// A 64-bit finaliser: every bit of the input moves about half the bits of the output.
uint64_t Scramble(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

size_t TextureKeyHash::operator()(const TextureKey& key) const {
    uint64_t h = Scramble(static_cast<uint64_t>(key.kind) + 1);
    for (int64_t n : key.numbers) h = Scramble(h ^ static_cast<uint64_t>(n));
    if (!key.text.empty()) h ^= std::hash<std::string_view>{}(key.text);
    return static_cast<size_t>(h);
}

int64_t FixedStep(float value, int decimals) {
    // A float times a power of ten up to 10^9 is exact in a double, and nearbyint rounds half to
    // even, as the exact decimal printing does; the rounded double's bits tell apart all that
    // prints apart, -0 from 0, and values too large for any integer type.
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scaled = static_cast<double>(value) * kScale[std::clamp(decimals, 0, 9)];
    const double rounded = std::nearbyint(scaled);
    int64_t bits;  // the web build's standard library has no std::bit_cast
    static_assert(sizeof bits == sizeof rounded);
    std::memcpy(&bits, &rounded, sizeof bits);
    return bits;
}

TextureCache::~TextureCache() {
    for (auto& [key, slot] : map_) SDL_DestroyTexture(slot.entry.texture);
}

const TextureCache::Entry* TextureCache::Find(const TextureKey& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    it->second.frame = frame_;
    it->second.use = ++uses_;
    return &it->second.entry;
}

const TextureCache::Entry* TextureCache::Insert(const TextureKey& key, SDL_Texture* texture,
                                                SDL_Rect opaque) {
    if (auto old = map_.find(key); old != map_.end()) Drop(old);
    Entry entry{texture};
    SDL_QueryTexture(texture, nullptr, nullptr, &entry.width, &entry.height);
    entry.opaque = opaque;
    size_t bytes = static_cast<size_t>(entry.width) * static_cast<size_t>(entry.height) * 4;
    auto it = map_.emplace(key, Slot{entry, bytes, frame_, ++uses_, transientInserts_}).first;
    bytes_ += bytes;
    if (transientInserts_) transientBytes_ += bytes;
    return &it->second.entry;
}

void TextureCache::Drop(Map::iterator slot) {
    bytes_ -= slot->second.bytes;
    if (slot->second.transient) transientBytes_ -= slot->second.bytes;
    SDL_DestroyTexture(slot->second.entry.texture);
    map_.erase(slot);
}

void TextureCache::DropOldest(bool transientOnly, size_t& held, size_t bound) {
    // Entries not used in this frame, least recently used first.
    std::vector<Map::iterator>& old = old_;
    old.clear();
    for (auto it = map_.begin(); it != map_.end(); ++it)
        if (it->second.frame != frame_ && (!transientOnly || it->second.transient))
            old.push_back(it);
    std::sort(old.begin(), old.end(),
              [](Map::iterator a, Map::iterator b) { return a->second.use < b->second.use; });
    for (size_t i = 0; i < old.size() && held > bound; ++i) Drop(old[i]);
}

void TextureCache::EndFrame() {
    // Only a frame whose entries pass a budget looks at them.
    if (transientBytes_ > transientBudget_) DropOldest(true, transientBytes_, transientBudget_);
    if (bytes_ > budget_) DropOldest(false, bytes_, budget_);
    ++frame_;
}

}  // namespace frontend

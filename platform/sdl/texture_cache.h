#pragma once
// A bounded cache of textures made by the renderer (rasterised art, rendered labels), keyed by
// what the pixels depend on (TextureKey). Least recently used entries are destroyed
// once the total size passes the budget, but never one used in the frame being drawn. Entries
// made while transient inserts are on (the rasters of a size that is animating, used for a few
// frames each) have a budget of their own within it: past that, the least recently used of them
// that a frame passed without go first, so an animation that runs again (the same pop-in on every
// word) finds its rasters while a large one leaves no more than that budget behind. With a
// transient budget of 0 they go as soon as a frame passes without them.

#include <SDL2/SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace frontend {

// The largest texture side the renderer takes (8192 when it does not say).
int MaxTextureSide(SDL_Renderer* renderer);

// Every texture the renderer draws is stamped when it is made and whenever its pixels change,
// with a serial number new to the process, so that a frame can tell whether it draws the same
// pixels as the last one did (a texture freed and another made at the same address differ). The
// stamp also records whether the pixels are all opaque, so that drawing them at full alpha can
// skip blending (SDL's software renderer then copies rows instead of blending every pixel).
void StampTexture(SDL_Texture* texture, bool opaque);
// The serial number of the texture's last stamp; 0 for one never stamped.
uint64_t TextureSerial(SDL_Texture* texture);
bool IsMarkedOpaque(SDL_Texture* texture);
// Makes a texture of the surface for drawing scaled art and text (blended, smoothly scaled; in
// SDL's software renderer one whose pixels can be read back, for BlendModulated),
// frees the surface and stamps the texture with `opaque`; null when there is no surface or no
// texture could be made.
SDL_Texture* UploadSurface(SDL_Renderer* renderer, SDL_Surface* surface, bool opaque);

// What a cached texture's pixels depend on, held in fields, so that finding the raster of a
// picture or label drawn every frame formats no numbers and hashes no text but a label's own:
// the kind of raster, up to six numbers whose meaning the kind gives (sizes, ids of names the
// painter interned, a scale in fixed steps) and, for a label, its text. Filled in a key kept
// from frame to frame, it costs no allocation either.
struct TextureKey {
    enum class Kind : uint8_t { Picture, Bitmap, RoundedRect, FocusRing, Label };
    Kind kind = Kind::Picture;
    std::array<int64_t, 6> numbers{};
    std::string text;
    bool operator==(const TextureKey&) const = default;
};

// Mixes every field. Left without noexcept on purpose: the cache's table then keeps each
// entry's hash, so walking a bucket compares numbers instead of hashing keys again.
struct TextureKeyHash {
    size_t operator()(const TextureKey& key) const;
};

// The value in fixed notation with `decimals` places (as printf's "%.Nf" rounds it) as a key's
// number: values that print alike give the same number, values that print otherwise another.
int64_t FixedStep(float value, int decimals);

class TextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        SDL_Rect opaque{};  // texture pixels known to be all opaque (may be none)
    };

    explicit TextureCache(size_t budgetBytes) : budget_(budgetBytes) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The entry under `key`, marked as used this frame, or null.
    const Entry* Find(const TextureKey& key);
    // Takes ownership of `texture` (which may not be null) and returns its entry; `opaque` is
    // the part of it known to be all opaque.
    const Entry* Insert(const TextureKey& key, SDL_Texture* texture, SDL_Rect opaque = {});
    // Ends a frame: drops transient entries not used in it, then evicts beyond the budget.
    void EndFrame();
    // Entries inserted from now on are transient (or not).
    void SetTransientInserts(bool on) { transientInserts_ = on; }
    void SetBudget(size_t bytes) { budget_ = bytes; }
    void SetTransientBudget(size_t bytes) { transientBudget_ = bytes; }

    size_t size() const { return map_.size(); }
    size_t bytes() const { return bytes_; }

private:
    struct Slot {
        Entry entry;
        size_t bytes;
        uint64_t frame;  // the last frame that used it
        uint64_t use;    // when it was last used, counted in uses of the cache
        bool transient;
    };
    // Keyed by what the pixels depend on; recency is a count kept in each entry, so that
    // finding one touches only its own node (a list in recency order would be relinked on
    // every use), and the rare frame that passes a budget sorts the candidates.
    using Map = std::unordered_map<TextureKey, Slot, TextureKeyHash>;
    Map map_;
    size_t budget_;
    size_t bytes_ = 0;
    // Destroys the entry and forgets it.
    void Drop(Map::iterator slot);
    // Drops entries not used in this frame (only transient ones when `transientOnly`), least
    // recently used first, while `held` (bytes_ or transientBytes_) is over `bound`.
    void DropOldest(bool transientOnly, size_t& held, size_t bound);
    std::vector<Map::iterator> old_;  // DropOldest's candidates, kept for reuse

    size_t transientBudget_ = 0;
    size_t transientBytes_ = 0;  // of transient entries held
    uint64_t frame_ = 0;
    uint64_t uses_ = 0;
    bool transientInserts_ = false;
};

}  // namespace frontend

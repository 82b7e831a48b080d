#pragma once
// Pictures for images and sprite renderers. SVG art is parsed once (SvgDocument) and rasterised
// at the device size it is drawn at, so it stays sharp at any window size; bitmaps (PNG) are
// decoded once and scaled. Plain rounded rectangles are rasterised from a generated SVG, white, to be tinted when drawn.
// File contents stay in memory; textures live in the shared bounded cache. A sprite that cannot
// be read or decoded is reported once and then skipped.

#include <SDL2/SDL.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/frame_difference.h"
#include "platform/sdl/raster_store.h"
#include "platform/sdl/svg_document.h"
#include "platform/sdl/texture_cache.h"
#include "platform/sdl/turn_raster.h"

namespace frontend {

class SpritePainter {
public:
    SpritePainter(SDL_Renderer* renderer, const Assets& assets, TextureCache& cache);
    ~SpritePainter();
    SpritePainter(const SpritePainter&) = delete;
    SpritePainter& operator=(const SpritePainter&) = delete;

    // The picture's own size (SVG units or bitmap pixels); false when it cannot be loaded.
    bool NaturalSize(const std::string& sprite, engine::Vec2& size);
    // A texture of the whole picture meant to be drawn at `width` x `height` device pixels: an SVG
    // is rasterised to cover that box (then stretched to it); a bitmap is returned as loaded.
    const TextureCache::Entry* Picture(const std::string& sprite, int width, int height);
    // Where the SVG picture turned by `degrees` (clockwise on screen) about its centre, which
    // lies at device point `centre`, shows: `dst` receives the part of its turned bounds inside
    // `visible` (device pixels; empty when none is), and `part` the same relative to those bounds.
    // `width` x `height` is the picture's device size before turning. False when the picture
    // cannot be turned this way (a bitmap, or one that cannot be loaded).
    bool PlaceTurned(const std::string& sprite, int width, int height, float degrees,
                     engine::Vec2 centre, const SDL_Rect& visible, SDL_Rect& dst,
                     SDL_Rect* part = nullptr);
    // The picture so placed, turned. It is rasterised upright once for its size, for every
    // drawer turning it and for a while after (uprights_), and turned from that raster
    // (TurnableRaster), only the part inside `visible` and not wholly inside one of
    // the `hidden` device rectangles (covered by opaque pictures drawn over it, so that what is
    // drawn there would not show); `dst` is as PlaceTurned says and the result's width and
    // height the part's size at the top left of its texture. Turning a kept raster costs a
    // fraction of rasterising the art anew or of SDL turning a raster in software, and a picture
    // larger than the window (the reward's ray) is turned only where it shows. One slot per
    // drawer `who`, updated when the angle, size, visible part or hidden rectangles change and
    // freed at the end of a frame in which the drawer drew nothing; null when nothing of it is
    // visible or on failure.
    // `covered` is where in `dst` the picture has pixels that are not transparent. The texture
    // holds the turned pixels only once `pixels` has filled it (TurnedPixels): where the frame
    // difference blends them into the window itself, they are never written into it.
    struct Turning {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::vector<SDL_Rect> covered;  // relative to dst's top left
        // Relative to dst's top left, where every pixel is fully opaque but in blocks the turn
        // left out as hidden (TurnableRaster::OpaqueWhenTurned); empty when nowhere.
        SDL_Rect opaque{0, 0, 0, 0};
        // The same block by block, relative to dst's top left (TurnableRaster::Layout::opaque).
        const std::vector<SDL_Rect>* opaqueBlocks = nullptr;
        TurnedPixels* pixels = nullptr;
    };
    const Turning* Turned(const void* who, const std::string& sprite, int width, int height,
                          float degrees, engine::Vec2 centre, const SDL_Rect& visible,
                          const std::vector<SDL_Rect>& hidden, SDL_Rect& dst);
    // The same for a texture drawn at its own size (a label), turned from a copy of its pixels
    // made once for each new stamp of the texture (TextureSerial); `centre` is where its centre
    // lies. Only a texture CanTurnTexture takes.
    const Turning* TurnedTexture(const void* who, SDL_Texture* upright, float degrees,
                                 engine::Vec2 centre, const SDL_Rect& visible,
                                 const std::vector<SDL_Rect>& hidden, SDL_Rect& dst);
    // Whether TurnedTexture can read the texture's pixels: a streaming one of 32 bits a pixel
    // with alpha (what UploadSurface makes in SDL's software renderer).
    static bool CanTurnTexture(SDL_Texture* texture);
    // Frees the turned slots of drawers that drew nothing since the last call; after the first
    // frame, ends the start's keeping of rasters (KeepStartRasters), writing what it kept at the
    // end of the second.
    void EndFrame();
    // Large SVG rasters (kLargeRaster pixels or more) made for the first frame are read from and
    // kept in `folder` (RasterStore), so that a returning player's first frame reads their
    // pixels instead of rasterising the art; they are written once that frame is on screen.
    void KeepStartRasters(const std::string& folder);
    // A white rectangle of the given device size with corners of `radius` pixels.
    // A rounded frame of the given pixel size: a white band `light` pixels wide inside a dark
    // band `dark` pixels wide, transparent within (the keyboard focus mark).
    const TextureCache::Entry* FocusRing(int width, int height, int radius, int light, int dark);
    const TextureCache::Entry* RoundedRect(int width, int height, int radius);
    // A 1 x 1 white texture for plain rectangles.
    SDL_Texture* White() const { return white_; }
    // How many upright rasters of turned pictures and textures have been made.
    long uprightsMade() const { return uprightsMade_; }

private:
    struct Source {
        bool ok = false;
        bool svg = false;
        std::string bytes;
        engine::Vec2 natural{};
        int64_t id = 0;  // the source's number in its rasters' keys
    };
    Source* Load(const std::string& sprite);
    // Makes a texture of the surface (freed) and stamps it; `opaquePart`, when given, receives
    // the part of it found all opaque (OpaqueCore).
    SDL_Texture* Upload(SDL_Surface* surface, SDL_Rect* opaquePart = nullptr);
    int Clamp(int pixels) const;
    // The key of a raster of the kind with these numbers (at most six), in the painter's kept key.
    const TextureKey& Key(TextureKey::Kind kind, std::initializer_list<int64_t> numbers);
    const TextureKey& BitmapKey(const Source& src) {
        return Key(TextureKey::Kind::Bitmap, {src.id});
    }

    // The turned part `part` of the picture in the slot of `who`, whose upright raster is named
    // `uprightKey` and made by `makeUpright()` (a surface, freed here) when the slot holds
    // another, and kept when no slot holds it if it is `art` (uprights_); what Turned and
    // TurnedTexture share.
    template <class MakeUpright>
    const Turning* Turn(const void* who, const std::string& uprightKey, bool art, float degrees,
                        const SDL_Rect& part, const SDL_Rect& dst, const SDL_Rect& visible,
                        const std::vector<SDL_Rect>& hidden, MakeUpright&& makeUpright);
    // The SVG raster of `sprite` `width` pixels wide, from the store during the start, else
    // rasterised (and during the start kept for the store).
    SDL_Surface* Rasterize(const std::string& sprite, const Source& src, int width, int height);

    SDL_Renderer* renderer_;
    const Assets& assets_;
    TextureCache& cache_;
    SDL_Texture* white_ = nullptr;
    int maxTexture_ = 8192;
    unsigned cores_ = 1;  // for splitting large rasters into bands
    std::unordered_map<std::string, Source> sources_;
    const std::string* lastName_ = nullptr;  // of the source Load found last
    Source* lastSource_ = nullptr;
    SvgDocumentCache documents_;          // the parses of SVG sources, each made once
    std::unique_ptr<RasterStore> store_;  // the start's rasters, from KeepStartRasters
    int framesEnded_ = 0;
    // Buffers kept from call to call (cache keys, the hidden part of a turn).
    TextureKey rasterKey_;
    std::string key_;
    std::string turnKey_;
    std::string error_;  // why the last bitmap could not be decoded
    std::vector<SDL_Rect> unseen_;
    int trimAfterFrames_ = 0;  // frames to end before ReturnFreedMemory, after a large raster
    struct Kept {
        std::string sprite;
        SDL_Surface* raster;  // owned until written
    };
    std::vector<Kept> kept_;  // rasters of the first frame, to be written after it
    // A drawer's turned picture: its upright raster, the turn its key names laid out, and the
    // texture that holds that turn's pixels once filled.
    struct TurnedSlot final : TurnedPixels {
        std::string uprightKey;                         // sprite and size of `upright`
        std::shared_ptr<const TurnableRaster> upright;  // the picture rasterised upright
        SDL_Texture* texture = nullptr;  // streaming; the turned part is at its top left
        int textureWidth = 0;
        int textureHeight = 0;
        std::string key;                // sprite, size, angle and part of the turn
        Turning entry;                  // the texture and the size of the part it holds
        TurnableRaster::Layout layout;  // the turn `key` names
        std::vector<SDL_Rect> written;  // what of the texture may hold pixels of an earlier turn
        bool filled = false;            // the texture holds the layout's pixels
        bool shownBefore = false;       // the layout was made in an earlier frame
        bool used = false;
        bool BlendOver(const PixelRows& window, SDL_Point at, const SDL_Rect& clip) override;
        bool Fill() override;
        void Free();
    };
    std::unordered_map<const void*, TurnedSlot> turned_;
    // The upright rasters of turned pictures by their slots' `uprightKey`: one serves every
    // drawer turning the same picture at the same size. A raster of art is kept after the last
    // slot lets go of it, so that art that turns again (the letter buttons' flight on every word)
    // is not rasterised again; of those no slot holds, the least recently held go past
    // kKeptUprightBytes. A copy of a texture (a label) goes with its last slot: it is remade
    // cheaply, and new letters would fill the budget with copies seen once.
    struct KeptUpright {
        std::shared_ptr<const TurnableRaster> raster;
        uint64_t lastUse = 0;  // the last frame a slot held it
        bool art = false;      // rasterised art, kept when no slot holds it
        // About what it holds on the heap: under seven bytes a texel of its padded copy (its
        // texels or their indices, and the tables of its cells; 6.6 for an 89-pixel tile).
        size_t Bytes() const {
            return 7 * static_cast<size_t>(raster->width() + 2) *
                   static_cast<size_t>(raster->height() + 2);
        }
    };
    static constexpr size_t kKeptUprightBytes = 1u << 20;
    std::unordered_map<std::string, KeptUpright> uprights_;
    uint64_t uprightFrame_ = 0;
    long uprightsMade_ = 0;
};

// The size from which a raster is large: it is made in bands (RasterBands), and during the start
// kept between runs (SpritePainter::KeepStartRasters). Below it a raster takes a few
// milliseconds at most.
inline constexpr long kLargeRaster = 256 * 256;

// Whether every pixel of the surface is fully opaque (a surface without alpha is).
bool IsOpaque(SDL_Surface* surface);

// A rectangle of the surface whose pixels are all opaque: the opaque run through the middle of
// its middle row, as far up and down as every row is opaque all along it (the whole surface when
// it has no alpha; none when its middle pixel is not opaque or it is not 32 bits a pixel).
SDL_Rect OpaqueCore(SDL_Surface* surface);

// How many processors this process may run on (its affinity; all online ones where that cannot be
// read): what RasterBands is given.
unsigned UsableCores();

// How many bands a width x height raster is made in on a machine with `cores` cores: one for small
// rasters and on one core, where the threads would cost more than they save.
int RasterBands(int width, int height, unsigned cores);

// The pixel size of the bounds of a width x height picture turned by `degrees`.
void TurnedBounds(float width, float height, float degrees, int& outWidth, int& outHeight);
// Where a width x height picture turned by `degrees` about its centre at `centre` shows within
// `visible`: `dst` (empty when nowhere) and `part`, the same relative to its turned bounds.
void PlaceTurnedBox(int width, int height, float degrees, engine::Vec2 centre,
                    const SDL_Rect& visible, SDL_Rect& dst, SDL_Rect& part);

// The document with its drawing turned by `degrees` about the centre of its view box, scaled to
// `width` x `height` pixels before turning, on a canvas the size of the turned bounds rounded up
// (returned in `outWidth`, `outHeight`), or only the part `part` of that canvas when given; empty
// when the document has no readable view box or size. The turned picture is centred on the
// canvas; unturned, it starts at the canvas's top-left corner, as a plain raster of it does.
std::string TurnSvg(const std::string& svgText, float width, float height, float degrees,
                    int& outWidth, int& outHeight, const SDL_Rect* part = nullptr);

}  // namespace frontend

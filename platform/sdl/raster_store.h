#pragma once
// Rasters of SVG art kept in a folder between runs (the cache folder), so that a returning
// player's first frame reads the pixels of its large art instead of rasterising it again. One
// file a sprite, holding its raster at one width: the sprite's name and the size and a hash of its
// file's contents are in the file's header, so a raster of another size, of art that has changed
// since or made by another rasteriser is stale; a hash of the pixels finds a damaged file. A stale, damaged or foreign file is
// removed when found and reads as none, so the caller rasterises the art and keeps the new raster.
// Files are written whole to a temporary name and renamed over the old one, so a crash or a
// second running game never leaves a half-written raster under the real name. Only a plain file
// is read (anything else in its place is removed), and only after its header has said exactly how
// big it must be and the file is that size.
//
// The pixels are 32-bit RGBA (SDL_PIXELFORMAT_RGBA32), as the rasteriser makes them.

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace frontend {

class RasterStore {
public:
    // Keeps rasters in `folder` (made when the first is kept); an empty folder keeps none.
    // `maker` names what makes the rasters (the rasteriser's version): one kept by another is
    // stale.
    RasterStore(std::string folder, uint32_t maker) : folder_(std::move(folder)), maker_(maker) {}

    bool enabled() const { return !folder_.empty(); }

    // The kept raster of `sprite`, whose file holds `contents`, `width` pixels wide; null (and the
    // file removed) when none is kept at that width for those contents, or the file is damaged.
    // The caller owns the surface.
    SDL_Surface* Load(const std::string& sprite, std::string_view contents, int width) const;
    // Keeps `raster` (32-bit RGBA) as the raster of `sprite`, whose file holds `contents`, in place
    // of any kept before; false (nothing changed) when it cannot be written.
    bool Save(const std::string& sprite, std::string_view contents, SDL_Surface* raster) const;
    // The file the raster of `sprite` is kept in.
    std::string PathOf(const std::string& sprite) const;

    // A 64-bit hash of bytes (not for secrets: it finds changed and damaged files).
    static uint64_t Hash(const void* data, size_t size);

private:
    std::string folder_;
    uint32_t maker_;
};

}  // namespace frontend

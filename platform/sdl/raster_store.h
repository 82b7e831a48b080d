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
//
// A new player's first frame has no kept raster: its full-window art can be made ahead
// (MakeAhead), on threads of their own while the window opens, and is then taken by the frame's
// Load as a kept one would be, and kept for the next start from those threads.

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

    // Starts making the raster of `sprite`, an SVG file holding `contents`, `width` pixels wide in
    // `bands` bands (as the sprite painter makes it), on a thread of its own, and keeping it in
    // the folder as Save does once made: the first frame's large art, made while the window opens.
    // The next Load of that sprite, contents and width from a store of this folder takes it,
    // waiting for it if need be, and only then is it kept; a Save in this folder drops one no Load
    // took (its frame made the art at another size, and keeps that). One at a time; false
    // (nothing started) when one is pending, or no thread can be made.
    bool MakeAhead(const std::string& sprite, std::string contents, int width, int bands) const;

    // Whether a raster MakeAhead started waits to be taken (or dropped).
    static bool AheadPending();
    // Returns once the raster made ahead, if one was and a Load took or a Save dropped it, is
    // kept in its folder or known not to be (for a caller that reads the folder next). Called
    // from the thread that calls MakeAhead.
    static void WaitForAhead();

private:
    // Writes the raster's file from its rows (`width` x `height`, 4 bytes a pixel, no padding).
    bool Write(const std::string& sprite, std::string_view contents, int width, int height,
               const std::vector<unsigned char>& pixels) const;
    // The raster MakeAhead made for this folder, sprite, contents and width (waiting for it), or
    // null when none is being made for them; the caller owns it.
    SDL_Surface* TakeAhead(const std::string& sprite, std::string_view contents, int width) const;
    // Frees a raster MakeAhead made for this folder that no Load took.
    void DropAhead() const;

    std::string folder_;
    uint32_t maker_;
};

// Starts making ahead (RasterStore::MakeAhead, for the store in `folder`) the raster of
// `sprite`, SVG art drawn over the whole canvas, at the size the sprite painter will ask of it in
// the first frame of an output of pixelWidth x pixelHeight. A frame of another size does not take
// it, and makes the art itself. False when nothing was started (no size the file declares, a
// raster too small to keep or too large, one already started).
bool MakeCanvasArtAhead(const std::string& folder, const std::string& assetDir,
                        const std::string& sprite, int pixelWidth, int pixelHeight);

}  // namespace frontend

#pragma once
// SDL_image, for what the game's own SVG drawing does not do: decoding a bitmap picture (none of
// the game's art is one) and writing PNG files (screenshots, the share picture). The desktop
// build does not need it to start: it is loaded the first time one of these is asked for
// (os::SharedLibrary, kept to the end of the process), so a start neither loads it nor the
// decoders' libraries it brings; where it cannot be loaded, the call that needed it fails with
// an error naming the library. The web build links it.

#include <SDL2/SDL.h>

#include <string>
#include <string_view>

namespace frontend {

// The picture in `bytes` (any format SDL_image reads), or null with `error` saying why.
SDL_Surface* DecodeBitmap(std::string_view bytes, std::string& error);

// Writes the surface as a PNG file to `rw` (closed in any case); false with `error` saying why.
bool WritePng(SDL_Surface* surface, SDL_RWops* rw, std::string& error);

// Writes the surface as a PNG file at `path`; false with `error` saying why.
bool WritePng(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace frontend

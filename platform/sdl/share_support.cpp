/*
 * An encoding runs straight through: the asset's SVG text is read, rasterised onto a square
 * surface, then written as PNG through an SDL stream that ends in a std::string. A step that fails
 * logs its reason and gives the caller nullopt, never partial bytes. The clipboard call stands
 * apart and shares no state with it.
 */
#include "platform/sdl/share_support.h"

#include <SDL2/SDL.h>

#include "platform/engine/log.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/image_library.h"
#include "platform/sdl/sprite_painter.h"

namespace frontend {

namespace {

// An SDL stream that appends what is written to a string.
SDL_RWops* StringWriter(std::string& out) {
    // The stream holds only a pointer to `out`, so the string must outlive it and stay where it
    // is.
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    // The offset is ignored: every write appends, so the position is always the end.
    rw->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    // Frees the stream alone; the string stays with the caller.
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

std::optional<std::string> PngPictureEncoder::EncodePng(const std::string& asset, int pixels) {
    Assets assets(assetDir_);
    std::string svg;
    if (pixels <= 0 || !assets.Read(asset, svg)) {
        engine::Log::Error("Cannot encode " + asset + ": the picture cannot be read");
        return std::nullopt;
    }
    SDL_Surface* surface = RasterizeSvg(svg, pixels, pixels);
    if (!surface) {
        engine::Log::Error("Cannot encode " + asset + ": " + SDL_GetError());
        return std::nullopt;
    }
    std::string png, error;
    bool ok = WritePng(surface, StringWriter(png), error);
    // Freed before the result is looked at, so both outcomes release it.
    SDL_FreeSurface(surface);
    // A reported success that left no bytes counts as a failure too.
    if (!ok || png.empty()) {
        engine::Log::Error("Cannot encode " + asset +
                           " as PNG: " + (ok ? "nothing written" : error));
        return std::nullopt;
    }
    return png;
}

bool SetClipboardText(const std::string& text) {
    // Video is checked first, and again below to pick the message.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_SetClipboardText(text.c_str()) != 0) {
        engine::Log::Error(std::string("Cannot use the clipboard: ") +
                           (SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetError() : "no window"));
        return false;
    }
    return true;
}

}  // namespace frontend

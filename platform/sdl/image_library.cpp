#include "platform/sdl/image_library.h"

#include <SDL2/SDL_image.h>

#include "platform/os/shared_library.h"

namespace frontend {

namespace {

#define TM_IMAGE_FUNCTIONS(X) \
    X(init, IMG_Init)         \
    X(load, IMG_Load_RW)      \
    X(savePng, IMG_SavePNG_RW)
// The functions of SDL_image the game calls.
struct ImageApi {
    os::SharedLibrary library;
    TM_IMAGE_FUNCTIONS(TM_LIBRARY_FUNCTION)

    // Loads the library and binds every function; false with library.error() saying why.
    bool Load() {
#if defined(__EMSCRIPTEN__)
        // The web build links SDL2_image into its one module: nothing is loaded at run time.
        TM_IMAGE_FUNCTIONS(TM_LIBRARY_LINKED)
        return true;
#else
        return library.Open("libSDL2_image-2.0.so.0") TM_IMAGE_FUNCTIONS(TM_LIBRARY_BIND);
#endif
    }
};
#undef TM_IMAGE_FUNCTIONS

// SDL_image, loaded by the first call that needs it in the process, or null with `error` saying
// why it cannot be loaded. Kept to the end of the process, as the surfaces it made may be.
const ImageApi* LoadImage(std::string& error) {
    static std::string problem;
    static const ImageApi* const api = []() -> const ImageApi* {
        ImageApi* loaded = os::LoadTable<ImageApi>(problem);
        if (loaded) loaded->init(IMG_INIT_PNG);
        return loaded;
    }();
    if (!api) error = problem;
    return api;
}

}  // namespace

SDL_Surface* DecodeBitmap(std::string_view bytes, std::string& error) {
    const ImageApi* image = LoadImage(error);
    if (!image) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? image->load(rw, 1) : nullptr;
    if (!surface) error = SDL_GetError();
    return surface;
}

bool WritePng(SDL_Surface* surface, SDL_RWops* rw, std::string& error) {
    const ImageApi* image = LoadImage(error);
    if (!image || !rw) {
        if (rw) SDL_RWclose(rw);
        if (image) error = SDL_GetError();
        return false;
    }
    if (image->savePng(surface, rw, 1) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

bool WritePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "wb");
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    return WritePng(surface, rw, error);
}

}  // namespace frontend

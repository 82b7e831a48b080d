// Pictures on a machine whose SDL2_image cannot be loaded. CTest runs this program with a folder
// first on the loader's search path that holds a "libSDL2_image-2.0.so.0" which is no library, as
// where the library is missing or broken: the game starts and draws its SVG art (its own
// rasteriser needs no SDL_image), and only what needs SDL_image (a PNG written, a bitmap
// decoded) fails, with one line naming the library and why.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/assets.h"
#include "platform/sdl/image_library.h"
#include "platform/sdl/share_support.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/texture_cache.h"
#include "tests/support/log_capture.h"

namespace {

TEST(WithoutImage, SvgArtDrawsAndWhatNeedsSdlImageFailsNamingIt) {
    testsupport::LogCapture log;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    {
        frontend::Assets assets(TM_ASSET_DIR);
        frontend::TextureCache cache(16 << 20);
        frontend::SpritePainter painter(renderer, assets, cache);
        EXPECT_NE(painter.Picture("art/tile.svg", 64, 64), nullptr);
    }
    EXPECT_TRUE(log.Errors().empty());

    // The share picture: rasterised, then not written, the library named.
    frontend::PngPictureEncoder encoder(TM_ASSET_DIR);
    EXPECT_EQ(encoder.EncodePng("art/icon.svg", 64), std::nullopt);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("libSDL2_image-2.0.so.0: cannot be loaded ("), std::string::npos)
        << log.Errors()[0];
    std::string error;
    EXPECT_FALSE(frontend::WritePng(target, std::string(TM_SDL_OUTPUT_DIR) + "/none.png", error));
    EXPECT_NE(error.find("libSDL2_image-2.0.so.0"), std::string::npos) << error;
    EXPECT_EQ(frontend::DecodeBitmap("\x89PNG", error), nullptr);
    EXPECT_NE(error.find("libSDL2_image-2.0.so.0"), std::string::npos) << error;
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

}  // namespace

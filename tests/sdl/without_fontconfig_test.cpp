// The search for an installed font on a machine whose fontconfig cannot be loaded. CTest runs this
// program with a folder first on the loader's search path that holds a "libfontconfig.so.1" which
// is no library. The program itself still starts (nothing it links needs fontconfig); the search
// answers that no installed font is known, with one line naming the library, and a label whose
// bundled font is gone is skipped with its own line, as where no installed font would do.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/widgets.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/system_fonts.h"
#include "platform/sdl/text_painter.h"
#include "platform/sdl/texture_cache.h"
#include "tests/support/log_capture.h"

namespace {

TEST(WithoutFontconfig, NoInstalledFontIsFoundAndAMissingFontIsSkippedWithOneLineEach) {
    testsupport::LogCapture log;
    EXPECT_EQ(frontend::SystemFontFile(false), "");
    EXPECT_EQ(frontend::SystemFontFile(true), "");
    ASSERT_EQ(log.Errors().size(), 1u);  // the library is tried once for the process
    const std::string line = log.Errors()[0];
    EXPECT_NE(line.find("libfontconfig.so.1: cannot be loaded ("), std::string::npos) << line;

    ASSERT_EQ(TTF_Init(), 0);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    {
        frontend::Assets assets(TM_SDL_FIXTURES);
        frontend::TextureCache cache(1 << 20);
        frontend::TextPainter painter(renderer, assets, cache);
        engine::Text label;
        label.text = "tile";
        label.font = "fonts/gone-Regular.ttf";
        EXPECT_EQ(painter.Render(label, 1.0f), nullptr);
        EXPECT_EQ(painter.Render(label, 1.0f), nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    TTF_Quit();
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[1].find("gone-Regular.ttf, and the system offers no stand-in"),
              std::string::npos)
        << log.Errors()[1];
}

}  // namespace

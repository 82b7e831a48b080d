// The window's place is kept in window.toml between runs: what is written reads back the same,
// and a hostile or broken file never yields a size or place outside the believable range.

#include "app/window_state.h"

#include <gtest/gtest.h>

#include <string>

#include "os_test_util.h"

namespace {

using frontend::WindowPlacement;

// Each save goes to the same path, so it must fully replace the one before: a fullscreen left over
// from the first case would make the second compare unequal.
TEST(WindowState, WhatIsSavedLoadsBackTheSame) {
    ostest::TempDir dir;
    const auto file = dir.path() / "config" / "window.toml";  // the folder is created
    const WindowPlacement cases[] = {
        {.x = 40, .y = -20, .width = 600, .height = 1000, .fullscreen = true},
        {.x = 0, .y = 0, .width = 270, .height = 480, .maximized = true},
        {.width = 700, .height = 1200},  // placed by the desktop
    };
    for (const WindowPlacement& saved : cases) {
        ASSERT_TRUE(tilemoor::SaveWindowPlacement(file, saved));
        EXPECT_EQ(tilemoor::LoadWindowPlacement(file), saved);
    }
    // Checked after all three saves: none may leave a sibling window.toml.new behind.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
}

TEST(WindowState, ABrokenOrHostileFileGivesNoPlaceOrDropsTheBadValue) {
    ostest::TempDir dir;
    const auto file = dir.path() / "window.toml";
    // Must come before the loop, which creates this file.
    EXPECT_EQ(tilemoor::LoadWindowPlacement(file), std::nullopt) << "no file";
    struct Case {
        const char* text;
        std::optional<WindowPlacement> expected;
    };
    // Without a usable width and height the whole placement is refused; otherwise the size stays
    // and only bad values go. A place needs both halves: x = 999999 takes the valid y = 3 with it,
    // and x = 5 without a y is dropped while maximized is kept. A quoted "yes" does not count as
    // true.
    const Case cases[] = {
        {"width = 600\nheight = ", std::nullopt},
        {"x = 5\ny = 6\n", std::nullopt},
        {"width = 100000\nheight = 900\n", std::nullopt},
        {"width = 10\nheight = 900\n", std::nullopt},
        {"width = 600.5\nheight = 900\n", std::nullopt},
        {"width = 600\nheight = 900\nx = 999999\ny = 3\nfullscreen = \"yes\"\n",
         WindowPlacement{.width = 600, .height = 900}},
        {"width = 600\nheight = 900\nx = 5\nmaximized = true\n",
         WindowPlacement{.width = 600, .height = 900, .maximized = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ostest::WriteFile(file, c.text);
        EXPECT_EQ(tilemoor::LoadWindowPlacement(file), c.expected);
    }
    // A folder at the path can be neither read nor replaced: loading gives nullopt and saving
    // returns false, with no exception from either.
    std::filesystem::create_directory(dir.path() / "folder");
    EXPECT_EQ(tilemoor::LoadWindowPlacement(dir.path() / "folder"), std::nullopt);
    EXPECT_FALSE(
        tilemoor::SaveWindowPlacement(dir.path() / "folder", {.width = 600, .height = 900}));
}

}  // namespace

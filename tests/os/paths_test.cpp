// The per-user folders follow the XDG rules on Linux, and EnsureDirectory creates them.

#include "platform/os/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "os_test_util.h"

namespace {

using ostest::ScopedEnv;

#if defined(__linux__)
TEST(Paths, FoldersFollowTheXdgBaseDirectoryRules) {
    struct Case {
        const char* variable;
        std::function<std::filesystem::path()> folder;
        const char* homeFallback;
    };
    // Each row pairs a variable with the function that reads it and the folder expected under HOME
    // when the variable gives no usable value.
    const Case cases[] = {
        {"XDG_DATA_HOME", os::DefaultDataDir, "/home/p/.local/share/tilemoor"},
        {"XDG_CONFIG_HOME", os::DefaultConfigDir, "/home/p/.config/tilemoor"},
        {"XDG_CACHE_HOME", os::DefaultCacheDir, "/home/p/.cache/tilemoor"},
        {"XDG_STATE_HOME", os::DefaultStateDir, "/home/p/.local/state/tilemoor"},
    };
    // HOME is fixed for the whole test, so the fallback paths do not depend on the account that
    // runs it.
    ScopedEnv home("HOME", "/home/p");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        {
            // The inner block ends the override before the next loop sets the same variable. A set
            // base gets the game's folder name added: /srv/base gives /srv/base/tilemoor.
            ScopedEnv set(c.variable, "/srv/base");
            EXPECT_EQ(c.folder(), std::filesystem::path("/srv/base/tilemoor"));
        }
        // Unset, empty and relative values must all lead to the fallback, as the XDG rules accept
        // absolute paths only.
        for (std::optional<std::string> ignored :
             {std::optional<std::string>(), std::optional<std::string>(""),
              std::optional<std::string>("relative/dir")}) {
            ScopedEnv set(c.variable, ignored);
            EXPECT_EQ(c.folder(), std::filesystem::path(c.homeFallback));
        }
    }
}
#endif

#if defined(__linux__)
// The compose-table cache goes to the game's folder, made for it, unless the user chose one.
TEST(Paths, TheComposeCacheIsTheGamesFolderUnlessTheUserChoseOne) {
    ostest::TempDir dir;
    {
        // UseComposeCache changes the environment of the process itself. This guard clears the
        // variable first, and its destructor also undoes what the call sets.
        ScopedEnv unset("XCOMPOSECACHE", std::nullopt);
        os::UseComposeCache(dir.path() / "cache" / "compose");
        // This has to be fatal, because building a std::string from a null pointer in the next
        // check is undefined.
        ASSERT_NE(std::getenv("XCOMPOSECACHE"), nullptr);
        EXPECT_EQ(std::string(std::getenv("XCOMPOSECACHE")),
                  (dir.path() / "cache" / "compose").string());
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "cache" / "compose"));
    }
    {
        // A value that is already set wins. It stays as it was, and the folder offered by the game
        // is not even created.
        ScopedEnv chosen("XCOMPOSECACHE", "/srv/compose");
        os::UseComposeCache(dir.path() / "other");
        EXPECT_EQ(std::string(std::getenv("XCOMPOSECACHE")), "/srv/compose");
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "other"));
    }
    {
        ScopedEnv unset("XCOMPOSECACHE", std::nullopt);
        // A plain file at the wanted path makes the folder impossible to create, and the variable
        // must then stay unset rather than name an unusable path.
        ostest::WriteFile(dir.path() / "file", "x");
        os::UseComposeCache(dir.path() / "file");  // no folder to be had: nothing is set
        EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);
    }
}
#endif

TEST(Paths, EnsureDirectoryCreatesNestedFoldersAndReportsAFileInTheWay) {
    ostest::TempDir dir;
    std::string error;
    // None of the three levels exists yet, so one call has to create them all.
    EXPECT_TRUE(os::EnsureDirectory(dir.path() / "a" / "b" / "c", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b" / "c"));
    EXPECT_TRUE(os::EnsureDirectory(dir.path() / "a", &error)) << "an existing folder is fine";

    ostest::WriteFile(dir.path() / "file", "x");
    EXPECT_FALSE(os::EnsureDirectory(dir.path() / "file", &error));
    EXPECT_FALSE(error.empty());
    // A file in the middle of the path blocks the folder as surely as one at its end, and an empty
    // path is refused too.
    EXPECT_FALSE(os::EnsureDirectory(dir.path() / "file" / "below", &error));
    EXPECT_FALSE(os::EnsureDirectory({}, &error));
}

TEST(Paths, TheAssetFolderIsChosenBesideTheProgramOrNamedAndAlwaysChecked) {
    ostest::TempDir dir;
    const auto prefix = dir.path() / "prefix";
    std::filesystem::create_directories(prefix / "bin");
    // The folders differ in their "fonts" subfolder: the one under share and "mine" have it and
    // are accepted, while "empty" exists without it and is refused.
    std::filesystem::create_directories(prefix / "share" / "tilemoor" / "fonts");
    std::filesystem::create_directories(dir.path() / "mine" / "fonts");
    std::filesystem::create_directories(dir.path() / "empty");
    const std::string mine = (dir.path() / "mine").string();
    const std::string empty = (dir.path() / "empty").string();
    struct Case {
        const char* what;
        std::string chosen;
        std::optional<std::string> env;
        std::filesystem::path exeDir;
        std::filesystem::path found;  // empty: refused
        const char* errorMentions;
    };
    // The option is looked at first, then a non-empty variable, then share/tilemoor next to the
    // program's own folder, so prefix/bin leads to prefix/share/tilemoor. A wrong option is an
    // error even when the variable names a good folder: a named choice never falls through to the
    // next one. The error mentions the setting at fault, or the option to use when nothing was
    // found.
    const Case cases[] = {
        {"beside the program", "", std::nullopt, prefix / "bin", prefix / "share" / "tilemoor", ""},
        {"the option", mine, std::nullopt, prefix / "bin", mine, ""},
        {"the variable", "", mine, prefix / "bin", mine, ""},
        {"the option over the variable", mine, empty, prefix / "bin", mine, ""},
        {"an empty variable is unset", "", "", prefix / "bin", prefix / "share" / "tilemoor", ""},
        {"a wrong option", empty, mine, prefix / "bin", {}, "--assets"},
        {"a wrong variable", "", empty, prefix / "bin", {}, "TILEMOOR_ASSETS"},
        {"nothing beside the program", "", std::nullopt, dir.path() / "empty", {}, "--assets DIR"},
        {"no program folder", "", std::nullopt, {}, {}, "--assets DIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set or cleared for each row, so a value from the surrounding shell cannot decide a case.
        ScopedEnv env("TILEMOOR_ASSETS", c.env);
        std::string error;
        std::filesystem::path got = os::LocateAssetDir(c.chosen, c.exeDir, &error);
        // Paths compare element by element, so a result still containing "bin/.." would not match
        // even though it leads to the same folder.
        EXPECT_EQ(got, c.found);
        if (c.found.empty()) {
            EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
        }
    }
}

#if defined(__linux__)
TEST(Paths, TheProgramFolderIsWhereTheTestRuns) {
    std::filesystem::path dir = os::ExecutableDir();
    ASSERT_FALSE(dir.empty());
    // The folder is recognised by this test's own executable, so renaming the os_paths_test
    // program means changing the name here.
    EXPECT_TRUE(std::filesystem::exists(dir / "os_paths_test"));
}
#endif

}  // namespace

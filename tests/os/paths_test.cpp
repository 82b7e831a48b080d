// The per-user folders follow the XDG rules on Linux, and EnsureDirectory creates them.

#include "platform/os/paths.h"

#include <gtest/gtest.h>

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
    const Case cases[] = {
        {"XDG_DATA_HOME", os::DefaultDataDir, "/home/p/.local/share/tilemoor"},
        {"XDG_CONFIG_HOME", os::DefaultConfigDir, "/home/p/.config/tilemoor"},
        {"XDG_CACHE_HOME", os::DefaultCacheDir, "/home/p/.cache/tilemoor"},
    };
    ScopedEnv home("HOME", "/home/p");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        {
            ScopedEnv set(c.variable, "/srv/base");
            EXPECT_EQ(c.folder(), std::filesystem::path("/srv/base/tilemoor"));
        }
        for (std::optional<std::string> ignored :
             {std::optional<std::string>(), std::optional<std::string>(""),
              std::optional<std::string>("relative/dir")}) {
            ScopedEnv set(c.variable, ignored);
            EXPECT_EQ(c.folder(), std::filesystem::path(c.homeFallback));
        }
    }
}
#endif

TEST(Paths, EnsureDirectoryCreatesNestedFoldersAndReportsAFileInTheWay) {
    ostest::TempDir dir;
    std::string error;
    EXPECT_TRUE(os::EnsureDirectory(dir.path() / "a" / "b" / "c", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b" / "c"));
    EXPECT_TRUE(os::EnsureDirectory(dir.path() / "a", &error)) << "an existing folder is fine";

    ostest::WriteFile(dir.path() / "file", "x");
    EXPECT_FALSE(os::EnsureDirectory(dir.path() / "file", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(os::EnsureDirectory(dir.path() / "file" / "below", &error));
    EXPECT_FALSE(os::EnsureDirectory({}, &error));
}

}  // namespace

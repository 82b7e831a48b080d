// The desktop application services: which addresses are opened and how they reach the opener,
// the quit flag, the version, the cache folder, the local date and the platform code.

#include "platform/os/desktop_app_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>

#include "os_test_util.h"

namespace {

using os::DesktopAppServices;

TEST(DesktopAppServices, OnlyWebAndMailAddressesOfUrlCharactersAreOpenable) {
    struct Case {
        std::string url;
        bool openable;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.tilemoor.game", true},
        {"http://example.org/a_b-c~d/%20?x=1&y=(2)#frag", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"mailto:support@brindlefox.example", true},
        {"https://", false},
        {"mailto:", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--new-window", false},
        {"https://example.org/\"quoted\"", false},
        {"https://example.org/`id`", false},
        {"https://example.org/caf\xc3\xa9", false},
        {"https://example.org/" + std::string(5000, 'a'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopAppServices::IsOpenableUrl(c.url), c.openable) << c.url;
    }
}

#if defined(__linux__)
TEST(DesktopAppServices, OpenUrlPassesTheAddressAsOneArgumentWithoutAShell) {
    ostest::TempDir dir;
    const auto record = dir.path() / "record.txt";
    const auto opener = dir.path() / "xdg-open";
    // A stand-in opener that writes its argument count and arguments, then renames the file into
    // place so the test never reads half of it.
    ostest::WriteFile(opener,
                      "#!/bin/sh\n"
                      "printf '%s\\n' \"$#\" \"$@\" > \"$TM_RECORD.part\"\n"
                      "mv \"$TM_RECORD.part\" \"$TM_RECORD\"\n");
    ::chmod(opener.c_str(), 0755);
    ostest::ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
    ostest::ScopedEnv target("TM_RECORD", record.string());

    // Characters a shell would act on, all of them allowed in a URL.
    const std::string url = "https://example.org/p?q=$(touch%20pwned);x='1'&y=*#`";
    const std::string allowed = "https://example.org/p?q=$(touch%20pwned);x='1'&y=*";
    ostest::LogCapture log;
    DesktopAppServices services(dir.path() / "cache");
    EXPECT_FALSE(services.OpenURL(url));  // refused: the backquote is no URL character
    EXPECT_TRUE(services.OpenURL(allowed));
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ostest::ReadFile(record), "1\n" + allowed + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Refused"), std::string::npos);
    EXPECT_EQ(log.Errors()[0].find("example.org"), std::string::npos) << "no settings value";
}

TEST(DesktopAppServices, OpenUrlSaysSoWhenTheDesktopHasNoOpener) {
    ostest::TempDir dir;
    ostest::ScopedEnv path("PATH", dir.path().string());  // no xdg-open anywhere
    ostest::LogCapture log;
    DesktopAppServices services(dir.path() / "cache");
    EXPECT_FALSE(services.OpenURL("https://example.org/rate"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Cannot open an address"), std::string::npos);
    EXPECT_EQ(log.Errors()[0].find("example.org"), std::string::npos) << "no settings value";
}
#endif

TEST(DesktopAppServices, QuitIsRecordedForTheFrontEnd) {
    ostest::TempDir dir;
    DesktopAppServices services(dir.path());
    EXPECT_FALSE(services.QuitRequested());
    services.Quit();
    EXPECT_TRUE(services.QuitRequested());
}

TEST(DesktopAppServices, VersionIsTheProjectVersion) {
    ostest::TempDir dir;
    EXPECT_EQ(DesktopAppServices(dir.path()).Version(), TM_EXPECTED_VERSION);
}

TEST(DesktopAppServices, CacheFolderIsCreatedOrFallsBackUnderTheTemporaryFolder) {
    ostest::TempDir dir;
    {
        const auto chosen = dir.path() / "given" / "cache";
        DesktopAppServices services(chosen);
        EXPECT_EQ(services.TemporaryCachePath(), chosen.string());
        EXPECT_TRUE(std::filesystem::is_directory(chosen));
    }
#if defined(__linux__)
    {
        ostest::ScopedEnv cache("XDG_CACHE_HOME", (dir.path() / "xdg").string());
        DesktopAppServices services;
        EXPECT_EQ(services.TemporaryCachePath(), (dir.path() / "xdg" / "tilemoor").string());
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "xdg" / "tilemoor"));
    }
#endif
    {
        ostest::WriteFile(dir.path() / "file", "x");
        ostest::LogCapture log;
        DesktopAppServices services(dir.path() / "file" / "cache");
        const std::filesystem::path fallback = services.TemporaryCachePath();
        EXPECT_EQ(fallback.parent_path(), std::filesystem::temp_directory_path());
        EXPECT_TRUE(std::filesystem::is_directory(fallback));
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

#if defined(__linux__)
TEST(DesktopAppServices, NowIsTheLocalDate) {
    ostest::ScopedEnv zone("TZ", "UTC0");
    ::tzset();
    ostest::TempDir dir;
    DesktopAppServices services(dir.path());
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto before = std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now());
        engine::LocalDate now = services.Now();
        auto after = std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now());
        if (before != after) continue;  // a minute turned over during the call
        std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(before)};
        std::chrono::hh_mm_ss time{before - std::chrono::floor<std::chrono::days>(before)};
        EXPECT_EQ(now.year, static_cast<int>(day.year()));
        EXPECT_EQ(now.month, static_cast<int>(static_cast<unsigned>(day.month())));
        EXPECT_EQ(now.day, static_cast<int>(static_cast<unsigned>(day.day())));
        EXPECT_EQ(now.hour, time.hours().count());
        EXPECT_EQ(now.minute, time.minutes().count());
        break;
    }
    ::unsetenv("TZ");
    ::tzset();
}

TEST(DesktopAppServices, PlatformCodeIsLinux) {
    ostest::TempDir dir;
    EXPECT_EQ(DesktopAppServices(dir.path()).PlatformCode(), "linux");
}
#endif

}  // namespace

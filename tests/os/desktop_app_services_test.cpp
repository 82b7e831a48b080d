// The desktop application services: which addresses are opened and how they reach the opener,
// the rating page's choice between the software centre and the settings' page, the quit flag, the version, the cache folder, the local date and the platform code.

#include "platform/os/desktop_app_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "os_test_util.h"
#include "platform/os/scheme_handler.h"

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

// A desktop in a scratch folder for xdg-mime: its own config and data folders, and no desktop
// environment named, so the lookup reads the mimeapps.list files as every desktop writes them.
struct ScratchDesktop {
    ostest::TempDir dir;
    std::filesystem::path config = dir.path() / "config";
    std::filesystem::path data = dir.path() / "data";
    ostest::ScopedEnv home{"HOME", dir.path().string()};
    ostest::ScopedEnv configHome{"XDG_CONFIG_HOME", config.string()};
    ostest::ScopedEnv configDirs{"XDG_CONFIG_DIRS", config.string()};
    ostest::ScopedEnv dataHome{"XDG_DATA_HOME", data.string()};
    ostest::ScopedEnv dataDirs{"XDG_DATA_DIRS", data.string()};
    ostest::ScopedEnv desktop{"XDG_CURRENT_DESKTOP", std::nullopt};
    ostest::ScopedEnv session{"DESKTOP_SESSION", std::nullopt};
    ostest::ScopedEnv kde{"KDE_FULL_SESSION", std::nullopt};
    ostest::ScopedEnv gnome{"GNOME_DESKTOP_SESSION_ID", std::nullopt};

    // Registers `launcher` as the default handler of appstream: addresses; `installed` also
    // writes the launcher itself.
    void RegisterStore(const std::string& launcher, bool installed) {
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(data / "applications");
        ostest::WriteFile(config / "mimeapps.list",
                          "[Default Applications]\nx-scheme-handler/appstream=" + launcher + "\n");
        if (installed)
            ostest::WriteFile(data / "applications" / launcher,
                              "[Desktop Entry]\nType=Application\nName=Software\nExec=true "
                              "%U\nMimeType=x-scheme-handler/appstream;\n");
    }
};

bool HasXdgMime() { return std::system("command -v xdg-mime >/dev/null 2>&1") == 0; }

TEST(DesktopAppServices, RateOpensTheSoftwareCentreWhenOneTakesAppstreamAddresses) {
    if (!HasXdgMime()) GTEST_SKIP() << "xdg-mime is not installed (Debian package xdg-utils)";
    const std::string rateUrl = "https://example.org/rate/tilemoor";
    struct Case {
        const char* name;
        const char* launcher;  // registered as the appstream: handler, or none
        bool installed;
        std::string opened;
    };
    const Case cases[] = {
        {"no handler", nullptr, false, rateUrl},
        {"a handler whose launcher is gone", "org.example.Store.desktop", false, rateUrl},
        {"a software centre", "org.example.Store.desktop", true, "appstream:com.tilemoor.Tilemoor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDesktop desktop;
        if (c.launcher != nullptr) desktop.RegisterStore(c.launcher, c.installed);
        EXPECT_EQ(DesktopAppServices::StorePageAddress(rateUrl), c.opened);
    }
}

TEST(DesktopAppServices, TheHandlerLookupIsBoundedAndTakesOnlyPlainAnswers) {
    ostest::TempDir dir;
    const auto lookup = dir.path() / "xdg-mime";
    ostest::ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
    struct Case {
        const char* name;
        std::string script;  // the stand-in xdg-mime
        std::string handler;
    };
    const Case cases[] = {
        {"a launcher", "printf 'org.example.Store.desktop\\n'", "org.example.Store.desktop"},
        {"nothing registered", "exit 0", ""},
        {"a failed lookup", "printf 'org.example.Store.desktop\\n'; exit 3", ""},
        {"not a launcher name", "printf 'rm -rf ~.desktop\\n'", ""},
        {"not a launcher", "printf 'org.example.Store\\n'", ""},
        {"a lookup that hangs", "exec sleep 30", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ostest::WriteFile(lookup, "#!/bin/sh\n" + c.script + "\n");
        ::chmod(lookup.c_str(), 0755);
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(os::DefaultSchemeHandler("appstream", std::chrono::milliseconds(300)), c.handler);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    // A scheme that is not a plain scheme name is never looked up.
    ostest::WriteFile(lookup, "#!/bin/sh\ntouch \"$0.ran\"\nprintf 'x.desktop\\n'\n");
    for (const char* scheme : {"", "AppStream", "appstream/../x", "a b", "appstream;id", "1app"})
        EXPECT_EQ(os::DefaultSchemeHandler(scheme), "") << scheme;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "xdg-mime.ran"));
    EXPECT_EQ(os::DefaultSchemeHandler("appstream"), "x.desktop");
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

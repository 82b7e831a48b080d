// Settings come from settings.toml over built-in defaults; a broken file or value is an error
// line naming the file and line, and never keeps the game from starting.

#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/toml_text.h"
#include "os_test_util.h"

namespace {

using tilemoor::Settings;

// True when some line holds every one of `parts`.
// Writes a settings file readable by its owner only, as a file that holds a key should be.
void WriteSettings(const std::filesystem::path& file, std::string_view content) {
    ostest::WriteFile(file, content);
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

bool AnyLineHas(const std::vector<std::string>& lines, std::initializer_list<std::string> parts) {
    for (const std::string& line : lines) {
        bool all = true;
        for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return true;
    }
    return false;
}

TEST(Settings, MissingFileGivesTheDefaultsSilently) {
    ostest::TempDir dir;
    ostest::LogCapture log;
    Settings settings = Settings::Load(dir.path() / Settings::kFileName);
    EXPECT_EQ(settings, Settings());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(settings.store.rateUrl,
              "https://play.google.com/store/apps/details?id=com.tilemoor.game");
    EXPECT_TRUE(settings.remoteConfig.url.empty());
    EXPECT_TRUE(settings.analytics.url.empty());
    EXPECT_TRUE(settings.analytics.apiKey.empty());
}

TEST(Settings, EveryKeyIsRead) {
    ostest::TempDir dir;
    const auto file = dir.path() / Settings::kFileName;
    WriteSettings(file, R"(# a complete file
[store]
rate_url = "https://store.example/tilemoor"
download_url = "https://get.example/tilemoor"

[remote_config]
url = "https://config.example/tilemoor.json"
timeout_seconds = 3

[analytics]
url = "http://127.0.0.1:8080"
api_key = "phc-2"

[ads]
app_id = "app-3"
rewarded_unit_id = "unit-4"
demo_load_latency_seconds = 0.5
demo_fill = false
demo_fail_share = 0.25
demo_video_seconds = 7.5

[contact]
email = "help@brindlefox.example"
art_site = "https://art.example"

[game]
show_meanings = false

[reminders]
enabled = false
)");
    ostest::LogCapture log;
    Settings s = Settings::Load(file);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(s.store.rateUrl, "https://store.example/tilemoor");
    EXPECT_EQ(s.store.downloadUrl, "https://get.example/tilemoor");
    EXPECT_EQ(s.remoteConfig.url, "https://config.example/tilemoor.json");
    EXPECT_EQ(s.remoteConfig.timeoutSeconds, 3.0);
    EXPECT_EQ(s.analytics.url, "http://127.0.0.1:8080");
    EXPECT_EQ(s.analytics.apiKey, "phc-2");
    EXPECT_EQ(s.ads.appId, "app-3");
    EXPECT_EQ(s.ads.rewardedUnitId, "unit-4");
    EXPECT_EQ(s.ads.demoLoadLatencySeconds, 0.5);
    EXPECT_FALSE(s.ads.demoFill);
    EXPECT_EQ(s.ads.demoFailShare, 0.25);
    EXPECT_EQ(s.ads.demoVideoSeconds, 7.5);
    EXPECT_EQ(s.contact.email, "help@brindlefox.example");
    EXPECT_EQ(s.contact.artSite, "https://art.example");
    EXPECT_FALSE(s.game.showMeanings);
    EXPECT_FALSE(s.reminders.enabled);
}

TEST(Settings, MalformedFileNamesFileAndLineAndAllDefaultsApply) {
    struct Case {
        const char* name;
        const char* content;
        const char* line;
    };
    const Case cases[] = {
        {"unterminated text",
         "[store]\nrate_url = \"https://a.example\"\ndownload_url = \"https://b\n", "line 3"},
        {"missing value", "[ads]\ndemo_fill = true\ndemo_video_seconds =\n", "line 3"},
        {"key given twice", "[ads]\napp_id = \"a\"\n\napp_id = \"b\"\n", "line 4"},
        {"broken table header", "[store\nrate_url = \"https://a.example\"\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ostest::TempDir dir;
        const auto file = dir.path() / Settings::kFileName;
        WriteSettings(file, c.content);
        ostest::LogCapture log;
        EXPECT_EQ(Settings::Load(file), Settings());
        std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(AnyLineHas(errors, {file.string(), c.line})) << errors[0];
    }
}

// Characters beyond ASCII are read in strings and comments, and refused elsewhere, where TOML
// allows none (and where the parser would reach undefined behaviour for some of them), with the
// place named; a byte order mark first is allowed.
TEST(Settings, CharactersBeyondAsciiAreReadOnlyInStringsAndComments) {
    const std::pair<std::string_view, std::string_view> kept[] = {
        {"[ads]\napp_id = \"café\" # ग्रीन\n", "café"},
        {"[ads]\napp_id = 'ग्रीन'\n", "ग्रीन"},
        {"\xEF\xBB\xBF[ads]\napp_id = \"\"\"é\"\"\"\n", "é"},
    };
    for (const auto& [text, value] : kept) {
        SCOPED_TRACE(text);
        ostest::TempDir dir;
        const auto file = dir.path() / Settings::kFileName;
        WriteSettings(file, text);
        ostest::LogCapture log;
        EXPECT_EQ(Settings::Load(file).ads.appId, value);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    }
    EXPECT_EQ(tilemoor::MaskBeyondAscii("a = \"ग्रीन\" ¡\x80"), "a = \"@@@@@\" @@");
    const std::pair<std::string_view, const char*> refused[] = {
        {"[ads]\napp_id = \"a\"\n[\xEF\xBB\xBB[\n", "line 3, column 2"},
        {"[ads]\napp_id = \"a\" ¡\n", "line 2, column 14"},
        {"[\"\"\"\"\"A\xEF\xBB\xBB[ads]\n", "line 1"},
        {"[ads]\napp_id = \"\"\"a\\ ¡\n\"\"\"\n", "line 2"},
        {"[!]\n", "line 1"},  // no character beyond ASCII: the parser's own error, in any build
    };
    for (const auto& [text, place] : refused) {
        SCOPED_TRACE(text);
        ostest::TempDir dir;
        const auto file = dir.path() / Settings::kFileName;
        WriteSettings(file, text);
        ostest::LogCapture log;
        EXPECT_EQ(Settings::Load(file), Settings());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(AnyLineHas(log.Errors(), {file.string(), place})) << log.Errors()[0];
    }
}

TEST(Settings, BadValueKeepsThatKeysDefaultAndNamesFileLineAndKey) {
    struct Case {
        const char* content;  // line 2 holds a good value, line 3 the bad one
        const char* key;
        std::function<void(Settings&)> good;  // the line-2 value, applied to the defaults
    };
    const Case cases[] = {
        {"[store]\ndownload_url = \"https://ok.example\"\nrate_url = 5\n", "store.rate_url",
         [](Settings& s) { s.store.downloadUrl = "https://ok.example"; }},
        {"[store]\ndownload_url = \"https://ok.example\"\nrate_url = \"file:///MARK\"\n",
         "store.rate_url", [](Settings& s) { s.store.downloadUrl = "https://ok.example"; }},
        {"[remote_config]\ntimeout_seconds = 2\nurl = \"http://remote.example/MARK\"\n",
         "remote_config.url", [](Settings& s) { s.remoteConfig.timeoutSeconds = 2; }},
        {"[remote_config]\ntimeout_seconds = 2\nurl = \"http://localhost:1@MARK.example/\"\n",
         "remote_config.url", [](Settings& s) { s.remoteConfig.timeoutSeconds = 2; }},
        {"[remote_config]\nurl = \"https://ok.example\"\ntimeout_seconds = \"5\"\n",
         "remote_config.timeout_seconds",
         [](Settings& s) { s.remoteConfig.url = "https://ok.example"; }},
        {"[remote_config]\nurl = \"https://ok.example\"\ntimeout_seconds = 0\n",
         "remote_config.timeout_seconds",
         [](Settings& s) { s.remoteConfig.url = "https://ok.example"; }},
        {"[ads]\napp_id = \"a\"\ndemo_fill = \"yes\"\n", "ads.demo_fill",
         [](Settings& s) { s.ads.appId = "a"; }},
        {"[ads]\napp_id = \"a\"\ndemo_load_latency_seconds = -1\n", "ads.demo_load_latency_seconds",
         [](Settings& s) { s.ads.appId = "a"; }},
        {"[ads]\napp_id = \"a\"\ndemo_video_seconds = nan\n", "ads.demo_video_seconds",
         [](Settings& s) { s.ads.appId = "a"; }},
        {"[ads]\napp_id = \"a\"\ndemo_fail_share = 1.5\n", "ads.demo_fail_share",
         [](Settings& s) { s.ads.appId = "a"; }},
        {"[analytics]\nurl = \"https://ok.example\"\napi_key = [\"MARK\"]\n", "analytics.api_key",
         [](Settings& s) { s.analytics.url = "https://ok.example"; }},
        {"[analytics]\napi_key = \"k\"\nurl = \"http://collector.example/MARK\"\n", "analytics.url",
         [](Settings& s) { s.analytics.apiKey = "k"; }},
        {"[contact]\nart_site = \"https://ok.example\"\nemail = \"nobody MARK\"\n", "contact.email",
         [](Settings& s) { s.contact.artSite = "https://ok.example"; }},
        {"[contact]\nart_site = \"https://ok.example\"\nmail = \"MARK@x.example\"\n",
         "contact.mail", [](Settings& s) { s.contact.artSite = "https://ok.example"; }},
        // The address as libcurl reads it: a user name moves the host off this machine.
        {"[remote_config]\ntimeout_seconds = 2\nurl = \"http://localhost:80@MARK.example/\"\n",
         "remote_config.url", [](Settings& s) { s.remoteConfig.timeoutSeconds = 2; }},
        {"[remote_config]\ntimeout_seconds = 2\nurl = \"http://127.0.0.1.MARK.example/\"\n",
         "remote_config.url", [](Settings& s) { s.remoteConfig.timeoutSeconds = 2; }},
        {"[analytics]\napi_key = \"k\"\nurl = \"https://user:MARK@ok.example/\"\n", "analytics.url",
         [](Settings& s) { s.analytics.apiKey = "k"; }},
        // Hidden characters: C1 controls, direction overrides and isolates, C0 controls.
        {"[contact]\nart_site = \"https://ok.example\"\nemail = \"MARK\\u0085@x.example\"\n",
         "contact.email", [](Settings& s) { s.contact.artSite = "https://ok.example"; }},
        {"[contact]\nemail = \"a@ok.example\"\nart_site = \"https://ok.example/\\u202eMARK\"\n",
         "contact.art_site", [](Settings& s) { s.contact.email = "a@ok.example"; }},
        {"[ads]\ndemo_fill = false\napp_id = \"MARK\\u2067x\"\n", "ads.app_id",
         [](Settings& s) { s.ads.demoFill = false; }},
        {"[analytics]\nurl = \"https://ok.example\"\napi_key = \"k\\tMARK\"\n", "analytics.api_key",
         [](Settings& s) { s.analytics.url = "https://ok.example"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ostest::TempDir dir;
        const auto file = dir.path() / Settings::kFileName;
        WriteSettings(file, c.content);
        ostest::LogCapture log;
        Settings loaded = Settings::Load(file);

        Settings expected;
        c.good(expected);
        EXPECT_EQ(loaded, expected);
        std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(AnyLineHas(errors, {file.string(), "line 3", c.key})) << errors[0];
        EXPECT_EQ(errors[0].find("MARK"), std::string::npos) << "values stay out of the log";
    }
}

TEST(Settings, ThisMachineOverPlainHttpIsReadAsLibcurlReadsIt) {
    for (const char* url : {"http://LOCALHOST:8080/", "http://[::1]/config", "http://127.0.0.1"}) {
        SCOPED_TRACE(url);
        ostest::TempDir dir;
        const auto file = dir.path() / Settings::kFileName;
        WriteSettings(file, std::string("[remote_config]\nurl = \"") + url + "\"\n");
        ostest::LogCapture log;
        EXPECT_EQ(Settings::Load(file).remoteConfig.url, url);
        EXPECT_TRUE(log.Errors().empty());
    }
}

TEST(Settings, AKeyInAFileOthersMayReadIsWarnedAbout) {
    struct Case {
        const char* content;
        std::filesystem::perms rights;
        bool warned;
    };
    using std::filesystem::perms;
    const Case cases[] = {
        {"[analytics]\napi_key = \"MARK\"\n", perms::owner_read | perms::others_read, true},
        {"[analytics]\napi_key = \"MARK\"\n", perms::owner_read | perms::group_read, true},
        {"[analytics]\napi_key = \"MARK\"\n", perms::owner_read | perms::owner_write, false},
        {"[ads]\napp_id = \"x\"\n", perms::owner_read | perms::others_read, false},
    };
    for (const Case& c : cases) {
        ostest::TempDir dir;
        const auto file = dir.path() / Settings::kFileName;
        WriteSettings(file, c.content);
        std::filesystem::permissions(file, c.rights);
        ostest::LogCapture log;
        Settings::Load(file);
        std::vector<std::string> errors = log.Errors();
        EXPECT_EQ(errors.size(), c.warned ? 1u : 0u) << c.content;
        if (c.warned && !errors.empty()) {
            EXPECT_TRUE(AnyLineHas(errors, {file.string(), "can be read by other users"}));
            EXPECT_EQ(errors[0].find("MARK"), std::string::npos);
        }
    }
}

TEST(Settings, UnknownTablesAreReportedAndTheRestApplies) {
    ostest::TempDir dir;
    const auto file = dir.path() / Settings::kFileName;
    WriteSettings(file,
                  "rate_url = \"https://a.example\"\n[adds]\napp_id = \"x\"\n"
                  "[ads]\napp_id = \"kept\"\n");
    ostest::LogCapture log;
    Settings s = Settings::Load(file);
    EXPECT_EQ(s.ads.appId, "kept");
    EXPECT_EQ(s.store.rateUrl, Settings().store.rateUrl);
    std::vector<std::string> errors = log.Errors();
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(AnyLineHas(errors, {file.string(), "line 1", "rate_url"}));
    EXPECT_TRUE(AnyLineHas(errors, {file.string(), "line 2", "adds"}));
}

}  // namespace

// The program keeps the desktop's conventions: --help names the folders, files and environment
// it uses with real placeholders, the window's log lives in the XDG state folder (an older log
// left in the data folder moves there), and return reminders follow the [reminders] setting and
// the --reminders / --no-reminders switch, those of earlier runs withdrawn when they are off.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Program;
using testsupport::ProgramOptions;
using testsupport::ReadFile;
using testsupport::RunProgram;

// A player's account in a scratch folder: HOME there and no XDG variable, so every folder is
// the default one below it.
struct Account {
    testsupport::OpenFolder root;
    fs::path home = root.path() / "home";
    std::vector<std::pair<std::string, std::string>> env = {
        {"HOME", home.string()},     {"XDG_DATA_HOME", ""},  {"XDG_CONFIG_HOME", ""},
        {"XDG_STATE_HOME", ""},      {"XDG_CACHE_HOME", ""}, {"SDL_VIDEODRIVER", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"}};
};

TEST(DesktopConventions, HelpNamesTheFoldersFilesAndEnvironmentWithRealPlaceholders) {
    Account account;
    account.env.push_back({"XDG_STATE_HOME", "/srv/state"});
    auto run = RunProgram({TM_PROGRAM, "--help"}, {account.env});
    ASSERT_EQ(run.code, 0) << run.output;
    const std::string home = account.home.string();
    const std::vector<std::string> named = {
        "--script FILE ",
        "--data-dir DIR ",
        "--config FILE ",
        "--seed N ",
        "--log-out FILE ",
        "--assets DIR ",
        "--no-reminders ",
        home + "/.local/share/tilemoor/prefs.sqlite3",
        home + "/.local/share/tilemoor/events.jsonl",
        home + "/.config/tilemoor/settings.toml",
        home + "/.config/tilemoor/window.toml",
        "/srv/state/tilemoor/tilemoor.log",
        home + "/.cache/tilemoor/",
        "XDG_STATE_HOME",
        "TILEMOOR_ASSETS",
    };
    for (const std::string& said : named)
        EXPECT_NE(run.output.find(said), std::string::npos) << said << " in:\n" << run.output;
    for (const char* placeholder : {"TEXT", ":FILE", "UINT"})
        EXPECT_EQ(run.output.find(placeholder), std::string::npos) << placeholder;
}

TEST(DesktopConventions, TheWindowLogsInTheStateFolderAndTakesTheOldLogAlong) {
    Account account;
    const fs::path data = account.home / ".local/share/tilemoor";
    const fs::path state = account.home / ".local/state/tilemoor";
    fs::create_directories(data);
    std::ofstream(data / "tilemoor.log") << "0.000 INFO an earlier run\n";
    Program game({TM_PROGRAM}, {account.env});
    ASSERT_TRUE(game.WaitForLine("INFO Window ")) << game.Finish().output;
    kill(game.pid(), SIGTERM);
    auto run = game.Finish();
    EXPECT_EQ(run.code, 128 + SIGTERM) << run.output;
    const std::string log = ReadFile(state / "tilemoor.log");
    EXPECT_EQ(log.rfind("0.000 INFO an earlier run\n", 0), 0u) << log;
    EXPECT_NE(log.find("INFO Stopped by signal"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(data / "tilemoor.log"));
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite3"));
    EXPECT_EQ(fs::status(state).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(DesktopConventions, RemindersFollowTheSettingAndTheSwitchAndOffWithdrawsEarlierOnes) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool settingOn;
        bool on;
    };
    const Case cases[] = {
        {"by default", {}, true, true},
        {"--no-reminders", {"--no-reminders"}, true, false},
        {"[reminders] enabled = false", {}, false, false},
        {"--reminders over the setting", {"--reminders"}, false, true},
        {"both switches", {"--reminders", "--no-reminders"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Account account;
        const fs::path config = account.root.path() / "settings.toml";
        std::ofstream(config) << "[reminders]\nenabled = " << (c.settingOn ? "true" : "false")
                              << "\n";
        // The service manager's client, recording what it is asked.
        const fs::path bin = account.root.path() / "bin";
        const fs::path asked = account.root.path() / "systemctl.txt";
        fs::create_directories(bin);
        std::ofstream(bin / "systemctl")
            << "#!/bin/sh\necho \"$*\" >> '" << asked.string() << "'\n";
        fs::permissions(bin / "systemctl", fs::perms::owner_all);
        account.env.push_back({"PATH", bin.string() + ":" + std::getenv("PATH")});

        // Headless: leaving the game schedules the four reminders, or none.
        const std::string script = account.root.Script(
            "away.script", "load Main\nframes 2\nfocus off\nframes 2\nexpect reminders " +
                               std::string(c.on ? "4" : "0") + "\n");
        std::vector<std::string> headless = {TM_PROGRAM, "--headless", "--script",
                                             script,     "--config",   config.string()};
        headless.insert(headless.end(), c.args.begin(), c.args.end());
        auto played = RunProgram(headless, {account.env});
        EXPECT_EQ(played.code, 0) << played.output;

        // The window: off, the reminders earlier runs left with the service manager are stopped.
        std::vector<std::string> window = {TM_PROGRAM, "--config", config.string()};
        window.insert(window.end(), c.args.begin(), c.args.end());
        Program game(window, {account.env});
        ASSERT_TRUE(game.WaitForLine("INFO Window ")) << game.Finish().output;
        kill(game.pid(), SIGTERM);
        auto run = game.Finish();
        EXPECT_EQ(run.code, 128 + SIGTERM) << run.output;
        if (!c.on) {
            EXPECT_NE(run.output.find("Return reminders are off"), std::string::npos) << run.output;
            EXPECT_EQ(ReadFile(asked), "--user --quiet stop tilemoor-reminder-*.timer\n");
        } else {
            EXPECT_EQ(run.output.find("Return reminders are off"), std::string::npos) << run.output;
        }
    }
}

}  // namespace

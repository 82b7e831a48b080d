// The program's start on a data folder: one game per folder (a second one exits with a clear
// line), a folder the game makes is private, a folder nobody may write still plays (on memory),
// and a headless run's scratch folder never outlives a later run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/data_lock.h"
#include "platform/os/scratch_dir.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramOptions;
using testsupport::RunProgram;
using Folder = testsupport::OpenFolder;

ProgramOptions Offscreen() {
    return {{{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, false};
}

TEST(Startup, ASecondGameOnTheSameDataFolderSaysSoAndExits) {
    Folder root;
    const fs::path data = root.path() / "data";
    fs::create_directory(data);
    const std::string script = root.Script("play.script", "load Main\nframes 2\n");
    {
        os::DataFolderLock first(data);  // held by this process: the game started first
        ASSERT_EQ(first.state(), os::DataFolderLock::State::Held);
        const std::string running =
            "is in use by another running Tilemoor (process " + std::to_string(::getpid()) + ")";

        auto headless =
            RunProgram({TM_PROGRAM, "--headless", "--script", script, "--data-dir", data.string()});
        EXPECT_EQ(headless.code, 2) << headless.output;
        EXPECT_NE(headless.output.find(running), std::string::npos) << headless.output;

        auto window = RunProgram({TM_PROGRAM, "--data-dir", data.string()}, Offscreen());
        EXPECT_NE(window.code, 0) << window.output;
        EXPECT_NE(window.output.find(running), std::string::npos) << window.output;
        // Neither touched the record of the game that runs.
        EXPECT_FALSE(fs::exists(data / "prefs.sqlite3"));
    }
    auto alone =
        RunProgram({TM_PROGRAM, "--headless", "--script", script, "--data-dir", data.string()});
    EXPECT_EQ(alone.code, 0) << alone.output;
    // The lock went with the process that held it.
    EXPECT_EQ(os::DataFolderLock(data).state(), os::DataFolderLock::State::Held);
}

TEST(Startup, AFolderTheGameMakesIsPrivate) {
    Folder root;
    const fs::path data = root.path() / "new" / "data";
    const std::string script = root.Script("play.script", "load Main\nframes 2\n");
    auto run =
        RunProgram({TM_PROGRAM, "--headless", "--script", script, "--data-dir", data.string()});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Startup, AFolderNobodyMayWritePlaysOnMemoryAndSaysSo) {
    Folder root;
    const fs::path data = root.path() / "readonly";
    fs::create_directory(data);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    const std::string script =
        root.Script("play.script",
                    "load Main\nframes 2\nexpect pref STAR 5\n"
                    "pref LANG 1\npref TUTO 1\nload Main\nframes 2\nsolve\nwait 0.3\n"
                    "expect pref STAR 8\n");
    auto run = RunProgram(
        {TM_PROGRAM, "--headless", "--script", script, "--data-dir", data.string()}, {{}, true});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("in memory only"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(data));
}

TEST(Startup, AReadOnlyRecordPlaysOnThePlayersValuesAndIsLeftAsItWas) {
    const fs::perms readable =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms enterable =
        readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    struct Case {
        const char* name;
        fs::perms folder;  // the data folder's rights while the record is read-only
    };
    const Case cases[] = {
        {"in a read-only folder", enterable},
        {"in a folder anyone may write", fs::perms::all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder root;
        const fs::path data = root.path() / "data";
        auto play = [&](const std::string& lines, bool unprivileged) {
            return RunProgram({TM_PROGRAM, "--headless", "--script",
                               root.Script("play.script", lines), "--data-dir", data.string()},
                              {{}, unprivileged});
        };
        auto made = play("load Main\nframes 2\npref LANG 1\npref TUTO 1\npref STAR 42\n", false);
        ASSERT_EQ(made.code, 0) << made.output;
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.is_regular_file()) fs::permissions(entry.path(), readable);
        fs::permissions(data, c.folder);

        auto run = play(
            "load Main\nframes 2\nexpect pref STAR 42\nexpect text textTotalStar "
            "\"042\"\nsolve\nwait 0.3\nexpect pref STAR 45\n",
            true);
        EXPECT_EQ(run.code, 0) << run.output;
        const std::string said = "cannot be written: the file is read-only; playing on its";
        size_t first = run.output.find(said);
        EXPECT_NE(first, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(said, first + 1), std::string::npos) << run.output;

        fs::permissions(data, fs::perms::owner_all);
        fs::permissions(data / "prefs.sqlite3", fs::perms::owner_read | fs::perms::owner_write);
        auto after = play("load Main\nframes 2\nexpect pref STAR 42\n", false);
        EXPECT_EQ(after.code, 0) << after.output;
    }
}

// A damaged record is set aside and the game starts afresh; the player is told so in the window
// once, and a later start on the fresh record says nothing more.
TEST(Startup, ADamagedRecordStartsAfreshAndThePlayerIsToldOnce) {
    Folder root;
    const fs::path data = root.path() / "data";
    auto play = [&](const std::string& lines) {
        return RunProgram({TM_PROGRAM, "--headless", "--script", root.Script("play.script", lines),
                           "--data-dir", data.string()});
    };
    auto made = play("load Main\nframes 2\npref STAR 42\n");
    ASSERT_EQ(made.code, 0) << made.output;
    {
        std::fstream record(data / "prefs.sqlite3",
                            std::ios::in | std::ios::out | std::ios::binary);
        record.write("this is no database at all", 26);
    }
    auto damaged = play(
        "load Home\nwait 0.5\nexpect toast \"सहेजी गई प्रगति ख़राब हो गई थी: खेल नए सिरे से शुरू "
        "हो रहा है\"\nexpect pref STAR 5\n");  // the fresh record's language, Hindi
    EXPECT_EQ(damaged.code, 0) << damaged.output;
    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(data))
        setAside += entry.path().filename().string().starts_with("prefs.sqlite3.damaged-");
    EXPECT_EQ(setAside, 1) << "the damaged file is kept beside the fresh one";
    auto again = play("load Home\nwait 0.5\nexpect toast \"\"\nexpect pref STAR 5\n");
    EXPECT_EQ(again.code, 0) << again.output;
}

// The window opens while the player's record is opened on another thread; what the record says
// reaches the window all the same: its first scene's reports go to the event log with the install
// id, the damaged record is set aside and the player is told once, in the window.
TEST(Startup, AWindowStartsOnTheRecordItOpenedWhileTheWindowOpened) {
    Folder root;
    const fs::path data = root.path() / "data";
    auto made = RunProgram({TM_PROGRAM, "--headless", "--script",
                            root.Script("play.script", "load Main\nframes 2\npref STAR 42\n"),
                            "--data-dir", data.string()});
    ASSERT_EQ(made.code, 0) << made.output;
    const std::string installId = testsupport::ReadFile(data / "install-id");
    ASSERT_FALSE(installId.empty());
    fs::remove(data / "events.jsonl");
    {
        std::fstream record(data / "prefs.sqlite3",
                            std::ios::in | std::ios::out | std::ios::binary);
        record.write("this is no database at all", 26);
    }
    const std::string toast = "INFO Toast: सहेजी गई प्रगति ख़राब हो गई थी: खेल नए सिरे से शुरू हो रहा है";
    testsupport::Program game({TM_PROGRAM, "--data-dir", data.string(), "--config",
                               (root.path() / "settings.toml").string()},
                              Offscreen());
    ASSERT_TRUE(game.WaitForLine(toast)) << game.Finish().output;
    kill(game.pid(), SIGTERM);
    const testsupport::ProgramRun run = game.Finish();
    const size_t told = run.output.find(toast);
    EXPECT_EQ(run.output.find(toast, told + 1), std::string::npos) << run.output;
    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(data))
        setAside += entry.path().filename().string().starts_with("prefs.sqlite3.damaged-");
    EXPECT_EQ(setAside, 1) << run.output;
    // The first report of the run, made by the first scene, is in the log with the kept id.
    std::istringstream events(testsupport::ReadFile(data / "events.jsonl"));
    std::string first;
    ASSERT_TRUE(std::getline(events, first)) << run.output;
    EXPECT_NE(first.find("\"name\":\"ACTIVATE_APP\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"install_id\":\"" + installId.substr(0, installId.find('\n')) + "\""),
              std::string::npos)
        << first << " / " << installId;
}

TEST(Startup, AWindowStartWithNoFontAtAllRefusesWithAClearLine) {
    Folder root;
    fs::create_directories(root.path() / "assets" / "fonts");  // the bundled fonts are gone
    std::ofstream(root.path() / "fonts.conf") << "<?xml version=\"1.0\"?><fontconfig></fontconfig>";
    ProgramOptions options = Offscreen();
    options.env.emplace_back("FONTCONFIG_FILE", (root.path() / "fonts.conf").string());
    auto run = RunProgram({TM_PROGRAM, "--data-dir", (root.path() / "data").string(), "--assets",
                           (root.path() / "assets").string()},
                          options);
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("No font can be found"), std::string::npos) << run.output;
}

// An X display of the test's own (Xvfb), or none where Xvfb is not installed.
class VirtualDisplay {
public:
    VirtualDisplay() {
        if (!fs::exists("/usr/bin/Xvfb")) return;
        // -noreset: a server resets whenever its last client leaves, and each look for the
        // dialogs is a client that comes and goes; a dialog that connected during such a reset
        // was refused, and its game ended without showing it (most often on a loaded machine).
        server_.emplace(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten",
                                                 "tcp", "-noreset"});
        // The server prints its display number alone on a line once it takes clients.
        while (name_.empty() && server_->Read()) {
            std::istringstream lines(server_->output());
            for (std::string line; std::getline(lines, line) && !lines.eof();)
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                    name_ = ":" + line;
        }
    }
    const std::string& name() const { return name_; }  // empty: no display
    // Whether `count` windows with this title are on the display within `seconds`.
    bool ShowsWindows(const std::string& title, int count, int seconds) const {
        for (int i = 0; i < seconds * 10; ++i) {
            auto tree = RunProgram({"/usr/bin/xwininfo", "-display", name_, "-root", "-tree"});
            int found = 0;
            for (size_t at = 0;
                 (at = tree.output.find("\"" + title + "\"", at)) != std::string::npos; ++at)
                ++found;
            if (found >= count) return true;
            usleep(100'000);
        }
        return false;
    }
    // Ends the server, and with it every window on it (the dialog's own process too).
    void Close() { server_.reset(); }

private:
    std::optional<testsupport::Program> server_;
    std::string name_;
};

TEST(Startup, ABrokenInstallSaysWhatIsMissingOnStderrAndInADialog) {
    Folder root;
    fs::create_directories(root.path() / "assets" / "fonts");  // the bundled fonts are gone
    const fs::path noFonts = root.path() / "fonts.conf";
    std::ofstream(noFonts) << "<?xml version=\"1.0\"?><fontconfig></fontconfig>";
    struct Broken {
        const char* what;
        std::string assets;
        int code;
        const char* line;  // on stderr, and in the dialog
    };
    const Broken cases[] = {
        {"no asset folder", (root.path() / "gone").string(), 2,
         "which is not the game's asset folder"},
        {"no font at all", (root.path() / "assets").string(), 1, "No font can be found"},
    };
    auto start = [&](const Broken& c) {
        return std::vector<std::string>{TM_PROGRAM, "--data-dir", (root.path() / "data").string(),
                                        "--assets", c.assets};
    };
    auto env = [&](const std::string& display) {
        return ProgramOptions{{{"DISPLAY", display},
                               {"WAYLAND_DISPLAY", ""},
                               {"SDL_AUDIODRIVER", "dummy"},
                               {"FONTCONFIG_FILE", noFonts.string()}}};
    };
    // No display: the line on stderr and the exit, at once.
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        auto alone = RunProgram(start(c), env(""));
        EXPECT_EQ(alone.code, c.code) << alone.output;
        EXPECT_NE(alone.output.find(c.line), std::string::npos) << alone.output;
    }

    VirtualDisplay display;
    if (display.name().empty() || !fs::exists("/usr/bin/xwininfo"))
        GTEST_SKIP() << "Xvfb and xwininfo (packages xvfb, x11-utils) show a dialog opening";
    // With a display, a start from the desktop's menu shows the same message in a dialog, which
    // stays up until it is closed (each game waits in its own).
    std::vector<std::unique_ptr<testsupport::Program>> games;
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        games.push_back(std::make_unique<testsupport::Program>(start(c), env(display.name())));
        ASSERT_TRUE(games.back()->WaitForLine(c.line)) << games.back()->output();
        EXPECT_TRUE(
            display.ShowsWindows("Tilemoor cannot start", static_cast<int>(games.size()), 10))
            << games.back()->output();
    }
    display.Close();
}

TEST(Startup, StaleScratchFoldersAreSweptAndLiveOnesKept) {
    Folder temp;
    auto make = [&](const std::string& name, bool old, bool lockFile = false) {
        fs::path dir = temp.path() / name;
        fs::create_directory(dir);
        std::ofstream(dir / "prefs.sqlite3") << "x";
        if (lockFile) std::ofstream(dir / os::DataFolderLock::kFileName) << "1\n";
        if (old) fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(2));
        return dir;
    };
    const fs::path stale = make("tilemoor-run-1-aaaaaa", true, true);
    const fs::path staleNoLock = make("tilemoor-run-2-bbbbbb", true);
    const fs::path live = make("tilemoor-run-3-cccccc", true);
    const fs::path young = make("tilemoor-run-4-dddddd", false);
    const fs::path other = make("someone-else", true);
    os::DataFolderLock holder(live);
    // The lock is taken anew to change the folder's time back after its lock file was made.
    fs::last_write_time(live, fs::file_time_type::clock::now() - std::chrono::hours(2));
    fs::create_directory_symlink(live, temp.path() / "tilemoor-run-5-link");

    EXPECT_EQ(os::ScratchDir::SweepStale(temp.path()), 2);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(staleNoLock));
    EXPECT_TRUE(fs::exists(live / "prefs.sqlite3"));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::is_symlink(temp.path() / "tilemoor-run-5-link"));
}

TEST(Startup, AHeadlessRunWithoutADataFolderLeavesNoScratchFolder) {
    Folder temp;
    const std::string script = temp.Script("play.script", "load Main\nframes 2\n");
    auto run = RunProgram({TM_PROGRAM, "--headless", "--script", script},
                          {{{"TMPDIR", temp.path().string()}}, false});
    ASSERT_EQ(run.code, 0) << run.output;
    for (const auto& entry : fs::directory_iterator(temp.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("tilemoor-run-")) << entry.path();
}

}  // namespace

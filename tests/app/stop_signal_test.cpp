// A real game process stopped by SIGTERM, SIGINT or SIGHUP, as a desktop session logging out, a
// service manager or Ctrl+C in the terminal stops it: the window game and a headless run both
// quit through their normal end, say so in their log, and leave the --log-out file with whole
// lines only, each stamped with the game's time.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Program;
using testsupport::ProgramOptions;
using testsupport::ReadFile;

// The --log-out file ends with the stop line, and every line in it is whole.
void ExpectWholeLogEndingInTheStop(const fs::path& log, int signal) {
    const std::string text = ReadFile(log);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the log ends mid-line:\n" << text;
    const std::string stop =
        "INFO Stopped by signal " + std::to_string(signal) + "; quitting as asked\n";
    EXPECT_NE(text.find(stop), std::string::npos) << text;
    std::istringstream lines(text);
    double before = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.find(" INFO ") != std::string::npos ||
                    line.find(" ERROR ") != std::string::npos)
            << "not a whole log line: " << line;
        // Every line carries the game's time, the quit's own lines too: it never goes back.
        const double stamp = std::strtod(line.c_str(), nullptr);
        EXPECT_GE(stamp, before) << line << "\n" << text;
        before = stamp;
    }
}

class StoppedGame : public ::testing::TestWithParam<int> {};

TEST_P(StoppedGame, TheWindowQuitsAsWhenClosedAndKeepsItsLastLines) {
    const int signal = GetParam();
    testsupport::OpenFolder root;
    const fs::path log = root.path() / "out.log";
    ProgramOptions options{{{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}};
    Program game({TM_PROGRAM, "--data-dir", (root.path() / "data").string(), "--config",
                  (root.path() / "settings.toml").string(), "--log-out", log.string()},
                 options);
    ASSERT_TRUE(game.WaitForLine("INFO Window ")) << game.Finish().output;
    kill(game.pid(), signal);
    testsupport::ProgramRun run = game.Finish();
    EXPECT_EQ(run.code, 128 + signal) << run.output;
    ExpectWholeLogEndingInTheStop(log, signal);
    // The quit went through the window's normal end: its placement is kept for the next start.
    EXPECT_TRUE(fs::exists(root.path() / "window.toml"));
}

TEST_P(StoppedGame, AHeadlessRunStopsAtTheNextFrameWithTheSignalsStatus) {
    const int signal = GetParam();
    testsupport::OpenFolder root;
    const fs::path log = root.path() / "out.log";
    // Days of game time: far more than the test waits, so only the signal ends it.
    const std::string script =
        root.Script("long.script", "load Main\nframes 2\ndump\nwait 86400\nwait 86400\n");
    Program game({TM_PROGRAM, "--headless", "--script", script, "--data-dir",
                  (root.path() / "data").string(), "--log-out", log.string()});
    ASSERT_TRUE(game.WaitForLine("\"objects\"")) << game.Finish().output;
    kill(game.pid(), signal);
    testsupport::ProgramRun run = game.Finish();
    EXPECT_EQ(run.code, 128 + signal) << run.output;
    EXPECT_NE(run.output.find("STOPPED line 4: by signal " + std::to_string(signal) + "\n"),
              std::string::npos)
        << run.output;
    ExpectWholeLogEndingInTheStop(log, signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedGame, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(sigabbrev_np(param.param));
                         });

}  // namespace

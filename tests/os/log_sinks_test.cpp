// Log lines reach files and stderr as "<seconds, 3 decimals> <INFO|ERROR> <text>", one record
// per line, appended or replacing the file as asked.

#include "platform/os/log_sinks.h"

#include <gtest/gtest.h>

#include <string>

#include "os_test_util.h"

namespace {

using engine::LogLevel;

TEST(LogSinks, LineFormat) {
    struct Case {
        double seconds;
        LogLevel level;
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {0.0, LogLevel::Info, "Start", "0.000 INFO Start"},
        {3.14159, LogLevel::Error, "Start Set", "3.142 ERROR Start Set"},
        {125.5, LogLevel::Info, "", "125.500 INFO "},
        {1.0, LogLevel::Error, "two\nlines\r", "1.000 ERROR two\\nlines\\r"},
        // Every other control character is escaped too; other text, Devanagari included, stays.
        {2.0, LogLevel::Info, std::string("tab\there\x1b[31mred\x7f\0end", 21),
         "2.000 INFO tab\\x09here\\x1b[31mred\\x7f\\x00end"},
        {2.0, LogLevel::Info, "next\xc2\x85line \xc2\xa0 \xe0\xa4\x95",
         "2.000 INFO next\\u0085line \xc2\xa0 \xe0\xa4\x95"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::FormatLogLine(c.seconds, c.level, c.text), c.line);
    }
}

TEST(LogSinks, FileSinkAppendsOrReplacesAndWritesEachLineAtOnce) {
    ostest::TempDir dir;
    const auto file = dir.path() / "out.log";
    // Earlier content tells the modes apart: Append must keep it, and Truncate must drop it.
    ostest::WriteFile(file, "earlier run\n");
    std::string error;
    {
        auto sink = os::FileLogSink::Open(file, os::FileLogSink::Mode::Append, &error);
        ASSERT_TRUE(sink) << error;
        (*sink)(2.0, LogLevel::Info, "first");
        // Read while the sink is still open: nothing waits in a buffer.
        EXPECT_EQ(ostest::ReadFile(file), "earlier run\n2.000 INFO first\n");
    }
    // The first sink was closed at the end of its block, so this open starts on a file with two
    // lines, and both must be gone after it.
    auto sink = os::FileLogSink::Open(file, os::FileLogSink::Mode::Truncate, &error);
    ASSERT_TRUE(sink) << error;
    (*sink)(4.25, LogLevel::Error, "second");
    EXPECT_EQ(ostest::ReadFile(file), "4.250 ERROR second\n");

    // Open does not create the missing parent folder. It returns an empty result and puts the
    // reason in the error text.
    EXPECT_FALSE(os::FileLogSink::Open(dir.path() / "missing" / "x.log",
                                       os::FileLogSink::Mode::Append, &error));
    EXPECT_FALSE(error.empty());
}

TEST(LogSinks, InstalledSinksCarryEngineLinesWithTheGameClock) {
    ostest::TempDir dir;
    // The clock belongs to the log as a whole, not to one sink, so both files below must show the
    // same time. 61.0626 rounds to 61.063.
    engine::Log::SetClock([] { return 61.0626; });
    std::vector<int> ids = os::InstallDesktopLogSinks(dir.path(), false);
    auto outId = os::InstallLogFile(dir.path() / "log-out.txt", os::FileLogSink::Mode::Truncate);
    ASSERT_TRUE(outId);
    engine::Log::Error("FetchRemoteConfiguration");
    // Sinks stay registered with the log until they are removed by id. Left in place, they would
    // still receive lines from later tests after this folder is gone.
    for (int id : ids) engine::Log::RemoveSink(id);
    engine::Log::RemoveSink(*outId);
    // An empty clock puts the time back to 0.000, which the rotation test below expects in its
    // line.
    engine::Log::SetClock({});

    const std::string expected = "61.063 ERROR FetchRemoteConfiguration\n";
    EXPECT_EQ(ostest::ReadFile(dir.path() / os::kLogFileName), expected);
    EXPECT_EQ(ostest::ReadFile(dir.path() / "log-out.txt"), expected);
}

TEST(LogSinks, OversizedDataFolderLogIsRotatedAtInstall) {
    ostest::TempDir dir;
    const auto file = dir.path() / os::kLogFileName;
    // The file is exactly as long as the limit, so reaching the limit is already enough to rotate.
    ostest::WriteFile(file, std::string(os::kLogRotateBytes, 'a'));
    std::vector<int> ids = os::InstallDesktopLogSinks(dir.path(), false);
    engine::Log::Info("fresh");
    for (int id : ids) engine::Log::RemoveSink(id);

    // The old log must arrive under the ".1" name with its full size, and the new file must hold
    // the fresh line and nothing else.
    EXPECT_EQ(std::filesystem::file_size(dir.path() / (std::string(os::kLogFileName) + ".1")),
              os::kLogRotateBytes);
    EXPECT_EQ(ostest::ReadFile(file), "0.000 INFO fresh\n");
}

TEST(LogSinks, LogsLeftInTheDataFolderMoveToTheLogFolderOnce) {
    ostest::TempDir dir;
    const auto data = dir.path() / "data";
    const auto state = dir.path() / "state";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(state);
    const std::string rotated = std::string(os::kLogFileName) + ".1";
    ostest::WriteFile(data / os::kLogFileName, "old\n");
    ostest::WriteFile(data / rotated, "older\n");

    // The result is the number of files moved, here the log and its rotated companion.
    EXPECT_EQ(os::MoveLogFiles(data, state), 2);
    EXPECT_EQ(ostest::ReadFile(state / os::kLogFileName), "old\n");
    EXPECT_EQ(ostest::ReadFile(state / rotated), "older\n");
    EXPECT_FALSE(std::filesystem::exists(data / os::kLogFileName));

    // A log folder that holds a log already keeps it; the data folder's stays where it is.
    ostest::WriteFile(data / os::kLogFileName, "stray\n");
    // The log folder now holds a log from the first move, so nothing is moved and neither file is
    // overwritten.
    EXPECT_EQ(os::MoveLogFiles(data, state), 0);
    EXPECT_EQ(ostest::ReadFile(state / os::kLogFileName), "old\n");
    EXPECT_EQ(ostest::ReadFile(data / os::kLogFileName), "stray\n");
    // With the same folder as source and target the file must survive. A move that cleared the
    // target first would lose it.
    EXPECT_EQ(os::MoveLogFiles(data, data), 0);
    EXPECT_EQ(ostest::ReadFile(data / os::kLogFileName), "stray\n");
}

}  // namespace

// The local record of analytics reports: the two line formats, the bounded event log that
// rotates without losing the newest lines, and the install id that is kept once made.

#include "platform/os/event_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "os_test_util.h"
#include "tests/support/small_disk.h"

namespace {

// The fixture covers a text field, an integer and a whole-number double, so the line formats have
// to keep 12 and 2.0 apart. Its time has five decimals, so rounding shows as well.
engine::AnalyticsEvent Sample() {
    return {"custom",
            "PLAY_CHALLENGE",
            {{"PAY_TYPE", std::string("PAID_STAR")}, {"STAR", int64_t{12}}, {"V", 2.0}},
            3.14159};
}

// Splits on newlines, and a final newline adds no empty entry, so the size of the result is the
// number of records in a file.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(EventLog, LinesKeepTheFieldOrderAndTypes) {
    // The time is rounded to three decimals, 3.14159 giving 3.142, while the whole double keeps
    // its ".0". The event's fields sit beside the receiver and the name here, but the event log
    // line below nests them under "fields".
    EXPECT_EQ(os::AutomationLine(Sample()),
              R"({"t":3.142,"receiver":"custom","name":"PLAY_CHALLENGE",)"
              R"("PAY_TYPE":"PAID_STAR","STAR":12,"V":2.0})");
    // The id and the wall time differ from run to run, so the stamped event is kept and the
    // expected line is built from its own values.
    os::StampedEvent stamped = os::Stamp(Sample(), "install");
    EXPECT_EQ(os::EventLogLine(stamped),
              R"({"id":")" + stamped.id + R"(","install_id":"install","t":3.142,"wall":")" +
                  stamped.wallTime +
                  R"(","receiver":"custom","name":"PLAY_CHALLENGE","fields":)"
                  R"({"PAY_TYPE":"PAID_STAR","STAR":12,"V":2.0}})");
    // Stamping the same event again gives another id, so two equal reports can still be told
    // apart.
    EXPECT_NE(os::Stamp(Sample(), "install").id, stamped.id);
    EXPECT_EQ(stamped.wallTime.size(), 24u);
    // Text that is not UTF-8 still gives one valid line.
    engine::AnalyticsEvent odd{"custom", "X", {{"K", std::string("\xff\n")}}, 0};
    // The stray byte becomes U+FFFD, which is EF BF BD in UTF-8, and the newline becomes a
    // backslash and an n, so the record cannot break into two lines.
    EXPECT_EQ(os::AutomationLine(odd),
              "{\"t\":0.0,\"receiver\":\"custom\",\"name\":\"X\",\"K\":\"\xEF\xBF\xBD\\n\"}");
}

TEST(EventLog, RotatesPastItsBoundKeepingTheNewestLines) {
    ostest::TempDir dir;
    const auto file = dir.path() / os::kEventLogFileName;
    std::string error;
    {
        auto log = os::JsonLinesFile::Open(file, false, 100, &error);
        ASSERT_TRUE(log) << error;
        // Each line is one repeated letter, a to j, so the letter tells which append a surviving
        // line came from.
        for (int i = 0; i < 10; ++i) log->Append(std::string(20, char('a' + i)));
    }
    // 21 bytes a line: four lines a file, the last ten lines across the file and its rotation.
    auto current = Lines(ostest::ReadFile(file));
    auto rotated = Lines(ostest::ReadFile(dir.path() / "events.jsonl.1"));
    // Four lines take 84 bytes and a fifth would make 105, over the bound of 100. So e starts a
    // new file and i another: the current file holds i and j, the rotated one e to h, and a to d
    // are gone.
    ASSERT_EQ(current.size(), 2u);
    ASSERT_EQ(rotated.size(), 4u);
    EXPECT_EQ(rotated.front(), std::string(20, 'e'));
    EXPECT_EQ(current.back(), std::string(20, 'j'));
    // A reopened log appends and knows its size.
    {
        auto log = os::JsonLinesFile::Open(file, false, 100, &error);
        for (int i = 0; i < 3; ++i) log->Append(std::string(20, 'z'));
    }
    // The two kept lines count as 42 bytes. Two more make 84 and the third would pass 100, so it
    // starts a new file alone. A size counted from zero on reopening would leave all five lines in
    // one file.
    EXPECT_EQ(Lines(ostest::ReadFile(file)).size(), 1u);
    EXPECT_EQ(Lines(ostest::ReadFile(dir.path() / "events.jsonl.1")).size(), 4u);
}

TEST(EventLog, InstallIdIsMadeOnceAndAMalformedOneReplaced) {
    ostest::TempDir dir;
    std::string first = os::LoadOrCreateInstallId(dir.path());
    EXPECT_EQ(first.size(), 36u);
    // In the 36-character UUID text, index 14 follows 8 digits, a dash, 4 digits and a dash. It is
    // the version digit, and 4 marks a random UUID.
    EXPECT_EQ(first[14], '4');
    EXPECT_EQ(os::LoadOrCreateInstallId(dir.path()), first);
    // Text that does not have the form of an id must be replaced, and the replacement must then be
    // kept like a first one.
    ostest::WriteFile(dir.path() / os::kInstallIdFileName, "me@example.org\n");
    std::string second = os::LoadOrCreateInstallId(dir.path());
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), 36u);
    EXPECT_EQ(os::LoadOrCreateInstallId(dir.path()), second);
}

TEST(EventLog, AFullDiskLeavesNoEmptyInstallId) {
    testsupport::SmallDisk disk;
    if (!disk.Available()) GTEST_SKIP() << disk.WhyUnavailable();
    disk.Fill();
    const std::filesystem::path file = disk.path() / os::kInstallIdFileName;
    EXPECT_EQ(os::LoadOrCreateInstallId(disk.path()).size(), 36u) << "an id for the run";
    // Neither the id file nor its ".new" companion may remain after the failed write, as a
    // leftover could be taken for a stored id later.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
    disk.Free();
    // With room again an id is stored, and the next call must read back the same one.
    std::string kept = os::LoadOrCreateInstallId(disk.path());
    EXPECT_EQ(os::LoadOrCreateInstallId(disk.path()), kept);
}

}  // namespace

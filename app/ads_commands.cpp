/*
 * Registers script commands that steer a scripted ad network and check what it and the log have
 * recorded. The "ads" handler turns its words into direct calls on the network, while the two
 * "expect" handlers only read and throw ExpectFailed on a mismatch. The handlers hold references
 * to the runner and the network, so both must outlive the last command run.
 */
#include "app/ads_commands.h"

#include <algorithm>

namespace tilemoor {

namespace {
using Args = ScriptRunner::Args;
constexpr const char* kUsage = "ads load ok|fail after SECONDS | ads reward | ads close";
}  // namespace

void AddAdsCommands(ScriptRunner& runner, ads::ScriptedAdNetwork& network) {
    runner.AddCommand("ads", [&network](const Args& a) {
        if (a.size() == 4 && a[0] == "load" && (a[1] == "ok" || a[1] == "fail") &&
            a[2] == "after") {
            double seconds = ScriptRunner::ToNumber(a[3]);
            // Zero is accepted; a negative delay is refused before the network's outcome is
            // touched.
            if (seconds < 0) throw ScriptError("a load cannot answer before it is asked");
            network.SetLoadOutcome(a[1] == "ok", seconds);
        } else if (a.size() == 1 && a[0] == "reward") {
            network.ReportReward();
        } else if (a.size() == 1 && a[0] == "close") {
            network.ReportClose();
        } else {
            throw ScriptError(std::string("usage: ") + kUsage);
        }
    });
    runner.AddCommand("expect ads", [&network](const Args& a) {
        if (a.size() != 2 || a[0] != "loads") throw ScriptError("usage: expect ads loads N");
        int want = ScriptRunner::ToInt(a[1]);
        if (network.loadsRequested() != want)
            throw ExpectFailed(a[1], std::to_string(network.loadsRequested()));
    });
    runner.AddCommand("expect logcount", [&runner](const Args& a) {
        ScriptRunner::Arity(a, 2, "expect logcount \"TEXT\" N");
        int want = ScriptRunner::ToInt(a[1]);
        // Counts lines, not occurrences: a line holding the text twice adds one.
        auto got = std::count_if(
            runner.logLines().begin(), runner.logLines().end(),
            [&](const std::string& line) { return line.find(a[0]) != std::string::npos; });
        if (got != want) throw ExpectFailed(a[1], std::to_string(got));
    });
}

}  // namespace tilemoor

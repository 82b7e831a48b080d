/*
 * Lets a script line check how many reminders are pending, failing with both counts when they
 * differ.
 */
#include "app/service_commands.h"

#include <string>

namespace tilemoor {

void AddServiceCommands(ScriptRunner& runner, headless::RecordingScheduler& scheduler) {
    // Holds `scheduler` by reference, so it must outlive the command.
    runner.AddCommand("expect reminders", [&scheduler](const ScriptRunner::Args& a) {
        ScriptRunner::Arity(a, 1, "expect reminders N");
        int want = ScriptRunner::ToInt(a[0]);
        auto got = static_cast<int>(scheduler.StillPending().size());
        if (got != want) throw ExpectFailed(a[0], std::to_string(got));
    });
}

}  // namespace tilemoor

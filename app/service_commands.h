#pragma once
// The automation commands of the outside services that the headless host records: the pending
// return reminders.

#include "app/script_runner.h"
#include "platform/headless/recording_scheduler.h"

namespace tilemoor {

// `expect reminders N`: N reminders are pending in `scheduler`.
void AddServiceCommands(ScriptRunner& runner, headless::RecordingScheduler& scheduler);

}  // namespace tilemoor

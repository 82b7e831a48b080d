#include "services/reminders.h"

#include <string>

#include "platform/engine/notifications.h"

namespace tilemoor {

namespace {
// Identifiers only need to differ within the run; the scheduler makes them unique on the system.
int g_nextReminder = 0;
}  // namespace

void Reminders::ScheduleAll() {
    for (const Entry& entry : kTable) {
        engine::Notification n;
        n.id = "reminder-" + std::to_string(++g_nextReminder);
        n.title = kTitle;
        n.text = entry.text;
        n.delaySeconds = entry.delaySeconds;
        n.smallIconColor = kIconColor;
        engine::Notifications::Schedule(n);
    }
}

void Reminders::CancelAll() { engine::Notifications::CancelAll(); }

}  // namespace tilemoor

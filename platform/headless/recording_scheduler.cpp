/*
 * Logs each notification twice, once for good and once with a due time that is compared with the
 * clock only on reading.
 */
#include "platform/headless/recording_scheduler.h"

namespace headless {

void RecordingScheduler::Schedule(const engine::Notification& notification) {
    scheduled_.push_back(notification);
    // Scheduled at 100 with a delay of 30, it is due at 130 and no longer pending at exactly 130.
    pending_.push_back({notification, clock_() + notification.delaySeconds});
}

std::vector<RecordingScheduler::Pending> RecordingScheduler::StillPending() const {
    std::vector<Pending> due;
    double now = clock_();
    for (const auto& p : pending_)
        if (p.dueAt > now) due.push_back(p);
    return due;
}

}  // namespace headless

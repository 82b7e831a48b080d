#include "platform/engine/notifications.h"

namespace engine {

namespace {
NotificationScheduler* g_scheduler = nullptr;
}

void Notifications::Install(NotificationScheduler* scheduler) { g_scheduler = scheduler; }

void Notifications::Schedule(const Notification& notification) {
    if (g_scheduler) g_scheduler->Schedule(notification);
}

void Notifications::CancelAll() {
    if (g_scheduler) g_scheduler->CancelAll();
}

}  // namespace engine

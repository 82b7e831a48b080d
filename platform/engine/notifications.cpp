/*
 * Forwards scheduling and cancelling to the host's scheduler, looked up on each call; nothing is
 * kept here.
 */
#include "platform/engine/notifications.h"

#include "platform/engine/host.h"

namespace engine {

void Notifications::Schedule(const Notification& notification) {
    HostNotifications().Schedule(notification);
}

void Notifications::CancelAll() { HostNotifications().CancelAll(); }

}  // namespace engine

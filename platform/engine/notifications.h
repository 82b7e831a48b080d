#pragma once
// The local notification scheduler the game asks to call the player back: notifications that
// appear after a delay, each with its own identifier, and a withdrawal of all that have not been
// shown yet. The desktop host answers with the desktop's notifications (which may fire after the
// game has quit), the headless host with a recording scheduler. Nothing the game does depends on
// whether a notification could be delivered.

#include <cstdint>
#include <string>

namespace engine {

struct Notification {
    std::string id;  // unique per notification: a later one never replaces an earlier one
    std::string title;
    std::string text;
    double delaySeconds = 0;
    uint32_t smallIconColor = 0;  // 0xRRGGBBAA, where the platform tints its small icon
};

class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    virtual void Schedule(const Notification& notification) = 0;
    virtual void CancelAll() = 0;
};

// Static front over the host's scheduler (engine::HostScope::SetNotifications).
class Notifications {
public:
    static void Schedule(const Notification& notification);
    static void CancelAll();
};

}  // namespace engine

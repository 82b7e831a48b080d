#pragma once
// The headless notification scheduler: remembers what the game scheduled and withdrew. A
// reminder is pending from its scheduling until it is withdrawn or its delay has passed on the
// clock it is given (the world's game clock).

#include <functional>
#include <vector>

#include "platform/engine/notifications.h"

namespace headless {

class RecordingScheduler final : public engine::NotificationScheduler {
public:
    explicit RecordingScheduler(std::function<double()> clock) : clock_(std::move(clock)) {}

    void Schedule(const engine::Notification& notification) override;
    void CancelAll() override { pending_.clear(); }

    struct Pending {
        engine::Notification notification;
        double dueAt;
    };
    // The reminders still to be shown, in the order scheduled.
    std::vector<Pending> StillPending() const;
    // Every notification ever scheduled, in order.
    const std::vector<engine::Notification>& scheduled() const { return scheduled_; }

private:
    std::function<double()> clock_;
    std::vector<Pending> pending_;
    std::vector<engine::Notification> scheduled_;
};

}  // namespace headless

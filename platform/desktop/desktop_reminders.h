#pragma once
// The desktop's notification scheduler: freedesktop desktop notifications (the session bus's
// org.freedesktop.Notifications, reached with gdbus) that appear after a delay.
//
// Where the per-user service manager runs, each notification is a transient timer of it
// (systemd-run --user --on-active=...), so it appears even after the game has quit, and
// CancelAll stops every such timer of the game at once. Where there is none, the scheduler keeps
// in-process timers, which fire while the game runs. Programs are started with an argument
// vector, never through a shell, on the scheduler's own thread, so the game never waits for them.
// A scheduler that cannot deliver costs the game one error line at most.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/notifications.h"

namespace desktop {

struct ReminderOptions {
    std::string appName = "Tilemoor";
    std::string icon = "com.tilemoor.Tilemoor";  // the icon name of the installed game
    std::string unitPrefix = "tilemoor-reminder";
    std::string gdbus = "gdbus";  // the program that calls the notification service
};

class DesktopReminders final : public engine::NotificationScheduler {
public:
    // Runs a program (found on PATH) with `argv` and waits for it; its exit status, or -1 when it
    // could not be started.
    using Spawn = std::function<int(const std::vector<std::string>& argv)>;
    static int SpawnAndWait(const std::vector<std::string>& argv);

    using Options = ReminderOptions;
    explicit DesktopReminders(Options options = Options(), Spawn spawn = SpawnAndWait);
    ~DesktopReminders() override;

    void Schedule(const engine::Notification& notification) override;
    void CancelAll() override;

    // The argument vectors the scheduler runs.
    std::vector<std::string> NotifyCommand(const engine::Notification& notification) const;
    std::vector<std::string> TimerCommand(const engine::Notification& notification) const;
    std::vector<std::string> CancelCommand() const;
    // The unit name of a notification: the prefix, this run's token and the id, reduced to the
    // characters a unit name may hold.
    std::string UnitName(const std::string& id) const;
    // `text` as a GVariant text literal.
    static std::string VariantString(const std::string& text);

    // For tests: waits until the scheduler's thread has nothing to do now.
    void WaitIdle();

private:
    struct Task {
        enum class Kind { Schedule, Cancel } kind;
        engine::Notification notification;
    };
    struct Timer {
        double dueAt;
        engine::Notification notification;
    };
    void Run();
    void Do(const Task& task);
    void Deliver(const engine::Notification& notification);
    void SayOnce(const std::string& line);

    Options options_;
    Spawn spawn_;
    std::string runToken_;

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Task> tasks_;
    std::vector<Timer> timers_;  // in-process timers, when there is no service manager
    bool busy_ = false;
    bool stopping_ = false;
    int managerState_ = 0;  // 0 unknown, 1 usable, -1 not available
    bool errorSaid_ = false;
    std::thread worker_;
};

}  // namespace desktop

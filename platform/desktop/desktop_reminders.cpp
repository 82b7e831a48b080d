/*
 * Hands delayed notifications to systemd timers, or shows them from a worker thread when that
 * fails. Schedule and CancelAll only queue a task under the mutex and wake the worker; Run takes
 * tasks in the order queued and lets Do start the programs with the lock released. The first timer
 * hand-over settles managerState_, which then picks the route for later reminders. timers_,
 * managerState_ and errorSaid_ are touched by the worker alone, so Do and Deliver use them without
 * the lock.
 */
#include "platform/desktop/desktop_reminders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/os/event_log.h"
#include "platform/os/stop_signals.h"

extern char** environ;

namespace desktop {

namespace {

double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int DesktopReminders::SpawnAndWait(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    std::vector<std::string> copies = argv;
    // posix_spawnp wants mutable, null-terminated char pointers; these point into copies, which
    // must therefore stay alive and unchanged until the call.
    for (std::string& arg : copies) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    os::UnblockSignalsInChild(attributes);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// worker_ is declared last in the class, so the mutex, queue and flags exist before Run starts
// using them.
DesktopReminders::DesktopReminders(Options options, Spawn spawn)
    : options_(std::move(options)),
      spawn_(std::move(spawn)),
      runToken_(os::NewUuid().substr(0, 8)),
      worker_([this] { Run(); }) {}

DesktopReminders::~DesktopReminders() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void DesktopReminders::Schedule(const engine::Notification& notification) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back({Task::Kind::Schedule, notification});
    }
    wake_.notify_all();
}

void DesktopReminders::CancelAll() {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back({Task::Kind::Cancel, {}});
    }
    wake_.notify_all();
}

void DesktopReminders::WaitIdle() {
    std::unique_lock lock(mutex_);
    // A running task has already left the queue, so an empty queue alone does not mean idle; busy_
    // covers that span.
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

std::string DesktopReminders::VariantString(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Without the backslash, a quote in the text would end the literal early: it's becomes
        // 'it\'s'.
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string DesktopReminders::UnitName(const std::string& id) const {
    std::string name = options_.unitPrefix + "-" + runToken_ + "-";
    for (char c : id) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Works byte by byte: daily.1 becomes daily_1, and a two-byte UTF-8 letter becomes two
        // underscores.
        name += plain ? c : '_';
    }
    return name;
}

std::vector<std::string> DesktopReminders::NotifyCommand(
    const engine::Notification& notification) const {
    // gdbus parses each argument after the method as a GVariant, in the order Notify expects. The
    // 0 replaces no earlier notification, the empty array needs its @as type because none can be
    // inferred, and -1 leaves the display time to the notification server.
    return {options_.gdbus,
            "call",
            "--session",
            "--timeout=5",
            "--dest=org.freedesktop.Notifications",
            "--object-path=/org/freedesktop/Notifications",
            "--method=org.freedesktop.Notifications.Notify",
            VariantString(options_.appName),
            "uint32 0",
            VariantString(options_.icon),
            VariantString(notification.title),
            VariantString(notification.text),
            "@as []",
            "{'urgency': <byte 1>, 'sound-name': <'message-new-instant'>, 'desktop-entry': <" +
                VariantString(options_.icon) + ">}",
            "int32 -1"};
}

std::vector<std::string> DesktopReminders::TimerCommand(
    const engine::Notification& notification) const {
    // Rounds to whole seconds with a floor of one: 0.2 gives 1, 2.5 gives 3.
    long seconds = std::max(1L, std::lround(notification.delaySeconds));
    std::vector<std::string> argv = {"systemd-run",
                                     "--user",
                                     "--quiet",
                                     "--collect",
                                     "--unit=" + UnitName(notification.id),
                                     "--description=" + options_.appName + " reminder",
                                     "--on-active=" + std::to_string(seconds) + "s",
                                     "--timer-property=AccuracySec=1s",
                                     "--"};
    for (std::string& arg : NotifyCommand(notification)) argv.push_back(std::move(arg));
    return argv;
}

std::vector<std::string> DesktopReminders::CancelCommand() const {
    // The pattern leaves out the run token, so it also matches timers that earlier runs left
    // behind.
    return {"systemctl", "--user", "--quiet", "stop", options_.unitPrefix + "-*.timer"};
}

void DesktopReminders::SayOnce(const std::string& line) {
    if (errorSaid_) return;
    errorSaid_ = true;
    engine::Log::Error(line);
}

void DesktopReminders::Deliver(const engine::Notification& notification) {
    if (spawn_(NotifyCommand(notification)) != 0)
        SayOnce("Reminders cannot be shown: the desktop's notification service did not answer");
}

void DesktopReminders::Do(const Task& task) {
    if (task.kind == Task::Kind::Cancel) {
        timers_.clear();
        // Until a timer was handed over in this run, earlier runs' timers may still be pending.
        if (managerState_ >= 0) spawn_(CancelCommand());
        return;
    }
    if (managerState_ >= 0) {
        int status = spawn_(TimerCommand(task.notification));
        if (status == 0) {
            managerState_ = 1;
            return;
        }
        // Only a failure before any success rules the manager out for the rest of the run; after a
        // success, this one reminder falls back and the next tries the manager again.
        if (managerState_ == 0) {
            managerState_ = -1;
            engine::Log::Info(
                "No per-user service manager: reminders show only while the game runs");
        } else {
            SayOnce(
                "A reminder could not be handed to the service manager; it shows only while "
                "the game runs");
        }
    }
    // The delay counts from here: 30 s handled at steady time 100 is due at 130.
    timers_.push_back({SteadyNow() + task.notification.delaySeconds, task.notification});
}

void DesktopReminders::Run() {
    std::unique_lock lock(mutex_);
    // Runs `work` without the lock, marked busy for WaitIdle.
    auto unlocked = [&](const std::function<void()>& work) {
        // Entered and left with the lock held; work must use copies, since tasks_ can change while
        // it runs.
        busy_ = true;
        lock.unlock();
        work();
        lock.lock();
        busy_ = false;
    };
    for (;;) {
        // At the end, the requests already made are still handed over (reminders scheduled as
        // the game closes outlive it); in-process timers end with the game.
        if (stopping_ && tasks_.empty()) return;
        double now = SteadyNow();
        auto due = std::find_if(timers_.begin(), timers_.end(),
                                [now](const Timer& t) { return t.dueAt <= now; });
        if (!stopping_ && due != timers_.end()) {
            // Copied and erased before the lock is released, so the timer fires once and no
            // reference into timers_ is left dangling.
            engine::Notification notification = due->notification;
            timers_.erase(due);
            unlocked([&] { Deliver(notification); });
            continue;
        }
        if (!tasks_.empty()) {
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            unlocked([&] { Do(task); });
            continue;
        }
        idle_.notify_all();
        if (timers_.empty()) {
            wake_.wait(lock);
        } else {
            double next =
                std::min_element(timers_.begin(), timers_.end(),
                                 [](const Timer& a, const Timer& b) { return a.dueAt < b.dueAt; })
                    ->dueAt;
            // No timer was due at now, so the wait is positive: with timers due at 130 and 145 and
            // now at 100, it is 30 s unless a task comes first.
            wake_.wait_for(lock, std::chrono::duration<double>(next - now));
        }
    }
}

}  // namespace desktop

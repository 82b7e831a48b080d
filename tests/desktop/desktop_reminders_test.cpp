// The desktop's reminder scheduler: the argument vectors it runs (a transient timer of the
// per-user service manager that calls the notification service, the cancel of every such timer),
// the in-process timers where there is no service manager, and one error line at most when
// nothing can be delivered.

#include "platform/desktop/desktop_reminders.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

using desktop::DesktopReminders;
using Argv = std::vector<std::string>;

engine::Notification Reminder(const std::string& id, double delay, const std::string& text) {
    return {id, "Tilemoor", text, delay, 0x0099FFFFu};
}

// Records every program run; answers with `answer(argv)`.
struct FakeSpawn {
    std::function<int(const Argv&)> answer;
    std::mutex mutex;
    std::vector<Argv> runs;
    DesktopReminders::Spawn spawn() {
        return [this](const Argv& argv) {
            std::lock_guard lock(mutex);
            runs.push_back(argv);
            return answer(argv);
        };
    }
    std::vector<std::string> Programs() {
        std::lock_guard lock(mutex);
        std::vector<std::string> programs;
        for (const Argv& argv : runs) programs.push_back(argv[0]);
        return programs;
    }
};

TEST(DesktopReminders, TheTimerIsOneArgumentVectorThatCallsTheNotificationService) {
    FakeSpawn fake{[](const Argv&) { return 0; }};
    DesktopReminders reminders({}, fake.spawn());
    std::string unit = reminders.UnitName("reminder-1");
    ASSERT_EQ(unit.rfind("tilemoor-reminder-", 0), 0u);
    ASSERT_EQ(unit.size(), std::string("tilemoor-reminder-12345678-reminder_1").size()) << unit;

    Argv want = {"systemd-run",
                 "--user",
                 "--quiet",
                 "--collect",
                 "--unit=" + unit,
                 "--description=Tilemoor reminder",
                 "--on-active=21600s",
                 "--timer-property=AccuracySec=1s",
                 "--",
                 "gdbus",
                 "call",
                 "--session",
                 "--timeout=5",
                 "--dest=org.freedesktop.Notifications",
                 "--object-path=/org/freedesktop/Notifications",
                 "--method=org.freedesktop.Notifications.Notify",
                 "'Tilemoor'",
                 "uint32 0",
                 "'com.tilemoor.Tilemoor'",
                 "'Tilemoor'",
                 "'Time to play Tilemoor'",
                 "@as []",
                 "{'urgency': <byte 1>, 'sound-name': <'message-new-instant'>, "
                 "'desktop-entry': <'com.tilemoor.Tilemoor'>}",
                 "int32 -1"};
    EXPECT_EQ(reminders.TimerCommand(Reminder("reminder-1", 6 * 3600, "Time to play Tilemoor")),
              want);
    EXPECT_EQ(reminders.CancelCommand(),
              (Argv{"systemctl", "--user", "--quiet", "stop", "tilemoor-reminder-*.timer"}));

    // Texts are quoted as text, whatever they hold; ids keep only unit-name characters.
    EXPECT_EQ(DesktopReminders::VariantString("it's a \\ 'x'"), "'it\\'s a \\\\ \\'x\\''");
    EXPECT_EQ(reminders.UnitName("a;rm -rf /*").substr(unit.size() - 10), "a_rm__rf___");
}

TEST(DesktopReminders, ProgramsRunWithTheirArgumentsAsGivenWithoutAShell) {
    EXPECT_EQ(DesktopReminders::SpawnAndWait({"true"}), 0);
    EXPECT_EQ(DesktopReminders::SpawnAndWait({"false"}), 1);
    EXPECT_EQ(DesktopReminders::SpawnAndWait({"test", "a;$(x) `y`", "=", "a;$(x) `y`"}), 0);
    EXPECT_EQ(DesktopReminders::SpawnAndWait({"tilemoor-no-such-program"}), -1);
}

// The game blocks its stop signals in every thread; the programs it starts must not inherit that,
// or a notification helper would never end on SIGTERM.
TEST(DesktopReminders, ProgramsStartWithNoSignalBlocked) {
    sigset_t term, before;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &before), 0);
    // A shell that sends itself SIGTERM dies of it (no exit code) unless the signal is blocked.
    const int code = DesktopReminders::SpawnAndWait({"sh", "-c", "kill -TERM $$; exit 3"});
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_EQ(code, -1);
}

TEST(DesktopReminders, WithAServiceManagerEachReminderIsATimerAndCancelStopsThemAll) {
    FakeSpawn fake{[](const Argv&) { return 0; }};
    DesktopReminders reminders({}, fake.spawn());
    // The start's cancel reaches the timers of earlier runs.
    reminders.CancelAll();
    for (int i = 1; i <= 4; ++i) reminders.Schedule(Reminder("r" + std::to_string(i), 3600, "t"));
    reminders.CancelAll();
    reminders.WaitIdle();
    EXPECT_EQ(fake.Programs(), (Argv{"systemctl", "systemd-run", "systemd-run", "systemd-run",
                                     "systemd-run", "systemctl"}));
    // Four distinct units.
    std::lock_guard lock(fake.mutex);
    EXPECT_NE(fake.runs[1][4], fake.runs[2][4]);
}

TEST(DesktopReminders, RemindersScheduledAsTheGameEndsAreStillHandedOver) {
    FakeSpawn fake{[](const Argv&) { return 0; }};
    {
        DesktopReminders reminders({}, fake.spawn());
        for (int i = 1; i <= 4; ++i)
            reminders.Schedule(Reminder("r" + std::to_string(i), 3600, "t"));
    }
    EXPECT_EQ(fake.Programs().size(), 4u);
}

TEST(DesktopReminders, WithoutAServiceManagerTimersRunInTheGameAndCancelWithdrawsThem) {
    FakeSpawn fake{[](const Argv& argv) { return argv[0] == "systemd-run" ? 1 : 0; }};
    testsupport::LogCapture log;
    {
        DesktopReminders reminders({}, fake.spawn());
        reminders.Schedule(Reminder("soon", 0.05, "Time to make a word."));
        reminders.Schedule(Reminder("later", 3600, "Ready to return for puzzle?"));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fake.Programs().size() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reminders.CancelAll();
        reminders.WaitIdle();
    }
    // Tried the manager once; then in-process: the near one shown, the far one withdrawn.
    EXPECT_EQ(fake.Programs(), (Argv{"systemd-run", "gdbus"}));
    std::lock_guard lock(fake.mutex);
    EXPECT_EQ(fake.runs.back()[11], "'Time to make a word.'");
    EXPECT_TRUE(log.Errors().empty());
}

TEST(DesktopReminders, NothingToDeliverWithCostsOneErrorLine) {
    FakeSpawn fake{[](const Argv&) { return -1; }};
    testsupport::LogCapture log;
    {
        DesktopReminders reminders({}, fake.spawn());
        for (int i = 0; i < 4; ++i) reminders.Schedule(Reminder("r" + std::to_string(i), 0, "t"));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fake.Programs().size() < 5 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reminders.WaitIdle();
    }
    EXPECT_EQ(fake.Programs().size(), 5u) << "the manager once, then each reminder in the game";
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace

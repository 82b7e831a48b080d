#pragma once
// The return reminders: while the game is out of focus, four notifications stand ready to call
// the player back, after 6 hours, 12 hours, 1 day and 2 days; as soon as the game has focus again
// they are all withdrawn. Each scheduling is a new notification with its own identifier, so none
// replaces another. The scheduler itself (engine::Notifications) holds what is pending.

#include <array>

namespace tilemoor {

class Reminders {
public:
    struct Entry {
        double delaySeconds;
        const char* text;
    };
    static constexpr const char* kTitle = "Tilemoor";
    // #0099FF, fully opaque: the tint of the small icon where the platform has one.
    static constexpr unsigned kIconColor = 0x0099FFFFu;
    static constexpr double kHour = 3600;
    static constexpr std::array<Entry, 4> kTable{{
        {6 * kHour, "Time to play Tilemoor"},
        {12 * kHour, "Time to make a word."},
        {24 * kHour, "You have an appointment with the daily puzzle."},
        {48 * kHour, "Ready to return for puzzle?"},
    }};

    // Schedules the four reminders, in the order of the table.
    static void ScheduleAll();
    // Withdraws every reminder not shown yet.
    static void CancelAll();
};

}  // namespace tilemoor

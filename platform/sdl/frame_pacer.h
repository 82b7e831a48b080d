#pragma once
// Paces the window's frames on a steady cadence where the display does not (SDL's software
// renderer presents at once): frame k of a run of drawn frames is due k periods after the run's
// first, so the intervals average exactly one period instead of drifting by the rounding of a
// millisecond sleep. A frame begun more than a period late (the loop stalled or slept in the
// event wait) starts a new run from itself. Frames whose drawing takes more or less time (a turn
// of the reward's ray against a frame where nothing changed) are shown a steady delay after
// their start, not as soon as each is drawn, so that they reach the screen a period apart too;
// a frame that shows nothing does not wait for that delay.
// The clock is the caller's, in seconds.

namespace frontend {

class FramePacer {
public:
    // When the frame that began at `frameStart` should let the next one begin, for frames
    // `period` seconds apart.
    double NextDue(double frameStart, double period);

    // How long after its start the frame that took `drawn` seconds to draw (from its start until
    // it can be shown) should be shown: the longest drawing of the recent frames with a little to
    // spare, forgotten slowly, and never more than kLongestShowDelay; `drawn` itself when longer.
    double ShowDelay(double drawn);

    // When after its start the frame that took `drawn` seconds to draw should end: ShowDelay's
    // delay when it puts something on the screen (`showsSomething`), at once (`drawn`) when it
    // has nothing to show; its drawing counts toward the delay of the frames after it either way.
    double ShowAt(double drawn, bool showsSomething);

    static constexpr double kShowMargin = 0.0005;       // spare time over the longest drawing
    static constexpr double kShowDelayDecay = 0.0001;   // forgotten a frame
    static constexpr double kLongestShowDelay = 0.006;  // what a player's tap may wait at most

private:
    double due_ = -1;       // when the frame being drawn was due; negative before the first
    double showDelay_ = 0;  // the delay after its start at which the last frame was shown
};

// How the loop rests for `idle` seconds (infinity: until an event or posted work wakes it). A
// still window holds more than it needs to show what it shows (what speeds the next frame's
// drawing, the heap's freed pages); once the loop has rested kReleaseAfterRest seconds with
// such things held since the last frame that drew (`holding`), it lets them go and rests on.
struct RestPlan {
    double firstWait;  // seconds to sleep first
    bool release;      // if that sleep ends unwoken: let go, then sleep the rest of `idle`
};
inline constexpr double kReleaseAfterRest = 1.0;
RestPlan PlanRest(double idle, bool holding);

// Sleeps the calling thread for `seconds` (nothing when it is not positive), to within the
// system's timer slack rather than to a whole millisecond.
void SleepPrecisely(double seconds);

}  // namespace frontend

#pragma once
// Paces the window's frames on a steady cadence where the display does not (SDL's software
// renderer presents at once): frame k of a run of drawn frames is due k periods after the run's
// first, so the intervals average exactly one period instead of drifting by the rounding of a
// millisecond sleep. A frame begun more than a period late (the loop stalled or slept in the
// event wait) starts a new run from itself. The clock is the caller's, in seconds.

namespace frontend {

class FramePacer {
public:
    // When the frame that began at `frameStart` should let the next one begin, for frames
    // `period` seconds apart.
    double NextDue(double frameStart, double period);

private:
    double due_ = -1;  // when the frame being drawn was due; negative before the first
};

// Sleeps the calling thread for `seconds` (nothing when it is not positive), to within the
// system's timer slack rather than to a whole millisecond.
void SleepPrecisely(double seconds);

}  // namespace frontend

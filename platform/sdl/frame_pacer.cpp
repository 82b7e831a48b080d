#include "platform/sdl/frame_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace frontend {

double FramePacer::NextDue(double frameStart, double period) {
    // On time (or early): the next is due a period after this one was. Late by more than a
    // period: the cadence is lost and begins again at this frame.
    if (due_ < 0 || frameStart - due_ > period || frameStart < due_ - period) due_ = frameStart;
    due_ += period;
    return due_;
}

double FramePacer::ShowDelay(double drawn) {
    showDelay_ =
        std::min(std::max(drawn + kShowMargin, showDelay_ - kShowDelayDecay), kLongestShowDelay);
    return std::max(showDelay_, drawn);
}

double FramePacer::ShowAt(double drawn, bool showsSomething) {
    const double delay = ShowDelay(drawn);
    return showsSomething ? delay : drawn;
}

RestPlan PlanRest(double idle, bool holding) {
    // A rest that ends by then (a timer comes due) lets nothing go: a frame follows it.
    if (!holding || !(idle > kReleaseAfterRest)) return {idle, false};
    return {kReleaseAfterRest, true};
}

void SleepPrecisely(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace frontend

/*
 * Passes reports on to one process-wide sink list that is built on first use.
 */
#include "platform/engine/analytics.h"

#include "platform/engine/sink_list.h"
#include "platform/engine/world.h"

namespace engine {

namespace {
SinkList<const AnalyticsEvent&>& Sinks() {
    static SinkList<const AnalyticsEvent&> sinks;
    return sinks;
}
}  // namespace

void Analytics::Report(AnalyticsEvent event) {
    // With no current world the event keeps the gameSeconds it came with, 0 by default.
    if (World* world = World::CurrentOrNull()) event.gameSeconds = world->time();
    Sinks().Call(event);
}

int Analytics::AddSink(Sink sink) { return Sinks().Add(std::move(sink)); }

void Analytics::RemoveSink(int id) { Sinks().Remove(id); }

}  // namespace engine

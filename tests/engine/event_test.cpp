/*
 * Pins down how a static event calls its subscribers: in the order they subscribed, with removals
 * honoured both between raises and in the middle of one. Handlers append the listener's name and
 * the raised value to one shared log, which each test clears first and compares as a whole at the
 * end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/event.h"

namespace {

std::vector<std::string> g_log;

struct Listener {
    std::string name;
    engine::StaticEvent<int>* event = nullptr;
    Listener* victim = nullptr;
    void OnValue(int v) { g_log.push_back(name + std::to_string(v)); }
    void Other(int v) { g_log.push_back(name + "other" + std::to_string(v)); }
    // Logs before it edits the subscriber list, so a single "remover1" entry shows that it ran
    // once and was gone by the second raise.
    void RemoveVictim(int v) {
        g_log.push_back(name + std::to_string(v));
        event->Unsubscribe(victim, &Listener::OnValue);
        event->Unsubscribe(this, &Listener::RemoveVictim);
    }
};

TEST(StaticEventTest, RaisesInOrderAndUnsubscribeRemovesOnlyTheEqualPair) {
    g_log.clear();
    engine::StaticEvent<int> ev;
    ev.Raise(1);  // no subscribers: nothing happens
    Listener a{"a"}, b{"b"};
    ev.Subscribe(&a, &Listener::OnValue);
    ev.Subscribe(&b, &Listener::OnValue);
    ev.Subscribe(&a, &Listener::Other);
    ev.Raise(2);
    // A subscription is the pair of object and method, so `a` stays subscribed through Other and
    // still logs "aother3".
    ev.Unsubscribe(&a, &Listener::OnValue);
    ev.Unsubscribe(&b, &Listener::Other);  // not subscribed: no effect
    ev.Raise(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a2", "b2", "aother2", "b3", "aother3"}));
}

TEST(StaticEventTest, UnsubscribingDuringARaiseIsSafe) {
    g_log.clear();
    engine::StaticEvent<int> ev;
    Listener later{"later"};
    Listener remover{"remover", &ev, &later};
    ev.Subscribe(&remover, &Listener::RemoveVictim);
    ev.Subscribe(&later, &Listener::OnValue);
    ev.Raise(1);  // the remover takes itself and `later` out before `later` is reached
    ev.Raise(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"remover1"}));
    EXPECT_EQ(ev.SubscriberCount(), 0u);
}

}  // namespace

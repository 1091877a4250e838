/*
 * Checks how a dispatcher delivers events to listeners registered under integer codes, above all
 * while the list changes during a delivery. Recorder handlers append their names to one shared
 * log, and run() dispatches an event per code and closes each with '|', so a string such as
 * "AC|BC|" spells out who was called and in what order. Other tests cover removal, the
 * registration count used as a mark, and which calls delete the event. The last ones delete or
 * copy a dispatcher from inside a handler.
 */
#include "foundation/ZvEventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

using namespace Zivuvuri;

namespace {

// Records its name on every call into a shared log and may run an action first.
struct Recorder : EventHandler {
    // The log is borrowed, not owned, so the string has to outlive the recorder. The tests declare
    // it first for that reason.
    Recorder(std::string name, std::string* log) : name(std::move(name)), log(log) {}
    void handleEvent(Event* e) override {
        *log += name;
        // Dispatcher and code are noted before the action runs, because an action may dispatch the
        // same event again and so overwrite both. The name is logged earlier still, so nested
        // calls appear after their caller.
        lastDispatcher = e->getDispatcher();
        lastCode = e->getEventCode();
        if (action) action(e);
    }
    std::string name;
    std::string* log;
    std::function<void(Event*)> action;
    EventDispatcher* lastDispatcher = nullptr;
    int lastCode = -1;
};

// Counts destructions in an outside variable, which stays readable once the event itself is gone.
struct CountedEvent : Event {
    explicit CountedEvent(int* deletes) : deletes(deletes) {}
    ~CountedEvent() override { ++*deletes; }
    int* deletes;
};

// Dispatches one event per code and returns the calls, events separated by '|'.
std::string run(EventDispatcher& d, std::string& log, std::initializer_list<int> codes) {
    log.clear();
    for (int code : codes) {
        // The event is handed over here: dispatchEvent deletes it, so nothing may touch it
        // afterwards.
        d.dispatchEvent(new Event(), code);
        log += "|";
    }
    return log;
}

} // namespace

TEST(EventDispatcher, DeliveryFollowsListChangesByPosition) {
    struct Case {
        const char* what;
        std::function<void(EventDispatcher&, Recorder&, Recorder&, Recorder&, Recorder&)> setup;
        std::initializer_list<int> codes;
        const char* want;
    };
    const Case cases[] = {
        {"registered twice is called twice",
         [](EventDispatcher& d, Recorder& a, Recorder&, Recorder&, Recorder&) {
             d.addEventListener(&a, 5);
             d.addEventListener(&a, 5);
         },
         {5},
         "AA|"},
        {"a listener removing itself skips the next one once",
         [](EventDispatcher& d, Recorder& a, Recorder& b, Recorder& c, Recorder&) {
             d.addEventListener(&a, 5);
             d.addEventListener(&b, 5);
             d.addEventListener(&c, 5);
             // Delivery goes by index. A removes itself at index 0, B slides into its place, and
             // the delivery moves on to index 1, which is now C: "AC". The second event finds B
             // and C and calls both.
             a.action = [&d, &a](Event*) { d.removeEventListener(&a, 5); };
         },
         {5, 5},
         "AC|BC|"},
        {"a listener added during delivery gets the same event",
         [](EventDispatcher& d, Recorder& a, Recorder&, Recorder&, Recorder& x) {
             d.addEventListener(&a, 5);
             // X is appended at index 1, still ahead of the running position, so the current
             // delivery reaches it. Clearing the action keeps a later call of A from registering X
             // again.
             a.action = [&d, &x, &a](Event*) {
                 d.addEventListener(&x, 5);
                 a.action = nullptr;
             };
         },
         {5},
         "AX|"},
        {"other codes are not delivered",
         [](EventDispatcher& d, Recorder& a, Recorder& b, Recorder&, Recorder&) {
             d.addEventListener(&a, 2);
             d.addEventListener(&b, 3);
         },
         {3, 2},
         "B|A|"},
        {"emptying the list ends the delivery",
         [](EventDispatcher& d, Recorder& a, Recorder& b, Recorder&, Recorder&) {
             d.addEventListener(&a, 1);
             d.addEventListener(&b, 1);
             // After A the next index is 1 and the list is empty, so B is not reached. The second
             // event meets no listener, which leaves a bare '|'.
             a.action = [&d](Event*) { d.removeAllHandlers(); };
         },
         {1, 1},
         "A||"},
        {"a listener removed before its turn is not called",
         [](EventDispatcher& d, Recorder& a, Recorder& b, Recorder& c, Recorder&) {
             d.addEventListener(&a, 1);
             d.addEventListener(&b, 1);
             d.addEventListener(&c, 1);
             // C sits behind the current position, so removing it shifts nothing that is still to
             // come: B stays at index 1 and is called.
             a.action = [&d, &c](Event*) { d.removeEventListener(&c, 1); };
         },
         {1},
         "AB|"},
        {"nested dispatch keeps each delivery's own position",
         [](EventDispatcher& d, Recorder& a, Recorder& b, Recorder& c, Recorder&) {
             d.addEventListener(&a, 1);
             d.addEventListener(&b, 1);
             d.addEventListener(&c, 2);
             // The inner event reaches C while the outer delivery waits at index 0. The outer one
             // then resumes at index 1 with B, giving "ACB".
             a.action = [&d](Event*) { d.dispatchEvent(new Event(), 2); };
         },
         {1},
         "ACB|"},
    };
    for (const Case& c : cases) {
        std::string log;
        // Built afresh for each case, as the setup lambdas leave references to these objects in
        // the actions.
        Recorder a("A", &log), b("B", &log), cc("C", &log), x("X", &log);
        EventDispatcher d;
        c.setup(d, a, b, cc, x);
        EXPECT_EQ(run(d, log, c.codes), c.want) << c.what;
    }
}

TEST(EventDispatcher, RemovalTakesEveryMatchingEntryAndKeepsOrder) {
    std::string log;
    Recorder a("A", &log), b("B", &log);
    EventDispatcher d;
    d.addEventListener(&a, 0);
    d.addEventListener(&b, 0);
    d.addEventListener(&a, 1);
    d.addEventListener(&a, 7);
    d.addEventListener(&b, 7);
    d.addEventListener(&a, 5);
    d.addEventListener(&a, 5);
    // Both registrations of A under code 5 go with one call, taking the list from seven entries to
    // five; A stays registered under 0, 1 and 7.
    d.removeEventListener(&a, 5);
    ASSERT_EQ(d.handlerEntries.size(), 5u);
    d.removeEventListener(&b, 99); // not registered: nothing changes
    ASSERT_EQ(d.handlerEntries.size(), 5u);
    d.removeAllHandlersForListener(static_cast<void*>(&a));
    ASSERT_EQ(d.handlerEntries.size(), 2u);
    EXPECT_EQ(d.handlerEntries[0]->handler, &b);
    EXPECT_EQ(d.handlerEntries[0]->eventCode, 0);
    EXPECT_EQ(d.handlerEntries[1]->eventCode, 7);
}

// What a dying room does: the listeners of before its closing scripts go, those registered
// since stay in order, even one born where a listener of before was freed.
TEST(EventDispatcher, RemovingThoseRegisteredBeforeAMarkKeepsLaterOnesWhateverTheirAddress) {
    std::string log;
    Recorder a("A", &log), b("B", &log);
    // Raw storage lets a second handler be built at exactly the address of a destroyed one, so a
    // removal that compared addresses would confuse the two.
    alignas(Recorder) unsigned char slot[sizeof(Recorder)];
    EventDispatcher d;
    EXPECT_EQ(d.getRegistrationCount(), 0u);
    d.addEventListener(&a, 1);
    auto* old = new (slot) Recorder("O", &log);
    d.addEventListener(old, 1);
    d.addEventListener(&b, 1);
    const unsigned long long mark = d.getRegistrationCount();
    EXPECT_EQ(mark, 3u);

    d.removeEventListener(&b, 1); // removals still count: the mark stays a count of additions
    d.removeAllHandlersForListener(old);
    old->~Recorder();
    auto* born = new (slot) Recorder("N", &log);
    // These are registrations four and five, after the mark of 3. A's first registration falls
    // before the mark and is dropped while its new one stays, hence "NA|" and not "ANA|".
    d.addEventListener(born, 1);
    d.addEventListener(&a, 1);
    EventDispatcher copy(d); // a copy goes on counting where its original was
    d.removeHandlersRegisteredBefore(mark);
    EXPECT_EQ(run(d, log, {1}), "NA|");
    EXPECT_EQ(d.getRegistrationCount(), 5u);
    // B becomes registration six in the copy and outlives a mark of 5. Had the copy started
    // counting from zero, B would be removed as well.
    copy.addEventListener(&b, 1);
    copy.removeHandlersRegisteredBefore(5);
    EXPECT_EQ(run(copy, log, {1}), "B|");
    born->~Recorder();
}

TEST(EventDispatcher, RemovalByListenerFindsAHandlerThatIsNotTheFirstBase) {
    // Screen and scene entities put their dispatcher second among their bases.
    struct Other {
        virtual ~Other() = default;
        int pad = 0;
    };
    // The EventHandler part does not lie at the start of a Listener, so the pointer stored at
    // registration differs in value from the address of the whole object. Removal has to match
    // them all the same.
    struct Listener : Other, EventHandler {};
    Listener l;
    EventDispatcher d;
    d.addEventListener(&l, 3);
    d.removeAllHandlersForListener(&l);
    EXPECT_TRUE(d.handlerEntries.empty());
}

TEST(EventDispatcher, OwnsOnlyEventsHandedToDispatchEvent) {
    int deletes = 0;
    EventDispatcher d;
    d.dispatchEvent(new CountedEvent(&deletes), 4); // no listener at all
    EXPECT_EQ(deletes, 1);

    // Lives on the stack, so neither call below may delete it. Both still stamp it with the
    // dispatcher and code, replacing the 9 set here by 2.
    CountedEvent kept(&deletes);
    kept.setEventCode(9);
    d.dispatchEventNoDelete(&kept, 2);
    d.__dispatchEvent(&kept, 2);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(kept.getDispatcher(), &d);
    EXPECT_EQ(kept.getEventCode(), 2);
    EXPECT_EQ(kept.getEventType().contents, "Event");

    d.dispatchEvent(nullptr, 1); // ignored, not a crash
    d.dispatchEventNoDelete(nullptr, 1);
}

TEST(EventDispatcher, RedispatchReportsTheLastDispatcherAndCode) {
    std::string log;
    Recorder a("A", &log), b("B", &log);
    EventDispatcher first, second;
    first.addEventListener(&a, 1);
    second.addEventListener(&b, 6);
    // The same event object travels through a second dispatcher while the first is still
    // delivering it. The first does not put its own values back afterwards, so the event ends with
    // the second's.
    a.action = [&second](Event* e) { second.dispatchEventNoDelete(e, 6); };
    Event e;
    first.dispatchEventNoDelete(&e, 1);
    EXPECT_EQ(log, "AB");
    EXPECT_EQ(b.lastDispatcher, &second);
    EXPECT_EQ(b.lastCode, 6);
    EXPECT_EQ(e.getDispatcher(), &second);
}

TEST(EventDispatcher, AHandlerMayDeleteItsOwnDispatcher) {
    std::string log;
    int deletes = 0;
    Recorder a("A", &log), b("B", &log), c("C", &log);
    auto* d = new EventDispatcher();
    d->addEventListener(&a, 1);
    d->addEventListener(&b, 1);
    d->addEventListener(&c, 2);
    // The innermost delivery deletes the dispatcher; both deliveries must stop cleanly.
    a.action = [d](Event*) { d->dispatchEvent(new Event(), 2); };
    // The dispatcher is gone when this returns, with two of its deliveries still on the stack. B,
    // next in the outer one, must not be called, and the outer event must still be deleted once.
    c.action = [d](Event*) { delete d; };
    d->dispatchEvent(new CountedEvent(&deletes), 1);
    EXPECT_EQ(log, "AC");
    EXPECT_EQ(deletes, 1);
}

TEST(EventDispatcher, ACopyTakesRegistrationsButNotDeliveries) {
    std::string log;
    Recorder a("A", &log);
    EventDispatcher d;
    d.addEventListener(&a, 1);
    EventDispatcher* copy = nullptr;
    // The copy is taken while the original is in the middle of a delivery, so that any record of
    // running deliveries would be there to be copied by mistake.
    a.action = [&](Event*) {
        if (!copy) copy = new EventDispatcher(d);
        a.action = nullptr;
    };
    d.dispatchEvent(new Event(), 1);
    ASSERT_NE(copy, nullptr);
    delete copy; // must not mark the original's finished delivery
    d.dispatchEvent(new Event(), 1);
    EXPECT_EQ(log, "AA");
}

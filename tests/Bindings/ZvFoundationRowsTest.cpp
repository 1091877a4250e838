// The rows of "Vuzaruve" built so far (Event, EventDispatcher, EventHandler, Timer) through the
// real interpreter, and the registration table: in the library's order, each name once.
#include "ZivuvuriLUA.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvTimer.h"

#include "Support/CallHandler.h"
#include "Support/FrameDriver.h"
#include "Support/LuaSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::LuaState;

namespace {

// The library's row names in registration order (second column of the committed list).
std::vector<std::string> allRowNames() {
    // ZV_TEST_DATA must be set, because building a std::string from a null pointer is undefined. A
    // list that cannot be opened gives an empty result, which the size check in the table test
    // then catches.
    std::ifstream in(std::string(std::getenv("ZV_TEST_DATA")) + "/vuzaruve_rows.txt");
    std::vector<std::string> names;
    // Extraction splits on whitespace, so each line must hold exactly two words; the first is read
    // only to get past it.
    std::string cls, name;
    while (in >> cls >> name) names.push_back(name);
    return names;
}

// Reports its own destruction through a counter the test owns, so the counter must outlive the
// event.
struct CountedEvent : Event {
    explicit CountedEvent(int* deletes) : deletes(deletes) {}
    ~CountedEvent() override { ++*deletes; }
    int* deletes;
};

} // namespace

TEST(VuzaruveTable, RegistersRowsInTheLibrarysOrderEachOnce) {
    const std::vector<std::string> all = allRowNames();
    // Checked first, since a truncated list would make good rows look unknown further down.
    ASSERT_EQ(all.size(), 1219u);
    std::vector<std::string> registered;
    const luaL_Reg* row = vuzaruveRegistrationTable();
    // The table has no length: a null name ends it, and the row there must have a null function
    // too.
    for (; row->name; ++row) {
        EXPECT_NE(row->func, nullptr) << row->name;
        registered.push_back(row->name);
    }
    EXPECT_EQ(row->func, nullptr);
    // A set drops repeats, so the sizes agree only when no name was registered twice.
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()).size(),
              registered.size());
    // A subsequence of the full list: every registered name is known and none is out of order.
    size_t at = 0;
    // One forward walk over the full list, with `at` never going back. With A, B, C listed,
    // registering A, C passes by skipping B; registering C, A fails, because after C the search
    // for A runs off the end.
    for (const std::string& name : registered) {
        while (at < all.size() && all[at] != name) ++at;
        ASSERT_LT(at, all.size()) << name << " is unknown or out of order";
        // Steps past the match, so a repeated name cannot match the same entry again.
        ++at;
    }
    // Every name reaches the table "Vuzaruve".
    LuaState lua;
    for (const std::string& name : registered)
        EXPECT_EQ(lua.eval("type(Vuzaruve." + name + ")"), "function") << name;
}

TEST(EventRows, EventFieldsAndTypeCopy) {
    LuaState lua;
    EventDispatcher dispatcher;
    lua.setPointer("d", &dispatcher);
    // The code 2.5 is stored as 2, by rounding half to even.
    ASSERT_EQ(lua.run("V = Vuzaruve; e = V.Event(); code0 = V.Event_getEventCode(e); "
                      "none = V.Event_getDispatcher(e); V.Event_setEventCode(e, 2.5); "
                      "V.Event_setDispatcher(e, d); kind = V.Event_getEventType(e)"),
              "");
    EXPECT_EQ(lua.eval("code0"), "0");
    EXPECT_EQ(lua.eval("none"), "nil");
    EXPECT_EQ(lua.eval("V.Event_getEventCode(e)"), "2");
    EXPECT_EQ(lua.eval("rawequal(V.Event_getDispatcher(e), d)"), "true");
    auto* kind = static_cast<String*>(lua.pointer("kind"));
    auto* event = static_cast<Event*>(lua.pointer("e"));
    EXPECT_EQ(kind->contents, "Event");
    EXPECT_NE(kind, &event->eventType); // a copy the script owns
    // The row handed over a heap String, so the test frees it; the event keeps its own.
    delete kind;
    EXPECT_EQ(lua.run("V.delete_Event(e)"), "");
}

TEST(EventRows, DispatcherRegistrationsAndTheThreeDispatches) {
    LuaState lua;
    zvtest::EventCounter counter;
    int deleted = 0;
    // Lives on the stack, so it may only go through dispatches that leave the event alone.
    CountedEvent event(&deleted);
    // Lua carries a bare address, so the conversion to the base class has to happen here, before
    // the type is lost.
    lua.setPointer("h", static_cast<EventHandler*>(&counter));
    lua.setPointer("ev", static_cast<Event*>(&event));
    ASSERT_EQ(lua.run(R"(
        V = Vuzaruve
        d = V.EventDispatcher()
        V.EventDispatcher_addEventListener(d, h, 2.5)   -- code 2
        V.EventDispatcher_addEventListener(d, h, 2)
        V.EventDispatcher_dispatchEventNoDelete(d, ev, 2)
        V.EventDispatcher___dispatchEvent(d, ev, 2)
    )"),
              "");
    // The same handler registered twice under code 2 is called twice: 2 registrations x 2
    // dispatches = 4.
    EXPECT_EQ(counter.count, 4);
    EXPECT_EQ(deleted, 0); // neither of these deletes the event
    // A single removal takes out both registrations, so the count stays at 4.
    ASSERT_EQ(lua.run("V.EventDispatcher_removeEventListener(d, h, 2); "
                      "V.EventDispatcher_dispatchEventNoDelete(d, ev, 2)"),
              "");
    EXPECT_EQ(counter.count, 4);
    ASSERT_EQ(lua.run("V.EventDispatcher_addEventListener(d, h, 1); "
                      "V.EventDispatcher_addEventListener(d, h, 7); "
                      "V.EventDispatcher_removeAllHandlersForListener(d, h); "
                      "V.EventDispatcher_dispatchEventNoDelete(d, ev, 1)"),
              "");
    EXPECT_EQ(counter.count, 4);
    ASSERT_EQ(
        lua.run(
            "V.EventDispatcher_addEventListener(d, h, 1); V.EventDispatcher_removeAllHandlers(d); "
            "V.EventDispatcher_dispatchEventNoDelete(d, ev, 1)"),
        "");
    EXPECT_EQ(counter.count, 4);
    // dispatchEvent takes the event and deletes it after the delivery.
    ASSERT_EQ(lua.run("V.EventDispatcher_addEventListener(d, h, 3); "
                      "V.EventDispatcher_dispatchEvent(d, V.Event(), 3); "
                      "V.delete_EventDispatcher(d)"),
              "");
    // One registration under code 3 adds one call. The script must not delete that event itself.
    EXPECT_EQ(counter.count, 5);
}

TEST(TimerRows, ATimerMadeByAScriptFiresItsLuaListenerAndItsErrorIsReportedOnce) {
    zvtest::FrameDriver driver(10000);
    LuaState lua;
    ASSERT_EQ(lua.run(R"(
        V = Vuzaruve
        fired = 0
        listener = {__handleEvent = function(self, e)
            fired = fired + 1
            if fired == 1 then error("first firing") end
        end}
        t = V.Timer(true, 100)
        h = V.EventHandler(listener)
        V.EventDispatcher_addEventListener(t, h, 0)
    )"),
              "");
    // Capturing starts before the frames run, so the listener's report lands here.
    zvtest::CapturedFd err(2);
    driver.frame();         // starts the timer
    driver.frameAfter(101); // fires: the listener raises
    driver.frameAfter(101); // fires again: the game went on
    EXPECT_EQ(err.text(), "LUA ERROR in event listener: [string \"...\"]:6: first firing\n");
    EXPECT_EQ(lua.eval("fired"), "2");
    // 10000 at the start plus two steps of 101.
    EXPECT_EQ(lua.eval("V.Timer_getTicks(t)"), "10202");
    // Counted from the previous firing; from the start it would be 0.202.
    EXPECT_EQ(lua.eval("V.Timer_getElapsedf(t)"), "0.101");
    // The handler is unregistered before it is deleted, so the timer never holds a dangling
    // pointer.
    EXPECT_EQ(
        lua.run(
            "V.EventDispatcher_removeAllHandlers(t); V.delete_EventHandler(h); V.delete_Timer(t)"),
        "");
}

TEST(TimerRows, PauseResetIntervalAndUpdateFromTheScript) {
    zvtest::FrameDriver driver;
    LuaState lua;
    ASSERT_EQ(lua.run("V = Vuzaruve; t = V.Timer(false, 50); V.Timer_Pause(t, true)"), "");
    EXPECT_EQ(lua.eval("V.Timer_isPaused(t)"), "true");
    // The first update after unpausing sets the start at 4e9, the second puts the timer 40 ms past
    // it.
    ASSERT_EQ(
        lua.run("V.Timer_Pause(t, false); V.Timer_Update(t, 4e9); V.Timer_Update(t, 4e9 + 40)"),
        "");
    // An unsigned tick count beyond 2^31 travels by its 32-bit pattern and comes back negative.
    EXPECT_EQ(lua.eval("V.Timer_getTicks(t)"), std::to_string(static_cast<int>(4000000040u)));
    // 40 ms is short of the interval of 50; lowering that to 30 below makes the same 40 ms count
    // as elapsed, without another update.
    EXPECT_EQ(lua.eval("V.Timer_hasElapsed(t)"), "false");
    ASSERT_EQ(lua.run("V.Timer_setTimerInterval(t, 30)"), "");
    EXPECT_EQ(lua.eval("V.Timer_hasElapsed(t)"), "true");
    // Tick 5 lies far below the earlier 4e9 + 40; Reset drops the old start, so the count begins
    // afresh from 5.
    ASSERT_EQ(lua.run("V.Timer_Reset(t); V.Timer_Update(t, 5)"), "");
    EXPECT_EQ(lua.eval("V.Timer_getElapsedf(t)"), "0"); // the first update after Reset only starts
    EXPECT_EQ(lua.run("V.delete_Timer(t)"), "");
}

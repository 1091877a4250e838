// Lua objects as event listeners through the real interpreter: what a method receives, the
// stack left as found, errors reported once while later listeners are still served (also
// inside a script's own dispatch, which must not unwind), handlers made without an object or
// on a finished coroutine, and the object kept alive after its handler is gone.
#include "ZvLuaEventHandler.h"

#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvLogger.h"

#include "Support/LuaSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::LuaState;

namespace {

// Holds the message as its own std::string: the reporter gets a bare const char*, and the tests
// read it long after the delivery that raised it has ended.
struct Report {
    int status;
    std::string message;
};
// File-level because the reporter is called with a status and a message only, with no context
// through which to reach the fixture. SetUp empties it, so each test counts from zero.
std::vector<Report> reports;
void recordReport(int status, const char* message) { reports.push_back({status, message}); }

class LuaListeners : public ::testing::Test {
protected:
    // The dispatcher must be published as `d` before any script calls listen(), which registers
    // each new handler on it. The `got` table counts successful deliveries, while `reports` counts
    // failed ones.
    void SetUp() override {
        reports.clear();
        setListenerErrorReporter(recordReport);
        lua.setPointer("d", &dispatcher);
        ASSERT_EQ(lua.run(R"(
            V = Vuzaruve
            got = {}
            -- a listener class: the method is found through the metatable
            Listener = {}
            Listener.__index = Listener
            function Listener:__handleEvent(e) got[#got + 1] = {self = self, event = e} end
            function listen(object, code)
                local h = V.EventHandler(object)
                V.EventDispatcher_addEventListener(d, h, code)
                return h
            end
        )"),
                  "");
    }
    // Runs while both members still exist. Passing nullptr puts the default reporter back, and the
    // removal covers a test that stopped at a failed ASSERT before its own cleanup.
    void TearDown() override {
        setListenerErrorReporter(nullptr);
        dispatcher.removeAllHandlers();
    }
    // The script's pointer is the address of the EventHandler base, so the void pointer must
    // become that type first and only then be cast down. The global must hold a handler made by
    // V.EventHandler.
    LuaEventHandler* handler(const std::string& global) {
        return static_cast<LuaEventHandler*>(static_cast<EventHandler*>(lua.pointer(global)));
    }

    // Declared before `lua` because members are destroyed in reverse order: the interpreter closes
    // first, with the dispatcher still there.
    EventDispatcher dispatcher; // outlives the handlers' deletion by the scripts
    LuaState lua;
};

} // namespace

TEST_F(LuaListeners, AnInheritedMethodGetsTheObjectAndTheEventAndTheStackStaysAsFound) {
    ASSERT_EQ(lua.run("obj = setmetatable({}, Listener); h = listen(obj, 3)"), "");
    Event first, second;
    // Measured after the script has run, so the later comparison covers the deliveries alone.
    const int top = lua_gettop(lua.L);
    // The events live on this function's stack, so they need the dispatch that does not delete
    // them; the tests that use dispatchEvent pass it a new Event.
    dispatcher.dispatchEventNoDelete(&first, 3);
    dispatcher.dispatchEventNoDelete(&second, 3);
    dispatcher.dispatchEventNoDelete(&first, 4); // not registered for 4
    EXPECT_EQ(lua_gettop(lua.L), top);
    EXPECT_EQ(lua.eval("#got"), "2");
    EXPECT_EQ(lua.eval("rawequal(got[1].self, obj) and rawequal(got[2].self, obj)"), "true");
    lua.setPointer("first", &first);
    lua.setPointer("second", &second);
    EXPECT_EQ(lua.eval("rawequal(got[1].event, first) and rawequal(got[2].event, second)"), "true");
    EXPECT_TRUE(reports.empty());
    // Handlers come off the dispatcher before they are deleted, or it would keep pointers to freed
    // objects.
    EXPECT_EQ(lua.run("V.EventDispatcher_removeAllHandlers(d); V.delete_EventHandler(h)"), "");
}

TEST_F(LuaListeners, ErrorsAreReportedOnceEachAndLaterListenersAreServed) {
    ASSERT_EQ(lua.run(R"(
        raising = {__handleEvent = function(self, e) error("boom") end}
        textless = {__handleEvent = function(self, e) error({}) end}
        h1 = listen(raising, 1)
        h2 = listen({}, 1)             -- no method
        h3 = listen(nil, 1)            -- no object
        h4 = listen(textless, 1)
        h5 = listen(setmetatable({}, Listener), 1)
    )"),
              "");
    const int top = lua_gettop(lua.L);
    dispatcher.dispatchEvent(new Event(), 1);
    dispatcher.dispatchEvent(new Event(), 1);
    EXPECT_EQ(lua_gettop(lua.L), top);
    EXPECT_EQ(lua.eval("#got"), "2"); // the last listener, in both deliveries
    // Four of the five handlers fail in each of two deliveries, 4 * 2 = 8. Reports 0 to 3 follow
    // registration order, h1 to h4, and report 4 is h1 again in the second delivery.
    ASSERT_EQ(reports.size(), 8u);
    EXPECT_EQ(reports[0].status, LUA_ERRRUN);
    EXPECT_NE(reports[0].message.find("boom"), std::string::npos) << reports[0].message;
    EXPECT_NE(reports[1].message.find("attempt to call"), std::string::npos) << reports[1].message;
    EXPECT_NE(reports[2].message.find("attempt to index"), std::string::npos) << reports[2].message;
    // The error value is a table, which has no text of its own, so the report names its type in
    // parentheses.
    EXPECT_EQ(reports[3].message, "(table)");
    EXPECT_EQ(reports[4].message, reports[0].message);
    EXPECT_EQ(
        lua.run(
            "V.EventDispatcher_removeAllHandlers(d); for _, h in ipairs({h1, h2, h3, h4, h5}) do "
            "V.delete_EventHandler(h) end"),
        "");
}

TEST_F(LuaListeners, TheDefaultReportIsOneLoggedLine) {
    setListenerErrorReporter(nullptr);
    // Level 0 keeps error() from adding a chunk name and line, so the logged text can be compared
    // exactly.
    ASSERT_EQ(lua.run("h = listen({__handleEvent = function() error('typo', 0) end}, 1)"), "");
    zvtest::CapturedFd err(2);
    dispatcher.dispatchEvent(new Event(), 1);
    EXPECT_EQ(err.text(), "LUA ERROR in event listener: typo\n");
    EXPECT_EQ(lua.run("V.EventDispatcher_removeAllHandlers(d); V.delete_EventHandler(h)"), "");
}

TEST_F(LuaListeners, AnErrorInsideAScriptsOwnDispatchDoesNotUnwindIt) {
    // Before deliveries were protected, the error jumped through dispatchEvent: its delivery
    // record stayed listed and the event leaked (LeakSanitizer would report it here).
    ASSERT_EQ(lua.run(R"(
        h1 = listen({__handleEvent = function() error("inner") end}, 2)
        h2 = listen(setmetatable({}, Listener), 2)
        ok = pcall(V.EventDispatcher_dispatchEvent, d, V.Event(), 2)
        after = "went on"
    )"),
              "");
    // This is the telling check: had the error escaped the dispatch, pcall would have returned
    // false, and `after` would still have been set.
    EXPECT_EQ(lua.eval("ok"), "true");
    EXPECT_EQ(lua.eval("after"), "went on");
    EXPECT_EQ(lua.eval("#got"), "1");
    ASSERT_EQ(reports.size(), 1u);
    // The dispatcher is still sound: a later delivery from C++ reaches both again.
    dispatcher.dispatchEvent(new Event(), 2);
    EXPECT_EQ(lua.eval("#got"), "2");
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(lua.run("V.EventDispatcher_removeAllHandlers(d); V.delete_EventHandler(h1); "
                      "V.delete_EventHandler(h2)"),
              "");
}

TEST_F(LuaListeners, AHandlerMadeWithoutAnArgumentHoldsRefNilAndLeavesTheStackWhole) {
    const int top = lua_gettop(lua.L);
    lua_getglobal(lua.L, "Vuzaruve");
    lua_getfield(lua.L, -1, "EventHandler");
    // Called through the C API, not lua.run, so that the constructor's effect on the slots below
    // it can be seen. The call replaces the function with one result: the table sits at top + 1
    // and the handler at top + 2.
    lua_call(lua.L, 0, 1);
    EXPECT_EQ(lua_gettop(lua.L), top + 2); // the table and the handler, nothing below
    auto* made = static_cast<LuaEventHandler*>(
        static_cast<EventHandler*>(const_cast<void*>(lua_topointer(lua.L, -1))));
    EXPECT_EQ(made->objectRef, LUA_REFNIL);
    // Dropping the handler's Lua value does not free the handler, so the test still owns `made`
    // and deletes it below, once the dispatcher has let go of it.
    lua_settop(lua.L, top);
    dispatcher.addEventListener(made, 1);
    dispatcher.dispatchEvent(new Event(), 1);
    ASSERT_EQ(reports.size(), 1u); // indexing a nil object, reported
    dispatcher.removeAllHandlers();
    delete made;
}

TEST_F(LuaListeners, AHandlerMadeOnAFinishedCoroutineDeliversOnTheMainState) {
    // Clearing `co` leaves the coroutine without a reference, so the full collections can free it.
    // The handler must therefore not depend on the state it was made on.
    ASSERT_EQ(lua.run(R"(
        obj = setmetatable({}, Listener)
        local co = coroutine.create(function() h = listen(obj, 5) end)
        assert(coroutine.resume(co))
        co = nil
        collectgarbage(); collectgarbage()
    )"),
              "");
    EXPECT_EQ(handler("h")->luaState, lua.L);
    dispatcher.dispatchEvent(new Event(), 5); // a read of the freed coroutine would show here
    EXPECT_EQ(lua.eval("#got"), "1");
    EXPECT_EQ(lua.run("V.EventDispatcher_removeAllHandlers(d); V.delete_EventHandler(h)"), "");
}

TEST_F(LuaListeners, DeletingAHandlerKeepsItsObjectAlive) {
    // The weak table does not keep `obj` alive, and the local is cleared before collecting. If the
    // entry survives, the reference taken for the handler is what holds it, even after the
    // handler's deletion.
    ASSERT_EQ(lua.run(R"(
        weak = setmetatable({}, {__mode = "v"})
        local obj = {}
        weak[1] = obj
        V.delete_EventHandler(V.EventHandler(obj))
        obj = nil
        collectgarbage(); collectgarbage()
    )"),
              "");
    EXPECT_EQ(lua.eval("weak[1] ~= nil"), "true");
}

TEST(LuaLibrary, OpeningAgainReusesTheSameTable) {
    LuaState lua;
    ASSERT_EQ(lua.run("first = Vuzaruve"), "");
    // The open function returns how many values it pushed, and that count is popped to leave the
    // stack level. The library was already open, as the line above reads its table.
    lua_pop(lua.L, luaopen_Zivuvuri(lua.L));
    EXPECT_EQ(lua.eval("rawequal(first, Vuzaruve) and rawequal(package.loaded.Vuzaruve, Vuzaruve)"),
              "true");
}

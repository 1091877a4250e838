// A script's errors raised while an engine walk is under way: a finalizer that raises (run by
// whichever step of the collector comes next), the interpreter's allocator refusing memory,
// and a C++ exception thrown by engine code a row reached. Each is caught where the script or
// a listener's delivery catches errors; no walk outlives its frame, so every later walk and
// every later list change on the thread keeps the walk rule. Freed memory is reused at once.
#include "ZvLuaEventHandler.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvSlotList.h"
#include "foundation/ZvTimer.h"
#include "input/ZvInputEvent.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

#include "Bindings/RowFixture.h"
#include "Support/FrameDriver.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <new>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

std::vector<std::string> reported;
void noteReport(int, const char* message) { reported.push_back(message); }

// A screen entity that tells its listeners of every update, as a game's own entity may.
class Announcer : public ScreenEntity {
public:
    static constexpr int Updated = 77;
    void Update() override { dispatchEvent(new Event(), Updated); }
};

// A C++ listener whose delivery runs out of memory.
class Exhausted : public EventHandler {
public:
    void handleEvent(Event*) override { throw std::bad_alloc(); }
};

// In Lua: doom(n), n objects that are garbage at once and whose finalizers raise; the
// fixture's listener(); and the check that the walk rule still holds on a new dispatcher
// whose first listener takes out the second.
class ErrorUnwind : public zvtest::RowFixture {
protected:
    ErrorUnwind() {
        reported.clear();
        setListenerErrorReporter(noteReport);
        defineListeners();
        EXPECT_EQ(run(R"(
            function doom(n)
                for i = 1, n do
                    local p = newproxy(true)
                    getmetatable(p).__gc = function() error('a finalizer raises') end
                end
            end
            function walkRuleHolds()
                local d2 = V.EventDispatcher()
                local second = listener('second')
                local first = listener('first', false, function()
                    V.EventDispatcher_removeEventListener(d2, second, 9) end)
                V.EventDispatcher_addEventListener(d2, first, 9)
                V.EventDispatcher_addEventListener(d2, second, 9)
                heardText()
                local e = V.Event()
                V.EventDispatcher_dispatchEventNoDelete(d2, e, 9)
                V.EventDispatcher_dispatchEventNoDelete(d2, e, 9)
                V.delete_EventDispatcher(d2); V.delete_Event(e)
                return heardText()
            end
        )"),
                  "");
    }
    ~ErrorUnwind() override {
        EXPECT_EQ(run("dropListeners()"), "");
        setListenerErrorReporter(nullptr);
    }

    // After an error left a pass: no walk is left under way, and new walks and list changes
    // keep the rule.
    void expectWalksWhole() {
        EXPECT_FALSE(WalkLink::anyUnderWay());
        EXPECT_EQ(eval("walkRuleHolds()"), "first first");
    }
};

} // namespace

// Every route on which the engine walks a list while it delivers to Lua listeners: a script's
// dispatch, an entity's update walk and a screen's input routing, each driven by the script
// under its own pcall, and the hub's timer pass, driven by the frame where no protected call
// is under way. The first listener grows a table (which asks the collector nothing) and
// raises a number, so the collector's next step, in a whole cycle, runs the raising
// finalizers: that step must fall inside the next listener's delivery, whose error it is,
// and not in the engine's frames around it.
TEST_F(ErrorUnwind, ARaisingFinalizerIsTheErrorOfTheDeliveryItFallsIn) {
    zvtest::FrameDriver driver;
    // An entity at (50, 50) that routes mouse moves and announces its updates; in Lua, `a` is
    // its dispatcher and `ae` the entity.
    Announcer announcer;
    announcer.setPosition(50, 50);
    announcer.hitWidth = announcer.hitHeight = 40;
    announcer.processInputEvents = true;
    announcer.updateEntityMatrix();
    lua.setPointer("a", static_cast<EventDispatcher*>(&announcer));
    lua.setPointer("ae", static_cast<Entity*>(&announcer));
    InputEvent move(Vector2(50, 50), 10);
    move.setEventCode(InputEvent::INPUT_EVENT_MOUSE_MOVE);
    lua.setPointer("move", &move);
    ASSERT_EQ(run("move_code = " + std::to_string(InputEvent::INPUT_EVENT_MOUSE_MOVE) + R"(
        collectgarbage('setstepmul', 1000000)
        function hear(d, code)
            local raiser = V.EventHandler({__handleEvent = function()
                heard[#heard + 1] = 'raiser'
                local t = {}
                for i = 1, 100000 do t[i] = i end
                error(42, 0) -- a number, with no position to add
            end})
            handlers[#handlers + 1] = raiser
            V.EventDispatcher_addEventListener(d, raiser, code)
            V.EventDispatcher_addEventListener(d, listener('second'), code)
            V.EventDispatcher_addEventListener(d, listener('third'), code)
        end
        -- A whole collection first (the finalizers left from before run, each raising): the
        -- doomed objects are new garbage for the next cycle.
        function arm()
            while not pcall(collectgarbage, 'collect') do end
            doom(3); heardText()
        end
    )"),
              "");
    struct Route {
        const char* name;
        const char* setUp; // makes `drive`, or a timer the frame drives
        bool byFrame;
        const char* tearDown;
    } routes[] = {
        {"a script's dispatch",
         "d = V.EventDispatcher(); e = V.Event(); hear(d, 5)\n"
         "drive = function() V.EventDispatcher_dispatchEventNoDelete(d, e, 5) end",
         false, "V.delete_EventDispatcher(d); V.delete_Event(e)"},
        {"an entity's update walk",
         "parent = V.ScreenEntity(); V.Entity_addChild(parent, ae); hear(a, 77)\n"
         "drive = function() V.Entity_doUpdates(parent) end",
         false, "V.Entity_removeChild(parent, ae); V.delete_ScreenEntity(parent)"},
        {"a screen's input routing",
         "s = V.Screen(); V.Screen_addChild(s, ae); hear(a, move_code)\n"
         "drive = function() V.Screen_handleInputEvent(s, move) end",
         false, "V.Screen_removeChild(s, ae); V.delete_Screen(s)"},
        {"the hub's timer pass", "t = V.Timer(true, 0); hear(t, 0)", true, "V.delete_Timer(t)"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        ASSERT_EQ(run(route.setUp), "");
        driver.frameAfter(1); // the timer starts
        reported.clear();
        ASSERT_EQ(run("arm()"), "");
        if (route.byFrame) {
            driver.frameAfter(1);
        } else {
            ASSERT_EQ(run("ok, message = pcall(drive)"), "");
            EXPECT_EQ(eval("ok"), "true") << eval("message");
        }
        EXPECT_FALSE(WalkLink::anyUnderWay());
        EXPECT_EQ(eval("heardText()"), "raiser second third");
        ASSERT_EQ(reported.size(), 2u);
        EXPECT_EQ(reported[0], "42");
        EXPECT_NE(reported[1].find(": a finalizer raises"), std::string::npos) << reported[1];
        EXPECT_EQ(run(route.tearDown + std::string("; V.EventDispatcher_removeAllHandlers(a)")),
                  "");
        expectWalksWhole();
    }
}

// Memory refused in the middle of a delivery: the listener that asked for it fails with the
// interpreter's memory error, reported as its error; the listeners after it are served.
TEST_F(ErrorUnwind, MemoryRefusedDuringADispatchIsTheListenersError) {
    zvtest::LuaState limited(zvtest::LuaState::Refusing);
    limited.setPointer("null", nullptr);
    ASSERT_EQ(limited.run(R"(
        V = Vuzaruve
        heard = {'', '', '', ''}; n = 0
        function listener(f) return V.EventHandler({__handleEvent = function(self, e)
            local v = f(); n = n + 1; heard[n] = v end}) end
        d = V.EventDispatcher(); e = V.Event()
        a = listener(function() refuse(1); return 'a' end)
        b = listener(function() local t = {} return 'b' end)
        c = listener(function() return 'c' end)
        for _, h in ipairs({a, b, c}) do V.EventDispatcher_addEventListener(d, h, 3) end
    )"),
              "");
    EXPECT_EQ(limited.run("ok = pcall(V.EventDispatcher_dispatchEventNoDelete, d, e, 3)"), "");
    EXPECT_FALSE(WalkLink::anyUnderWay());
    EXPECT_EQ(limited.eval("ok and table.concat(heard, ' ', 1, n)"), "a c");
    ASSERT_EQ(reported, std::vector<std::string>{"not enough memory"});
    EXPECT_EQ(limited.run("V.delete_EventDispatcher(d); V.delete_Event(e); for _, h in "
                          "ipairs({a, b, c}) do V.delete_EventHandler(h) end"),
              "");
    expectWalksWhole();
}

// Engine code that runs out of memory inside a walk a row began: the exception leaves the walk
// as any return would, and reaches the script as an error of the row's.
TEST_F(ErrorUnwind, AnExceptionFromEngineCodeReachesTheScriptAsTheRowsError) {
    Exhausted exhausted;
    lua.setPointer("exhausted", static_cast<EventHandler*>(&exhausted));
    ASSERT_EQ(run(R"(
        d = V.EventDispatcher(); e = V.Event()
        V.EventDispatcher_addEventListener(d, listener('before'), 4)
        V.EventDispatcher_addEventListener(d, exhausted, 4)
        V.EventDispatcher_addEventListener(d, listener('after'), 4)
        ok, message = pcall(V.EventDispatcher_dispatchEventNoDelete, d, e, 4)
    )"),
              "");
    EXPECT_FALSE(WalkLink::anyUnderWay());
    EXPECT_EQ(eval("ok"), "false");
    EXPECT_EQ(eval("message"), "EventDispatcher_dispatchEventNoDelete: not enough memory");
    EXPECT_EQ(eval("heardText()"), "before");
    EXPECT_EQ(run("V.EventDispatcher_removeEventListener(d, exhausted, 4); "
                  "V.EventDispatcher_dispatchEventNoDelete(d, e, 4)"),
              "");
    EXPECT_EQ(eval("heardText()"), "before after");
    EXPECT_EQ(run("V.delete_EventDispatcher(d); V.delete_Event(e)"), "");
    expectWalksWhole();
}

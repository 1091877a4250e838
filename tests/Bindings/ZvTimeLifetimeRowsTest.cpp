// Listeners, events, timers and tweens whose object a script deletes first, through the rows
// alone: a Lua listener deleted without being removed, an event kept past its dispatcher, a
// path tween's curve, a timer manager deleted during its own pass. Whatever goes is followed at
// once by a new object of its kind, which the group's ASan options (no quarantine) usually put
// at the very address of the old one: a borrower that kept the freed pointer calls the
// newcomer, names it, reads it or walks its list, or is reported by ASan.
#include "foundation/ZvEventDispatcher.h"

#include "Bindings/RowFixture.h"
#include "Support/FrameDriver.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Zivuvuri;

namespace {

// A frame driver (test core, hub), and in Lua: `hub`, the hub's managers `timers` and
// `tweens`, `s` (a scene for lights), the curves of a rotation tween (`wc`, `xc`, `yc`, `zc`:
// from the identity to a half turn about x) and of a path tween (`path`, from (10, 10, 10) to
// (20, 20, 20)), the fixture's listeners and forget(h), which takes a handler the script
// deletes itself out of those dropListeners deletes.
class TimeLifetimeRows : public zvtest::RowTest {
protected:
    TimeLifetimeRows() {
        lua.setPointer("hub", CoreServices::getInstance());
        defineListeners();
        EXPECT_EQ(run(R"(
            timers = V.CoreServices_getTimerManager(hub); tweens = V.CoreServices_getTweenManager(hub)
            s = V.Scene()
            function curve(a, b) local c = V.BezierCurve()
                V.BezierCurve_addControlPoint2d(c, 0, a); V.BezierCurve_addControlPoint2d(c, 1, b)
                return c end
            wc = curve(1, 0); xc = curve(0, 1); yc = curve(0, 0); zc = curve(0, 0)
            path = V.BezierCurve()
            V.BezierCurve_addControlPoint3d(path, 10, 10, 10); V.BezierCurve_addControlPoint3d(path, 20, 20, 20)
            function forget(h) for i, x in ipairs(handlers) do
                if x == h then table.remove(handlers, i) return end end end
        )"),
                  "");
    }
    ~TimeLifetimeRows() override {
        EXPECT_EQ(run("dropListeners(); V.delete_Scene(s); for _, c in ipairs({wc, xc, yc, zc, "
                      "path}) do V.delete_BezierCurve(c) end"),
                  "");
    }

    // A tween's first step, then one more 10 ms later: it has written into its target.
    void startAndStep() {
        driver.frame();
        driver.frameAfter(10);
    }
    // 80 ms of frames, 10 ms apart: past the end of every tween here.
    void runOut() {
        for (int i = 0; i < 8; ++i) driver.frameAfter(10);
    }

    zvtest::LogCapture logged; // the tweens' and lights' lines
    zvtest::FrameDriver driver;
};

} // namespace

// Lua listeners x, a and y of one dispatcher; a deleted without being removed and a new one,
// c, made at once and registered: a delivery calls x, y and c, once each, in that order, and
// never calls what was born where a was.
TEST_F(TimeLifetimeRows, AListenerDeletedWithoutBeingRemovedIsNeverCalledNorTakenOver) {
    numberCell("value");
    const struct {
        const char* label;
        const char* make; // Lua: d, the dispatcher
        std::function<void()> deliver;
        const char* cleanup;
    } cases[] = {
        {"a dispatcher the script fires", "d = V.EventDispatcher()",
         [&] { ASSERT_EQ(run("V.EventDispatcher_dispatchEvent(d, V.Event(), 0)"), ""); },
         "V.delete_EventDispatcher(d)"},
        {"a timer", "d = V.Timer(true, 5)",
         [&] {
             driver.frame();
             driver.frameAfter(6);
         },
         "V.delete_Timer(d)"},
        {"a tween's completion", "d = V.Tween(value, 0, 0, 1, 0)",
         [&] {
             driver.frame();
             driver.frameAfter(6);
         },
         "V.delete_Tween(d)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run(c.make), "");
        ASSERT_EQ(run(R"(
            local h = {}
            for _, name in ipairs({'x', 'a', 'y'}) do
                h[name] = listener(name); V.EventDispatcher_addEventListener(d, h[name], 0)
            end
            -- c's object first, so that c itself is what the freed memory goes to
            local object = {__handleEvent = function() heard[#heard + 1] = 'c' end}
            forget(h.a); V.delete_EventHandler(h.a)
            local c = V.EventHandler(object); handlers[#handlers + 1] = c
            V.EventDispatcher_addEventListener(d, c, 0)
        )"),
                  "");
        c.deliver();
        EXPECT_EQ(eval("heardText()"), "x y c");
        EXPECT_EQ(run(std::string("dropListeners(); ") + c.cleanup), "");
    }
}

// A script that makes, registers and deletes listeners without removing them, over and over:
// the dispatcher's list does not keep growing with them.
TEST_F(TimeLifetimeRows, ListenersDeletedWithoutBeingRemovedDoNotPileUp) {
    ASSERT_EQ(run(R"(
        d = V.EventDispatcher()
        for i = 1, 1000 do
            local h = V.EventHandler({})
            V.EventDispatcher_addEventListener(d, h, 0); V.delete_EventHandler(h)
        end
    )"),
              "");
    EXPECT_LE(static_cast<EventDispatcher*>(lua.pointer("d"))->handlerEntries.size(), 16u);
    EXPECT_EQ(run("V.delete_EventDispatcher(d)"), "");
}

// Other borrows of the time and event classes, each object deleted between frames (or, for a
// timer manager, during its own pass) and a new one of its kind made at once.
TEST_F(TimeLifetimeRows, WhatTimersTweensAndEventsBorrowMayGoFirst) {
    const struct {
        const char* label;
        const char* setup;
        const char* kill; // deletes and makes the newcomer
        const char* expression;
        const char* expected;
        const char* cleanup;
    } cases[] = {
        // An event the script keeps after its delivery names no dispatcher once that goes.
        {"an event's dispatcher",
         "d = V.EventDispatcher(); e = V.Event(); V.EventDispatcher_dispatchEventNoDelete(d, e, 3)",
         "V.delete_EventDispatcher(d); d = V.EventDispatcher()", "V.Event_getDispatcher(e)", "nil",
         "V.delete_EventDispatcher(d); V.delete_Event(e)"},
        // A path tween whose curve goes moves its target no more, also not along the newcomer.
        {"a path tween's curve",
         "c = V.BezierCurve(); V.BezierCurve_addControlPoint3d(c, 0, 0, 0); "
         "V.BezierCurve_addControlPoint3d(c, 1, 1, 1); v = V.Vector3(0, 0, 0); "
         "tw = V.BezierPathTween(v, c, 0, 0.05)",
         "V.delete_BezierCurve(c); c = V.BezierCurve(); "
         "V.BezierCurve_addControlPoint3d(c, 100, 100, 100); "
         "V.BezierCurve_addControlPoint3d(c, 200, 200, 200)",
         "V.Vector3_get_x(v) <= 1", "true",
         "V.delete_BezierPathTween(tw); V.delete_BezierCurve(c); V.delete_Vector3(v)"},
        // A timer's listener deletes the script's manager in the middle of its pass and makes
        // another, which lists two new timers: the pass ends, so neither is started by it (a
        // timer's first update only starts it), and the next pass fires neither.
        {"a timer manager deleted during its own pass",
         "function own(t) V.TimerManager_removeTimer(timers, t); V.TimerManager_addTimer(m, t) "
         "return t end; "
         "m = V.TimerManager(); t1 = own(V.Timer(true, 0)); t2 = own(V.Timer(true, 0)); "
         "V.TimerManager_Update(m); "
         "V.EventDispatcher_addEventListener(t1, listener('t1', false, function() "
         "V.delete_TimerManager(m); m = V.TimerManager(); "
         "n1 = own(V.Timer(true, 0)); n2 = own(V.Timer(true, 0)); "
         "V.EventDispatcher_addEventListener(n2, listener('n2'), 0) end), 0)",
         "V.TimerManager_Update(m); heardText()",
         "(function() V.TimerManager_Update(m); return heardText() end)()", "",
         "for _, t in ipairs({t1, t2, n1, n2}) do V.delete_Timer(t) end; V.delete_TimerManager(m)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run(c.setup), "");
        startAndStep();
        ASSERT_EQ(run(c.kill), "");
        runOut();
        EXPECT_EQ(eval(c.expression), c.expected);
        EXPECT_EQ(run(c.cleanup), "");
    }
}

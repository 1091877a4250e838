// The rows of timers, tweens and their managers, driven frame by frame on a test core; the
// managers' refusals that keep a deleted timer or tween out of every list (each case used to
// leave a dangling entry); and a listener that raises in every dispatching row (the dispatcher
// rows, timer, tween and hub updates): it is reported, the next listener is served, the event
// is freed and no delivery record outlives its frame (the group runs under ASan and LSan).
#include "foundation/ZvVector3.h"

#include "Bindings/RowFixture.h"
#include "Support/FrameDriver.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace Zivuvuri;
using zvtest::CapturedFd;

namespace {

int countOf(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A frame driver (test core, hub) and, in Lua: `hub`, the hub's managers `timers` and
// `tweens`, and the fixture's listeners.
class TimerTweenRows : public zvtest::RowFixture {
protected:
    TimerTweenRows() {
        lua.setPointer("hub", CoreServices::getInstance());
        run("timers = V.CoreServices_getTimerManager(hub); tweens = "
            "V.CoreServices_getTweenManager(hub)");
        defineListeners();
    }
    ~TimerTweenRows() override { lua.run("dropListeners()"); }

    // How many listener errors with this text `log` reports, one line each (after the
    // chunk's name and line).
    static int reportedErrors(const std::string& log, const std::string& what) {
        int count = 0;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("LUA ERROR in event listener: ", 0) == 0 && line.size() >= what.size() &&
                line.compare(line.size() - what.size(), what.size(), what) == 0)
                ++count;
        return count;
    }

    zvtest::FrameDriver driver;
};

} // namespace

TEST_F(TimerTweenRows, TheDispatcherRowsServeEveryListenerPastOneThatRaises) {
    CapturedFd err(2);
    ASSERT_EQ(run(R"(
        d = V.EventDispatcher()
        V.EventDispatcher_addEventListener(d, null, 1)             -- refused: nothing to call
        V.EventDispatcher_addEventListener(d, listener('bad', true), 1)
        V.EventDispatcher_addEventListener(d, listener('good'), 1)
        V.EventDispatcher_dispatchEvent(d, V.Event(), 1)           -- the row frees the event
        e = V.Event()
        V.EventDispatcher_dispatchEventNoDelete(d, e, 1)
        V.EventDispatcher___dispatchEvent(d, e, 1)
        inside = pcall(V.EventDispatcher_dispatchEvent, d, V.Event(), 1)
    )"),
              "");
    EXPECT_EQ(eval("heardText()"), "bad good bad good bad good bad good");
    EXPECT_EQ(eval("inside"), "true"); // nothing unwinds to the script's own protected call
    // The dispatcher's deliveries all ended: it can deliver and be deleted again.
    EXPECT_EQ(run("V.EventDispatcher_dispatchEventNoDelete(d, e, 1); V.delete_EventDispatcher(d); "
                  "V.delete_Event(e)"),
              "");
    const std::string log = err.text();
    EXPECT_EQ(reportedErrors(log, "bad fails"), 5);
    EXPECT_EQ(countOf(log, "EventDispatcher: refused a null listener\n"), 1) << log;
}

TEST_F(TimerTweenRows, TimerTweenAndHubUpdatesServeEveryListenerPastOneThatRaises) {
    numberCell("x");
    ASSERT_EQ(run(R"(
        t = V.Timer(true, 5)
        V.EventDispatcher_addEventListener(t, listener('timer!', true), 0)
        V.EventDispatcher_addEventListener(t, listener('timer'), 0)
        tw = V.Tween(x, 0, 0, 1, 0)                   -- no time: done at its first step
        V.EventDispatcher_addEventListener(tw, listener('tween!', true), 0)
        V.EventDispatcher_addEventListener(tw, listener('tween'), 0)
        V.TimerManager_Update(timers)                 -- starts the timers
    )"),
              "");
    CapturedFd err(2);
    driver.core.advanceTicks(6);
    ASSERT_EQ(run("V.TimerManager_Update(timers); V.TweenManager_Update(tweens)"), "");
    EXPECT_EQ(eval("heardText()"), "timer! timer tween! tween");
    ASSERT_EQ(run("tw2 = V.Tween(x, 0, 0, 1, 0); V.EventDispatcher_addEventListener(tw2, "
                  "listener('hub!', true), 0)"),
              "");
    driver.core.advanceTicks(6);
    ASSERT_EQ(run("V.CoreServices_Update(hub, 6)"), ""); // the timer fires; tw2's timer starts
    driver.core.advanceTicks(2);
    ASSERT_EQ(run("V.CoreServices_Update(hub, 2)"), ""); // tw2 steps, completes, reports
    EXPECT_EQ(eval("heardText()"), "timer! timer hub!");
    const std::string log = err.text();
    EXPECT_EQ(reportedErrors(log, "timer! fails"), 2);
    EXPECT_EQ(reportedErrors(log, "tween! fails"), 1);
    EXPECT_EQ(reportedErrors(log, "hub! fails"), 1);
    EXPECT_EQ(run("V.delete_Timer(t); V.delete_Tween(tw); V.delete_Tween(tw2)"), "");
}

TEST_F(TimerTweenRows, ATimerIsListedByOneManagerAtMostAndLeavesItWhenDeleted) {
    CapturedFd err(2);
    ASSERT_EQ(run(R"(
        t = V.Timer(true, 5)                           -- listed by the hub's manager
        V.EventDispatcher_addEventListener(t, listener('t'), 0)
        V.TimerManager_addTimer(timers, t)             -- refused: listed already
        own = V.TimerManager()
        V.TimerManager_addTimer(own, t)                -- refused: listed by the hub's
        V.TimerManager_addTimer(own, null)             -- refused
        V.TimerManager_removeTimer(timers, t)
        V.TimerManager_addTimer(own, t)                -- now it moves
        V.TimerManager_Update(own)                     -- starts it
    )"),
              "");
    driver.core.advanceTicks(6);
    ASSERT_EQ(run("V.TimerManager_Update(timers)"), "");
    EXPECT_EQ(eval("heardText()"), ""); // the hub's manager no longer updates it
    ASSERT_EQ(run("V.TimerManager_Update(own)"), "");
    EXPECT_EQ(eval("heardText()"), "t");
    // Deleted, it leaves the manager that lists it; that manager's next pass reads nothing of it.
    ASSERT_EQ(run("V.delete_Timer(t); V.TimerManager_Update(own)"), "");
    // A manager deleted first lets its timers go unlisted.
    ASSERT_EQ(run("t2 = V.Timer(false, 1); V.TimerManager_removeTimer(timers, t2); "
                  "V.TimerManager_addTimer(own, t2); "
                  "V.delete_TimerManager(own); V.delete_Timer(t2); V.TimerManager_Update(timers)"),
              "");
    const std::string log = err.text();
    EXPECT_EQ(countOf(log, "TimerManager: refused a timer already listed by a timer manager\n"), 2)
        << log;
    EXPECT_EQ(countOf(log, "TimerManager: refused a null timer\n"), 1) << log;
}

TEST_F(TimerTweenRows, ATweenIsListedByOneManagerAtMostAndLeavesItWhenDeleted) {
    numberCell("x");
    CapturedFd err(2);
    ASSERT_EQ(run(R"(
        tw = V.Tween(x, 0, 0, 1, 0)
        V.EventDispatcher_addEventListener(tw, listener('done'), 0)
        V.TweenManager_addTween(tweens, tw)            -- refused: listed already
        own = V.TweenManager()
        V.TweenManager_addTween(own, null)             -- refused
        V.TweenManager_addTween(own, tw)               -- refused: listed by the hub's
        V.TweenManager_removeTween(tweens, tw)
        V.TweenManager_addTween(own, tw)
        V.TimerManager_Update(timers)
    )"),
              "");
    driver.core.advanceTicks(2);
    ASSERT_EQ(run("V.TimerManager_Update(timers); V.TweenManager_Update(tweens)"), "");
    EXPECT_EQ(eval("V.Tween_isComplete(tw)"), "true");
    EXPECT_EQ(eval("heardText()"), ""); // completion is reported by the manager that lists it
    ASSERT_EQ(run("V.TweenManager_Update(own)"), "");
    EXPECT_EQ(eval("heardText()"), "done");
    ASSERT_EQ(
        run("V.TweenManager_addTween(own, tw); V.delete_Tween(tw); V.TweenManager_Update(own)"),
        "");
    ASSERT_EQ(run("tw2 = V.Tween(x, 0, 0, 1, 1); V.TweenManager_removeTween(tweens, tw2); "
                  "V.TweenManager_addTween(own, tw2); "
                  "V.delete_TweenManager(own); V.delete_Tween(tw2); V.TweenManager_Update(tweens)"),
              "");
    const std::string log = err.text();
    EXPECT_EQ(countOf(log, "TweenManager: refused a tween already listed by a tween manager\n"), 2)
        << log;
    EXPECT_EQ(countOf(log, "TweenManager: refused a null tween\n"), 1) << log;
}

TEST_F(TimerTweenRows, TweenRowsAnimateTheirTargetToTheEnd) {
    Number* x = numberCell("x", -1);
    ASSERT_EQ(run(R"(
        tw = V.Tween(x, 0, 2, 12, 0.02)                -- linear, 20 ms, not repeating by default
        V.EventDispatcher_addEventListener(tw, listener('complete'), 0)
        repeats = V.Tween_get_repeat(tw)
        V.Tween_set_repeat(tw, 0); repeatsNow = V.Tween_get_repeat(tw); V.Tween_set_repeat(tw, false)
        start = V.Tween_interpolateTween(tw)
        V.Tween_updateCustomTween(tw)                  -- the base's does nothing
    )"),
              "");
    EXPECT_EQ(*x, 2.0); // the start value is written at once
    EXPECT_EQ(eval("repeats"), "false");
    EXPECT_EQ(eval("repeatsNow"), "true");
    EXPECT_EQ(eval("start"), "2");
    driver.frame();
    ASSERT_EQ(run("V.Tween_Pause(tw, true)"), "");
    for (int i = 0; i < 5; ++i) driver.frameAfter(10);
    EXPECT_EQ(*x, 2.0);                                                      // paused: no step
    ASSERT_EQ(run("V.Tween_Pause(tw, false); V.Tween_setSpeed(tw, 2)"), ""); // 10 ms now
    for (int i = 0; i < 4 && eval("V.Tween_isComplete(tw)") != "true"; ++i) driver.frameAfter(6);
    EXPECT_EQ(eval("V.Tween_isComplete(tw)"), "true");
    EXPECT_EQ(*x, 12.0);
    driver.frame();
    EXPECT_EQ(eval("heardText()"), "complete");
    ASSERT_EQ(run("V.Tween_doOnComplete(tw); V.Tween_Reset(tw)"), "");
    EXPECT_EQ(eval("heardText()"), "complete");
    EXPECT_EQ(eval("V.Tween_interpolateTween(tw)"), "2"); // back at the start time
    EXPECT_EQ(run("V.delete_Tween(tw)"), "");
}

TEST_F(TimerTweenRows, PathAndRotationTweensUpdateThroughTheirOwnOverride) {
    ASSERT_EQ(run(R"(
        path = V.BezierCurve()
        V.BezierCurve_addControlPoint3d(path, 1, 2, 3); V.BezierCurve_addControlPoint3d(path, 5, 6, 7)
        v = V.Vector3(0, 0, 0)
        pt = V.BezierPathTween(v, path, 0, 1)
        V.Tween_updateCustomTween(pt)                  -- the base's row runs the path's update
        curves = {}
        for i, y in ipairs{0, 1, 0, 0} do curves[i] = V.BezierCurve(); V.BezierCurve_addControlPoint2d(curves[i], 0, y) end
        q = V.Quaternion(1, 0, 0, 0)
        qt = V.QuaternionTween(q, curves[1], curves[2], curves[3], curves[4], 0, 1, null)
        V.QuaternionTween_updateCustomTween(qt)
        bare = V.BezierPathTween(null, null, 0, 1)     -- no target, no curve: moves nothing
        V.BezierPathTween_updateCustomTween(bare)
    )"),
              "");
    EXPECT_EQ(eval("V.Vector3_get_x(v) .. V.Vector3_get_y(v) .. V.Vector3_get_z(v)"), "123");
    EXPECT_EQ(eval("V.Quaternion_get_x(q)"), "1");
    EXPECT_EQ(eval("V.Tween_get_repeat(qt)"), "false"); // an optional given null: its default
    // The rotation tween owns a curve: deleting it through the base's row frees that too.
    EXPECT_EQ(run("V.delete_Tween(qt); V.delete_BezierPathTween(pt); V.delete_Tween(bare); "
                  "V.delete_Vector3(v); V.delete_Quaternion(q); V.delete_BezierCurve(path); "
                  "for _, c in ipairs(curves) do V.delete_BezierCurve(c) end"),
              "");
}

// Tweens, timers and listeners whose object a script deletes first, through the rows alone: a
// tween's target inside an entity, a scene, a material, a particle, a vertex, a track, an input
// event or a value the script made; a Lua listener deleted without being removed; an event
// kept past its dispatcher; a path tween's curve; a timer manager deleted during its own pass.
// Whatever goes is followed at once by a new object of its kind, which the group's ASan options
// (no quarantine) usually put at the very address of the old one: a borrower that kept the
// freed pointer writes into the newcomer, calls it or reads it, or is reported by ASan.
#include "foundation/ZvEventDispatcher.h"
#include "scenes/ZvParticle.h"
#include "screens/ZvEntity.h"

#include "Bindings/RowFixture.h"
#include "Support/FrameDriver.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

// A frame driver (test core, hub), and in Lua: `hub`, the hub's managers `timers` and
// `tweens`, `s` (a scene for lights), the curves of a rotation tween (`wc`, `xc`, `yc`, `zc`:
// from the identity to a half turn about x) and of a path tween (`path`, from (10, 10, 10) to
// (20, 20, 20)), the fixture's listeners and forget(h), which takes a handler the script
// deletes itself out of those dropListeners deletes.
class TimeLifetimeRows : public zvtest::RowFixture {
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

// The bytes of `count` Numbers at `at`.
std::vector<unsigned char> bytesAt(const void* at, size_t count) {
    std::vector<unsigned char> bytes(count * sizeof(Number));
    std::memcpy(bytes.data(), at, bytes.size());
    return bytes;
}

} // namespace

// A tween (of a Number, a rotation or a path) whose target lay inside an object deleted while
// it runs, with an object of the same kind made at once: the tween never writes into the
// newcomer, and still sends its completion event once, when it would have.
TEST_F(TimeLifetimeRows, ATweenWhoseTargetWasDeletedWritesThereNoMoreAndStillCompletes) {
    const struct TweenKind {
        const char* script; // Lua: tw, a tween of `at`
        size_t numbers;     // how many Numbers it writes
        const char* remove; // Lua: deletes tw
    } number{"tw = V.Tween(at, 0, 2, 5, 0.05)", 1, "V.delete_Tween(tw)"},
        rotation{"tw = V.QuaternionTween(at, wc, xc, yc, zc, 0, 0.05)", 4,
                 "V.delete_QuaternionTween(tw)"},
        along{"tw = V.BezierPathTween(at, path, 0, 0.05)", 3, "V.delete_BezierPathTween(tw)"};
    const struct {
        const char* label;
        const char* make; // Lua: o, the object, and at, the address of the target inside it
        const char* free; // Lua: deletes o
        TweenKind tween;
        void (*beforeFree)(void* o) = nullptr; // deletes what the object leaves its maker
    } cases[] = {
        {"an entity's colour", "o = V.Entity(); at = V.Entity_get_color(o)", "V.delete_Entity(o)",
         number},
        {"an entity's bounding box", "o = V.Entity(); at = V.Entity_get_bBox(o)",
         "V.delete_Entity(o)", along},
        // The stroke colour lies past the bytes of an Entity: the most derived size counts.
        {"a shape's stroke colour",
         "o = V.ScreenShape(1, 10, 10); at = V.ScreenShape_get_strokeColor(o)",
         "V.delete_ScreenShape(o)", number},
        {"a light's colour",
         "o = V.SceneLight(1, s, 1, 1, 0, 0); at = V.SceneLight_get_lightColor(o)",
         "V.delete_SceneLight(o)", number},
        {"a bone's matrix", "o = V.Bone('b'); at = V.Bone_get_boneMatrix(o)", "V.delete_Bone(o)",
         rotation},
        {"a scene's fog colour", "o = V.Scene(); at = V.Scene_get_fogColor(o)", "V.delete_Scene(o)",
         number},
        {"a material's diffuse colour", "o = V.Material('m'); at = V.Material_get_diffuseColor(o)",
         "V.delete_Material(o)", number},
        {"a particle's velocity",
         "o = V.Particle(0, true, null, null, null); at = V.Particle_get_velVector(o)",
         "V.delete_Particle(o)", along,
         [](void* o) { delete static_cast<Particle*>(o)->liveBody(); }},
        {"a vertex its polygon deletes",
         "o = V.Polygon(); at = V.Vertex_get_normal(V.Polygon_addVertex(o, 1, 2, 3))",
         "V.delete_Polygon(o)", along},
        {"a track's rotation", "o = V.BoneTrack(null, 1); at = V.BoneTrack_get_boneQuat(o)",
         "V.delete_BoneTrack(o)", rotation},
        {"an input event's mouse position",
         "o = V.InputEvent(); at = V.InputEvent_get_mousePosition(o)", "V.delete_InputEvent(o)",
         number},
        {"a Color", "o = V.Color(); at = o", "V.delete_Color(o)", number},
        {"a Vector2", "o = V.Vector2(1, 2); at = o", "V.delete_Vector2(o)", number},
        {"a Vector3", "o = V.Vector3(1, 2, 3); at = o", "V.delete_Vector3(o)", along},
        {"a Quaternion", "o = V.Quaternion(0, 0, 0, 1); at = o", "V.delete_Quaternion(o)",
         rotation},
        {"a Matrix4", "o = V.Matrix4(); at = o", "V.delete_Matrix4(o)", number},
        {"a Rectangle", "o = V.Rectangle(); at = o", "V.delete_Rectangle(o)", number},
        {"a Vertex", "o = V.Vertex(); at = V.Vertex_get_texCoord(o)", "V.delete_Vertex(o)", number},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run(c.make), "");
        ASSERT_EQ(run(c.tween.script + std::string("; V.EventDispatcher_addEventListener(tw, "
                                                   "listener('done'), 0)")),
                  "");
        startAndStep();
        if (c.beforeFree) c.beforeFree(lua.pointer("o"));
        ASSERT_EQ(run(std::string(c.free) + "; " + c.make), ""); // o and at: the newcomer's
        const void* at = lua.pointer("at");
        const std::vector<unsigned char> born = bytesAt(at, c.tween.numbers);
        runOut();
        EXPECT_EQ(bytesAt(at, c.tween.numbers), born);
        EXPECT_EQ(eval("heardText()"), "done");
        EXPECT_EQ(eval("V.Tween_isComplete(tw)"), "true");
        if (c.beforeFree) c.beforeFree(lua.pointer("o"));
        EXPECT_EQ(run(std::string(c.free) + "; " + c.tween.remove), "");
    }
}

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

// A listener `k` that deletes what is being delivered, the event (a script's own, or the one
// the dispatcher made and owns), the script's input that sends it, or itself, and makes one
// of its kind at once: an event that went is handed to no later listener and not deleted
// again, the input writes nothing into its freed memory (nor into the newcomer born there),
// and a listener that went is not called again while the others still are.
TEST_F(TimeLifetimeRows, WhatADeliveryIsAboutMayBeDeletedByItsListener) {
    const struct {
        const char* label;
        const char* make;    // Lua: d, the dispatcher (and e, an event of the script's)
        const char* deletes; // the killer's, given the event as ev
        const char* fire;
        const char* heard; // the listeners called, k before y
        const char* check; // Lua: true
        const char* cleanup;
    } cases[] = {
        {"the script's event, dispatched without deletion",
         "d = V.EventDispatcher(); e = V.Event()", "V.delete_Event(e); reborn = V.Event()",
         "V.EventDispatcher_dispatchEventNoDelete(d, e, 0)", "k", "true",
         "V.delete_Event(reborn); V.delete_EventDispatcher(d)"},
        {"the event the dispatcher owns", "d = V.EventDispatcher()",
         "V.delete_Event(ev); reborn = V.Event()",
         "V.EventDispatcher_dispatchEvent(d, V.Event(), 0)", "k", "true",
         "V.delete_Event(reborn); V.delete_EventDispatcher(d)"},
        {"the script's input, on a mouse press", "d = V.CoreInput()",
         "V.delete_CoreInput(d); reborn = V.CoreInput()",
         "V.CoreInput_setMouseButtonState(d, 0, true, 0)", "k",
         "V.CoreInput_getMouseButtonState(reborn, 0) == false", "V.delete_CoreInput(reborn)"},
        {"the listener itself, in its own call", "d = V.EventDispatcher()",
         "forget(k); V.delete_EventHandler(k); reborn = V.EventHandler({})",
         "V.EventDispatcher_dispatchEvent(d, V.Event(), 0); "
         "V.EventDispatcher_dispatchEvent(d, V.Event(), 0)",
         "k y y", "true", "V.delete_EventHandler(reborn); V.delete_EventDispatcher(d)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run(c.make), "");
        ASSERT_EQ(run(std::string("k = listener('k', false, function(ev) ") + c.deletes +
                      " end); V.EventDispatcher_addEventListener(d, k, 0); "
                      "V.EventDispatcher_addEventListener(d, listener('y'), 0)"),
                  "");
        ASSERT_EQ(run(c.fire), "");
        EXPECT_EQ(eval("heardText()"), c.heard);
        EXPECT_EQ(eval(c.check), "true");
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

// Listeners a, b, c and x of one dispatcher, a taking itself out as it hears: b removed first,
// the delivery calls a and x (c, moved into a's place, waits for the next). Once b is deleted
// without being removed, whenever that was, every delivery that begins afterwards runs as if
// it had been removed; a delivery under way when it went keeps its dead entry in place
// meanwhile, so that the entry takes the wait of one that leaves before it.
TEST_F(TimeLifetimeRows, ADeliveryAfterAListenerWasDeletedRunsAsIfItHadBeenRemoved) {
    ASSERT_EQ(run(R"(
        function register(names, code)
            for _, h in ipairs(names) do V.EventDispatcher_addEventListener(d, h, code or 0) end
        end
        function kill() forget(b); V.delete_EventHandler(b) end
        function fire(code) V.EventDispatcher_dispatchEvent(d, V.Event(), code or 0) end
    )"),
              "");
    const struct {
        const char* label;
        const char* before; // Lua: takes b out; a, b, c and x are made, none registered
        const char* heard;  // what `before` delivers
    } cases[] = {
        {"removed", "register({a, b, c, x}); V.EventDispatcher_removeEventListener(d, b, 0)", ""},
        {"deleted with no delivery running", "register({a, b, c, x}); kill()", ""},
        {"deleted while another dispatcher delivers",
         "register({a, b, c, x}); o = V.EventDispatcher(); "
         "V.EventDispatcher_addEventListener(o, listener('o', false, kill), 0); "
         "V.EventDispatcher_dispatchEvent(o, V.Event(), 0); V.delete_EventDispatcher(o)",
         "o"},
        {"deleted while its dispatcher delivers another code",
         "register({a, b, c, x}); register({listener('k', false, kill)}, 1); fire(1)", "k"},
        {"deleted after its turn in a delivery of its code",
         "register({a, b, c, x}); after = kill; fire()", "a b c x"},
        {"deleted in a delivery nested in one of its code",
         "register({a, b, c, x}); register({listener('k', false, kill)}, 1); "
         "after = function() fire(1) end; fire()",
         "a b c k x"},
        // v leaves before b, whose dead entry then takes the wait: c is still called.
        {"deleted in a delivery by the listener before it, which leaves too",
         "v = listener('v', false, function() kill(); "
         "V.EventDispatcher_removeEventListener(d, v, 0) end); register({a, v, b, c, x}); fire()",
         "a v c x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run(R"(
            d = V.EventDispatcher(); leaving = false; after = nil
            a = listener('a', false, function()
                if leaving then V.EventDispatcher_removeEventListener(d, a, 0) end end)
            b = listener('b'); c = listener('c')
            x = listener('x', false, function() local f = after; after = nil; if f then f() end end)
        )"),
                  "");
        ASSERT_EQ(run(c.before), "");
        EXPECT_EQ(eval("heardText()"), c.heard);
        ASSERT_EQ(run("leaving = true; fire()"), "");
        EXPECT_EQ(eval("heardText()"), "a x");
        EXPECT_EQ(run("dropListeners(); V.delete_EventDispatcher(d)"), "");
    }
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

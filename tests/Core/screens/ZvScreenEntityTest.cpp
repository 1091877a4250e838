#include "screens/ZvScreenEntity.h"

#include "input/ZvInputEvent.h"
#include "render/ZvPolygon.h"

#include "Support/MathSupport.h"
#include "Support/RecordingRenderer.h"
#include "Support/TestCore.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using Zivuvuri::Entity;
using Zivuvuri::Event;
using Zivuvuri::EventDispatcher;
using Zivuvuri::EventHandler;
using Zivuvuri::InputEvent;
using Zivuvuri::KeyCode;
using Zivuvuri::Matrix4;
using Zivuvuri::Number;
using Zivuvuri::Polygon;
using Zivuvuri::Rectangle;
using Zivuvuri::ScreenEntity;
using Zivuvuri::Vector2;
using Zivuvuri::Vector3;
using zvtest::RecordingRenderer;
using zvtest::vecNear;

namespace {

using Log = std::vector<std::string>;

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
    char buf[160];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

// A screen entity whose nine hooks write "name hook x,y" into a shared log.
class HookEntity : public ScreenEntity {
public:
    HookEntity(std::string name, Log* log) : name(std::move(name)), log(log) {}

    void onMouseDown(Number x, Number y) override { note("down", x, y); }
    void onMouseUp(Number x, Number y) override { note("up", x, y); }
    void onMouseMove(Number x, Number y) override {
        if (logMoves) note("move", x, y);
    }
    void onMouseWheelUp(Number x, Number y) override { note("wheelup", x, y); }
    void onMouseWheelDown(Number x, Number y) override { note("wheeldown", x, y); }
    void onKeyDown(KeyCode key, char16_t c) override {
        log->push_back(fmt("%s keydown %d %d", name.c_str(), int(key), int(c)));
    }
    void onKeyUp(KeyCode key, char16_t c) override {
        log->push_back(fmt("%s keyup %d %d", name.c_str(), int(key), int(c)));
    }
    void onGainFocus() override { log->push_back(name + " gain"); }
    void onLoseFocus() override { log->push_back(name + " lose"); }

    // Size, position, input and mode in one call.
    HookEntity& place(Number x, Number y, Number w, Number h, bool processing = true,
                      int mode = POSITION_MODE_TOP_LEFT) {
        setPosition(x, y);
        setWidth(w);
        setHeight(h);
        processInputEvents = processing;
        setPositionMode(mode);
        return *this;
    }

    std::string name;
    Log* log;
    bool logMoves = false;

private:
    void note(const char* hook, Number x, Number y) {
        log->push_back(fmt("%s %s %g,%g", name.c_str(), hook, x, y));
    }
};

// Writes every input event of the entities it watches into the same log, as
// "name code (x,y) bButton tTimestamp".
class Trace : public EventHandler {
public:
    explicit Trace(Log* log) : log(log) {}

    void watch(HookEntity& e) {
        names[&e] = e.name;
        for (int code = 0; code <= 8; ++code) e.addEventListener(this, code);
    }

    void handleEvent(Event* event) override {
        auto* in = static_cast<InputEvent*>(event);
        const std::string& name = names[event->getDispatcher()];
        log->push_back(fmt("%s %d (%g,%g) b%d t%d", name.c_str(), event->getEventCode(),
                           in->mousePosition.x, in->mousePosition.y, in->mouseButton,
                           in->timestamp));
        if (onEvent) onEvent(name, event->getEventCode(), *in);
    }

    Log* log;
    std::map<EventDispatcher*, std::string> names;
    std::function<void(const std::string&, int, const InputEvent&)> onEvent;
};

constexpr int kTopLeft = ScreenEntity::POSITION_MODE_TOP_LEFT;
constexpr int kCentre = ScreenEntity::POSITION_MODE_CENTRE;

// A non-processing parent "P" at the origin with one processing child "C" at its origin,
// both in one mode, both traced into one log, matrices built.
struct Family {
    Family(Number parentSize, Number childSize, int mode) {
        parent.place(0, 0, parentSize, parentSize, false, mode);
        child.place(0, 0, childSize, childSize, true, mode);
        parent.addChild(&child);
        trace.watch(parent);
        trace.watch(child);
        parent.updateEntityMatrix();
    }
    Log log;
    Trace trace{&log};
    HookEntity parent{"P", &log};
    HookEntity child{"C", &log};
};

// One processing entity "E", traced, matrix built.
struct Solo {
    Solo(Number x, Number y, Number w, Number h) {
        e.place(x, y, w, h);
        trace.watch(e);
        e.updateEntityMatrix();
    }
    Log log;
    Trace trace{&log};
    HookEntity e{"E", &log};
};

// Only the lines that begin with `prefix`.
Log linesOf(const Log& log, const std::string& prefix) {
    Log out;
    for (const std::string& l : log)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

} // namespace

TEST(ScreenEntity, DefaultsAndEntityFirst) {
    ScreenEntity e;
    EXPECT_FALSE(e.depthWrite);
    EXPECT_FALSE(e.depthTest);
    EXPECT_FALSE(e.backfaceCulled);
    EXPECT_EQ(e.color.a, 1);
    EXPECT_EQ(e.getWidth(), 1);
    EXPECT_EQ(e.hitHeight, 1);
    EXPECT_EQ(e.positionMode, ScreenEntity::POSITION_MODE_TOP_LEFT);
    EXPECT_FALSE(e.processInputEvents);
    EXPECT_FALSE(e.isFocusable());
    // Scripts hand a screen entity to the Entity rows as the same pointer.
    EXPECT_EQ(static_cast<void*>(static_cast<Entity*>(&e)), static_cast<void*>(&e));
}

TEST(ScreenEntity, TranslationOfTheLocalMatrix) {
    struct Case {
        const char* what;
        int mode;
        bool snap;
        Number x, y, w, h, sx;
        Vector3 expected;
    };
    const Case cases[] = {
        {"fresh 1x1 top-left: floor(0.5) = 0", 0, false, 10, 10, 1, 1, 1, {10, 10, 0}},
        {"100x50 top-left", 0, false, 20, 30, 100, 50, 1, {70, 55, 0}},
        {"odd size, scaled: floor(w/2) x scale", 0, false, 0, 0, 11, 7, 2, {10, 3, 0}},
        {"centre", 1, false, 20, 30, 100, 50, 1, {20, 30, 0}},
        {"any other mode: no translation", 2, false, 20, 30, 100, 50, 1, {0, 0, 0}},
        {"centre snapped", 1, true, 10.4, 20.5, 1, 1, 1, {10, 21, 0}},
        {"top-left snapped", 0, true, 0.6, 0.2, 3, 3, 1, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        ScreenEntity e;
        e.setPositionMode(c.mode);
        e.snapToPixels = c.snap;
        e.setPosition(c.x, c.y);
        e.setWidth(c.w);
        e.setHeight(c.h);
        e.setScale(c.sx, 1);
        EXPECT_TRUE(e.matrixDirty) << c.what;
        e.updateEntityMatrix();
        EXPECT_TRUE(vecNear(e.getTransformMatrix().getPosition(), c.expected, 1e-12)) << c.what;
    }
}

// Each setter the top-left translation rests on marks the matrix for the next update, also
// right after one left it clean, and so does a drag's move: the update then gives the matrix
// a fresh entity rebuilds from the same calls.
TEST(ScreenEntity, EverySetterOfThePlacementMarksACleanMatrixDirty) {
    const struct {
        const char* what;
        std::function<void(ScreenEntity&)> set;
    } setters[] = {
        {"setPosition", [](ScreenEntity& e) { e.setPosition(4, 5); }},
        {"setScale", [](ScreenEntity& e) { e.setScale(2, 3); }},
        {"setWidth", [](ScreenEntity& e) { e.setWidth(30); }},
        {"setHeight", [](ScreenEntity& e) { e.setHeight(30); }},
        {"setPositionMode",
         [](ScreenEntity& e) { e.setPositionMode(ScreenEntity::POSITION_MODE_CENTRE); }},
        {"a drag's move",
         [](ScreenEntity& e) {
             e.startDrag(0, 0);
             e._onMouseMove(7, 9, 1);
         }},
    };
    auto place = [](ScreenEntity& e) {
        e.setPosition(3, 4);
        e.setWidth(20);
        e.setHeight(10);
    };
    for (const auto& setter : setters) {
        ScreenEntity e, fresh;
        place(e);
        e.updateEntityMatrix();
        ASSERT_FALSE(e.matrixDirty);
        const Matrix4 before = e.getTransformMatrix();
        setter.set(e);
        e.updateEntityMatrix();
        place(fresh);
        setter.set(fresh);
        fresh.rebuildTransformMatrix();
        bool changed = false;
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(e.getTransformMatrix().m[i], fresh.getTransformMatrix().m[i])
                << setter.what << " element " << i;
            changed |= fresh.getTransformMatrix().m[i] != before.m[i];
        }
        EXPECT_TRUE(changed) << setter.what << " leaves the matrix as it was";
    }
}

TEST(ScreenEntity, SetPositionAndScaleKeepZ) {
    ScreenEntity e;
    e.Entity::setPosition(1, 2, 3);
    e.setPosition(Vector2(4, 5));
    e.setScale(2, 3);
    EXPECT_TRUE(vecNear(e.getPosition(), Vector3(4, 5, 3), 0));
    EXPECT_TRUE(vecNear(e.getScale(), Vector3(2, 3, 1), 0));
    EXPECT_EQ(e.getPosition2D().x, 4);
    e.setRotation(30);
    EXPECT_EQ(e.getRoll(), 30);
    EXPECT_EQ(e.getRotation(), 30);
}

TEST(ScreenEntity, ChildrenAreDrawnFromTheTopLeftCorner) {
    RecordingRenderer r;
    Log log;
    HookEntity parent("p", &log);
    ScreenEntity child;
    parent.place(20, 30, 100, 50);
    child.setPositionMode(kCentre);
    parent.setRenderer(&r);
    parent.addChild(&child);
    parent.updateEntityMatrix();
    parent.transformAndRender();

    // A screen entity turns depth and culling off for its own pass.
    Log expected = {"pushMatrix",
                    "multModelviewMatrix",
                    "setVertexColor(1,1,1,1)",
                    "enableDepthWrite(0)",
                    "enableDepthTest(0)",
                    "enableAlphaTest(0)",
                    "setVertexColor(1,1,1,1)",
                    "setBlendingMode(0)",
                    "enableBackfaceCulling(0)",
                    "translate2D(-50,-25)"};
    EXPECT_EQ(Log(r.log.begin(), r.log.begin() + expected.size()), expected);
    EXPECT_EQ(r.getCurrentModelMatrix().getPosition().x, 0); // the child's own matrix
    // After the pass the stack is back where it was and depth writes are on again.
    EXPECT_EQ(r.log.back(), "enableDepthWrite(1)");
    EXPECT_TRUE(vecNear(r.modelview.getPosition(), Vector3(0, 0, 0), 0));
}

TEST(ScreenEntity, ChildModelviewStartsAtTheParentsCorner) {
    struct Probe : ScreenEntity {
        void Render() override {
            seen = static_cast<RecordingRenderer*>(renderer)->modelview.getPosition();
        }
        Vector3 seen;
    };
    RecordingRenderer r;
    ScreenEntity parent;
    Probe child;
    parent.setPosition(20, 30);
    parent.setWidth(100);
    parent.setHeight(50);
    child.setPositionMode(kCentre);
    parent.setRenderer(&r);
    parent.addChild(&child);
    parent.updateEntityMatrix();
    parent.transformAndRender();
    EXPECT_TRUE(vecNear(child.seen, Vector3(20, 30, 0), 1e-12));
}

TEST(ScreenEntity, HitTest) {
    struct Case {
        const char* what;
        int mode;
        Number x, y, w, h, rotation, scale;
        Number px, py;
        bool hit;
    };
    const Case cases[] = {
        {"fresh 1x1 at (10,10), inside", 0, 10, 10, 1, 1, 0, 1, 10.4, 9.6, true},
        {"fresh 1x1 at (10,10), outside", 0, 10, 10, 1, 1, 0, 1, 10.6, 10, false},
        {"top-left 20x10 covers its rectangle", 0, 5, 5, 20, 10, 0, 1, 24.5, 14.5, true},
        {"top-left 20x10 ends at its edge", 0, 5, 5, 20, 10, 0, 1, 25.5, 10, false},
        {"centred square turned 45 reaches along x", 1, 0, 0, 10, 10, 45, 1, 6.5, 0, true},
        {"centred square turned 45 misses its old corner", 1, 0, 0, 10, 10, 45, 1, 4.5, 4.5, false},
        {"scaled twice", 1, 0, 0, 10, 10, 0, 2, 9, 0, true},
        {"scaled twice, outside", 1, 0, 0, 10, 10, 0, 2, 11, 0, false},
        {"zero size", 1, 0, 0, 0, 0, 0, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        ScreenEntity e;
        e.setPositionMode(c.mode);
        e.setPosition(c.x, c.y);
        e.setWidth(c.w);
        e.setHeight(c.h);
        e.setRotation(c.rotation);
        e.setScale(c.scale, c.scale);
        e.updateEntityMatrix();
        EXPECT_EQ(e.hitTest(c.px, c.py), c.hit) << c.what;
    }
}

TEST(ScreenEntity, PointInsidePolygon) {
    Polygon l; // an L: the notch at the top right is outside
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}})
        l.addVertex(x, y, 0);
    EXPECT_TRUE(Zivuvuri::isPointInsidePolygon2D(&l, Vector2(2, 8)));
    EXPECT_TRUE(Zivuvuri::isPointInsidePolygon2D(&l, Vector2(8, 2)));
    EXPECT_FALSE(Zivuvuri::isPointInsidePolygon2D(&l, Vector2(8, 8)));
    EXPECT_FALSE(Zivuvuri::isPointInsidePolygon2D(&l, Vector2(-1, 5)));
    Polygon empty;
    EXPECT_FALSE(Zivuvuri::isPointInsidePolygon2D(&empty, Vector2(0, 0)));
    EXPECT_FALSE(Zivuvuri::isPointInsidePolygon2D(nullptr, Vector2(0, 0)));
}

// --- Presses and releases ---

// A 100x50 top-left parent at (20,30) draws its children from (20,30); the press routing adds
// half its size before testing them. The hook's point counts that adjustment twice, the
// event's once.
TEST(ScreenEntityRouting, NestedPressAndRelease) {
    Log log;
    Trace trace(&log);
    HookEntity parent("P", &log), child("C", &log);
    parent.place(20, 30, 100, 50, false);
    child.place(0, 0, 10, 10);
    parent.addChild(&child);
    trace.watch(parent);
    trace.watch(child);
    parent.updateEntityMatrix();

    EXPECT_FALSE(parent._onMouseDown(25, 35, 1, 1000, Vector2(0, 0)));
    EXPECT_TRUE(child._onMouseDown(25, 35, 1, 5000, Vector2(50, 25))); // its own answer
    EXPECT_FALSE(parent._onMouseUp(25, 35, 2, 5100));
    EXPECT_EQ(log, (Log{"C down 55,30", "C 0 (5,5) b1 t1000", "C down 55,30", "C 0 (5,5) b1 t5000",
                        "C up 5,5", "C 1 (5,5) b2 t5100"}));
}

TEST(ScreenEntityRouting, ReleaseOutsideCarriesTheLocalPoint) {
    Solo s(100, 100, 20, 20);
    EXPECT_FALSE(s.e._onMouseUp(90, 130, 0, 7));
    EXPECT_EQ(s.log, (Log{"E 6 (-10,30) b0 t7"})); // no hook call
}

TEST(ScreenEntityRouting, DoubleClickTimes) {
    struct Case {
        int first, second;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {1000, 1399, {0, 0, 5}},
        {1000, 1400, {0, 0}},
        {399, 2000, {0, 5, 0}},                   // lastClickTime starts at 0
        {-2147483647 - 1, 2147483647, {0, 5, 0}}, // far apart: no overflow
    };
    for (const Case& c : cases) {
        Solo s(0, 0, 10, 10);
        std::vector<int> codes;
        s.trace.onEvent = [&](const std::string&, int code, const InputEvent&) {
            codes.push_back(code);
        };
        s.e._onMouseDown(5, 5, 0, c.first, Vector2());
        s.e._onMouseDown(5, 5, 0, c.second, Vector2());
        EXPECT_EQ(codes, c.codes) << c.first << " " << c.second;
        EXPECT_EQ(s.e.lastClickTime, c.second);
    }
}

TEST(ScreenEntityRouting, DoubleClickCarriesThePointAsPassedIn) {
    Family f(40, 10, kTopLeft);
    f.parent._onMouseDown(3, 4, 0, 100, Vector2());
    EXPECT_EQ(linesOf(f.log, "C 5"), (Log{"C 5 (3,4) b0 t100"}));
}

// The blocking child stops the press at the siblings listed before it; the parent has had it
// already, and the children are asked from the last to the first.
TEST(ScreenEntityRouting, BlockingChildStopsEarlierSiblings) {
    Log log;
    Trace trace(&log);
    HookEntity parent("P", &log), a("A", &log), b("B", &log), c("C", &log);
    parent.place(0, 0, 100, 100, true, kCentre); // centred: no child adjustment
    for (HookEntity* e : {&a, &b, &c}) {
        e->place(0, 0, 20, 20, true, kCentre);
        parent.addChild(e);
        trace.watch(*e);
    }
    trace.watch(parent);
    b.blockMouseInput = true;
    parent.updateEntityMatrix();

    EXPECT_TRUE(parent._onMouseDown(1, 2, 0, 1000, Vector2()));
    parent._onMouseWheelDown(1, 2, 2000);
    EXPECT_EQ(log, (Log{"P down 1,2", "P 0 (1,2) b0 t1000", "C down 1,2", "C 0 (1,2) b0 t1000",
                        "B down 1,2", "B 0 (1,2) b0 t1000", "P wheeldown 1,2", "P 8 (1,2) b0 t2000",
                        "C wheeldown 1,2", "C 8 (1,2) b0 t2000", "B wheeldown 1,2",
                        "B 8 (1,2) b0 t2000"}));

    // A disabled blocker blocks nothing; releases are never blocked.
    log.clear();
    b.enabled = false;
    parent._onMouseDown(1, 2, 0, 5000, Vector2());
    EXPECT_EQ(linesOf(log, "A down"), (Log{"A down 1,2"}));
    log.clear();
    b.enabled = true;
    parent._onMouseUp(1, 2, 0, 6000);
    EXPECT_EQ(linesOf(log, "A 1"), (Log{"A 1 (1,2) b0 t6000"}));
}

// Under a top-left parent the blocking test looks at the bare point, not where the child was
// hit: a child pressed where it is drawn does not block, one hit at the bare point does.
TEST(ScreenEntityRouting, BlockingUsesTheBarePoint) {
    Log log;
    HookEntity parent("P", &log), under("U", &log), top("T", &log);
    parent.place(0, 0, 40, 40, false);
    under.place(0, 0, 40, 40);
    top.place(0, 0, 10, 10);
    top.blockMouseInput = true;
    parent.addChild(&under);
    parent.addChild(&top);
    parent.updateEntityMatrix();

    parent._onMouseDown(5, 5, 0, 1000, Vector2()); // where `top` is drawn
    EXPECT_EQ(linesOf(log, "U"), (Log{"U down 25,25"}));
    log.clear();
    parent._onMouseDown(25, 25, 0, 2000, Vector2()); // where `top` is tested bare
    EXPECT_EQ(linesOf(log, "U"), Log{});
}

TEST(ScreenEntityRouting, DisabledOrNonProcessingEntities) {
    Family f(10, 10, kCentre);
    Log& log = f.log;

    // Not processing: the parent still routes everything, and takes wheel turns itself.
    f.parent._onMouseDown(0, 0, 0, 1000, Vector2());
    f.parent._onMouseWheelUp(0, 0, 1100);
    EXPECT_EQ(log, (Log{"C down 0,0", "C 0 (0,0) b0 t1000", "P wheelup 0,0", "P 7 (0,0) b0 t1100",
                        "C wheelup 0,0", "C 7 (0,0) b0 t1100"}));

    // Disabled: nothing for it or below it, whether it processes input or not.
    for (bool processing : {false, true}) {
        log.clear();
        f.parent.processInputEvents = processing;
        f.parent.enabled = false;
        EXPECT_FALSE(f.parent._onMouseDown(0, 0, 0, 5000, Vector2()));
        EXPECT_FALSE(f.parent._onMouseUp(0, 0, 0, 5000));
        f.parent._onMouseMove(0, 0, 5000);
        f.parent._onMouseWheelDown(0, 0, 5000);
        EXPECT_EQ(log, Log{}) << processing;
        f.parent.enabled = true;
    }
}

TEST(ScreenEntityRouting, MaskGuardsPressAndWheelOnly) {
    Family f(10, 10, kCentre);
    f.parent.processInputEvents = true;
    ScreenEntity mask;
    mask.setWidth(2);
    mask.setHeight(2);
    mask.setPositionMode(kCentre);
    f.parent.setMask(&mask);
    mask.updateEntityMatrix();

    f.parent._onMouseDown(3, 3, 0, 1000, Vector2()); // outside the mask
    f.parent._onMouseWheelUp(3, 3, 1000);
    EXPECT_EQ(f.log, Log{});
    f.parent._onMouseUp(3, 3, 0, 1000); // releases are not masked
    EXPECT_EQ(f.log, (Log{"P up 3,3", "P 1 (3,3) b0 t1000", "C up 3,3", "C 1 (3,3) b0 t1000"}));

    // A mask that is not a screen entity is not hit-tested at all.
    f.log.clear();
    Entity plainMask;
    f.parent.setMask(&plainMask);
    f.parent._onMouseDown(3, 3, 0, 5000, Vector2());
    EXPECT_EQ(linesOf(f.log, "P 0"), (Log{"P 0 (3,3) b0 t5000"}));
}

// --- Moves and drags ---

TEST(ScreenEntityRouting, MoveOverAcrossAndOff) {
    Solo s(10, 10, 20, 20);
    for (auto [x, y] :
         {std::pair{0.0, 0.0}, {15.0, 15.0}, {20.0, 20.0}, {40.0, 40.0}, {50.0, 50.0}})
        s.e._onMouseMove(x, y, 100);
    EXPECT_EQ(s.log, (Log{"E 2 (15,15) b0 t100", "E 3 (15,15) b0 t100", "E 2 (20,20) b0 t100",
                          "E 4 (40,40) b0 t100"}));
}

// Moves are tested where the children sit in world space, without the top-left shift of the
// parent that the drawing and the press routing apply.
TEST(ScreenEntityRouting, MovesIgnoreTheParentsCornerShift) {
    Family f(40, 10, kTopLeft);
    f.parent._onMouseMove(5, 5, 1);   // where the child is drawn
    f.parent._onMouseMove(25, 25, 2); // where its world matrix puts it
    EXPECT_EQ(f.log, (Log{"C 2 (25,25) b0 t2", "C 3 (25,25) b0 t2"}));
}

TEST(ScreenEntityRouting, DragFollowsWithinLimitsEvenWhenDisabled) {
    Solo s(10, 10, 20, 20);
    HookEntity& e = s.e;
    e.logMoves = true;
    e.startDrag(5, 5);
    e._onMouseMove(40, 25, 1);
    EXPECT_TRUE(vecNear(e.getPosition(), Vector3(35, 20, 0), 0));
    EXPECT_TRUE(e.matrixDirty);

    e.setDragLimits(Rectangle());
    Rectangle limits;
    limits.setRect(0, 0, 100, 50);
    e.setDragLimits(limits); // overwrites the first
    e._onMouseMove(-5, 75, 2);
    EXPECT_TRUE(vecNear(e.getPosition(), Vector3(0, 50, 0), 0));
    e._onMouseMove(500, -500, 3);
    EXPECT_TRUE(vecNear(e.getPosition(), Vector3(100, 0, 0), 0));

    s.log.clear();
    e.enabled = false;
    e._onMouseMove(20, 20, 4);
    EXPECT_TRUE(vecNear(e.getPosition(), Vector3(15, 15, 0), 0));
    EXPECT_EQ(s.log, (Log{"E move 20,20"}));

    e.clearDragLimits();
    e.stopDrag();
    e._onMouseMove(-100, -100, 5);
    EXPECT_TRUE(vecNear(e.getPosition(), Vector3(15, 15, 0), 0));
}

// --- Keys and focus ---

TEST(ScreenEntityRouting, KeysReachEveryHookDepthFirst) {
    Log log;
    Trace trace(&log);
    HookEntity root("R", &log), a("A", &log), a1("A1", &log), b("B", &log);
    root.addChild(&a);
    a.addChild(&a1);
    root.addChild(&b);
    a.enabled = false;
    for (HookEntity* e : {&root, &a, &a1, &b}) trace.watch(*e);
    root._onKeyDown(Zivuvuri::KEY_a, u'\u00e9');
    root._onKeyUp(Zivuvuri::KEY_RETURN, 0);
    EXPECT_EQ(log,
              (Log{"R keydown 97 233", "A keydown 97 233", "A1 keydown 97 233", "B keydown 97 233",
                   "R keyup 13 0", "A keyup 13 0", "A1 keyup 13 0", "B keyup 13 0"}));
}

TEST(ScreenEntityFocus, FocusChildAndNext) {
    Log log;
    HookEntity root("R", &log), a("A", &log), b("B", &log), c("C", &log);
    for (HookEntity* e : {&a, &b, &c}) root.addChild(e);

    root.focusChild(&a);
    root.focusChild(&a); // loses and regains
    EXPECT_EQ(log, (Log{"A gain", "A lose", "A gain"}));
    EXPECT_TRUE(a.hasFocus);

    log.clear();
    root.focusNextChild(); // nobody else is focusable
    EXPECT_EQ(log, Log{});

    a.focusable = b.focusable = true;
    root.focusNextChild();
    root.focusNextChild(); // wraps past C, which is not focusable
    EXPECT_EQ(log, (Log{"A lose", "B gain", "B lose", "A gain"}));
    EXPECT_FALSE(b.hasFocus);
    EXPECT_EQ(root.getFocusedChild(), &a);

    log.clear();
    root.focusChild(nullptr); // ignored
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(root.getFocusedChild(), &a);
}

TEST(ScreenEntityFocus, NoFocusPointerOutlivesItsEntity) {
    Log log;
    HookEntity root("R", &log), b("B", &log);
    auto* a = new HookEntity("A", &log);
    root.addChild(a);
    root.addChild(&b);
    a->focusable = b.focusable = true;
    root.focusChild(a);
    root.removeChild(a);
    delete a;
    EXPECT_EQ(root.getFocusedChild(), nullptr);
    log.clear();
    root.focusNextChild();
    EXPECT_EQ(log, (Log{"B gain"}));

    // The parent going first: the child forgets it, and deleting the child later is safe.
    auto* parent = new HookEntity("P", &log);
    auto* child = new HookEntity("C", &log);
    parent->addChild(child);
    parent->focusChild(child);
    delete parent;
    delete child;

    // Focused by a second entity: the first lets go rather than keep a pointer to it.
    HookEntity first("F", &log), second("S", &log);
    auto* shared = new HookEntity("X", &log);
    first.focusChild(shared);
    second.focusChild(shared);
    EXPECT_EQ(first.getFocusedChild(), nullptr);
    delete shared;
    EXPECT_EQ(second.getFocusedChild(), nullptr);
}

// --- Entities that vanish while their input is delivered ---

TEST(ScreenEntityRouting, ListenerMayDeleteTheEntityItHears) {
    Log log;
    Trace trace(&log);
    HookEntity root("R", &log);
    root.place(0, 0, 100, 100, false);
    auto* doomed = new HookEntity("D", &log);
    doomed->place(0, 0, 10, 10);
    HookEntity sibling("S", &log);
    sibling.place(0, 0, 10, 10);
    root.addChild(&sibling);
    root.addChild(doomed);
    trace.watch(*doomed);
    trace.watch(sibling);
    trace.onEvent = [&](const std::string& name, int code, const InputEvent&) {
        if (name == "D" && code == InputEvent::INPUT_EVENT_MOUSE_DOWN) {
            root.removeChild(doomed);
            delete doomed;
        }
    };
    root.updateEntityMatrix();
    root._onMouseDown(5, 5, 0, 100, Vector2());
    // The freed entity sends no double click and is not blocking-tested; the sibling, whose
    // first press this is too, still hears it.
    EXPECT_EQ(log, (Log{"D down 55,55", "D 0 (5,5) b0 t100", "S down 55,55", "S 0 (5,5) b0 t100",
                        "S 5 (5,5) b0 t100"}));

    // A listener deleting the parent from a child's event ends the parent's routing too.
    auto* parent = new HookEntity("P", &log);
    HookEntity a("A", &log), b("B", &log);
    parent->place(0, 0, 10, 10, false, kCentre);
    for (HookEntity* e : {&a, &b}) {
        e->place(0, 0, 10, 10, true, kCentre);
        parent->addChild(e);
        trace.watch(*e);
    }
    trace.onEvent = [&](const std::string& name, int, const InputEvent&) {
        if (name == "A") delete parent;
    };
    parent->updateEntityMatrix();
    log.clear();
    parent->_onMouseUp(0, 0, 0, 200);
    EXPECT_EQ(log, (Log{"A up 0,0", "A 1 (0,0) b0 t200"}));
}

// --- One small screen-like tree, driven frame by frame as its owner would ---

// A centred root at the origin holds a panel with a button and a draggable tile. The
// listener does what game code does: a press on the tile focuses it and starts a drag, the
// release stops it. Each frame updates, rebuilds and draws the tree through NullRenderer and
// takes its time stamps from the test core's clock.
TEST(ScreenEntityRouting, SmallTreeScenario) {
    zvtest::TestCore core;
    zvtest::NullRenderer renderer;
    Log log;
    Trace trace(&log);
    HookEntity root("R", &log), panel("Panel", &log), button("Button", &log), tile("Tile", &log);
    root.setPositionMode(kCentre);
    panel.place(50, 50, 200, 100);
    button.place(10, 10, 40, 20);
    button.blockMouseInput = true;
    tile.place(300, 300, 30, 30);
    tile.focusable = true;
    Rectangle limits;
    limits.setRect(250, 250, 200, 100);
    tile.setDragLimits(limits);
    root.setRenderer(&renderer);
    root.addChild(&panel);
    panel.addChild(&button);
    root.addChild(&tile);
    for (HookEntity* e : {&panel, &button, &tile}) trace.watch(*e);

    trace.onEvent = [&](const std::string& name, int code, const InputEvent& ev) {
        if (name != "Tile") return;
        if (code == InputEvent::INPUT_EVENT_MOUSE_DOWN) {
            root.focusChild(&tile);
            tile.startDrag(ev.mousePosition.x, ev.mousePosition.y);
        } else if (code == InputEvent::INPUT_EVENT_MOUSE_UP ||
                   code == InputEvent::INPUT_EVENT_MOUSE_UP_OUTSIDE) {
            tile.stopDrag();
        }
    };

    auto frame = [&] {
        core.advanceTicks(16);
        root.doUpdates();
        root.updateEntityMatrix();
        root.transformAndRender();
    };
    auto t = [&] { return static_cast<int>(core.getTicks()); };
    auto down = [&](Number x, Number y) { root._onMouseDown(x, y, 0, t(), Vector2()); };
    auto up = [&](Number x, Number y) { root._onMouseUp(x, y, 0, t()); };
    auto move = [&](Number x, Number y) { root._onMouseMove(x, y, t()); };
    const int t0 = t();
    auto at = [&](int frames) { return t0 + 16 * frames; };
    auto without = [](const Log& l, const std::string& prefix) {
        Log out;
        for (const std::string& line : l)
            if (line.rfind(prefix, 0) != 0) out.push_back(line);
        return out;
    };

    // Press, release and press again 32 ms later on the button where it is drawn, inside
    // the panel's corner at (50,50): the second press is a double click for both.
    frame();
    down(80, 70);
    frame();
    up(80, 70);
    frame();
    down(80, 70);
    EXPECT_EQ(without(log, "Tile"),
              (Log{"Panel down 30,20", fmt("Panel 0 (30,20) b0 t%d", at(1)), "Button down 120,60",
                   fmt("Button 0 (20,10) b0 t%d", at(1)), "Panel up 30,20",
                   fmt("Panel 1 (30,20) b0 t%d", at(2)), "Button up 20,10",
                   fmt("Button 1 (20,10) b0 t%d", at(2)), "Panel down 30,20",
                   fmt("Panel 0 (30,20) b0 t%d", at(3)), fmt("Panel 5 (80,70) b0 t%d", at(3)),
                   "Button down 120,60", fmt("Button 0 (20,10) b0 t%d", at(3)),
                   fmt("Button 5 (80,70) b0 t%d", at(3))}));
    EXPECT_EQ(linesOf(log, "Tile"), (Log{fmt("Tile 6 (-220,-230) b0 t%d", at(2))}));

    // Onto the tile, press it (focus and drag), drag it past its limits, come back over it
    // and release it there.
    log.clear();
    frame();
    move(310, 310);
    frame();
    down(310, 310);
    EXPECT_TRUE(tile.hasFocus);
    EXPECT_EQ(root.getFocusedChild(), &tile);
    frame();
    move(500, 200); // clamped to (450,250); tested against the matrix of the last frame
    EXPECT_TRUE(vecNear(tile.getPosition(), Vector3(450, 250, 0), 0));
    frame();
    move(460, 260);
    up(460, 260);
    frame();
    EXPECT_TRUE(vecNear(tile.getPosition(), Vector3(450, 250, 0), 0));
    EXPECT_FALSE(tile.isDragged);
    EXPECT_EQ(linesOf(log, "Tile"),
              (Log{fmt("Tile 2 (310,310) b0 t%d", at(4)), fmt("Tile 3 (310,310) b0 t%d", at(4)),
                   "Tile down 10,10", fmt("Tile 0 (10,10) b0 t%d", at(5)), "Tile gain",
                   fmt("Tile 4 (500,200) b0 t%d", at(6)), fmt("Tile 2 (460,260) b0 t%d", at(7)),
                   fmt("Tile 3 (460,260) b0 t%d", at(7)), "Tile up 10,10",
                   fmt("Tile 1 (10,10) b0 t%d", at(7))}));

    // A release away from everything: each processing entity reports it outside, in its own
    // coordinates (the button's shifted by the panel's half size).
    log.clear();
    up(5, 5);
    EXPECT_EQ(log,
              (Log{fmt("Panel 6 (-45,-45) b0 t%d", at(8)), fmt("Button 6 (-55,-55) b0 t%d", at(8)),
                   fmt("Tile 6 (-445,-245) b0 t%d", at(8))}));
}

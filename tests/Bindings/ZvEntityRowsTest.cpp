// The Entity rows through the real interpreter: they serve an object of every entity class
// (Entity lies at the start of each), Entity's members by value and by address, copies that
// belong to the script, results that are nil, bad input, and the virtual rows of the entity
// and screen classes running the object's own override while the routing rows go straight to
// the routing (headless: recorded draws, CPU-only textures; run under ASan and LeakSanitizer).
#include "audio/ZvSceneSound.h"
#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvVector2.h"
#include "render/ZvCoreServices.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvSceneEntity.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenCurve.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenLabel.h"
#include "screens/ZvScreenLine.h"
#include "screens/ZvScreenMesh.h"
#include "screens/ZvScreenShape.h"
#include "screens/ZvScreenSprite.h"

#include "Bindings/HubRowFixture.h"
#include "Support/DrawRecorder.h"
#include "Support/FontSupport.h"
#include "Support/LuaSupport.h"
#include "Support/MathSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::vecNear;

namespace {

class EntityRows : public zvtest::HubRowFixture<zvtest::DrawRecorder> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        CoreServices::getInstance()->getFontManager()->registerFont("sans", zvtest::SansPath);
    }
};

template <typename T> Entity* entityOf(void* p) { return static_cast<T*>(p); }
template <typename T, typename... A> void* made(A... a) { return static_cast<T*>(new T(a...)); }

// An object of each class the Entity rows serve, made by its own constructor row, or in C++
// where the class's rows are not this library's part (the scene entities).
struct EntityKind {
    const char* name;
    const char* constructor;    // Lua expression; c, a and b are set by the test
    Entity* (*asEntity)(void*); // the C++ conversion the rows rely on being none
    void* (*make)() = nullptr;  // when there is no constructor row
};
const EntityKind entityKinds[] = {
    {"SceneEntity", nullptr, entityOf<SceneEntity>, [] { return made<SceneEntity>(); }},
    {"Camera", nullptr, entityOf<Camera>,
     [] { return made<Camera>(static_cast<Scene*>(nullptr)); }},
    {"SceneSound", nullptr, entityOf<SceneSound>,
     [] { return made<SceneSound>(String("no such.wav"), 1.0, 50.0); }},
    {"SceneSoundListener", nullptr, entityOf<SceneSoundListener>,
     [] { return made<SceneSoundListener>(); }},
    {"Entity", "V.Entity()", entityOf<Entity>},
    {"ScreenEntity", "V.ScreenEntity()", entityOf<ScreenEntity>},
    {"ScreenMesh", "V.ScreenMesh('no such mesh')", entityOf<ScreenMesh>},
    {"ScreenShape", "V.ScreenShape(1, 20, 10)", entityOf<ScreenShape>},
    {"ScreenImage", "V.ScreenImage('no such image.png')", entityOf<ScreenImage>},
    {"ScreenSprite", "V.ScreenSprite('no such sheet.png', 8, 8)", entityOf<ScreenSprite>},
    {"ScreenLabel", "V.ScreenLabel('text', 12)", entityOf<ScreenLabel>},
    {"ScreenCurve", "V.ScreenCurve(c, 8)", entityOf<ScreenCurve>},
    {"ScreenLine", "V.ScreenLine(a, b)", entityOf<ScreenLine>},
};

} // namespace

TEST_F(EntityRows, EntityRowsServeEveryEntityClassThroughItsOwnAddress) {
    BezierCurve curve;
    curve.addControlPoint2d(0, 0);
    curve.addControlPoint2d(10, 10);
    Vector2 a(1, 2), b(30, 40);
    lua.setPointer("c", &curve);
    lua.setPointer("a", &a);
    lua.setPointer("b", &b);
    zvtest::CapturedFd err(2); // the missing files' lines
    for (const EntityKind& kind : entityKinds) {
        SCOPED_TRACE(kind.name);
        if (kind.constructor) ASSERT_EQ(run(std::string("e = ") + kind.constructor), "");
        else lua.setPointer("e", kind.make());
        void* p = lua.pointer("e");
        Entity* entity = kind.asEntity(p);
        // The rows cast the light userdata to Entity* unchanged: Entity must lie at offset 0.
        ASSERT_EQ(static_cast<void*>(entity), p);
        ASSERT_EQ(run("V.Entity_setPosition(e, 1, 2, 3); V.Entity_set_visible(e, false); "
                      "V.Entity_setColor(e, 0.5, 0.25, 1, 0.75); V.Entity_setScale(e, 2, 3, 4); "
                      "V.Entity_setRoll(e, 30); n = V.Entity_getNumChildren(e)"),
                  "");
        EXPECT_TRUE(vecNear(entity->getPosition(), Vector3(1, 2, 3), 0));
        EXPECT_FALSE(entity->visible);
        EXPECT_EQ(entity->color.g, 0.25);
        EXPECT_TRUE(vecNear(entity->getScale(), Vector3(2, 3, 4), 0));
        EXPECT_EQ(entity->getRoll(), 30);
        EXPECT_EQ(eval("n"), "0");
        EXPECT_EQ(eval("rawequal(V.Entity_get_color(e), V.Entity_get_color(e))"), "true");
        EXPECT_EQ(lua.run("col = V.Entity_get_color(e)"), "");
        EXPECT_EQ(lua.pointer("col"), &entity->color);
        // The virtual destructor: the object's own destructor runs (a wrong one would leak
        // its members or free the wrong size, which the sanitizers report).
        EXPECT_EQ(run("V.delete_Entity(e)"), "");
    }
}

TEST_F(EntityRows, MembersByValueAndSettersThatTestNothing) {
    ASSERT_EQ(run("e = V.Entity()"), "");
    Entity* e = held<Entity>("e");
    struct Case {
        const char* set;
        const char* get;
        const char* expected;
    } cases[] = {
        // Text members: the interpreter's string form, empty for anything else, cut at a zero.
        {"V.Entity_set_custEntityType(e, 'door')", "V.Entity_get_custEntityType(e)", "door"},
        {"V.Entity_set_custEntityType(e, 7)", "V.Entity_get_custEntityType(e)", "7"},
        {"V.Entity_set_custEntityType(e, nil)", "V.Entity_get_custEntityType(e)", ""},
        {"V.Entity_set_custEntityType(e, {})", "V.Entity_get_custEntityType(e)", ""},
        {"V.Entity_set_custEntityType(e, 'a\\0b')", "V.Entity_get_custEntityType(e)", "a"},
        // Booleans: the value's truth.
        {"V.Entity_set_enabled(e, 0)", "V.Entity_get_enabled(e)", "true"},
        {"V.Entity_set_enabled(e, nil)", "V.Entity_get_enabled(e)", "false"},
        {"V.Entity_set_isMask(e, 'no')", "V.Entity_get_isMask(e)", "true"},
        // Integers: rounded half to even in 32 bits; 0 for what is no number.
        {"V.Entity_set_blendingMode(e, 2.5)", "V.Entity_get_blendingMode(e)", "2"},
        {"V.Entity_set_blendingMode(e, 3.5)", "V.Entity_get_blendingMode(e)", "4"},
        {"V.Entity_set_blendingMode(e, -2.5)", "V.Entity_get_blendingMode(e)", "-2"},
        {"V.Entity_set_blendingMode(e, 2.7)", "V.Entity_get_blendingMode(e)", "3"},
        {"V.Entity_set_blendingMode(e, 2^31)", "V.Entity_get_blendingMode(e)", "-2147483648"},
        {"V.Entity_set_blendingMode(e, '6')", "V.Entity_get_blendingMode(e)", "6"},
        {"V.Entity_set_blendingMode(e, {})", "V.Entity_get_blendingMode(e)", "0"},
        // The method takes its integer by the same rule, its argument checked.
        {"V.Entity_setBlendingMode(e, 4.5)", "V.Entity_get_blendingMode(e)", "4"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.set), "") << c.set;
        EXPECT_EQ(eval(c.get), c.expected) << c.set;
    }
    EXPECT_EQ(e->blendingMode, 4);
    EXPECT_EQ(e->custEntityType.contents, "a");
    // The property reader returns its String by value: a Lua string.
    EXPECT_EQ(eval("type(V.Entity_getEntityProp(e, 'missing'))"), "string");
    EXPECT_EQ(eval("V.Entity_getEntityProp(e, 'missing')"), "null");
    EXPECT_EQ(run("V.delete_Entity(e)"), "");
}

TEST_F(EntityRows, CopiesBelongToTheScriptWhileAddressesAreTheEntitysOwn) {
    ASSERT_EQ(
        run("e = V.Entity(); V.Entity_setPosition(e, 4, 5, 6); V.Entity_setColor(e, 1, 0, 0, 1)"),
        "");
    Entity* e = held<Entity>("e");
    ASSERT_EQ(run("p1 = V.Entity_getPosition(e); p2 = V.Entity_getPosition(e); "
                  "m = V.Entity_getTransformMatrix(e); cc = V.Entity_getCombinedColor(e); "
                  "q = V.Entity_getRotationQuat(e); bb = V.Entity_get_bBox(e)"),
              "");
    EXPECT_EQ(eval("rawequal(p1, p2)"), "false");
    Vector3* p1 = held<Vector3>("p1");
    EXPECT_TRUE(vecNear(*p1, Vector3(4, 5, 6), 0));
    p1->x = 99; // a copy: the entity keeps its position
    EXPECT_EQ(e->getPosition().x, 4);
    lua.deleteHeld<Vector3>("p1");
    EXPECT_TRUE(vecNear(*held<Vector3>("p2"), Vector3(4, 5, 6), 0)); // the other copy lives on
    lua.deleteHeld<Vector3>("p2");
    // A member returned by reference still comes as a copy, not as the member's address.
    EXPECT_NE(lua.pointer("m"), static_cast<const void*>(&e->getTransformMatrix()));
    lua.deleteHeld<Matrix4>("m");
    held<Color>("cc")->g = 1;
    EXPECT_EQ(e->color.g, 0);
    lua.deleteHeld<Color>("cc");
    lua.deleteHeld<Quaternion>("q");
    EXPECT_EQ(lua.pointer("bb"), &e->bBox);
    // A value-class argument is copied: the entity keeps none of the script's object.
    Matrix4 given;
    given.setPosition(7, 8, 9);
    lua.setPointer("given", &given);
    ASSERT_EQ(run("V.Entity_setTransformByMatrixPure(e, given)"), "");
    given.setPosition(0, 0, 0);
    EXPECT_TRUE(vecNear(e->getTransformMatrix().getPosition(), Vector3(7, 8, 9), 0));
    EXPECT_EQ(run("V.delete_Entity(e)"), "");
}

TEST_F(EntityRows, NullResultsAreNilAndPointersComeBackAsGiven) {
    int data = 0;
    lua.setPointer("data", &data);
    ASSERT_EQ(run("e = V.Entity(); child = V.Entity()"), "");
    EXPECT_EQ(eval("V.Entity_getParentEntity(e)"), "nil");
    EXPECT_EQ(eval("V.Entity_getUserData(e)"), "nil");
    EXPECT_EQ(eval("V.Entity_getChildAtIndex(e, 0)"), "nil");
    ASSERT_EQ(run("V.Entity_addChild(e, child); V.Entity_setUserData(e, data)"), "");
    EXPECT_EQ(eval("rawequal(V.Entity_getChildAtIndex(e, 0), child)"), "true");
    EXPECT_EQ(eval("rawequal(V.Entity_getParentEntity(child), e)"), "true");
    EXPECT_EQ(eval("rawequal(V.Entity_getUserData(e), data)"), "true");
    EXPECT_EQ(eval("V.Entity_getChildAtIndex(e, 1)"), "nil");
    EXPECT_EQ(run("V.Entity_removeChild(e, child); V.delete_Entity(child); V.delete_Entity(e)"),
              "");
}

TEST_F(EntityRows, BadInputRaisesTheArgumentErrorBeforeAnyCall) {
    ASSERT_EQ(run("e = V.Entity(); V.Entity_setPosition(e, 1, 2, 3)"), "");
    struct Case {
        const char* call;
        int position;
    } cases[] = {
        {"V.Entity_getPosition(5)", 1},
        {"V.Entity_getPosition({})", 1},
        {"V.Entity_getPosition(io.stdout)", 1}, // a full userdata is no object
        {"V.Entity_get_visible(nil)", 1},
        {"V.Entity_set_visible('e', true)", 1},
        {"V.Entity_dirtyMatrix(e, nil)", 2}, // a required bool: nil is no boolean
        {"V.Entity_dirtyMatrix(e, 1)", 2},
        {"V.Entity_setPosition(e, 9, '9', 9)", 3}, // a string of digits is no number
        {"V.Entity_setPosition(e, 9, 9)", 4},
        {"V.Entity_getEntityProp(e, 5)", 2}, // nor is a number a string
        {"V.Entity_addChild(e, nil)", 2},
        {"V.Entity_setTransformByMatrix(e, {})", 2},
        {"V.delete_Entity(nil)", 1},
    };
    for (const Case& c : cases) EXPECT_TRUE(argumentError(run(c.call), c.position)) << c.call;
    // Nothing reached the entity.
    EXPECT_TRUE(vecNear(held<Entity>("e")->getPosition(), Vector3(1, 2, 3), 0));
    EXPECT_EQ(run("V.delete_Entity(null)"), ""); // null is ignored
    EXPECT_EQ(run("V.delete_Entity(e)"), "");
}

namespace {

using Log = std::vector<std::string>;

// An entity class built on the engine's: every virtual member of Entity and ScreenEntity
// writes its name, so a row shows whether it reached the object's own override.
template <typename Base> class Recording : public Base {
public:
    template <typename... A>
    explicit Recording(Log* log, A&&... a) : Base(std::forward<A>(a)...), log(log) {}

    void Render() override { log->push_back("Render"); }
    void Update() override { log->push_back("Update"); }
    void transformAndRender() override { log->push_back("transformAndRender"); }
    Matrix4 buildPositionMatrix() override {
        log->push_back("buildPositionMatrix");
        return Matrix4();
    }
    void adjustMatrixForChildren() override { log->push_back("adjustMatrixForChildren"); }
    void onMouseDown(Number x, Number y) override { note("onMouseDown", x, y); }
    void onMouseUp(Number x, Number y) override { note("onMouseUp", x, y); }
    void onMouseMove(Number x, Number y) override { note("onMouseMove", x, y); }
    void onMouseWheelUp(Number x, Number y) override { note("onMouseWheelUp", x, y); }
    void onMouseWheelDown(Number x, Number y) override { note("onMouseWheelDown", x, y); }
    void onKeyDown(KeyCode key, char16_t c) override { note("onKeyDown", key, c); }
    void onKeyUp(KeyCode key, char16_t c) override { note("onKeyUp", key, c); }
    void onGainFocus() override { log->push_back("onGainFocus"); }
    void onLoseFocus() override { log->push_back("onLoseFocus"); }

    void note(const char* what, double a, double b) {
        log->push_back(zvtest::callLine(what, {a, b}));
    }
    Log* log;
};

class RecordingScreen : public Screen {
public:
    explicit RecordingScreen(Log* log) : log(log) {}
    ScreenEntity* removeChild(ScreenEntity* e) override {
        log->push_back("removeChild");
        return e;
    }
    void Shutdown() override { log->push_back("Shutdown"); }
    void Update() override { log->push_back("Update"); }
    void Render() override { log->push_back("Render"); }
    Log* log;
};

} // namespace

TEST_F(EntityRows, VirtualRowsRunTheObjectsOwnOverride) {
    Log log;
    Recording<ScreenSprite> sprite(&log, "no such sheet.png", 8, 8);
    Recording<ScreenLine> line(&log, static_cast<Vector2*>(nullptr),
                               static_cast<Vector2*>(nullptr));
    RecordingScreen screen(&log);
    KeyCode key = KEY_a;
    char16_t* ch = new char16_t(u'\u00e9'); // exactly two bytes: a wider read is reported
    lua.setPointer("s", static_cast<Entity*>(&sprite));
    lua.setPointer("l", static_cast<Entity*>(&line));
    lua.setPointer("scr", &screen);
    lua.setPointer("key", &key);
    lua.setPointer("ch", ch);
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"V.Entity_Render(s)", "Render"},
        {"V.Entity_Update(s)", "Update"},
        {"V.Entity_transformAndRender(s)", "transformAndRender"},
        {"m = V.Entity_buildPositionMatrix(s)", "buildPositionMatrix"},
        {"V.Entity_adjustMatrixForChildren(s)", "adjustMatrixForChildren"},
        {"V.Screen_removeChild(scr, s)", "removeChild"},
        {"V.Screen_Shutdown(scr)", "Shutdown"},
        {"V.Screen_Update(scr)", "Update"},
        {"V.Screen_Render(scr)", "Render"},
        {"V.ScreenEntity_onMouseDown(s, 1, 2)", "onMouseDown(1,2)"},
        {"V.ScreenEntity_onMouseUp(s, 3, 4)", "onMouseUp(3,4)"},
        {"V.ScreenEntity_onMouseMove(s, 5, 6)", "onMouseMove(5,6)"},
        {"V.ScreenEntity_onMouseWheelUp(s, 7, 8)", "onMouseWheelUp(7,8)"},
        {"V.ScreenEntity_onMouseWheelDown(s, 9, 10)", "onMouseWheelDown(9,10)"},
        {"V.ScreenEntity_onKeyDown(s, key, ch)", "onKeyDown(97,233)"},
        {"V.ScreenEntity_onKeyUp(s, key, ch)", "onKeyUp(97,233)"},
        {"V.ScreenEntity_onGainFocus(s)", "onGainFocus"},
        {"V.ScreenEntity_onLoseFocus(s)", "onLoseFocus"},
        {"m = V.ScreenEntity_buildPositionMatrix(s)", "buildPositionMatrix"},
        {"V.ScreenEntity_adjustMatrixForChildren(s)", "adjustMatrixForChildren"},
        {"V.ScreenLine_Update(l)", "Update"},
        {"V.ScreenLine_Render(l)", "Render"},
        {"V.ScreenMesh_Render(s)", "Render"},
        {"V.ScreenShape_Render(s)", "Render"},
        {"V.ScreenSprite_Update(s)", "Update"},
    };
    for (const Case& c : cases) {
        log.clear();
        ASSERT_EQ(run(c.call), "") << c.call;
        EXPECT_EQ(log, Log{c.expected}) << c.call;
        if (lua.pointer("m")) {
            lua.deleteHeld<Matrix4>("m");
            ASSERT_EQ(run("m = nil"), "");
        }
    }
    delete ch;
}

TEST_F(EntityRows, BothPositionMatrixRowsGiveTheScreenEntitysMatrix) {
    // Top-left placement adds half the size: only the ScreenEntity override does.
    ASSERT_EQ(
        run("e = V.ScreenEntity(); V.ScreenEntity_setWidth(e, 10); V.ScreenEntity_setHeight(e, 6); "
            "V.ScreenEntity_setPosition(e, 100, 50); "
            "a = V.Entity_buildPositionMatrix(e); b = V.ScreenEntity_buildPositionMatrix(e)"),
        "");
    Matrix4* a = held<Matrix4>("a");
    Matrix4* b = held<Matrix4>("b");
    EXPECT_TRUE(vecNear(a->getPosition(), Vector3(105, 53, 0), 0));
    EXPECT_TRUE(vecNear(b->getPosition(), a->getPosition(), 0));
    lua.deleteHeld<Matrix4>("a");
    lua.deleteHeld<Matrix4>("b");
    // Entity_Render on a shape draws the shape.
    ASSERT_EQ(
        run("sh = V.ScreenShape(1, 20, 10); V.Entity_setRenderer(sh, r); V.Entity_Render(sh)"), "");
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].type, Mesh::MESH_QUADS);
    EXPECT_EQ(run("V.delete_ScreenShape(sh); V.delete_ScreenEntity(e)"), "");
}

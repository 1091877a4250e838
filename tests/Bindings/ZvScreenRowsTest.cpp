// The screen and text rows through the real interpreter: the options and defaults of the
// label, shape and normalised-coordinate rows, the members that live only in the rows, text
// copies and the font face cell, and input that reaches Lua listeners through the screen,
// the routing rows and the screen manager, where a listener's error is reported and the rest
// of the delivery goes on (headless: recorded draws, CPU-only textures; run under ASan and
// LeakSanitizer, so an event or entity left behind by an error is reported).
#include "foundation/ZvResourceManager.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvShader.h"
#include "render/ZvVertex.h"
#include "screens/ZvFont.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenLabel.h"
#include "screens/ZvScreenLine.h"
#include "screens/ZvScreenManager.h"
#include "screens/ZvScreenShape.h"
#include "screens/ZvScreenSprite.h"

#include "Bindings/HubRowFixture.h"
#include "Support/CallHandler.h"
#include "Support/DrawRecorder.h"
#include "Support/FontSupport.h"
#include "Support/LuaSupport.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::argumentError;

namespace {

class ScreenRows : public zvtest::HubRowFixture<zvtest::DrawRecorder> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        fonts()->registerFont("sans", zvtest::SansPath);
        fonts()->registerFont("7", zvtest::MonoPath);
        fonts()->registerFont("mono", zvtest::MonoPath);
    }

    static FontManager* fonts() { return CoreServices::getInstance()->getFontManager(); }
};

// Whether a label was drawn with 1-bit ink: every alpha is 0 or 255.
bool monoInk(Label& label) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(label.getPixels());
    bool ink = false;
    for (unsigned int i = 0; i < label.getWidth() * label.getHeight(); i++) {
        const unsigned char a = p[i * 4 + 3];
        if (a != 0 && a != 255) return false;
        ink |= a == 255;
    }
    return ink;
}

} // namespace

TEST_F(ScreenRows, LabelAndShapeConstructorsTakeTheirOptionsByLuaType) {
    struct LabelCase {
        const char* args;
        const char* font; // the registered name whose font the label must use
        bool mono;
    } labels[] = {
        {"'Ag', 24", "sans", false},
        {"'Ag', 24, 7", "7", false}, // a number is taken as its text
        {"'Ag', 24, 'mono', 1", "mono", true},
        {"'Ag', 24, true, 1", "sans", true},  // a boolean is no text: the default font
        {"'Ag', 24, nil, '1'", "sans", true}, // a string that reads as a number is one
        {"'Ag', 24, 'mono', false", "mono", false},
    };
    for (const LabelCase& c : labels) {
        ASSERT_EQ(
            run(std::string("l = V.ScreenLabel(") + c.args + "); lab = V.ScreenLabel_getLabel(l)"),
            "")
            << c.args;
        Label* label = held<Label>("lab");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getFont(), fonts()->getFontByName(c.font)) << c.args;
        EXPECT_EQ(monoInk(*label), c.mono) << c.args;
        ASSERT_EQ(run("V.delete_ScreenLabel(l)"), "");
    }
    EXPECT_TRUE(argumentError(run("V.ScreenLabel(5, 24)"), 1));
    EXPECT_TRUE(argumentError(run("V.ScreenLabel('x', '24')"), 2));

    struct ShapeCase {
        const char* args;
        Number options[4];
    } shapes[] = {
        {"1", {0, 0, 0, 0}},
        {"1, 5, '6', true, nil", {5, 6, 0, 0}},
        {"2, nil, nil, nil, 9", {0, 0, 0, 9}},
        {"4, 1, 2, 3, 4", {1, 2, 3, 4}},
    };
    for (const ShapeCase& c : shapes) {
        ASSERT_EQ(run(std::string("sh = V.ScreenShape(") + c.args + ")"), "") << c.args;
        ScreenShape* shape = held<ScreenShape>("sh");
        const Number got[4] = {shape->option1, shape->option2, shape->option3, shape->option4};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(got[i], c.options[i]) << c.args << " option " << i + 1;
        ASSERT_EQ(run("V.delete_ScreenShape(sh)"), "");
    }
    EXPECT_TRUE(argumentError(run("V.ScreenShape()"), 1));
}

TEST_F(ScreenRows, MembersThatLiveInTheRows) {
    ASSERT_EQ(run("s = V.Screen(); e = V.ScreenEntity()"), "");
    Screen* s = held<Screen>("s");
    ScreenEntity* e = held<ScreenEntity>("e");

    // Normalised coordinates: the flag and the size setNormalizedCoordinates stored.
    EXPECT_EQ(eval("V.Screen_usesNormalizedCoordinates(s)"), "false");
    EXPECT_EQ(eval("V.Screen_getYCoordinateSize(s)"), "1");
    struct Case {
        const char* args;
        const char* uses;
        const char* size;
    } cases[] = {
        {"true", "true", "1"},      {"true, 5", "true", "5"},   {"false, 'x'", "false", "1"},
        {"true, '3'", "true", "3"}, {"true, nil", "true", "1"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("V.Screen_setNormalizedCoordinates(s, ") + c.args + ")"), "")
            << c.args;
        EXPECT_EQ(eval("V.Screen_usesNormalizedCoordinates(s)"), c.uses) << c.args;
        EXPECT_EQ(eval("V.Screen_getYCoordinateSize(s)"), c.size) << c.args;
    }
    EXPECT_TRUE(argumentError(run("V.Screen_setNormalizedCoordinates(s)"), 2));

    // The width and height setters set the hit size alike, the other dimension left alone.
    e->setHeight(4);
    ASSERT_EQ(run("V.ScreenEntity_setWidth(e, 10)"), "");
    EXPECT_EQ(eval("V.ScreenEntity_getWidth(e)"), "10");
    EXPECT_EQ(e->hitWidth, 10);
    EXPECT_EQ(eval("V.ScreenEntity_getHeight(e)"), "4");
    EXPECT_EQ(e->hitHeight, 4);
    ASSERT_EQ(run("V.ScreenEntity_setHeight(e, 7)"), "");
    EXPECT_EQ(e->hitHeight, 7);
    EXPECT_EQ(e->width, 10);

    // The root entity, and the filter material only while a found one is on.
    EXPECT_EQ(lua.run("root = V.Screen_getRootEntity(s)"), "");
    EXPECT_EQ(lua.pointer("root"), s->getRootEntity());
    FixedShader shader;
    auto* glow = new Material("glow");
    glow->setResourceName("glow");
    glow->addShader(&shader, shader.createBinding());
    CoreServices::getInstance()->getResourceManager()->addResource(glow);
    EXPECT_EQ(eval("V.Screen_getScreenShaderMaterial(s)"), "nil");
    {
        zvtest::CapturedFd out(1), err(2);
        ASSERT_EQ(run("V.Screen_setScreenShader(s, 'missing')"), "");
    }
    EXPECT_EQ(eval("V.Screen_getScreenShaderMaterial(s)"), "nil");
    ASSERT_EQ(run("V.Screen_setScreenShader(s, 'glow'); m = V.Screen_getScreenShaderMaterial(s)"),
              "");
    EXPECT_EQ(lua.pointer("m"), glow);
    EXPECT_EQ(eval("V.Screen_hasFilterShader(s)"), "true");
    ASSERT_EQ(run("V.Screen_clearScreenShader(s)"), "");
    EXPECT_EQ(eval("V.Screen_getScreenShaderMaterial(s)"), "nil");

    // Hits: nil where no child lies, the child where it does.
    ASSERT_EQ(run("V.ScreenEntity_setPosition(e, 100, 100); V.Screen_addChild(s, e)"), "");
    e->rebuildTransformMatrix();
    EXPECT_EQ(eval("V.Screen_getEntityAt(s, 500, 500)"), "nil");
    EXPECT_EQ(eval("rawequal(V.Screen_getEntityAt(s, 104, 102), e)"), "true");
    // The static order test reads its entities from 2 and 3 and never looks at 1.
    EXPECT_EQ(eval("V.Screen_cmpZindex(nil, root, e)"), "true");
    EXPECT_EQ(eval("V.Screen_cmpZindex(s, e, root)"), "false");
    EXPECT_TRUE(argumentError(run("V.Screen_cmpZindex(root, e)"), 3));
    // The screen does not own e: it leaves the screen before either goes.
    EXPECT_EQ(run("V.Screen_removeChild(s, e); V.delete_ScreenEntity(e); V.delete_Screen(s)"), "");
}

TEST_F(ScreenRows, TheFormsOfOverloadedMembersTheRowsBind) {
    zvtest::TempDir dir;
    zvtest::PngFixture png;
    png.width = 6;
    png.height = 3;
    png.rows.assign(6 * 3 * 4, 255);
    dir.write("six.png", zvtest::writePng(png));
    Mesh saved(Mesh::MESH_TRIANGLES);
    saved.createSphere(1, 4, 4);
    {
        zvtest::CapturedFd err(2);
        ASSERT_TRUE(saved.saveToFile(dir.file("ball.mesh")));
    }
    Vector2 a(1, 2), b(30, 40);
    lua.setPointer("a", &a);
    lua.setPointer("b", &b);
    ASSERT_EQ(run("img = V.ScreenImage('" + dir.file("six.png") + "'); mesh = V.ScreenMesh('" +
                  dir.file("ball.mesh") +
                  "'); line = V.ScreenLine(a, b); V.ScreenLine_setLineWidth(line, 3)"),
              "");
    // The image from a file name takes the file's size.
    EXPECT_EQ(eval("V.ScreenImage_getImageWidth(img) .. 'x' .. V.ScreenImage_getImageHeight(img)"),
              "6x3");
    // The mesh from a file name reads the file.
    EXPECT_EQ(held<ScreenMesh>("mesh")->getMesh()->getPolygonCount(), saved.getPolygonCount());
    EXPECT_EQ(eval("rawequal(V.ScreenMesh_getMesh(mesh), V.ScreenMesh_getMesh(mesh))"), "true");
    // The line between two points, read through the pointers given.
    Polygon* segment = held<ScreenLine>("line")->getMesh()->getPolygon(0);
    EXPECT_EQ(segment->getVertex(0)->x, 1);
    EXPECT_EQ(segment->getVertex(1)->y, 40);
    EXPECT_EQ(held<ScreenLine>("line")->lineWidth, 3);
    // Two numbers for the screen entity's position and scale; z left as it was.
    ASSERT_EQ(run("V.Entity_setPosition(img, 1, 2, 3); V.Entity_setScale(img, 1, 1, 5); "
                  "V.ScreenEntity_setPosition(img, 7, 8); V.ScreenEntity_setScale(img, 2, 4)"),
              "");
    const ScreenImage* image = held<ScreenImage>("img");
    EXPECT_EQ(image->position.x, 7);
    EXPECT_EQ(image->position.z, 3);
    EXPECT_EQ(image->scale.y, 4);
    EXPECT_EQ(image->scale.z, 5);
    EXPECT_TRUE(
        argumentError(run("V.ScreenEntity_setPosition(img, a)"), 2)); // not the Vector2 form
    EXPECT_EQ(
        run("V.delete_ScreenImage(img); V.delete_ScreenMesh(mesh); V.delete_ScreenLine(line)"), "");
}

TEST_F(ScreenRows, AScreenThatOwnsItsChildrenDeletesThemWithItself) {
    int destroyed = 0;
    struct Counted : ScreenEntity {
        explicit Counted(int* n) : n(n) {}
        ~Counted() override { ++*n; }
        int* n;
    };
    lua.setPointer("a", static_cast<Entity*>(new Counted(&destroyed)));
    ASSERT_EQ(run("s = V.Screen(); V.Screen_set_ownsChildren(s, 1); V.Screen_addChild(s, a); "
                  "owns = V.Screen_get_ownsChildren(s); V.delete_Screen(s)"),
              "");
    EXPECT_EQ(eval("owns"), "true");
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ScreenRows, TextComesAsNewStringsAndTheFaceAsANewCell) {
    ASSERT_EQ(run("fm = V.FontManager(); f = V.FontManager_getFontByName(fm, 'x'); "
                  "V.delete_FontManager(fm)"),
              "");
    EXPECT_EQ(eval("f"), "nil"); // nothing registered
    ASSERT_EQ(run("fm = V.FontManager(); V.FontManager_registerFont(fm, 'serif', '" +
                  zvtest::SansPath + "'); f = V.FontManager_getFontByName(fm, 'serif')"),
              "");
    Font* font = held<Font>("f");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(eval("V.Font_isValid(f)"), "true");
    EXPECT_EQ(eval("V.Font_get_loaded(f)"), "true");

    // The face handle is 8 bytes here: the cell holds all of it, and each call makes a cell.
    ASSERT_EQ(run("face1 = V.Font_getFace(f); face2 = V.Font_getFace(f)"), "");
    EXPECT_EQ(eval("rawequal(face1, face2)"), "false");
    EXPECT_EQ(*held<FT_Face>("face1"), font->getFace());
    lua.deleteHeld<FT_Face>("face1");
    lua.deleteHeld<FT_Face>("face2");

    ASSERT_EQ(
        run("l = V.Label(f, 'Hello', 16, 0); t1 = V.Label_getText(l); t2 = V.Label_getText(l)"),
        "");
    Label* label = held<Label>("l");
    EXPECT_EQ(eval("rawequal(t1, t2)"), "false");
    EXPECT_EQ(held<String>("t1")->contents, "Hello");
    EXPECT_NE(held<String>("t1"), &label->getText());
    lua.deleteHeld<String>("t1");
    lua.deleteHeld<String>("t2");
    EXPECT_EQ(eval("V.Label_getTextWidth(l, f, 'Hello', 16)"),
              std::to_string(label->getTextWidth(font, "Hello", 16)));
    EXPECT_EQ(eval("V.Label_getTextHeight(l, f, 'Hello', 16)"),
              std::to_string(label->getTextHeight(font, "Hello", 16)));
    EXPECT_EQ(eval("rawequal(V.Label_getFont(l), f)"), "true");
    ASSERT_EQ(run("V.Label_setText(l, 'Hi\\0there')"), "");
    EXPECT_EQ(label->getText().contents, "Hi");

    ASSERT_EQ(run("sl = V.ScreenLabel('shown', 12); st = V.ScreenLabel_getText(sl)"), "");
    EXPECT_EQ(held<String>("st")->contents, "shown");
    lua.deleteHeld<String>("st");
    EXPECT_EQ(run("V.delete_ScreenLabel(sl); V.delete_Label(l); V.delete_FontManager(fm)"), "");

    // A font file that is missing: not loaded, not valid, and a cell holding a null face.
    {
        zvtest::CapturedFd err(2);
        ASSERT_EQ(run("bad = V.Font('no such font.ttf'); face = V.Font_getFace(bad)"), "");
    }
    EXPECT_EQ(eval("V.Font_isValid(bad)"), "false");
    EXPECT_EQ(eval("V.Font_get_loaded(bad)"), "false");
    EXPECT_EQ(*held<FT_Face>("face"), nullptr);
    lua.deleteHeld<FT_Face>("face");
    EXPECT_EQ(run("V.delete_Font(bad)"), "");
}

TEST_F(ScreenRows, RequiredBooleansRefuseNil) {
    zvtest::CapturedFd err(2); // the missing sheet's line
    ASSERT_EQ(run("sp = V.ScreenSprite('no such sheet.png', 8, 8); "
                  "V.ScreenSprite_addAnimation(sp, 'walk', '0,1', 0.1)"),
              "");
    EXPECT_TRUE(argumentError(run("V.ScreenSprite_playAnimation(sp, 'walk', 0, nil)"), 4));
    EXPECT_TRUE(argumentError(run("V.ScreenSprite_Pause(sp, 1)"), 2));
    EXPECT_EQ(
        run("V.ScreenSprite_playAnimation(sp, 'walk', 0, true); V.ScreenSprite_Pause(sp, true)"),
        "");
    EXPECT_TRUE(held<ScreenSprite>("sp")->isPaused());
    EXPECT_EQ(run("V.delete_ScreenSprite(sp)"), "");
}

namespace {

// Lua listeners for the input tests: `codes` lists what each received, and the one named
// "faulty" raises on every event after noting it.
const char* const listeners = R"(
    codes = {}
    function listener(name)
        return {__handleEvent = function(self, e)
            table.insert(codes, name .. ":" .. V.Event_getEventCode(e))
            if name == "faulty" then error("listener " .. name .. " failed") end
        end}
    end
)";

// The reports of listener errors in `log`, one a line.
int errorLines(const std::string& log) {
    int n = 0;
    for (size_t at = log.find("LUA ERROR in event listener"); at != std::string::npos;
         at = log.find("LUA ERROR in event listener", at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(ScreenRows, InputReachesLuaListenersPastOneThatFails) {
    ASSERT_EQ(run(listeners), "");
    // Two overlapping entities on a screen; the top one's listener fails.
    ASSERT_EQ(run(R"(
        s = V.Screen()
        low = V.ScreenShape(1, 40, 40); top = V.ScreenShape(1, 40, 40)
        for _, e in ipairs({low, top}) do
            V.ScreenEntity_setPosition(e, 50, 50); V.ScreenEntity_set_processInputEvents(e, true)
            V.Entity_updateEntityMatrix(e); V.Screen_addChild(s, e)
        end
        faulty = V.EventHandler(listener("faulty")); good = V.EventHandler(listener("good"))
    )"),
              "");
    auto dispatcherOf = [&](const char* name) {
        return static_cast<EventDispatcher*>(held<ScreenEntity>(name));
    };
    auto* faulty = held<EventHandler>("faulty");
    auto* good = held<EventHandler>("good");
    for (int code : {InputEvent::INPUT_EVENT_MOUSE_MOVE, InputEvent::INPUT_EVENT_MOUSE_OVER}) {
        dispatcherOf("top")->addEventListener(faulty, code);
        dispatcherOf("low")->addEventListener(good, code);
    }
    InputEvent move(Vector2(50, 50), 10);
    move.setEventCode(InputEvent::INPUT_EVENT_MOUSE_MOVE);
    lua.setPointer("move", &move);
    const int top = lua_gettop(lua.L);
    zvtest::CapturedFd err(2);
    ASSERT_EQ(run("V.Screen_handleInputEvent(s, move)"), "");
    // The top entity first (move, then over), then the one beneath: every event delivered,
    // each failure reported, nothing left on the stack or on the heap.
    EXPECT_EQ(eval("table.concat(codes, ' ')"), "faulty:2 faulty:3 good:2 good:3");
    EXPECT_EQ(errorLines(err.text()), 2);
    EXPECT_EQ(lua_gettop(lua.L), top);
    EXPECT_EQ(run("V.Screen_removeChild(s, low); V.Screen_removeChild(s, top); "
                  "V.delete_ScreenShape(low); V.delete_ScreenShape(top); V.delete_Screen(s); "
                  "V.delete_EventHandler(faulty); V.delete_EventHandler(good)"),
              "");
}

TEST_F(ScreenRows, RoutingRowsDeliverEachKindOfInputAndReadKeysByTheirWidth) {
    ASSERT_EQ(run(listeners), "");
    ASSERT_EQ(run(R"(
        e = V.ScreenEntity(); V.ScreenEntity_setWidth(e, 20); V.ScreenEntity_setHeight(e, 20)
        V.ScreenEntity_set_processInputEvents(e, true); V.Entity_updateEntityMatrix(e)
        faulty = V.EventHandler(listener("faulty"))
    )"),
              "");
    ScreenEntity* e = held<ScreenEntity>("e");
    for (int code = InputEvent::INPUT_EVENT_MOUSE_DOWN; code <= InputEvent::INPUT_EVENT_WHEEL_DOWN;
         code++)
        static_cast<EventDispatcher*>(e)->addEventListener(held<EventHandler>("faulty"), code);
    Vector2 noAdjust(0, 0);
    lua.setPointer("adjust", &noAdjust);
    struct Case {
        const char* call;
        const char* result;
        const char* codes; // what the listener received, in order
    } cases[] = {
        {"V.ScreenEntity__onMouseDown(e, 5, 5, 0, 1000, adjust)", "true", "faulty:0"},
        {"V.ScreenEntity__onMouseDown(e, 5, 5, 0, 1100, adjust)", "true", "faulty:0 faulty:5"},
        {"V.ScreenEntity__onMouseUp(e, 5, 5, 0, 1200)", "true", "faulty:1"},
        {"V.ScreenEntity__onMouseMove(e, 5, 5, 1300)", "nil", "faulty:2 faulty:3"},
        {"V.ScreenEntity__onMouseWheelUp(e, 5, 5, 1400)", "nil", "faulty:7"},
        {"V.ScreenEntity__onMouseWheelDown(e, 5, 5, 1500)", "nil", "faulty:8"},
        {"V.ScreenEntity__onMouseMove(e, 500, 5, 1600)", "nil", "faulty:4"},
        {"V.ScreenEntity__onMouseUp(e, 500, 5, 0, 1700)", "false", "faulty:6"},
    };
    for (const Case& c : cases) {
        zvtest::CapturedFd err(2);
        ASSERT_EQ(run(std::string("codes = {}; r = ") + c.call), "") << c.call;
        EXPECT_EQ(eval("r"), c.result) << c.call;
        EXPECT_EQ(eval("table.concat(codes, ' ')"), c.codes) << c.call;
        EXPECT_EQ(errorLines(err.text()),
                  static_cast<int>(std::count(c.codes, c.codes + strlen(c.codes), ':')))
            << c.call;
    }

    // Keys: a 4-byte code and one 16-bit unit, each read from a cell of exactly that size.
    struct Keys : ScreenEntity {
        void onKeyDown(KeyCode k, char16_t c) override { got.push_back({k, c}); }
        void onKeyUp(KeyCode k, char16_t c) override { got.push_back({k, c}); }
        std::vector<std::pair<int, int>> got;
    } keys;
    auto* key = new KeyCode(KEY_RETURN);
    auto* ch = new char16_t(u'\u20ac');
    lua.setPointer("k", static_cast<Entity*>(&keys));
    lua.setPointer("key", key);
    lua.setPointer("ch", ch);
    ASSERT_EQ(run("V.ScreenEntity__onKeyDown(k, key, ch); V.ScreenEntity__onKeyUp(k, key, ch)"),
              "");
    EXPECT_EQ(keys.got,
              (std::vector<std::pair<int, int>>{{KEY_RETURN, 0x20ac}, {KEY_RETURN, 0x20ac}}));
    EXPECT_TRUE(argumentError(run("V.ScreenEntity__onKeyDown(k, 13, ch)"), 2));
    delete key;
    delete ch;
    EXPECT_EQ(run("V.delete_ScreenEntity(e); V.delete_EventHandler(faulty)"), "");
}

namespace {

// An entity that sends an event of its own every frame, as game entities built on the engine
// do (a countdown, a blinking cursor).
class Ticker : public ScreenEntity {
public:
    void Update() override { dispatchEvent(new Event(), 42); }
};

} // namespace

TEST_F(ScreenRows, TheScreenManagersFrameGoesOnPastAFailingListener) {
    ASSERT_EQ(run(listeners), "");
    ScreenManager* hub = CoreServices::getInstance()->getScreenManager();
    Ticker first, second;
    lua.setPointer("t1", static_cast<Entity*>(&first));
    lua.setPointer("t2", static_cast<Entity*>(&second));
    ASSERT_EQ(run(R"(
        s1 = V.Screen(); s2 = V.Screen()
        V.Screen_addChild(s1, t1); V.Screen_addChild(s2, t2)
        faulty = V.EventHandler(listener("faulty")); good = V.EventHandler(listener("good"))
        sm = V.ScreenManager(); V.ScreenManager_addScreen(sm, s1); V.ScreenManager_addScreen(sm, s2)
    )"),
              "");
    // The screens moved from the hub's manager, which listed them from construction: it
    // must not keep them once they are deleted.
    EXPECT_EQ(std::count(hub->screens.begin(), hub->screens.end(), held<Screen>("s1")), 0);
    static_cast<EventDispatcher*>(&first)->addEventListener(held<EventHandler>("faulty"), 42);
    static_cast<EventDispatcher*>(&second)->addEventListener(held<EventHandler>("good"), 42);
    zvtest::CapturedFd err(2);
    ASSERT_EQ(run("V.ScreenManager_Update(sm); V.ScreenManager_Update(sm)"), "");
    EXPECT_EQ(eval("table.concat(codes, ' ')"), "faulty:42 good:42 faulty:42 good:42");
    EXPECT_EQ(errorLines(err.text()), 2);
    EXPECT_EQ(run("V.ScreenManager_removeScreen(sm, s2); codes = {}; V.ScreenManager_Update(sm)"),
              "");
    EXPECT_EQ(eval("table.concat(codes, ' ')"), "faulty:42");
    EXPECT_EQ(run("V.delete_ScreenManager(sm); V.Screen_removeChild(s1, t1); "
                  "V.Screen_removeChild(s2, t2); "
                  "V.delete_Screen(s1); V.delete_Screen(s2); "
                  "V.delete_EventHandler(faulty); V.delete_EventHandler(good)"),
              "");
}

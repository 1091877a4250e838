// Entities, screens and scenes a script deletes while others list or name them, through the
// rows alone: a parent, a child and a mask of the entity tree, a shape on a screen, an entity,
// light, static mesh or custom entity of a scene, an entity or a screen deleted while input is
// delivered, and a filtered screen's render target. Whatever goes is followed at once by a new
// object of its kind, which the group's ASan options (no quarantine: freed memory is reused at
// once) usually put at the very address of the old one: a list or link that kept the freed
// address would take the newcomer for what it held, and one that read it is reported.
#include "foundation/ZvResourceManager.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "scenes/ZvScene.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenManager.h"
#include "screens/ZvScreenShape.h"

#include "Bindings/HubRowFixture.h"
#include "Bindings/SceneRowSupport.h"
#include "Support/ByteWriter.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Zivuvuri;
using zvtest::ByteWriter;

namespace {

// A scene file of two objects: a static mesh of one triangle (no material) and a custom
// entity of type "spawn".
std::string meshAndSpawnScene() {
    ByteWriter w;
    w.f64(0).f64(0).f64(0).f64(0).f64(0).f64(0).u8(2).u32(2);
    w.f64(0).f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).u32(0).str("").f64(1).f64(1).f64(1).f64(1);
    w.u32(1).u32(1); // the mesh: one triangle, each corner with a normal, colour and uv
    const float corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (const auto& corner : corners) {
        w.f32(corner[0]).f32(corner[1]).f32(0).f32(0).f32(0).f32(1);
        w.f32(1).f32(1).f32(1).f32(1).f32(0).f32(0).u32(0);
    }
    w.u32(0); // the mesh's properties
    w.f64(1).f64(2).f64(3).f64(1).f64(0).f64(0).f64(0).u32(3).str("spawn").u32(0);
    return w.s;
}

// Lua globals: `hub`, and `file`, the scene file above.
class TreeLifetimeRows : public zvtest::HubRowFixture<zvtest::SceneRecordingRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        dir.write("level.scene", meshAndSpawnScene());
        ASSERT_EQ(run("file = '" + dir.file("level.scene") + "'"), "");
    }

    // One frame of the hub (its scenes, then its screens); the renderer's log holds it alone.
    void frame() {
        renderer.log.clear();
        EXPECT_EQ(run("V.CoreServices_Update(hub, 16)"), "");
    }
    long logged(const std::string& line) const {
        return std::count(renderer.log.begin(), renderer.log.end(), line);
    }

    zvtest::LogCapture lines; // the scenes' and the resource manager's
    zvtest::TempDir dir;
};

// Each case makes entities linked in a tree, puts one on the screen `s` or into the scene
// `sc` (neither owning them), deletes another and makes `reborn` at once; the check holds
// before and after a frame, and no masked pass is drawn (every mask of a case is gone).
TEST_F(TreeLifetimeRows, AnEntityThatGoesLeavesNoLinkToItInTheTree) {
    const struct {
        const char* label;
        const char* script;
        const char* check;   // Lua, true when the tree forgot what went
        const char* cleanup; // what the case made besides s and sc
    } cases[] = {
        {"a child taken out of its parent, the parent deleted, the child put on a screen",
         "p = V.ScreenEntity(); c = V.ScreenEntity(); V.Entity_addChild(p, c); "
         "V.Entity_removeChild(p, c); V.delete_ScreenEntity(p); reborn = V.ScreenEntity(); "
         "V.Entity_setColor(reborn, 0, 0, 0, 0); V.Screen_addChild(s, c)",
         "V.Entity_getParentEntity(c) == nil",
         "V.delete_ScreenEntity(c); V.delete_ScreenEntity(reborn)"},
        {"a parent deleted while it lists its child",
         "p = V.ScreenEntity(); c = V.ScreenEntity(); V.Entity_addChild(p, c); "
         "V.Screen_addChild(s, c); V.delete_ScreenEntity(p); reborn = V.ScreenEntity()",
         "V.Entity_getParentEntity(c) == nil",
         "V.delete_ScreenEntity(c); V.delete_ScreenEntity(reborn)"},
        {"a parent named with setParentEntity deleted",
         "p = V.ScreenEntity(); c = V.ScreenEntity(); V.Entity_setParentEntity(c, p); "
         "V.Screen_addChild(s, c); V.delete_ScreenEntity(p); reborn = V.ScreenEntity()",
         "V.Entity_getParentEntity(c) == nil",
         "V.delete_ScreenEntity(c); V.delete_ScreenEntity(reborn)"},
        {"a child listed twice deleted",
         "p = V.ScreenEntity(); c = V.ScreenEntity(); V.Entity_addChild(p, c); "
         "V.Entity_addChild(p, c); V.Screen_addChild(s, p); V.delete_ScreenEntity(c); "
         "reborn = V.ScreenEntity()",
         "V.Entity_getNumChildren(p) == 0",
         "V.delete_ScreenEntity(p); V.delete_ScreenEntity(reborn)"},
        {"a scene entity's child deleted",
         "p = V.SceneEntity(); c = V.SceneEntity(); V.Entity_addChild(p, c); "
         "V.Scene_addEntity(sc, p); V.delete_SceneEntity(c); reborn = V.SceneEntity()",
         "V.Entity_getNumChildren(p) == 0",
         "V.delete_SceneEntity(p); V.delete_SceneEntity(reborn)"},
        // The newcomer is not made a mask: a pass that took it for one would disable it.
        {"a mask deleted while an entity on the screen has it",
         "p = V.ScreenEntity(); m = V.ScreenEntity(); V.Entity_setMask(p, m); "
         "V.Screen_addChild(s, p); V.delete_ScreenEntity(m); reborn = V.ScreenEntity()",
         "V.Entity_get_enabled(reborn)", "V.delete_ScreenEntity(p); V.delete_ScreenEntity(reborn)"},
        {"a child taken out of a masked parent keeps the mask, which is deleted",
         "p = V.ScreenEntity(); m = V.ScreenEntity(); V.Entity_setMask(p, m); "
         "c = V.ScreenEntity(); V.Entity_addChild(p, c); V.Entity_removeChild(p, c); "
         "V.Screen_addChild(s, c); V.delete_ScreenEntity(m); reborn = V.ScreenEntity()",
         "V.Entity_get_enabled(reborn)",
         "V.delete_ScreenEntity(p); V.delete_ScreenEntity(c); V.delete_ScreenEntity(reborn)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run("s = V.Screen(); sc = V.Scene()"), "");
        ASSERT_EQ(run(c.script), "");
        EXPECT_EQ(eval(c.check), "true");
        frame();
        EXPECT_EQ(eval(c.check), "true");
        EXPECT_EQ(logged("clearBuffer(0,1)"), 0);
        EXPECT_EQ(run(std::string("V.delete_Screen(s); V.delete_Scene(sc); ") + c.cleanup), "");
    }
}

// A shape deleted while a screen lists it, owning its entities or not, and a shape made at
// once: the screen lists neither, draws on, and goes without deleting either.
TEST_F(TreeLifetimeRows, AShapeDeletedWhileAScreenListsItLeavesTheScreen) {
    const struct {
        const char* label;
        const char* script; // lists `e` on `s`
        size_t listed;      // entities of the screen once e is gone: the root, and p if made
    } cases[] = {
        {"listed once", "V.Screen_addChild(s, e)", 1},
        {"listed twice", "V.Screen_addChild(s, e); V.Screen_addChild(s, e)", 1},
        {"listed by the screen and by an entity on it",
         "p = V.ScreenEntity(); V.Screen_addChild(s, p); V.Entity_addChild(p, e); "
         "V.Screen_addChild(s, e)",
         2},
    };
    for (bool owns : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (owns ? ", owned" : ", not owned"));
            ASSERT_EQ(run(std::string("p = nil; s = V.Screen(); V.Screen_set_ownsChildren(s, ") +
                          (owns ? "true" : "false") + "); e = V.ScreenShape(0, 10, 10)"),
                      "");
            ASSERT_EQ(run(c.script), "");
            ASSERT_EQ(run("V.delete_ScreenShape(e); reborn = V.ScreenShape(0, 10, 10)"), "");
            const std::shared_ptr<const bool> rebornAlive = held<Entity>("reborn")->getAliveFlag();
            EXPECT_EQ(held<Screen>("s")->children.size(), c.listed);
            frame();
            ASSERT_EQ(run("V.delete_Screen(s)"), "");
            EXPECT_TRUE(*rebornAlive);
            EXPECT_EQ(run(std::string("V.delete_ScreenShape(reborn)") +
                          (owns ? "" : "; if p then V.delete_ScreenEntity(p) end")),
                      "");
        }
    }
}

// A polygon shape's points go into its mesh's first polygon, which a script may clear away
// with the mesh's other polygons: a point added after that goes nowhere, never into the freed
// polygon or a script's new one born in its place.
TEST_F(TreeLifetimeRows, APolygonShapeWhoseMeshWasClearedTakesItsPointsNowhere) {
    ASSERT_EQ(run("e = V.ScreenShape(4, 0, 0); V.ScreenShape_addShapePoint(e, 1, 1); "
                  "V.Mesh_clearMesh(V.ScreenMesh_getMesh(e)); reborn = V.Polygon(); "
                  "V.ScreenShape_addShapePoint(e, 2, 2)"),
              "");
    EXPECT_EQ(held<Polygon>("reborn")->getVertexCount(), 0u);
    EXPECT_EQ(held<ScreenShape>("e")->getMesh()->getPolygonCount(), 0u);
    EXPECT_EQ(run("V.delete_Polygon(reborn); V.delete_ScreenShape(e)"), "");
}

// A listener of the top entity deletes, on a move, the entity beneath it, the screen after its
// own or the script's screen manager that delivers the move, and makes one of the same kind at
// once; `newcomer` is a dragged entity (a move that reaches it moves it) the delivery must not
// reach: one made since the move arrived, or one on a screen only the new manager lists. Every
// screen owns its entities.
TEST_F(TreeLifetimeRows, InputUnderWayIsNotOfferedToANewcomerBornWhereADeletedOneWas) {
    const struct {
        const char* label;
        const char* action; // Lua, run by the listener; names `newcomer`
    } cases[] = {
        {"the entity beneath deleted",
         "V.delete_ScreenEntity(low); newcomer = dragged(); V.Screen_addChild(s, newcomer)"},
        {"the next screen deleted",
         "V.delete_Screen(after); after = owning(); V.ScreenManager_addScreen(m, after); "
         "newcomer = dragged(); V.Screen_addChild(after, newcomer)"},
        {"the screens' manager deleted",
         "V.delete_ScreenManager(m); m = V.ScreenManager(); V.ScreenManager_addScreen(m, after); "
         "newcomer = waiting"},
    };
    ASSERT_EQ(run(R"(
        function big(e) V.ScreenEntity_setWidth(e, 1000); V.ScreenEntity_setHeight(e, 1000)
            V.Entity_updateEntityMatrix(e); return e end
        function dragged() local e = V.ScreenEntity(); V.ScreenEntity_startDrag(e, 0, 0); return e end
        function owning() local s = V.Screen(); V.Screen_set_ownsChildren(s, true); return s end
        h = V.EventHandler({__handleEvent = function(self, e) action() end})
    )"),
              "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run(std::string("action = function() ") + c.action + " end"), "");
        ASSERT_EQ(
            run("newcomer = nil; m = V.ScreenManager(); s = owning(); "
                "low = big(V.ScreenEntity()); V.Screen_addChild(s, low); "
                "top = big(V.ScreenEntity()); V.ScreenEntity_set_processInputEvents(top, true); "
                "V.Screen_addChild(s, top); after = owning(); waiting = dragged(); "
                "V.Screen_addChild(after, waiting); "
                "V.ScreenManager_addScreen(m, s); V.ScreenManager_addScreen(m, after)"),
            "");
        static_cast<EventDispatcher*>(held<ScreenEntity>("top"))
            ->addEventListener(held<EventHandler>("h"), InputEvent::INPUT_EVENT_MOUSE_MOVE);
        InputEvent move(Vector2(40, 30), 10);
        move.setEventCode(InputEvent::INPUT_EVENT_MOUSE_MOVE);
        held<ScreenManager>("m")->handleEvent(&move);
        ASSERT_NE(held<Entity>("newcomer"), nullptr);
        EXPECT_EQ(held<Entity>("newcomer")->getPosition().x, 0);
        EXPECT_EQ(run("V.delete_Screen(s); V.delete_Screen(after); V.delete_ScreenManager(m)"), "");
    }
    EXPECT_EQ(run("V.delete_EventHandler(h)"), "");
}

// An entity deleted while a scene lists it, owning its entities or not, and one of its kind
// made at once: it leaves every list, the scene draws on, and goes without deleting the
// newcomer. `counts` gives the entities, lights and static meshes, and whether a "spawn"
// custom entity is found.
TEST_F(TreeLifetimeRows, AnEntityDeletedWhileASceneListsItLeavesEveryList) {
    const struct {
        const char* label;
        const char* script; // lists an entity in `sc`, deletes it and makes `reborn`
        const char* counts; // afterwards
        const char* left;   // Lua: deletes what the scene neither owns nor lost
    } cases[] = {
        {"added twice and taken out once",
         "e = V.SceneEntity(); V.Scene_addEntity(sc, e); V.Scene_addEntity(sc, e); "
         "V.Scene_removeEntity(sc, e); V.delete_SceneEntity(e); reborn = V.SceneEntity()",
         "0 0 0 false", ""},
        {"a light added as a light and taken out as an entity",
         "e = V.SceneLight(0, sc, 1, 1, 0, 0); V.Scene_addLight(sc, e); "
         "V.Scene_removeEntity(sc, e); V.delete_SceneLight(e); "
         "reborn = V.SceneLight(0, sc, 1, 1, 0, 0)",
         "0 0 0 false", ""},
        {"a light still listed",
         "e = V.SceneLight(0, sc, 1, 1, 0, 0); V.Scene_addLight(sc, e); V.delete_SceneLight(e); "
         "reborn = V.SceneLight(0, sc, 1, 1, 0, 0)",
         "0 0 0 false", ""},
        {"a static mesh of the scene file",
         "V.Scene_loadScene(sc, file); V.delete_SceneMesh(V.Scene_getStaticGeometry(sc, 0)); "
         "reborn = V.SceneMesh('none.mesh')",
         "0 0 0 true", "V.delete_SceneEntity(V.Scene_getCustomEntityByType(sc, 'spawn'))"},
        {"a custom entity of the scene file",
         "V.Scene_loadScene(sc, file); "
         "V.delete_SceneEntity(V.Scene_getCustomEntityByType(sc, 'spawn')); "
         "reborn = V.SceneEntity(); V.Entity_set_custEntityType(reborn, 'spawn')",
         "1 0 1 false",
         "if not owns then V.delete_SceneMesh(V.Scene_getStaticGeometry(sc, 0)) end"},
    };
    ASSERT_EQ(run("function counts() return V.Scene_getNumEntities(sc) .. ' ' .. "
                  "V.Scene_getNumLights(sc) .. ' ' .. V.Scene_getNumStaticGeometry(sc) .. ' ' .. "
                  "tostring(V.Scene_getCustomEntityByType(sc, 'spawn') ~= nil) end"),
              "");
    for (bool owns : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (owns ? ", owned" : ", not owned"));
            ASSERT_EQ(run(std::string("owns = ") + (owns ? "true" : "false") +
                          "; sc = V.Scene(); V.Scene_set_ownsChildren(sc, owns)"),
                      "");
            ASSERT_EQ(run(c.script), "");
            const std::shared_ptr<const bool> rebornAlive = held<Entity>("reborn")->getAliveFlag();
            EXPECT_EQ(eval("counts()"), c.counts);
            frame();
            ASSERT_EQ(run(c.left), "");
            ASSERT_EQ(run("V.delete_Scene(sc)"), "");
            EXPECT_TRUE(*rebornAlive);
            EXPECT_EQ(run("V.delete_Entity(reborn)"), "");
        }
    }
}

// The filter's render target goes with its screen: the garden's screen, made and deleted on
// every visit, left a texture of the window's size behind each time.
TEST_F(TreeLifetimeRows, AFilteredScreenFreesItsRenderTargetAsItGoes) {
    zvtest::PlainShader shader;
    auto* dusk = new Material("dusk"); // the resource manager's, which outlives the shader's use
    dusk->setResourceName("dusk");
    dusk->addShader(&shader, shader.createBinding());
    CoreServices::getInstance()->getResourceManager()->addResource(dusk);
    renderer.log.clear();
    ASSERT_EQ(run("s = V.Screen(); V.Screen_setScreenShader(s, 'dusk')"), "");
    EXPECT_EQ(logged("createRenderTextures(640,480,0)"), 1);
    frame();
    EXPECT_EQ(logged("applyMaterial(0)"), 1);
    renderer.log.clear();
    ASSERT_EQ(run("V.delete_Screen(s)"), "");
    EXPECT_EQ(renderer.log, std::vector<std::string>{"destroyTexture t1"});
}

} // namespace

// The scene, camera, scene entity, scene manager and render texture rows through the real
// interpreter (headless: Support/SceneRecordingRenderer.h, the null audio device): the entity
// rows on every scene and sound entity class at the object's own address, the virtual rows
// running the object's override, the optional arguments of Scene_Render, loadCollisionChild
// and Camera_drawFilter, lookups past the lists, fields by value and by address, what
// delete_Scene takes along, render textures and managers made by scripts, and a listener that
// raises inside the scene manager's pass (reported; the frame goes on). The group runs under
// ASan and LeakSanitizer, so a double delete or a leaked event is reported.
#include "audio/ZvSceneSound.h"
#include "audio/ZvScreenSound.h"
#include "foundation/ZvEvent.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneManager.h"
#include "screens/ZvEntity.h"
#include "screens/ZvScreenEntity.h"

#include "Bindings/HubRowFixture.h"
#include "Bindings/SceneRowSupport.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/SceneLogging.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/TestSupport.h"
#include "Support/WavSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::LoggedEntity;
using zvtest::LoggedScene;

namespace {

// The hub's renderer records; `hub` and `manager` (the hub's scene manager) are set in Lua;
// `tone` names a short WAVE file for the sound entities.
class SceneRows : public zvtest::HubRowFixture<zvtest::SceneRecordingRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        dir.write("tone.wav", zvtest::canonicalWav(1, 22050, 16, zvtest::sampleBytes(2000)));
        ASSERT_EQ(run("manager = V.CoreServices_getSceneManager(hub); tone = '" +
                      dir.file("tone.wav") + "'"),
                  "");
        renderer.log.clear();
    }

    static SceneManager* manager() { return CoreServices::getInstance()->getSceneManager(); }
    template <typename T> static bool listed(const std::vector<T*>& list, void* item) {
        return std::find(list.begin(), list.end(), static_cast<T*>(item)) != list.end();
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(renderer.log.begin(), renderer.log.end(), line));
    }

    zvtest::TempDir dir;
    zvtest::LogCapture logged; // the scenes' and sounds' lines, read where a test needs them
};

template <typename T> Entity* asEntity(void* p) { return zvtest::asBase<Entity, T>(p); }
template <typename T> SceneEntity* asSceneEntity(void* p) {
    return zvtest::asBase<SceneEntity, T>(p);
}
template <typename T> ScreenEntity* asScreenEntity(void* p) {
    return zvtest::asBase<ScreenEntity, T>(p);
}

// A scene whose every virtual member notes its call and arguments.
class HookedScene : public LoggedScene {
public:
    using LoggedScene::LoggedScene;
    void removeEntity(SceneEntity* entity) override {
        logTo->log.push_back("remove " + nameOf(entity));
        Scene::removeEntity(entity);
    }
    void RenderDepthOnly(Camera* camera) override {
        logTo->log.push_back(std::string("depth ") +
                             (camera == getDefaultCamera() ? "own" : "other"));
    }
    void loadCollisionChild(SceneEntity* entity, bool autoCollide, int type) override {
        logTo->log.push_back("collision " + nameOf(entity) + " " + std::to_string(autoCollide) +
                             " " + std::to_string(type));
    }
    static std::string nameOf(SceneEntity* entity) {
        auto* logged = dynamic_cast<LoggedEntity*>(entity);
        return logged ? logged->name : "?";
    }
};

// An entity that notes the point it is asked about and is hit left of the diagonal.
class DiagonalEntity : public LoggedEntity {
public:
    using LoggedEntity::LoggedEntity;
    bool testMouseCollision(Number x, Number y) override {
        logTo->log.push_back("hit " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        return x < y;
    }
};

// An entity whose update dispatches an event through a dispatcher of its frame (as emitters
// and skeletons do through theirs), so the scene manager's pass delivers to Lua listeners.
class SignallingEntity : public LoggedEntity {
public:
    SignallingEntity(zvtest::RecordingRenderer* log, std::string name, EventDispatcher* to,
                     int code)
        : LoggedEntity(log, std::move(name)), to(to), code(code) {}
    void Update() override {
        LoggedEntity::Update();
        to->dispatchEvent(new Event(), code);
    }
    EventDispatcher* to; // borrowed
    int code;
};

} // namespace

// Every entity class of the scene and sound rows hands its Entity part (and its SceneEntity or
// ScreenEntity part) out at the object's own address, so the entity rows serve it as it is.
TEST_F(SceneRows, EntityRowsServeEverySceneAndSoundEntityAtItsOwnAddress) {
    struct Kind {
        const char* make;
        Entity* (*entity)(void*);
        SceneEntity* (*sceneEntity)(void*);   // null for the screen kinds
        ScreenEntity* (*screenEntity)(void*); // null for the scene kinds
        const char* remove;                   // its delete_ row
    } kinds[] = {
        {"V.SceneEntity()", asEntity<SceneEntity>, asSceneEntity<SceneEntity>, nullptr,
         "delete_SceneEntity"},
        {"V.Camera(s)", asEntity<Camera>, asSceneEntity<Camera>, nullptr, "delete_Camera"},
        {"V.SceneSound(tone, 1, 100)", asEntity<SceneSound>, asSceneEntity<SceneSound>, nullptr,
         "delete_SceneSound"},
        {"V.SceneSoundListener()", asEntity<SceneSoundListener>, asSceneEntity<SceneSoundListener>,
         nullptr, "delete_SceneSoundListener"},
        {"V.ScreenSound(tone, 1, 100)", asEntity<ScreenSound>, nullptr, asScreenEntity<ScreenSound>,
         "delete_ScreenSound"},
        {"V.ScreenSoundListener()", asEntity<ScreenSoundListener>, nullptr,
         asScreenEntity<ScreenSoundListener>, "delete_ScreenSoundListener"},
    };
    ASSERT_EQ(run("s = V.Scene(); screen = V.Screen()"), "");
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.make);
        ASSERT_EQ(run(std::string("e = ") + k.make), "");
        void* e = lua.pointer("e");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(static_cast<void*>(k.entity(e)), e);
        ASSERT_EQ(run("V.Entity_setPosition(e, 1, 2, 3); p = V.Entity_getPosition(e)"), "");
        EXPECT_EQ(eval("V.Vector3_get_x(p) .. V.Vector3_get_y(p) .. V.Vector3_get_z(p)"), "123");
        EXPECT_EQ(k.entity(e)->getPosition().z, 3);
        ASSERT_EQ(run("V.delete_Vector3(p)"), "");
        if (k.sceneEntity) {
            EXPECT_EQ(static_cast<void*>(k.sceneEntity(e)), e);
            ASSERT_EQ(run("V.SceneEntity_set_castShadows(e, false); V.Scene_addEntity(s, e)"), "");
            EXPECT_FALSE(k.sceneEntity(e)->castShadows);
            EXPECT_EQ(eval("V.Scene_getEntity(s, 0) == e"), "true");
            ASSERT_EQ(run("V.Scene_removeEntity(s, e)"), "");
        } else {
            EXPECT_EQ(static_cast<void*>(k.screenEntity(e)), e);
            ASSERT_EQ(run("V.ScreenEntity_setPosition(e, 7, 8)"), "");
            EXPECT_EQ(k.entity(e)->getPosition().x, 7);
            EXPECT_EQ(eval("V.Screen_addChild(screen, e) == e"), "true");
            ASSERT_EQ(run("V.Screen_removeChild(screen, e)"), "");
        }
        ASSERT_EQ(run(std::string("V.") + k.remove + "(e)"), "");
    }
    EXPECT_EQ(run("V.delete_Screen(screen); V.delete_Scene(s)"), "");
}

// The rows of virtual members run the object's own override, with the optional arguments'
// defaults where a value of another type stands.
TEST_F(SceneRows, VirtualRowsRunTheObjectsOverride) {
    auto scene = std::make_unique<HookedScene>(&renderer, "world");
    DiagonalEntity entity(&renderer, "e");
    lua.setPointer("s", static_cast<Scene*>(scene.get()));
    lua.setPointer("e", static_cast<SceneEntity*>(&entity));
    ASSERT_EQ(run("cam = V.Camera(s); V.Scene_addEntity(s, e)"), "");
    struct Case {
        const char* call;
        std::vector<std::string> log;
        const char* result; // the value of r afterwards
    } cases[] = {
        {"V.Scene_Update(s)", {"update world"}, "nil"},
        {"V.Scene_Render(s)", {"render world null"}, "nil"},
        {"V.Scene_Render(s, cam)", {"render world other"}, "nil"},
        {"V.Scene_Render(s, 5)", {"render world null"}, "nil"}, // no light userdata: the default
        {"V.Scene_RenderDepthOnly(s, V.Scene_getDefaultCamera(s))", {"depth own"}, "nil"},
        {"V.Scene_loadCollisionChild(s, e)", {"collision e 0 0"}, "nil"},
        {"V.Scene_loadCollisionChild(s, e, true, 3)", {"collision e 1 3"}, "nil"},
        {"V.Scene_loadCollisionChild(s, e, 1, '3')", {"collision e 0 3"}, "nil"},
        {"V.Scene_loadCollisionChild(s, e, nil, 2.5)", {"collision e 0 2"}, "nil"},
        {"r = V.SceneEntity_testMouseCollision(e, 1, 2)", {"hit 1 2"}, "true"},
        {"r = V.SceneEntity_testMouseCollision(e, 2, 1)", {"hit 2 1"}, "false"},
        {"r = V.Scene_getEntityAtScreenPosition(s, 3, 4) == e", {"hit 3 4"}, "true"},
        {"V.Scene_removeEntity(s, e)", {"remove e"}, "nil"},
        {"r = V.Scene_getEntityAtScreenPosition(s, 3, 4)", {}, "nil"},
    };
    for (const Case& c : cases) {
        renderer.log.clear();
        ASSERT_EQ(run(std::string("r = nil; ") + c.call), "") << c.call;
        EXPECT_EQ(renderer.log, c.log) << c.call;
        EXPECT_EQ(eval("r"), c.result) << c.call;
    }
    // The depth pass has no default camera.
    EXPECT_TRUE(argumentError(run("V.Scene_RenderDepthOnly(s)"), 2));
    EXPECT_TRUE(argumentError(run("V.Scene_loadCollisionChild(s, 1)"), 2));
    ASSERT_EQ(run("V.delete_Camera(cam)"), "");
}

TEST_F(SceneRows, RenderWithOnlyTheSceneDrawsThroughTheActiveCamera) {
    ASSERT_EQ(run(R"(
        s = V.Scene(); own = V.Scene_getDefaultCamera(s)
        other = V.Camera(s); V.Camera_setFOV(other, 30); V.Scene_setActiveCamera(s, other)
        V.Camera_setFOV(own, 50)
    )"),
              "");
    renderer.fov = 60;
    ASSERT_EQ(run("V.Scene_Render(s)"), "");
    EXPECT_EQ(renderer.fov, 30);
    ASSERT_EQ(run("V.Scene_Render(s, own)"), "");
    EXPECT_EQ(renderer.fov, 50);
    // Without an active camera, a Render given none draws nothing.
    ASSERT_EQ(run("V.Scene_setActiveCamera(s, null)"), "");
    renderer.log.clear();
    ASSERT_EQ(run("V.Scene_Render(s)"), "");
    EXPECT_EQ(renderer.log, std::vector<std::string>{});
    EXPECT_EQ(run("V.delete_Camera(other); V.delete_Scene(s)"), "");
}

// The camera's own rows, the frustum pair by their historical spelling: a sphere around the
// origin is seen from z = 5 looking down -z, one behind the camera is not.
TEST_F(SceneRows, CameraRowsReachTheirMembers) {
    ASSERT_EQ(run(R"(
        s = V.Scene(); cam = V.Camera(s)
        V.Camera_setFOV(cam, 60); V.Camera_setExposureLevel(cam, 2); V.Camera_setOrthoMode(cam, true)
        e = V.SceneEntity(); V.Entity_setPosition(e, 0, 0, 10); V.Entity_setBBoxRadius(e, 1)
        V.Entity_setPosition(cam, 0, 0, 5)
        V.Camera_doCameraTransform(cam); V.Camera_buildFrustrumPlanes(cam)
        ahead = V.Vector3(0, 0, 0); behind = V.Vector3(0, 0, 20)
    )"),
              "");
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"V.Camera_getFOV(cam)", "60"},
        {"V.Camera_getExposureLevel(cam)", "2"},
        {"V.Camera_getOrthoMode(cam)", "true"},
        {"V.Camera_isSphereInFrustrum(cam, ahead, 1)", "true"},
        {"V.Camera_isSphereInFrustrum(cam, behind, 1)", "false"},
        {"V.Camera_canSee(cam, e)", "false"},
        {"V.Vector3_get_z(behind)", "20"}, // the argument was a copy
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.expression), c.value) << c.expression;
    EXPECT_EQ(renderer.exposureLevel, 2);
    EXPECT_EQ(renderer.fov, 60);
    ASSERT_EQ(run("V.Camera_setParentScene(cam, null)"), "");
    EXPECT_EQ(held<Camera>("cam")->getParentScene(), nullptr);
    EXPECT_TRUE(argumentError(run("V.Camera_isSphereInFrustrum(cam, 0, 1)"), 2));
    EXPECT_EQ(run("V.delete_Vector3(ahead); V.delete_Vector3(behind); V.delete_SceneEntity(e); "
                  "V.delete_Camera(cam); V.delete_Scene(s)"),
              "");
}

// The switches and fog rows reach the renderer and the scene manager's pass; the fog colour
// is copied from the script's.
TEST_F(SceneRows, SwitchesAndFogReachTheRendererAndTheManager) {
    ASSERT_EQ(run("s = V.Scene(); red = V.Color(); V.Color_setColor(red, 1, 0, 0, 1)"), "");
    const struct {
        const char* call;
        std::vector<std::string> lines; // expected among the renderer's log, in order
        const char* check;              // an expression, then its value
        const char* value;
    } cases[] = {
        {"V.Scene_enableLighting(s, true)", {"enableLighting(1)"}, "V.Scene_isEnabled(s)", "true"},
        {"V.Scene_enableFog(s, true); V.Scene_setFogProperties(s, 1, red, 0.5, 2, 9); "
         "V.Scene_Render(s)",
         {"enableFog(1)", "setFogProperties(1,0.5,2,9)"},
         "V.Color_get_r(red) .. V.Color_get_g(red)",
         "10"},
        {"V.Scene_enableFog(s, false); V.Scene_Render(s)",
         {"enableFog(0)", "setFogProperties(1,0,2,9)"},
         "V.Scene_isVirtual(s)",
         "false"},
        {"V.Scene_generateLightmaps(s, 1, 2, 3); V.SceneManager_Update(manager)",
         {"loadIdentity", "enableFog(0)"},
         "V.Scene_get_enabled(s)",
         "true"},
        {"V.Scene_setEnabled(s, false); V.SceneManager_Update(manager)",
         {},
         "V.Scene_isEnabled(s)",
         "false"},
        {"V.Scene_set_enabled(s, true); V.Scene_setVirtual(s, true); "
         "V.SceneManager_Update(manager)",
         {},
         "V.Scene_isVirtual(s)",
         "true"},
    };
    for (const auto& c : cases) {
        renderer.log.clear();
        ASSERT_EQ(run(c.call), "") << c.call;
        auto at = renderer.log.begin();
        for (const std::string& line : c.lines) {
            at = std::find(at, renderer.log.end(), line);
            EXPECT_NE(at, renderer.log.end()) << c.call << ": " << line;
        }
        if (c.lines.empty()) {
            EXPECT_EQ(renderer.log, std::vector<std::string>{}) << c.call;
        }
        EXPECT_EQ(eval(c.check), c.value) << c.call;
    }
    EXPECT_EQ(renderer.fogColor.r, 1);
    EXPECT_EQ(renderer.fogColor.b, 0);
    EXPECT_EQ(run("V.delete_Color(red); V.delete_Scene(s)"), "");
}

// The filter rows: no material until one is made, none again once removed, and drawFilter's
// five optional arguments, each taking its default when it is missing or of another type.
TEST_F(SceneRows, CameraFilterRowsAndDrawFilterDefaults) {
    zvtest::PlainShader shader;
    Material material("filter");
    material.addShader(&shader, new ShaderBinding(&shader));
    lua.setPointer("filter", &material);
    Texture *target = nullptr, *targetDepth = nullptr, *colour = nullptr, *depth = nullptr;
    renderer.createRenderTextures(&target, &targetDepth, 64, 32, false);
    renderer.createRenderTextures(&colour, &depth, 64, 32, true);
    renderer.name(target, "target");
    renderer.name(colour, "colour");
    lua.setPointer("target", target);
    lua.setPointer("colour", colour);
    lua.setPointer("depth", depth);

    ASSERT_EQ(run("s = V.Scene(); cam = V.Scene_getDefaultCamera(s)"), "");
    Camera* camera = held<Scene>("s")->getDefaultCamera();
    EXPECT_EQ(eval("V.Camera_getScreenShaderMaterial(cam)"), "nil");
    ASSERT_EQ(run("V.Camera_setPostFilter(cam, 'no such filter')"), "");
    EXPECT_EQ(eval("V.Camera_hasFilterShader(cam)"), "false");
    ASSERT_EQ(run("V.Camera_createPostFilter(cam, filter)"), "");
    EXPECT_EQ(eval("V.Camera_getScreenShaderMaterial(cam) == filter"), "true");
    EXPECT_EQ(eval("V.Camera_hasFilterShader(cam)"), "true");

    struct Case {
        const char* args; // after the camera
        Texture* target;
        Number width, height;
        Texture* colour;
        Texture* depth;
    } cases[] = {
        {"", nullptr, 0, 0, nullptr, nullptr},
        {", target, 64, 32, colour, depth", target, 64, 32, colour, depth},
        {", target, '64', nil, colour", target, 64, 0, colour, nullptr},
        {", 7, 64, 32, true, depth", nullptr, 64, 32, nullptr, depth},
    };
    for (const Case& c : cases) {
        renderer.log.clear();
        ASSERT_EQ(run(std::string("V.Camera_drawFilter(cam") + c.args + ")"), "") << c.args;
        const std::vector<std::string> byRow = renderer.log;
        renderer.log.clear();
        camera->drawFilter(c.target, c.width, c.height, c.colour, c.depth);
        EXPECT_EQ(byRow, renderer.log) << c.args;
        EXPECT_FALSE(byRow.empty()) << c.args;
    }
    ASSERT_EQ(run("V.Camera_removePostFilter(cam)"), "");
    EXPECT_EQ(eval("V.Camera_getScreenShaderMaterial(cam)"), "nil");
    EXPECT_EQ(eval("V.Camera_hasFilterShader(cam)"), "false");
    EXPECT_EQ(run("V.delete_Scene(s)"), "");
    for (Texture* t : {target, targetDepth, colour, depth}) renderer.destroyTexture(t);
}

// Indices and lookups past the lists reach the members, which give nil, never an element.
TEST_F(SceneRows, IndexesAndLookupsPastTheListsGiveNil) {
    ASSERT_EQ(run("s = V.Scene(); e = V.SceneEntity(); V.Scene_addEntity(s, e); origin = "
                  "V.Vector3(0, 0, 0)"),
              "");
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"V.Scene_getNumEntities(s)", "1"},
        {"V.Scene_getEntity(s, 0) == e", "true"},
        {"V.Scene_getEntity(s, 0.4) == e", "true"},
        {"V.Scene_getEntity(s, 1)", "nil"},
        {"V.Scene_getEntity(s, -1)", "nil"},
        {"V.Scene_getEntity(s, 2^31)", "nil"}, // arrives as -2^31
        {"V.Scene_getNumLights(s)", "0"},
        {"V.Scene_getLight(s, 0)", "nil"},
        {"V.Scene_getNumStaticGeometry(s)", "0"},
        {"V.Scene_getStaticGeometry(s, 0)", "nil"},
        {"V.Scene_getNearestLight(s, origin)", "nil"},
        {"V.Scene_getCustomEntityByType(s, 'door')", "nil"},
        {"V.Scene_getEntityAtScreenPosition(s, 1, 1)", "nil"},
        {"V.Scene_getActiveCamera(s) == V.Scene_getDefaultCamera(s)", "true"},
        {"V.Camera_canSee(V.Scene_getDefaultCamera(s), null)", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.expression), c.value) << c.expression;
    EXPECT_TRUE(argumentError(run("V.Scene_getEntity(s, '0')"), 2));
    EXPECT_EQ(run("V.Scene_removeEntity(s, e); V.delete_SceneEntity(e); V.delete_Vector3(origin); "
                  "V.delete_Scene(s)"),
              "");
}

// The colours are reached inside the scene (a write through one is the scene's own colour);
// the flags are values, and the ownership flags decide what delete_Scene takes along (a
// double delete or a leak would be reported by the sanitizers).
TEST_F(SceneRows, FieldsByAddressAndWhatDeleteSceneTakesAlong) {
    ASSERT_EQ(run("s = V.Scene()"), "");
    Scene* scene = held<Scene>("s");
    EXPECT_EQ(lua.eval("V.Scene_get_clearColor(s) == V.Scene_get_clearColor(s)"), "true");
    ASSERT_EQ(run("c = V.Scene_get_clearColor(s); V.Color_setColor(c, 1, 0.5, 0, 1); "
                  "V.Scene_set_useClearColor(s, true)"),
              "");
    EXPECT_EQ(lua.pointer("c"), &scene->clearColor);
    EXPECT_EQ(scene->clearColor.g, 0.5);
    ASSERT_EQ(run("V.Scene_Render(s)"), "");
    EXPECT_EQ(count("setClearColor(1,0.5,0)"), 1);
    const struct {
        const char* getter;
        const char* value;
    } fields[] = {
        {"V.Scene_get_ambientColor(s)", "address"},
        {"V.Scene_get_fogColor(s)", "address"},
        {"V.Scene_get_useClearColor(s)", "true"},
        {"V.Scene_get_enabled(s)", "true"},
        {"V.Scene_get_ownsChildren(s)", "false"},
        {"V.Scene_get_ownsCamera(s)", "true"},
        {"V.SceneEntity_get_castShadows(V.Scene_getDefaultCamera(s))", "true"},
    };
    for (const auto& f : fields) {
        if (std::string(f.value) == "address")
            EXPECT_EQ(eval("type(" + std::string(f.getter) + ")"), "userdata") << f.getter;
        else EXPECT_EQ(eval(f.getter), f.value) << f.getter;
    }
    EXPECT_EQ(lua.eval("V.Scene_get_fogColor(s)"), lua.eval("V.Scene_get_fogColor(s)"));
    ASSERT_EQ(run("V.delete_Scene(s)"), "");

    const struct {
        bool ownsChildren, ownsCamera;
    } flags[] = {{false, true}, {true, true}, {false, false}, {true, false}};
    for (const auto& f : flags) {
        SCOPED_TRACE(testing::Message()
                     << "ownsChildren " << f.ownsChildren << ", ownsCamera " << f.ownsCamera);
        int deletions = 0;
        auto* entity = new LoggedEntity(&renderer, "child", &deletions);
        lua.setPointer("child", static_cast<SceneEntity*>(entity));
        ASSERT_EQ(run(std::string("s = V.Scene(); cam = V.Scene_getDefaultCamera(s); "
                                  "V.Scene_addEntity(s, child); ") +
                      "V.Scene_set_ownsChildren(s, " + (f.ownsChildren ? "true" : "false") + "); " +
                      "V.Scene_set_ownsCamera(s, " + (f.ownsCamera ? "true" : "false") +
                      "); V.delete_Scene(s)"),
                  "");
        EXPECT_EQ(deletions, f.ownsChildren ? 1 : 0);
        if (!f.ownsChildren) delete entity;
        if (!f.ownsCamera) {
            EXPECT_EQ(run("V.delete_Camera(cam)"), "");
        }
    }
}

// A Lua listener that raises while the scene manager's pass dispatches: every listener hears
// each event, the error is reported, and the pass goes on to the next entity and frame.
TEST_F(SceneRows, SceneManagerUpdateServesEveryListenerPastOneThatRaises) {
    constexpr int kCode = 7;
    ASSERT_EQ(run(zvtest::codeListeners), "");
    ASSERT_EQ(run(R"(
        s = V.Scene()
        bad = listener('bad', true); good = listener('good')
        V.EventDispatcher_addEventListener(s, bad, 7); V.EventDispatcher_addEventListener(s, good, 7)
    )"),
              "");
    SignallingEntity signalling(&renderer, "signal", held<Scene>("s"), kCode);
    LoggedEntity after(&renderer, "after");
    lua.setPointer("signal", static_cast<SceneEntity*>(&signalling));
    lua.setPointer("after", static_cast<SceneEntity*>(&after));
    ASSERT_EQ(run("V.Scene_addEntity(s, signal); V.Scene_addEntity(s, after)"), "");
    logged.take();
    renderer.log.clear();
    const int top = lua_gettop(lua.L);

    ASSERT_EQ(run("V.SceneManager_Update(manager); V.SceneManager_Update(manager)"), "");
    EXPECT_EQ(eval("table.concat(heard, ' ')"), "bad:7 good:7 bad:7 good:7");
    EXPECT_EQ(lua_gettop(lua.L), top);
    EXPECT_EQ(count("update signal"), 2);
    EXPECT_EQ(count("update after"), 2);
    EXPECT_EQ(count("draw signal"), 2);
    EXPECT_EQ(count("draw after"), 2);
    const std::string log = logged.take();
    int reports = 0;
    for (size_t at = log.find("LUA ERROR in event listener: "); at != std::string::npos;
         at = log.find("LUA ERROR in event listener: ", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2) << log;
    EXPECT_NE(log.find("bad fails\n"), std::string::npos) << log;
    EXPECT_EQ(run("V.Scene_removeEntity(s, signal); V.Scene_removeEntity(s, after); "
                  "V.EventDispatcher_removeAllHandlers(s); V.delete_EventHandler(bad); "
                  "V.delete_EventHandler(good); "
                  "V.delete_Scene(s)"),
              "");
}

// A render texture made by a script: its textures and targets, the manager's list, the
// render-to-texture pass, and what it keeps once its scene and camera are deleted.
TEST_F(SceneRows, RenderTextureRowsFollowTheirSceneAndCamera) {
    ASSERT_EQ(run(R"(
        vs = V.Scene(); V.Scene_setVirtual(vs, true); cam = V.Scene_getDefaultCamera(vs)
        rt = V.SceneRenderTexture(vs, cam, 64, 32)
        target = V.SceneRenderTexture_getTargetTexture(rt)
        colour = V.SceneRenderTexture_getFilterColorBufferTexture(rt)
        depth = V.SceneRenderTexture_getFilterZBufferTexture(rt)
        V.SceneRenderTexture_drawScreen(rt)
    )"),
              "");
    EXPECT_TRUE(listed(manager()->getRenderTextures(), lua.pointer("rt")));
    EXPECT_EQ(eval("V.SceneRenderTexture_getTargetScene(rt) == vs"), "true");
    EXPECT_EQ(eval("V.SceneRenderTexture_getTargetCamera(rt) == cam"), "true");
    auto* target = held<Texture>("target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getWidth(), 64u);
    EXPECT_EQ(target->getHeight(), 32u);
    EXPECT_NE(held<Texture>("colour"), nullptr);
    EXPECT_NE(held<Texture>("depth"), nullptr);
    EXPECT_EQ(eval("target ~= colour and colour ~= depth"), "true");

    const std::string bound = "bindFrameBufferTexture " + renderer.nameOf(target);
    ASSERT_EQ(run("V.SceneManager_UpdateVirtual(manager)"), "");
    EXPECT_EQ(count(bound), 1);
    // Out of the manager's list it is not drawn; back in, it is.
    ASSERT_EQ(run("V.SceneManager_unregisterRenderTexture(manager, rt); "
                  "V.SceneManager_UpdateVirtual(manager)"),
              "");
    EXPECT_FALSE(listed(manager()->getRenderTextures(), lua.pointer("rt")));
    EXPECT_EQ(count(bound), 1);
    ASSERT_EQ(run("V.SceneManager_registerRenderTexture(manager, rt); "
                  "V.SceneManager_UpdateVirtual(manager)"),
              "");
    EXPECT_EQ(count(bound), 2);

    // Deleting the scene (and with it its camera) leaves the render texture drawing nothing.
    ASSERT_EQ(run("V.delete_Scene(vs); V.SceneManager_UpdateVirtual(manager)"), "");
    EXPECT_EQ(eval("V.SceneRenderTexture_getTargetScene(rt)"), "nil");
    EXPECT_EQ(eval("V.SceneRenderTexture_getTargetCamera(rt)"), "nil");
    EXPECT_EQ(count(bound), 2);
    renderer.destroyed.clear();
    ASSERT_EQ(run("V.delete_SceneRenderTexture(rt)"), "");
    EXPECT_FALSE(listed(manager()->getRenderTextures(), lua.pointer("rt")));
    EXPECT_EQ(renderer.destroyed.size(), 4u);

    // A side of no length makes no textures.
    logged.take();
    ASSERT_EQ(run("vs = V.Scene(); empty = V.SceneRenderTexture(vs, V.Scene_getDefaultCamera(vs), "
                  "0, 32)"),
              "");
    EXPECT_EQ(logged.take(), "SceneRenderTexture: no textures for a size of 0 x 32\n");
    for (const char* getter :
         {"getTargetTexture", "getFilterColorBufferTexture", "getFilterZBufferTexture"})
        EXPECT_EQ(eval(std::string("V.SceneRenderTexture_") + getter + "(empty)"), "nil") << getter;
    EXPECT_EQ(run("V.SceneManager_UpdateVirtual(manager); V.delete_SceneRenderTexture(empty); "
                  "V.delete_Scene(vs)"),
              "");
}

// A manager a script makes draws the scenes added to it and deletes them when it goes, which
// takes them out of the hub's manager too.
TEST_F(SceneRows, AScriptsOwnManagerDrawsAndDeletesItsScenes) {
    auto* scene = new LoggedScene(&renderer, "mine");
    lua.setPointer("s", static_cast<Scene*>(scene));
    ASSERT_EQ(run("m = V.SceneManager(); V.SceneManager_addScene(m, s); V.SceneManager_Update(m)"),
              "");
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"loadIdentity", "update mine", "render mine null"}));
    ASSERT_TRUE(listed(manager()->getScenes(), scene));
    logged.take();
    ASSERT_EQ(run("V.delete_SceneManager(m)"), "");
    EXPECT_FALSE(listed(manager()->getScenes(), scene));
    EXPECT_EQ(logged.take(), "Cleaning scene...\nRemoving scene\n");
    // The hub's manager, asked to let a scene go, stops drawing it.
    ASSERT_EQ(run("s = V.Scene(); V.SceneManager_removeScene(manager, s)"), "");
    EXPECT_FALSE(listed(manager()->getScenes(), lua.pointer("s")));
    EXPECT_EQ(run("V.delete_Scene(s)"), "");
}

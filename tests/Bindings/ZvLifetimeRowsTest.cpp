// Objects a script deletes while others still borrow them, through the rows alone: a scene's
// active camera and a camera's own scene, a light's shadow camera, a particle emitter's scene
// or screen, the textures of a resource manager the script made, and a second sound manager
// (heard through the wave backend in a child). Whatever goes is followed at once by a new object of its kind, which
// the group's ASan options (no quarantine: freed memory is reused at once) usually put at the
// very address of the old one: a borrower that told liveness by address would take the
// newcomer for what it borrowed, and one that kept a freed pointer is reported.
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"
#include "screens/ZvScreen.h"

#include "Bindings/HubRowFixture.h"
#include "Bindings/SceneRowSupport.h"
#include "Support/ChildTests.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/NullRenderer.h"
#include "Support/PngSupport.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"
#include "Support/WavSupport.h"
#include "Support/WaveListening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

// Lua globals: `hub`, `filter` (a one-pass post-filter material), `up` and `zero` (vectors
// for the emitter constructors).
class LifetimeRows : public zvtest::HubRowFixture<zvtest::SceneRecordingRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        filter.addShader(&shader, new ShaderBinding(&shader));
        lua.setPointer("filter", &filter);
        ASSERT_EQ(run("up = V.Vector3(0, 1, 0); zero = V.Vector3(0, 0, 0)"), "");
    }
    void TearDown() override {
        EXPECT_EQ(run("V.delete_Vector3(up); V.delete_Vector3(zero)"), "");
        HubRowFixture::TearDown();
    }

    // The z of the last camera matrix a scene handed the renderer, from a frame started with
    // one at z = -1 (which stays when nothing is drawn through a camera).
    double cameraZAfterAFrame() {
        Matrix4 none;
        none.m[14] = -1;
        renderer.setCameraMatrix(none);
        EXPECT_EQ(run("V.CoreServices_Update(hub, 16)"), "");
        return renderer.getCameraMatrix().m[14];
    }

    zvtest::LogCapture logged; // the scenes' lines
    zvtest::PlainShader shader;
    Material filter{"filter"};
};

// Each case starts from `s`, a scene whose default camera stands at z = 7, and leaves what it
// made besides in globals its cleanup deletes after `s`.
TEST_F(LifetimeRows, AScenesCameraThatGoesLeavesItsOwnDefaultCamera) {
    const struct {
        const char* label;
        const char* script;
        const char* activeCamera; // Lua: what Scene_getActiveCamera(s) gives after the frame
        double cameraZ;           // of the frame's drawing
        const char* cleanup;
    } cases[] = {
        {"its active camera deleted",
         "c = V.Camera(s); V.Entity_setPosition(c, 0, 0, 3); V.Scene_setActiveCamera(s, c); "
         "V.delete_Camera(c); "
         "reborn = V.Camera(s); V.Entity_setPosition(reborn, 0, 0, 5)",
         "V.Scene_getDefaultCamera(s)", 7, "V.delete_Camera(reborn)"},
        {"another scene's default camera made active, that scene deleted",
         "o = V.Scene(); V.Scene_setActiveCamera(s, V.Scene_getDefaultCamera(o)); "
         "V.delete_Scene(o); "
         "reborn = V.Camera(s); V.Entity_setPosition(reborn, 0, 0, 5)",
         "V.Scene_getDefaultCamera(s)", 7, "V.delete_Camera(reborn)"},
        // A filtered camera draws its own scene; once that scene is gone it draws nothing,
        // even with a scene born where the old one was.
        {"the active camera's own scene deleted, its post-filter on",
         "p = V.Scene(); c = V.Camera(p); V.Camera_createPostFilter(c, filter); "
         "V.Scene_setActiveCamera(s, c); "
         "V.delete_Scene(p); reborn = V.Scene(); V.Scene_setEnabled(reborn, false)",
         "c", -1, "V.delete_Camera(c); V.delete_Scene(reborn)"},
        {"its default camera deleted by the script",
         "V.delete_Camera(V.Scene_getDefaultCamera(s)); reborn = V.Camera(s); "
         "V.Entity_setPosition(reborn, 0, 0, 5)",
         "nil", -1, "V.delete_Camera(reborn)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run("s = V.Scene(); V.Entity_setPosition(V.Scene_getDefaultCamera(s), 0, 0, 7)"),
                  "");
        ASSERT_EQ(run(c.script), "");
        EXPECT_EQ(cameraZAfterAFrame(), c.cameraZ);
        EXPECT_EQ(eval(std::string("V.Scene_getActiveCamera(s) == ") + c.activeCamera), "true");
        EXPECT_EQ(run(std::string("V.delete_Scene(s); ") + c.cleanup), "");
    }
}

// The scene or screen of an emitter's bodies deleted, owning them or not, and a new one made
// at once: whatever the emitter does next leaves the newcomer alone and touches no body the
// old one deleted.
TEST_F(LifetimeRows, AnEmitterWhoseSurfaceWentNeverTouchesItOrItsBodiesAgain) {
    const struct Surface {
        const char* emitter; // the class, and so the prefix of its rows
        const char* surface; // the surface's class
        const char* body;    // a class of entity the emitter's addParticleBody takes
        size_t (*entities)(void*);
    } surfaces[] = {
        {"SceneParticleEmitter", "Scene", "SceneEntity",
         [](void* s) { return size_t(static_cast<Scene*>(s)->getNumEntities()); }},
        {"ScreenParticleEmitter", "Screen", "ScreenEntity",
         [](void* s) { return static_cast<Screen*>(s)->children.size(); }},
    };
    // Lua with E for the emitter's class and B for the body's.
    const struct {
        const char* label;
        const char* script;
        bool sceneOnly;
    } actions[] = {
        {"a frame's step", "V.E_Update(e)", false},
        {"a body the script adds", "b = V.B(); V.E_addParticleBody(e, b)", false},
        {"every body respawned", "V.SceneParticleEmitter_respawnSceneParticles(e)", true},
        {"the emitter deleted", "V.delete_E(e); e = nil", false},
    };
    const auto fill = [](std::string text, const Surface& s) {
        for (size_t at; (at = text.find("V.E_")) != std::string::npos;)
            text.replace(at, 4, std::string("V.") + s.emitter + "_");
        for (size_t at; (at = text.find("delete_E(")) != std::string::npos;)
            text.replace(at, 9, std::string("delete_") + s.emitter + "(");
        for (size_t at; (at = text.find("V.B()")) != std::string::npos;)
            text.replace(at, 5, std::string("V.") + s.body + "()");
        return text;
    };
    for (const Surface& s : surfaces) {
        for (bool owns : {true, false}) {
            for (const auto& a : actions) {
                if (a.sceneOnly && std::string(s.surface) != "Scene") continue;
                SCOPED_TRACE(std::string(s.emitter) +
                             (owns ? ", owning its entities, " : ", not owning them, ") + a.label);
                const std::string surface(s.surface);
                ASSERT_EQ(
                    run("surface = V." + surface + "(); V." + surface +
                        "_set_ownsChildren(surface, " + (owns ? "true" : "false") + "); e = V." +
                        s.emitter + "('none', surface, 0, 0, 2, 3, up, zero, zero, zero)"),
                    "");
                ASSERT_EQ(run("V.delete_" + surface + "(surface); reborn = V." + surface + "()"),
                          "");
                const size_t born = s.entities(lua.pointer("reborn"));
                ASSERT_EQ(run(fill(a.script, s)), "");
                EXPECT_EQ(s.entities(lua.pointer("reborn")), born);
                EXPECT_EQ(run(fill("if e then V.delete_E(e) end; V.delete_", s) + surface +
                              "(reborn); if b then V.delete_" + s.body + "(b); b = nil end"),
                          "");
            }
        }
    }
}

// A spot light's shadow camera, reached as the light's child and deleted by the script (taken
// out of the light first or not), with a camera made at once after it: frames draw on, the
// light neither draws through the freed camera nor deletes it again, the newcomer outlives
// the light, and enabling shadows again gives the light a camera of its own.
TEST_F(LifetimeRows, AShadowCameraTheScriptDeletesIsNotDeletedAgainByItsLight) {
    const struct {
        const char* label;
        const char* script; // deletes `cam`, the light's one child
    } cases[] = {
        {"deleted while still the light's child", "V.delete_Camera(cam)"},
        {"taken out of the light, then deleted",
         "V.Entity_removeChild(l, cam); V.delete_Camera(cam)"},
    };
    // A frame's shadow passes: the scene draws into no other target.
    const auto shadowPasses = [&] {
        return std::count_if(renderer.log.begin(), renderer.log.end(), [](const std::string& line) {
            return line.rfind("bindFrameBufferTexture", 0) == 0;
        });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run("s = V.Scene(); l = V.SceneLight(1, s, 1, 1, 0, 0); "
                      "V.SceneLight_enableShadows(l, true, 32); "
                      "V.Scene_addLight(s, l); cam = V.Entity_getChildAtIndex(l, 0)"),
                  "");
        ASSERT_EQ(eval("V.Entity_getNumChildren(l)"), "1");
        ASSERT_EQ(run(c.script), "");
        ASSERT_EQ(run("reborn = V.Camera(s)"), "");
        const std::shared_ptr<const bool> rebornAlive = held<Camera>("reborn")->getAliveFlag();
        EXPECT_EQ(eval("V.Entity_getNumChildren(l)"), "0");
        renderer.log.clear();
        ASSERT_EQ(run("V.CoreServices_Update(hub, 16)"), "");
        EXPECT_EQ(shadowPasses(), 0);

        ASSERT_EQ(run("V.SceneLight_enableShadows(l, true)"), "");
        EXPECT_EQ(eval("V.Entity_getNumChildren(l)"), "1");
        EXPECT_EQ(eval("V.Entity_getChildAtIndex(l, 0) ~= reborn"), "true");
        renderer.log.clear();
        ASSERT_EQ(run("V.CoreServices_Update(hub, 16)"), "");
        EXPECT_EQ(shadowPasses(), 1);

        ASSERT_EQ(run("V.Scene_removeLight(s, l); V.delete_SceneLight(l)"), "");
        EXPECT_TRUE(*rebornAlive);
        EXPECT_EQ(run("V.delete_Camera(reborn); V.delete_Scene(s)"), "");
    }
}

// Textures from files need a renderer that makes them; a folder holds "a.png".
class TextureLifetimeRows : public zvtest::HubRowFixture<zvtest::TextureRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        zvtest::PngFixture png;
        png.width = png.height = 2;
        png.rows.assign(16, 200);
        dir.write("a.png", zvtest::writePng(png));
        ASSERT_EQ(run("mm = V.CoreServices_getMaterialManager(hub); folder = '" + dir.path() + "'"),
                  "");
    }

    static std::vector<Texture*> managed() {
        return CoreServices::getInstance()->getMaterialManager()->getTextures();
    }

    zvtest::LogCapture logged; // the folder's lines
    zvtest::TempDir dir;
};

// The manager's textures leave the material manager's list with it: a new texture made at
// once is listed once, lookups of the old name find nothing, and the file makes a new texture.
TEST_F(TextureLifetimeRows, TexturesOfADeletedResourceManagerAreNoLongerManaged) {
    const size_t before = managed().size();
    ASSERT_EQ(run("rm = V.ResourceManager(); V.ResourceManager_addDirResource(rm, folder)"), "");
    ASSERT_EQ(managed().size(), before + 1);
    EXPECT_EQ(eval("V.MaterialManager_getTextureByResourcePath(mm, 'a.png') == nil"), "false");

    ASSERT_EQ(
        run("V.delete_ResourceManager(rm); reborn = V.MaterialManager_createNewTexture(mm, 2, 2)"),
        "");
    Texture* reborn = static_cast<Texture*>(lua.pointer("reborn"));
    EXPECT_EQ(managed().size(), before + 1);
    const std::vector<Texture*> listed = managed();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), reborn), 1);
    EXPECT_EQ(eval("V.MaterialManager_getTextureByResourcePath(mm, 'a.png') == nil"), "true");
    ASSERT_EQ(run("V.MaterialManager_Update(mm, 16); t = "
                  "V.MaterialManager_createTextureFromFile(mm, folder .. '/a.png')"),
              "");
    EXPECT_EQ(eval("t ~= nil and t ~= reborn"), "true");
    EXPECT_EQ(managed().size(), before + 2);
    EXPECT_EQ(
        run("V.MaterialManager_deleteTexture(mm, t); V.MaterialManager_deleteTexture(mm, reborn)"),
        "");
}

// ---- Heard: a second sound manager, made and deleted by a script ----

TEST(LifetimeRowsListening, ASecondSoundManagerLeavesTheGamesSoundsPlaying) {
    zvtest::WaveOutput output(true);
    EXPECT_TRUE(output.runChild("LifetimeRowsHeard.*").passed());
}

// A looping tone plays while the script makes and deletes its own manager; it keeps sounding,
// then stops when asked, and a sound made afterwards plays: the game's context is still the
// current one throughout.
TEST(LifetimeRowsHeard, ALoopingToneGoesOnAndANewSoundPlaysAfterIt) {
    if (!zvtest::inTestChild()) GTEST_SKIP() << "runs in a listening child";
    constexpr size_t kToneFrames = 8820; // 0.2 s at 44.1 kHz
    constexpr size_t kSlack = 1024;      // the writer's block
    zvtest::TempDir dir;
    dir.write("low.wav", zvtest::canonicalWav(1, 44100, 16, zvtest::toneBytes(0.2, 440, 0.5)));
    dir.write("high.wav", zvtest::canonicalWav(1, 44100, 16, zvtest::toneBytes(0.2, 880, 0.5)));
    std::string refusal;
    size_t made = 0, kept = 0, stopped = 0; // where the recording stood at each step
    const auto frames = [] { return zvtest::readRecordedWav(zvtest::waveFile()).frames(); };
    const zvtest::RecordedWav w = zvtest::record([&] {
        zvtest::LogCapture logged;
        zvtest::NullRenderer renderer;
        zvtest::TestCore core; // the hub, and with it the device
        CoreServices::getInstance()->setRenderer(&renderer);
        zvtest::LuaState lua;
        ASSERT_EQ(lua.run("V = Vuzaruve; low = V.Sound('" + dir.file("low.wav") +
                          "'); V.Sound_Play(low, true)"),
                  "");
        zvtest::letPlay(0.1);
        logged.take();
        made = frames();
        ASSERT_EQ(lua.run("m = V.SoundManager(); V.delete_SoundManager(m)"), "");
        refusal = logged.take();
        zvtest::letPlay(0.3);
        kept = frames();
        ASSERT_EQ(lua.run("V.Sound_Stop(low)"), "");
        zvtest::letPlay(0.1);
        stopped = frames();
        ASSERT_EQ(lua.run("high = V.Sound('" + dir.file("high.wav") + "'); V.Sound_Play(high)"),
                  "");
        EXPECT_TRUE(
            zvtest::waitUntil([&] { return lua.eval("V.Sound_isPlaying(high)") == "false"; }));
        zvtest::letPlay(0.06);
        ASSERT_EQ(lua.run("V.delete_Sound(low); V.delete_Sound(high)"), "");
        CoreServices::getInstance()->setRenderer(nullptr);
    });
    EXPECT_EQ(refusal,
              "AL already initialized\nSoundManager: refused a second device while a context is "
              "current\n");
    ASSERT_TRUE(w.ok);
    ASSERT_LT(made + 2 * kSlack, kept);
    ASSERT_LT(kept, stopped);
    ASSERT_LT(stopped + kSlack, w.frames());
    const auto slice = [&](size_t from, size_t to) {
        return std::vector<double>(w.channel[0].begin() + long(from),
                                   w.channel[0].begin() + long(to));
    };
    const zvtest::Levels looping = zvtest::levelsOf(slice(made + kSlack, kept - kSlack), w.rate);
    // Loud from end to end: only a sample at a zero crossing may fall below the threshold.
    EXPECT_LE(looping.firstLoud, 2u);
    EXPECT_GE(looping.lastLoud + 3, kept - made - 2 * kSlack);
    EXPECT_NEAR(looping.hz, 440, 4.4);
    const zvtest::Levels after = zvtest::levelsOf(slice(stopped + kSlack, w.frames()), w.rate);
    EXPECT_NEAR(after.hz, 880, 8.8);
    EXPECT_NEAR(double(after.loudFrames()), double(kToneFrames), double(kSlack));
}

} // namespace

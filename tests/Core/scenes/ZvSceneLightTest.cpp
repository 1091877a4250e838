// Scene lights, headless: their defaults and the cone's cosine bound, colours, the shadow map
// and camera made once, refused map sizes, the depth pass as the renderer sees it (viewports,
// binding, the casters, the light's view-projection), the line a light writes when it goes
// and what it releases, and the lights a scene hands the renderer each frame
// (Support/MeshRecordingRenderer.h).
#include "scenes/ZvSceneLight.h"

#include "render/ZvCoreServices.h"
#include "render/ZvTexture.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"

#include "Support/LogCapture.h"
#include "Support/MeshRecordingRenderer.h"
#include "Support/SceneLogging.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::LoggedEntity;

namespace {

using Lines = std::vector<std::string>;

class SceneLightTest : public ::testing::Test {
protected:
    void SetUp() override { CoreServices::getInstance()->setRenderer(&renderer); }
    void TearDown() override { CoreServices::getInstance()->setRenderer(nullptr); }

    // Where `line` first stands in the renderer's log; the log's size when absent.
    size_t at(const std::string& line) const {
        return std::find(renderer.log.begin(), renderer.log.end(), line) - renderer.log.begin();
    }
    long count(const std::string& line) const {
        return std::count(renderer.log.begin(), renderer.log.end(), line);
    }

    zvtest::LogCapture logged;
    zvtest::MeshRecordingRenderer renderer{640, 480}; // outlives the hub (the core deletes it)
    zvtest::TestCore core{640, 480};
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
};

TEST_F(SceneLightTest, ANewLightHasItsDefaultsAndTheConesCosineBound) {
    SceneLight light(SceneLight::SPOT_LIGHT, scene.get(), 2, 1, 0.5, 0.25);
    EXPECT_EQ(light.getType(), 1);
    EXPECT_EQ(light.getLightType(), 1);
    EXPECT_EQ(light.getIntensity(), 2);
    EXPECT_EQ(light.getConstantAttenuation(), 1);
    EXPECT_EQ(light.getLinearAttenuation(), 0.5);
    EXPECT_EQ(light.getQuadraticAttenuation(), 0.25);
    for (const Color& c : {light.lightColor, light.specularLightColor}) {
        EXPECT_EQ(c.r, 1);
        EXPECT_EQ(c.g, 1);
        EXPECT_EQ(c.b, 1);
        EXPECT_EQ(c.a, 1);
    }
    EXPECT_EQ(light.getSpotlightCutoff(), 40);
    EXPECT_EQ(light.getSpotlightExponent(), 0.7640444436317502);
    EXPECT_EQ(light.getLightImportance(), 0);
    EXPECT_FALSE(light.areShadowsEnabled());
    EXPECT_EQ(light.getShadowMapFOV(), 60);
    EXPECT_EQ(light.getZBufferTexture(), nullptr);
    EXPECT_EQ(light.getShadowCamera(), nullptr);
    EXPECT_FALSE(light.depthWrite);
    // The bounds of a 0.1 box, whose corner lies sqrt(3) x 0.05 from the centre.
    EXPECT_NEAR(light.bBoxRadius, std::sqrt(3.0) * 0.05, 1e-7);
    EXPECT_NEAR(light.bBox.x, 0.1, 1e-12);
    EXPECT_NEAR(light.bBox.z, 0.1, 1e-12);

    // The formula for the stored default lands one unit in the last place away from it;
    // the conversion factor is not quite pi / 180.
    light.setSpotlightProperties(40, 0.1);
    EXPECT_NEAR(light.getSpotlightExponent(), 0.7640444436317502, 2e-16);
    light.setSpotlightProperties(60, 0);
    EXPECT_EQ(light.getSpotlightExponent(), 0.5000000010362841);
    EXPECT_EQ(light.getSpotlightCutoff(), 60);
}

TEST_F(SceneLightTest, TheLightColourSetsBothColoursButKeepsTheDiffuseAlpha) {
    SceneLight light(SceneLight::AREA_LIGHT, scene.get(), 1, 1, 0, 0);
    light.lightColor.a = 0.3;
    light.setLightColor(0.5, 0.25, 1);
    EXPECT_EQ(light.lightColor.r, 0.5);
    EXPECT_EQ(light.lightColor.g, 0.25);
    EXPECT_EQ(light.lightColor.b, 1);
    EXPECT_EQ(light.lightColor.a, 0.3);
    EXPECT_EQ(light.specularLightColor.r, 0.5);
    EXPECT_EQ(light.specularLightColor.g, 0.25);
    EXPECT_EQ(light.specularLightColor.b, 1);
    EXPECT_EQ(light.specularLightColor.a, 1);
    light.setSpecularLightColor(0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(light.specularLightColor.a, 0.4);
    EXPECT_EQ(light.lightColor.r, 0.5);
}

TEST_F(SceneLightTest, ShadowsMakeOneMapOfTheFirstSizeAndOneCameraChild) {
    SceneLight light(SceneLight::SPOT_LIGHT, scene.get(), 1, 1, 0, 0);
    light.enableShadows(true, 512.9);
    light.enableShadows(true, 1024);
    EXPECT_EQ(renderer.log, Lines{"createRenderTextures(512,512,0)"});
    Texture* map = light.getZBufferTexture();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getWidth(), 512);
    EXPECT_EQ(map->getHeight(), 512);
    ASSERT_EQ(light.getNumChildren(), 1u);
    Camera* camera = light.getShadowCamera();
    EXPECT_EQ(light.getChildAtIndex(0), camera);
    EXPECT_EQ(camera->getParentScene(), scene.get());
    EXPECT_TRUE(light.areShadowsEnabled());
    EXPECT_EQ(light.getShadowMapSize(), 1024);

    // The pass then runs at the later size, into the map of the first.
    renderer.log.clear();
    light.renderDepthMap(scene.get());
    EXPECT_EQ(count("viewport(1024,1024)"), 1);
    EXPECT_EQ(count("bindFrameBufferTexture t1"), 1);

    // Off keeps everything for the next time.
    light.enableShadows(false, 0);
    EXPECT_FALSE(light.areShadowsEnabled());
    EXPECT_EQ(light.getZBufferTexture(), map);
    EXPECT_EQ(light.getShadowCamera(), camera);
    EXPECT_EQ(light.getShadowMapSize(), 1024);
    light.enableShadows(true, 256);
    EXPECT_EQ(light.getZBufferTexture(), map);
    EXPECT_EQ(light.getNumChildren(), 1u);
}

TEST_F(SceneLightTest, AShadowMapSizeNoTextureCanHaveIsRefused) {
    const Number inf = std::numeric_limits<Number>::infinity();
    for (Number size : {0.0, -512.0, 0.5, std::numeric_limits<Number>::quiet_NaN(), 16385.0, inf}) {
        SCOPED_TRACE(size);
        SceneLight light(SceneLight::SPOT_LIGHT, scene.get(), 1, 1, 0, 0);
        renderer.log.clear();
        logged.take();
        light.enableShadows(true, size);
        EXPECT_NE(logged.take().find("Error: shadow map size"), std::string::npos);
        EXPECT_FALSE(light.areShadowsEnabled());
        EXPECT_EQ(light.getZBufferTexture(), nullptr);
        EXPECT_EQ(light.getShadowCamera(), nullptr);
        EXPECT_TRUE(renderer.log.empty());
    }

    // The renderer's own limit counts, and a refusal leaves working shadows as they were.
    SceneLight light(SceneLight::SPOT_LIGHT, scene.get(), 1, 1, 0, 0);
    light.enableShadows(true, 16384);
    EXPECT_TRUE(light.areShadowsEnabled());
    renderer.maxTextureSize = 256;
    light.enableShadows(true, 512);
    EXPECT_TRUE(light.areShadowsEnabled());
    EXPECT_EQ(light.getShadowMapSize(), 16384);
}

TEST_F(SceneLightTest, TheDepthPassDrawsTheCastersIntoTheMapAndGivesTheViewportBack) {
    LoggedEntity caster(&renderer, "caster"), ghost(&renderer, "ghost");
    ghost.castShadows = false;
    scene->addEntity(&caster);
    scene->addEntity(&ghost);
    SceneLight light(SceneLight::SPOT_LIGHT, scene.get(), 1, 1, 0, 0);
    light.setPosition(0, 5, 0);
    light.setPitch(-90);
    light.updateEntityMatrix();

    // Nothing to render with before shadows were enabled.
    light.renderDepthMap(scene.get());
    EXPECT_TRUE(renderer.log.empty());

    light.enableShadows(true, 256);
    light.setShadowMapFOV(50);
    struct Case {
        const char* what;
        int width, height; // the viewport in force before the pass
    };
    for (const Case& c : {Case{"window pass", 640, 480}, Case{"render-texture pass", 64, 32}}) {
        SCOPED_TRACE(c.what);
        renderer.setViewportSizeAndFOV(c.width, c.height, 70);
        renderer.log.clear();
        renderer.matrixStack.clear();
        light.renderDepthMap(scene.get());
        const std::string restored =
            "viewport(" + std::to_string(c.width) + "," + std::to_string(c.height) + ")";
        EXPECT_EQ(
            renderer.log,
            (Lines{"pushMatrix", "loadIdentity", "viewport(256,256)", "bindFrameBufferTexture t1",
                   "cullFrontFaces(1)", "multModelviewMatrix", "setTexture", "draw caster",
                   "cullFrontFaces(0)", "unbindFramebuffers", "popMatrix", restored}));
        EXPECT_EQ(renderer.fov, 45);
        EXPECT_TRUE(renderer.matrixStack.empty());
    }

    // The light's view-projection: its camera's view (looking down from 5 units up), then
    // the shadow pass's projection.
    Matrix4 view;
    view.m[5] = 0, view.m[6] = 1, view.m[9] = -1, view.m[10] = 0, view.m[14] = -5;
    const Matrix4 expected = view * zvtest::perspective(50, 256, 256);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(light.getLightViewMatrix().m[i], expected.m[i], 1e-6) << i;
    EXPECT_NEAR(caster.drawnUnder.m[14], -5, 1e-12);
    scene->removeEntity(&caster);
    scene->removeEntity(&ghost);
}

// A light made and deleted on every visit of a room must not leave megabytes behind each time.
TEST_F(SceneLightTest, ADestroyedLightSaysSoAndTakesItsMapAndCameraAlong) {
    auto light = std::make_unique<SceneLight>(SceneLight::SPOT_LIGHT, scene.get(), 1, 1, 0, 0);
    light->enableShadows(true, 64);
    light->enableShadows(false, 0); // switched off, it still holds both
    const std::shared_ptr<const bool> cameraAlive = light->getShadowCamera()->getAliveFlag();
    renderer.log.clear();
    zvtest::CapturedFd out(1);
    light.reset();
    EXPECT_EQ(out.text(), "Destroying scene light...\n");
    EXPECT_EQ(renderer.log, Lines{"destroyTexture t1"});
    EXPECT_FALSE(*cameraAlive);

    // Without shadows there is nothing to release.
    light = std::make_unique<SceneLight>(SceneLight::SPOT_LIGHT, scene.get(), 1, 1, 0, 0);
    light.reset();
    EXPECT_EQ(renderer.log, Lines{"destroyTexture t1"});
}

TEST_F(SceneLightTest, EveryFrameTheEnabledLightsReachTheRendererWithTheirShadows) {
    LoggedEntity drawn(&renderer, "drawn");
    SceneEntity holder;
    holder.setPosition(0, 5, 0);
    SceneLight off(SceneLight::SPOT_LIGHT, scene.get(), 1, 1, 0, 0);
    SceneLight area(SceneLight::AREA_LIGHT, scene.get(), 0.5, 1, 0.1, 0.01);
    SceneLight spot(SceneLight::SPOT_LIGHT, scene.get(), 2, 1, 0, 0);
    off.enabled = false;
    area.enableShadows(true, 64); // an area light renders no shadow map
    area.setYaw(90);
    area.setLightImportance(3);
    area.setPosition(1, 2, 3);
    area.lightColor = Color(0.25, 0.5, 0.75, 1.0);
    spot.enableShadows(true, 128);
    spot.setSpotlightProperties(30, 1);
    spot.setPosition(1, 0, 0);
    spot.setPitch(-90);
    holder.addChild(&spot);
    scene->addEntity(&drawn);
    for (SceneLight* light : {&off, &area, &spot}) scene->addLight(light);
    EXPECT_EQ(scene->getNumLights(), 3);
    EXPECT_EQ(scene->getNumEntities(), 4);
    EXPECT_EQ(spot.renderer, &renderer);
    holder.updateEntityMatrix(); // the holder is in no scene; the scene updates the rest

    renderer.log.clear();
    scene->Render(nullptr);
    // One shadow pass, for the spot light, after the ambient colour and before the view.
    EXPECT_EQ(count("bindFrameBufferTexture t2"), 1);
    EXPECT_EQ(count("bindFrameBufferTexture t1"), 0);
    EXPECT_LT(at("setAmbientColor(0,0,0)"), at("bindFrameBufferTexture t2"));
    EXPECT_LT(at("bindFrameBufferTexture t2"), at("draw drawn"));

    ASSERT_EQ(renderer.lights.size(), 2u);
    const LightInfo& a = renderer.lights[0];
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.lightImportance, 3);
    EXPECT_EQ(a.position.x, 1);
    EXPECT_EQ(a.position.z, 3);
    EXPECT_NEAR(a.dir.x, -1, 1e-7); // turned towards -x
    EXPECT_NEAR(a.dir.z, 0, 1e-7);
    EXPECT_EQ(a.color.y, 0.5);
    EXPECT_EQ(a.intensity, 0.5);
    EXPECT_EQ(a.linearAttenuation, 0.1);
    EXPECT_EQ(a.quadraticAttenuation, 0.01);
    EXPECT_TRUE(a.shadowsEnabled);
    EXPECT_EQ(a.shadowMapTexture, nullptr);
    for (int i = 0; i < 16; i++) EXPECT_EQ(a.textureMatrix.m[i], i % 5 == 0 ? 1 : 0) << i;

    const LightInfo& s = renderer.lights[1];
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.position.x, 1); // its own position placed by the holder's
    EXPECT_EQ(s.position.y, 5);
    EXPECT_NEAR(s.dir.y, -1, 1e-7);
    EXPECT_EQ(s.spotlightCutoff, 30);
    EXPECT_EQ(s.spotlightExponent, spot.getSpotlightExponent());
    EXPECT_EQ(s.intensity, 2);
    EXPECT_EQ(s.shadowMapTexture, spot.getZBufferTexture());
    // From the light's view-projection (-1..1) into the map's coordinates (0..1).
    Matrix4 bias;
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5;
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5;
    const Matrix4 expected = spot.getLightViewMatrix() * bias;
    for (int i = 0; i < 16; i++) EXPECT_EQ(s.textureMatrix.m[i], expected.m[i]) << i;
    EXPECT_EQ(renderer.getNumSpotLights(), 1);
    EXPECT_EQ(renderer.getNumAreaLights(), 1);

    // Leaving the scene takes a light off both lists.
    scene->removeLight(&spot);
    scene->removeLight(&spot);
    scene->addLight(nullptr);
    EXPECT_EQ(scene->getNumLights(), 2);
    EXPECT_EQ(scene->getNumEntities(), 3);
    scene->Render(nullptr);
    EXPECT_EQ(renderer.lights.size(), 1u);
    holder.removeChild(&spot);
    scene.reset();
}

// A spot light that an entity its shadow pass draws takes out of the scene finishes its turn:
// it still lights that frame, as one taken out after the pass would; the next frame it is
// gone. One deleted there lights nothing, and nothing of it is read again (freed memory is
// reused at once in the lifetime groups).
TEST_F(SceneLightTest, ALightTakenOutDuringItsOwnShadowPassStillLightsThatFrame) {
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "deleted" : "taken out");
        auto* spot = new SceneLight(SceneLight::SPOT_LIGHT, scene.get(), 2, 1, 0, 0);
        spot->enableShadows(true, 64);
        SceneLight other(SceneLight::AREA_LIGHT, scene.get(), 1, 1, 0, 0);
        // Drawn in the shadow pass and again in the frame: the first draw takes the light.
        struct Taker : LoggedEntity {
            using LoggedEntity::LoggedEntity;
            void transformAndRender() override {
                LoggedEntity::transformAndRender();
                if (!light) return;
                if (remove) scene->removeLight(light);
                else delete light;
                light = nullptr;
            }
            Scene* scene = nullptr;
            SceneLight* light = nullptr;
            bool remove = true;
        } taker(&renderer, "taker");
        taker.scene = scene.get();
        taker.light = spot;
        taker.remove = !deleting;
        scene->addEntity(&taker);
        scene->addLight(spot);
        scene->addLight(&other);
        renderer.lights.clear();
        scene->Render(nullptr);
        EXPECT_EQ(renderer.lights.size(), deleting ? 1u : 2u);
        renderer.lights.clear();
        scene->Render(nullptr);
        EXPECT_EQ(renderer.lights.size(), 1u);
        scene->removeLight(&other);
        scene->removeEntity(&taker);
        if (!deleting) delete spot;
    }
}

TEST_F(SceneLightTest, ADeletedLightLeavesTheListsOfEveryScene) {
    Scene other(true);
    auto* a = new SceneLight(SceneLight::AREA_LIGHT, scene.get(), 1, 1, 0, 0);
    auto* b = new SceneLight(SceneLight::AREA_LIGHT, scene.get(), 2, 1, 0, 0);
    auto* c = new SceneLight(SceneLight::AREA_LIGHT, scene.get(), 3, 1, 0, 0);
    for (SceneLight* light : {a, b, c}) scene->addLight(light);
    other.addLight(b);
    other.addLight(b); // listed twice in one scene: both go
    delete b;
    // Born where b was, perhaps: listed only by the other scene.
    auto* reborn = new SceneLight(SceneLight::AREA_LIGHT, scene.get(), 4, 1, 0, 0);
    other.addLight(reborn);
    ASSERT_EQ(scene->getNumLights(), 2);
    EXPECT_EQ(scene->getLight(0), a);
    EXPECT_EQ(scene->getLight(1), c);
    EXPECT_EQ(scene->getNumEntities(), 2);
    EXPECT_EQ(other.getLight(0), reborn);
    EXPECT_EQ(other.getNumLights(), 1);
    EXPECT_EQ(other.getNumEntities(), 1);

    delete a;
    EXPECT_EQ(scene->getNearestLight(Vector3()), c);
    renderer.log.clear();
    scene->Render(nullptr);
    ASSERT_EQ(renderer.lights.size(), 1u);
    EXPECT_EQ(renderer.lights[0].intensity, 3);
    delete c;
    delete reborn;
    EXPECT_EQ(scene->getNumLights(), 0);
    EXPECT_EQ(other.getNumLights(), 0);
    EXPECT_EQ(scene->getNearestLight(Vector3()), nullptr);
}

} // namespace

// Cameras, headless (Support/SceneRecordingRenderer.h): the view handed to the renderer, the
// frustum planes of a known perspective and the sphere test against them, culling in the
// scene's pass, and the post-filter: its bindings, its textures, and the calls drawFilter makes
// for the window and for a target texture.
#include "scenes/ZvCamera.h"

#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "scenes/ZvScene.h"

#include "Support/LogCapture.h"
#include "Support/SceneLogging.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/TestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::LoggedEntity;
using zvtest::LoggedScene;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A binding that keeps its texture inputs by name, as a shader module's would.
class NamedInputs : public ShaderBinding {
public:
    explicit NamedInputs(Shader* shader) : ShaderBinding(shader) {}
    void clearTexture(const String& name) override { textures.erase(name.contents); }
    void addTexture(const String& name, Texture* texture) override {
        textures[name.contents] = texture;
    }
    bool has(const std::string& name) const { return textures.count(name) != 0; }
    Texture* at(const std::string& name) const {
        auto it = textures.find(name);
        return it == textures.end() ? nullptr : it->second;
    }
    std::map<std::string, Texture*> textures;
};

class InputsShader : public Shader {
public:
    InputsShader() : Shader(MODULE_SHADER) {}
    ShaderBinding* createBinding() override { return new NamedInputs(this); }
};

NamedInputs* inputs(ShaderBinding* binding) { return dynamic_cast<NamedInputs*>(binding); }

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { CoreServices::getInstance()->setRenderer(&renderer); }

    // A filter material of `passes` shaders, each pass with its own (empty) material binding;
    // kept by the test, or by the resource manager under its name when `registered`.
    Material* filterMaterial(int passes, const char* name = "filter", bool registered = false) {
        auto* material = new Material(name);
        for (int i = 0; i < passes; i++) {
            shaders.push_back(std::make_unique<InputsShader>());
            material->addShader(shaders.back().get(), new ShaderBinding(shaders.back().get()));
        }
        if (registered) {
            material->setResourceName(name);
            CoreServices::getInstance()->getResourceManager()->addResource(material);
        } else {
            materials.emplace_back(material);
        }
        return material;
    }

    zvtest::LogCapture logged;
    zvtest::SceneRecordingRenderer renderer; // 640 x 480, outlives the hub
    std::vector<std::unique_ptr<InputsShader>> shaders;
    std::vector<std::unique_ptr<Material>> materials;
    zvtest::TestCore core;
};

// ---- View ------------------------------------------------------------------------------------

TEST_F(CameraTest, TheFieldOfViewReachesTheRendererOnlyOnceSet) {
    Scene scene;
    Camera* camera = scene.getDefaultCamera();
    EXPECT_EQ(camera->getFOV(), 45);
    renderer.setFOV(30);
    renderer.log.clear();
    scene.Render(nullptr);
    EXPECT_EQ(renderer.fov, 30);
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "viewport(640,480)"), 0);

    // Set to the value it reported all along, it is handed over on every pass from then on.
    camera->setFOV(45);
    for (int pass = 0; pass < 2; pass++) {
        renderer.fov = 30;
        renderer.log.clear();
        scene.Render(nullptr);
        EXPECT_EQ(renderer.fov, 45);
        EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "viewport(640,480)"), 1);
    }
}

TEST_F(CameraTest, TheViewIsTheInverseOfTheWorldMatrixAlsoUnderAParent) {
    Scene scene;
    SceneEntity rig;
    rig.setPosition(10, 0, 0);
    rig.Yaw(90);
    rig.rebuildTransformMatrix();
    Camera camera(&scene);
    rig.addChild(&camera);
    camera.setPosition(0, 2, 5);
    camera.Pitch(-20); // left dirty: the transform rebuilds it
    camera.setExposureLevel(2);
    renderer.loadIdentity();
    camera.doCameraTransform();

    const Matrix4 world = camera.getConcatenatedMatrix();
    const Matrix4 view = world.inverse();
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(renderer.cameraMatrix.m[i], world.m[i]) << i;
        EXPECT_NEAR(renderer.getModelviewMatrix().m[i], view.m[i], 1e-12) << i;
    }
    // The camera stands where its parent's world matrix puts its own position.
    const Vector3 placed = rig.getConcatenatedMatrix() * Vector3(0, 2, 5);
    EXPECT_NEAR(world.m[12], placed.x, 1e-12);
    EXPECT_NEAR(world.m[13], placed.y, 1e-12);
    EXPECT_NEAR(world.m[14], placed.z, 1e-12);
    EXPECT_GT(std::fabs(placed.x - 10), 4); // the parent's turn did move it
    EXPECT_EQ(renderer.exposureLevel, 2);
}

// ---- Frustum ---------------------------------------------------------------------------------

// The default camera at z = 5 looking down -z through the renderer's 640 x 480 perspective at
// 45 degrees, its planes built as the scene's pass builds them.
class Frustum : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        scene = std::make_unique<Scene>();
        camera = scene->getDefaultCamera();
        camera->setPosition(0, 0, 5);
        renderer.loadIdentity();
        camera->doCameraTransform();
        camera->buildFrustrumPlanes();
    }
    void TearDown() override { scene.reset(); }

    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;
};

TEST_F(Frustum, PlanesAreTheFrustumsSidesWithUnitNormals) {
    // Half-angles: 22.5 degrees vertically, horizontally the one whose tangent is the aspect
    // times that of the vertical one. Each plane's inside half has positive distances.
    const double ty = std::tan(22.5 * M_PI / 180);
    const double tx = ty * static_cast<float>(640.0 / 480.0);
    const double sy = ty / std::sqrt(1 + ty * ty), cy = 1 / std::sqrt(1 + ty * ty);
    const double sx = tx / std::sqrt(1 + tx * tx), cx = 1 / std::sqrt(1 + tx * tx);
    const double nearPlane = static_cast<float>(0.1), farPlane = 100;
    const double expected[6][4] = {
        {-cx, 0, -sx, 5 * sx},     // right
        {cx, 0, -sx, 5 * sx},      // left
        {0, cy, -sy, 5 * sy},      // bottom
        {0, -cy, -sy, 5 * sy},     // top
        {0, 0, 1, farPlane - 5},   // far
        {0, 0, -1, 5 - nearPlane}, // near
    };
    for (int p = 0; p < 6; p++) {
        for (int k = 0; k < 4; k++) {
            EXPECT_NEAR(camera->getFrustumPlane(p)[k], expected[p][k], 1e-6)
                << "plane " << p << " element " << k;
        }
    }
}

TEST_F(Frustum, ASphereIsOutsideOnlyWhenWhollyBeyondOnePlane) {
    struct Case {
        const char* what;
        Vector3 centre;
        double radius;
        bool inside;
    };
    const Case cases[] = {
        {"at the origin", Vector3(0, 0, 0), 1, true},
        {"beyond the right side", Vector3(5, 0, 0), 1, false},
        {"beyond the left side", Vector3(-5, 0, 0), 1, false},
        {"below", Vector3(0, -4, 0), 1, false},
        {"above", Vector3(0, 4, 0), 1, false},
        {"beyond the far plane", Vector3(0, 0, -97), 1, false},
        {"behind the camera", Vector3(0, 0, 6), 0.5, false},
        {"centre outside, within the radius", Vector3(3.0, 0, 0), 1, true},
        {"a radius that is not a number", Vector3(500, 0, 0), kNaN, true},
        {"a centre that is not a number", Vector3(kNaN, 0, 0), 1, true},
        {"a negative radius inside", Vector3(0, 0, 0), -0.5, true},
        {"a negative radius near a side", Vector3(2.3, 0, 0), -0.5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camera->isSphereInFrustrum(c.centre, c.radius), c.inside) << c.what;
    }

    // Touching the right plane from outside exactly (s = -radius) counts as outside; the
    // smallest larger radius reaches in.
    const Number* right = camera->getFrustumPlane(Camera::PLANE_RIGHT);
    const Vector3 centre(3.5, 0.25, 0);
    const double s = right[0] * centre.x + right[1] * centre.y + right[2] * centre.z + right[3];
    ASSERT_LT(s, 0);
    EXPECT_FALSE(camera->isSphereInFrustrum(centre, -s));
    EXPECT_TRUE(camera->isSphereInFrustrum(centre, std::nextafter(-s, 1e9)));
}

TEST_F(Frustum, TheScenesPassCullsByTheEntitysOwnPositionAndPositiveRadiusOnly) {
    struct Case {
        const char* name;
        Vector3 position;
        double radius;
        bool drawn;
    };
    const Case cases[] = {
        {"centre", Vector3(0, 0, 0), 1, true},
        {"behind", Vector3(0, 0, 10), 1, false},
        {"behind-without-bounds", Vector3(0, 0, 10), 0, true},
        {"behind-negative", Vector3(0, 0, 10), -1, true},
        {"behind-nan", Vector3(0, 0, 10), kNaN, true},
        {"right", Vector3(20, 0, 0), 1, false},
    };
    std::vector<std::unique_ptr<LoggedEntity>> entities;
    for (const Case& c : cases) {
        entities.push_back(std::make_unique<LoggedEntity>(&renderer, c.name));
        entities.back()->setPosition(c.position);
        entities.back()->setBBoxRadius(c.radius);
        scene->addEntity(entities.back().get());
    }
    // A parent outside the scene moves its child into view; the child's own position, which
    // alone is tested, lies far to the left.
    SceneEntity parent;
    parent.setPosition(20, 0, 0);
    LoggedEntity child(&renderer, "moved-child");
    parent.addChild(&child);
    child.setPosition(-20, 0, 0);
    child.setBBoxRadius(1);
    scene->addEntity(&child);

    renderer.loadIdentity(); // as the scene manager does before every scene
    renderer.log.clear();
    scene->Render(nullptr);
    for (const Case& c : cases) {
        const bool drawn = std::count(renderer.log.begin(), renderer.log.end(),
                                      std::string("draw ") + c.name) == 1;
        EXPECT_EQ(drawn, c.drawn) << c.name;
    }
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "draw moved-child"), 0);
    EXPECT_FALSE(camera->canSee(&child));
    EXPECT_TRUE(camera->canSee(entities[0].get()));
    EXPECT_FALSE(camera->canSee(nullptr));
    child.setBBoxRadius(0);
    renderer.loadIdentity();
    renderer.log.clear();
    scene->Render(nullptr);
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "draw moved-child"), 1);
}

// ---- Post-filter -----------------------------------------------------------------------------

TEST_F(CameraTest, AFilterOfThreeShadersGetsThreeBindingsWithTheScreenInputsOnTheFirst) {
    core.setSurfaceSize(800, 600); // the scene textures follow the core, not the renderer
    Material* three = filterMaterial(3);
    Scene scene;
    Camera* camera = scene.getDefaultCamera();
    renderer.log.clear();
    camera->createPostFilter(three);
    EXPECT_EQ(renderer.log, std::vector<std::string>{"createRenderTextures(800,600,0)"});
    ASSERT_TRUE(camera->hasFilterShader());
    EXPECT_EQ(camera->getScreenShaderMaterial(), three);

    const std::vector<ShaderBinding*>& bindings = camera->getFilterBindings();
    ASSERT_EQ(bindings.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        NamedInputs* b = inputs(bindings[i]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->shader.get(), three->getShader(i));
        EXPECT_EQ(b->has("screenColorBuffer"), i == 0);
        EXPECT_EQ(b->has("screenDepthBuffer"), i == 0);
        LocalShaderParam* exposure = b->getLocalParamByName("exposure");
        ASSERT_NE(exposure, nullptr);
        // By address: what the shader reads follows the camera's exposure.
        camera->setExposureLevel(0.25 * (i + 1));
        EXPECT_EQ(*static_cast<Number*>(exposure->data), 0.25 * (i + 1));
    }
    EXPECT_EQ(inputs(bindings[0])->at("screenColorBuffer"), camera->getSceneColorTexture());
    EXPECT_EQ(inputs(bindings[0])->at("screenDepthBuffer"), camera->getSceneDepthTexture());
    EXPECT_NE(camera->getSceneColorTexture(), camera->getSceneDepthTexture());

    // The light's depth texture replaces the one before it on every binding.
    Texture* first = camera->getSceneDepthTexture();
    Texture* second = camera->getSceneColorTexture();
    camera->setLightDepthTexture(first);
    camera->setLightDepthTexture(second);
    for (ShaderBinding* b : bindings) EXPECT_EQ(inputs(b)->at("ZvLight0ZBuffer"), second);
}

TEST_F(CameraTest, ANewFilterReplacesTheBindingsAndKeepsTheTextures) {
    Material* two = filterMaterial(2, "two");
    Material* one = filterMaterial(1, "one");
    two->fp16RenderTargets = true;
    Camera camera(nullptr);
    renderer.log.clear();
    camera.createPostFilter(two);
    EXPECT_EQ(renderer.log, std::vector<std::string>{"createRenderTextures(640,480,1)"});
    Texture* colour = camera.getSceneColorTexture();
    camera.removePostFilter();
    EXPECT_FALSE(camera.hasFilterShader());
    EXPECT_EQ(camera.getScreenShaderMaterial(), nullptr);
    EXPECT_EQ(camera.getFilterBindings().size(), 2u); // kept for the next filter

    // The new filter's single pass must run with its own binding, not the old first one.
    renderer.log.clear();
    camera.createPostFilter(one);
    EXPECT_TRUE(renderer.log.empty()); // the scene textures are made once
    EXPECT_EQ(camera.getSceneColorTexture(), colour);
    ASSERT_EQ(camera.getFilterBindings().size(), 1u);
    EXPECT_EQ(camera.getFilterBindings()[0]->shader.get(), one->getShader(0));
    EXPECT_EQ(inputs(camera.getFilterBindings()[0])->at("screenColorBuffer"), colour);
}

TEST_F(CameraTest, FiltersThatCannotBeFoundOrHaveNoShaderChangeNothing) {
    Material* none = filterMaterial(0, "none", true);
    Camera camera(nullptr);
    camera.createPostFilter(nullptr);
    camera.createPostFilter(none);
    camera.setPostFilter("none");
    camera.setPostFilter("nope");
    camera.setPostFilter("");
    EXPECT_FALSE(camera.hasFilterShader());
    EXPECT_EQ(camera.getScreenShaderMaterial(), nullptr);
    EXPECT_TRUE(camera.getFilterBindings().empty());
    EXPECT_EQ(camera.getSceneColorTexture(), nullptr);
    camera.removePostFilter();
    EXPECT_FALSE(camera.hasFilterShader());
}

TEST_F(CameraTest, AFilterFoundByNameIsMadeAndTheCameraFreesWhatItMade) {
    Material* named = filterMaterial(1, "named", true);
    auto* camera = new Camera(nullptr);
    camera->setPostFilter("named");
    ASSERT_TRUE(camera->hasFilterShader());
    EXPECT_EQ(camera->getScreenShaderMaterial(), named);
    Texture* colour = camera->getSceneColorTexture();
    Texture* depth = camera->getSceneDepthTexture();
    renderer.destroyed.clear();
    delete camera; // the bindings go with it (the leak check would see them)
    EXPECT_EQ(renderer.destroyed, (std::vector<Texture*>{colour, depth}));
}

// drawFilter as the renderer sees it: a two-pass filter whose first pass draws into a 32 x 16
// target of its material, for the window and for a render texture's buffers.
class DrawFilter : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        filter = filterMaterial(2);
        renderer.createRenderTextures(&mid, nullptr, 32, 16, false);
        renderer.name(mid, "mid");
        auto* out = new RenderTargetBinding();
        out->texture = Watched<Texture>(mid);
        out->width = 32.5; // fractions are dropped for the viewport only
        out->height = 16;
        {
            zvtest::LogCapture quiet; // the binding's "Adding out target binding" line
            filter->getShaderBinding(0)->addRenderTargetBinding(out);
        }
        scene = std::make_unique<LoggedScene>(&renderer, "world");
        camera = scene->getDefaultCamera();
        camera->createPostFilter(filter);
        renderer.name(camera->getSceneColorTexture(), "sceneColour");
        renderer.name(camera->getSceneDepthTexture(), "sceneDepth");
        renderer.createRenderTextures(&target, &targetDepth, 64, 32, false);
        renderer.createRenderTextures(&colorBuffer, &depthBuffer, 64, 32, true);
        renderer.name(target, "target");
        renderer.name(colorBuffer, "colorBuffer");
        renderer.log.clear();
    }
    void TearDown() override { scene.reset(); }

    Material* filter = nullptr;
    std::unique_ptr<LoggedScene> scene;
    Camera* camera = nullptr;
    Texture* mid = nullptr;
    Texture* target = nullptr;
    Texture* targetDepth = nullptr;
    Texture* colorBuffer = nullptr;
    Texture* depthBuffer = nullptr;
};

TEST_F(DrawFilter, OntoTheWindow) {
    camera->drawFilter(nullptr, 0, 0, nullptr, nullptr);
    EXPECT_EQ(
        renderer.log,
        (std::vector<std::string>{
            "viewport(640,480)", "bindFrameBufferTexture sceneColour", "render world own",
            "unbindFramebuffers", "applyMaterial(0)", "viewport(32,16)",
            "bindFrameBufferTexture mid", "drawScreenQuad(32.5,16)", "unbindFramebuffers",
            "clearShader", "loadIdentity", "applyMaterial(1)", "viewport(640,480)", "clearScreen",
            "loadIdentity", "drawScreenQuad(640,480)", "clearShader", "loadIdentity"}));
    NamedInputs* first = inputs(camera->getFilterBindings()[0]);
    EXPECT_EQ(first->at("screenColorBuffer"), camera->getSceneColorTexture());
    EXPECT_EQ(first->at("screenDepthBuffer"), camera->getSceneDepthTexture());
    ASSERT_EQ(renderer.applied.size(), 2u);
    for (unsigned int i = 0; i < 2; i++) {
        EXPECT_EQ(renderer.applied[i].material, filter);
        EXPECT_EQ(renderer.applied[i].binding, camera->getFilterBindings()[i]);
        EXPECT_EQ(renderer.applied[i].pass, i);
    }
}

TEST_F(DrawFilter, IntoATargetTexture) {
    camera->drawFilter(target, 64.9, 32, colorBuffer, depthBuffer);
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"viewport(64,32)",
                                                      "bindFrameBufferTexture colorBuffer",
                                                      "render world own",
                                                      "unbindFramebuffers",
                                                      "applyMaterial(0)",
                                                      "viewport(32,16)",
                                                      "bindFrameBufferTexture mid",
                                                      "drawScreenQuad(32.5,16)",
                                                      "unbindFramebuffers",
                                                      "clearShader",
                                                      "loadIdentity",
                                                      "applyMaterial(1)",
                                                      "viewport(64,32)",
                                                      "bindFrameBufferTexture target",
                                                      "clearScreen",
                                                      "loadIdentity",
                                                      "drawScreenQuad(64.9,32)",
                                                      "unbindFramebuffers",
                                                      "clearShader",
                                                      "loadIdentity"}));
    NamedInputs* first = inputs(camera->getFilterBindings()[0]);
    EXPECT_EQ(first->at("screenColorBuffer"), colorBuffer);
    EXPECT_EQ(first->at("screenDepthBuffer"), depthBuffer);

    // The window's own inputs come back for the next window pass.
    camera->drawFilter(nullptr, 0, 0, nullptr, nullptr);
    EXPECT_EQ(first->at("screenColorBuffer"), camera->getSceneColorTexture());
}

// A fixed-function binding drops nothing on clearTexture, so the frames' inputs must not pile
// up in it: after many frames, onto the window and into a target, each texture is listed once
// and the scene's own colour is still the one drawn.
TEST_F(CameraTest, AFixedFunctionFiltersInputsDoNotGrowWithTheFrames) {
    Material fixed("fixed");
    auto* shader = new FixedShader();
    fixed.adoptShader(shader);
    fixed.addShader(shader, shader->createBinding());
    LoggedScene scene(&renderer, "world");
    Camera* camera = scene.getDefaultCamera();
    camera->createPostFilter(&fixed);
    Texture *target = nullptr, *targetDepth = nullptr, *colour = nullptr, *depth = nullptr;
    renderer.createRenderTextures(&target, &targetDepth, 64, 32, false);
    renderer.createRenderTextures(&colour, &depth, 64, 32, true);
    for (int frame = 0; frame < 100; frame++) {
        camera->drawFilter(nullptr, 0, 0, nullptr, nullptr);
        camera->drawFilter(target, 64, 32, colour, depth);
    }
    auto* first = static_cast<FixedShaderBinding*>(camera->getFilterBindings()[0]);
    EXPECT_EQ(first->textures.size(), 4u);
    EXPECT_EQ(first->getDiffuseTexture(), camera->getSceneColorTexture());
    camera->removePostFilter();
    zvtest::LogCapture quiet; // the material's deletion line
}

TEST_F(DrawFilter, NothingWithoutAFilterOrAParentScene) {
    camera->setParentScene(nullptr);
    camera->drawFilter(target, 64, 32, colorBuffer, depthBuffer);
    camera->drawFilter(nullptr, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(renderer.log.empty());
    camera->setParentScene(scene.get());
    camera->removePostFilter();
    camera->drawFilter(nullptr, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(renderer.log.empty());
}

} // namespace

// Scene lights, shadows and skinning through the real OpenGL renderer under Xvfb, frame by
// frame as the services hub draws them, read back with the renderer's capture and with
// glGetTexImage: a box lit per pixel by a GLSL material (and not at all without one), a spot
// light's shadow map darkening the ground behind a box through a material that samples
// "shadowMap0" with "shadowMatrix0", an earlier scene of the frame left as it was by the
// shadow pass, the shadowed scene in a render texture as in a window of that size, and a strip
// skinned to two bones following the one that turns; and a row of boxes whose neighbours
// differ in program, texture, material colours, nearest light and drawing path.
#include "render/ZvCoreServices.h"
#include "render/ZvGLTexture.h"
#include "render/ZvMaterial.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneManager.h"
#include "scenes/ZvSceneMesh.h"
#include "scenes/ZvScenePrimitive.h"
#include "scenes/ZvSkeleton.h"

#include "Support/FilterMaterials.h"
#include "Support/GLRendererFixture.h"
#include "Support/LogCapture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

using namespace Zivuvuri;
using zvtest::imagePixel;
using zvtest::RGB;

namespace {

const RGB black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, white{255, 255, 255};

// Per-pixel diffuse light from light 0 (position in eye space, attenuated), over the light's
// ambient colour.
const char* litVertex =
    "#version 120\nvarying vec3 normal;\nvarying vec3 eye;\nvoid main() {\n"
    "  normal = gl_NormalMatrix * gl_Normal;\n  eye = vec3(gl_ModelViewMatrix * gl_Vertex);\n"
    "  gl_Position = ftransform();\n}\n";
const char* litFragment =
    "#version 120\nvarying vec3 normal;\nvarying vec3 eye;\nvoid main() {\n"
    "  vec3 toLight = gl_LightSource[0].position.xyz - eye;\n  float d = length(toLight);\n"
    "  float lambert = max(dot(normalize(normal), toLight / d), 0.0);\n"
    "  float fade = 1.0 / (gl_LightSource[0].constantAttenuation +\n"
    "                      gl_LightSource[0].linearAttenuation * d);\n"
    "  vec3 c = gl_LightSource[0].ambient.rgb + gl_LightSource[0].diffuse.rgb * lambert * fade;\n"
    "  gl_FragColor = vec4(c, 1.0);\n}\n";

// The ground: white where the spot light's map sees it, dark grey where something nearer to
// the light stands in the way. World positions from the entity's model matrix.
const char* shadowVertex =
    "#version 120\nuniform mat4 modelMatrix;\nuniform mat4 shadowMatrix0;\n"
    "varying vec4 shadowCoord;\nvoid main() {\n"
    "  shadowCoord = shadowMatrix0 * (modelMatrix * gl_Vertex);\n"
    "  gl_Position = ftransform();\n}\n";
const char* shadowFragment =
    "#version 120\nuniform sampler2D shadowMap0;\nvarying vec4 shadowCoord;\nvoid main() {\n"
    "  vec3 c = shadowCoord.xyz / shadowCoord.w;\n"
    "  float nearest = texture2D(shadowMap0, c.xy).r;\n"
    "  gl_FragColor = vec4(vec3(c.z - 0.002 > nearest ? 0.25 : 1.0), 1.0);\n}\n";

class SceneLightRender : public zvtest::GLRendererFixtureOf<128, 96> {
protected:
    void SetUp() override {
        GLRendererFixtureOf::SetUp();
        materials = std::make_unique<zvtest::FilterMaterials>();
    }
    void TearDown() override {
        scenes.clear();
        owned.clear();
        materials.reset();
        GLRendererFixtureOf::TearDown();
    }

    // One frame, as the core draws it: the window cleared, then the hub's passes.
    void frame() {
        renderer->BeginRender();
        CoreServices::getInstance()->Update(0);
    }

    Scene* newScene(bool virtualScene = false) {
        scenes.push_back(std::make_unique<Scene>(virtualScene));
        return scenes.back().get();
    }
    template <typename T> T* keep(T* entity) {
        owned.emplace_back(entity);
        return entity;
    }

    // The ground (12 x 12, at y = 0) and a red 2-unit box standing on it at the origin, seen
    // from 12 units straight above; a spot light 6 units up and 2 to the left of the box
    // looks straight down through a 90-degree shadow map, so the box's shadow falls on the
    // ground from x = 1 to x = 2.5.
    Scene* shadowScene(bool virtualScene = false) {
        Scene* scene = newScene(virtualScene);
        Material* ground = materials->addWithVertex("ground", shadowVertex, shadowFragment, "",
                                                    "numSpotLights='1'");
        EXPECT_NE(ground, nullptr);
        ScenePrimitive* plane = keep(new ScenePrimitive(ScenePrimitive::TYPE_PLANE, 12, 12));
        plane->setMaterial(ground);
        ScenePrimitive* box = keep(new ScenePrimitive(ScenePrimitive::TYPE_BOX, 2, 2, 2));
        box->setPosition(0, 1, 0);
        box->setColor(1.0, 0.0, 0.0, 1.0);
        scene->addEntity(plane);
        scene->addEntity(box);
        SceneLight* light = keep(new SceneLight(SceneLight::SPOT_LIGHT, scene, 1, 1, 0, 0));
        light->setPosition(-2, 6, 0);
        light->setPitch(-90);
        light->setShadowMapFOV(90);
        light->enableShadows(true, 256);
        scene->addLight(light);
        Camera* camera = scene->getDefaultCamera();
        camera->setPosition(0, 12, 0);
        camera->setPitch(-90);
        camera->setFOV(45);
        return scene;
    }

    // Where the world point on the ground plane (x, 0, z) lands in the shadow scene's view,
    // as fractions of the width and height from the top-left.
    static std::pair<double, double> onScreen(double x, double z) {
        const double f = 1 / std::tan(22.5 * M_PI / 180), aspect = double(W) / H;
        return {0.5 + 0.5 * (x / 12) * f / aspect, 0.5 + 0.5 * (z / 12) * f};
    }

    // RGBA texels of a render texture, bottom row first.
    static RGB texel(Texture* texture, double u, double vFromTop) {
        const int w = texture->getWidth(), h = texture->getHeight();
        std::vector<std::uint8_t> pixels(w * h * 4);
        glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->getTextureID());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const int x = static_cast<int>(u * w), y = h - 1 - static_cast<int>(vFromTop * h);
        const std::uint8_t* p = &pixels[(y * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
    RGB at(const Image& image, std::pair<double, double> where) {
        return imagePixel(image, static_cast<int>(where.first * W),
                          static_cast<int>(where.second * H));
    }

    zvtest::LogCapture logged;
    std::unique_ptr<zvtest::FilterMaterials> materials;
    std::vector<std::unique_ptr<Scene>> scenes; // before the entities they list
    std::vector<std::unique_ptr<SceneEntity>> owned;
};

int brightness(const RGB& c) { return c.r + c.g + c.b; }

TEST_F(SceneLightRender, LightReachesAMaterialsPixelsAndNothingElse) {
    Scene* scene = newScene();
    scene->ambientColor.setColor(0.2, 0.2, 0.2, 1.0);
    Material* lit =
        materials->addWithVertex("lit", litVertex, litFragment, "", "numAreaLights='1'");
    ASSERT_NE(lit, nullptr);
    ScenePrimitive* box = keep(new ScenePrimitive(ScenePrimitive::TYPE_BOX, 1.5, 1.5, 1.5));
    box->setMaterial(lit);
    box->setPosition(-1, 0, 0);
    ScenePrimitive* plain = keep(new ScenePrimitive(ScenePrimitive::TYPE_BOX, 1.5, 1.5, 1.5));
    plain->setPosition(1.2, 0, 0);
    plain->setColor(0.0, 0.6, 1.0, 1.0);
    scene->addEntity(box);
    scene->addEntity(plain);
    SceneLight* light = keep(new SceneLight(SceneLight::AREA_LIGHT, scene, 1, 1, 0.01, 0));
    light->setPosition(-1, 0, 4); // in front of the lit box's front face
    scene->addLight(light);
    scene->getDefaultCamera()->setPosition(0, 0, 6);
    scene->getDefaultCamera()->setFOV(45);

    const std::pair<int, int> litFace{W / 2 - 17, H / 2}, plainFace{W / 2 + 20, H / 2};
    frame();
    auto on = capture();
    light->enabled = false;
    frame();
    auto off = capture();
    const RGB litOn = imagePixel(*on, litFace.first, litFace.second);
    const RGB litOff = imagePixel(*off, litFace.first, litFace.second);
    EXPECT_GT(brightness(litOn), brightness(litOff) + 300) << litOn << " " << litOff;
    EXPECT_TRUE(litOn.near(RGB{255, 255, 255}, 30)) << litOn;
    EXPECT_EQ(litOff, black); // no light at all: the ambient comes with the light
    // The renderer sets no light of its own: the box without a material is drawn the same.
    EXPECT_EQ(imagePixel(*on, plainFace.first, plainFace.second), (RGB{0, 153, 255}));
    EXPECT_EQ(imagePixel(*off, plainFace.first, plainFace.second), (RGB{0, 153, 255}));
}

TEST_F(SceneLightRender, ALightPositionParameterIsTakenUnderEachEntitysOwnMatrix) {
    // The parameter sets the light under the model-view matrix of the entity being drawn, so
    // each box's pixels show the light's position as that box's matrix moves it: the world
    // position plus the box's offset minus the camera's, mapped to a colour. A matrix left
    // from an earlier draw (the last box's, or the identity a joined draw leaves) shows
    // another colour; so the renderer's matrix must reach GL before the material does.
    Scene* scene = newScene();
    Material* shows = materials->addWithVertex(
        "showsLight", litVertex,
        "#version 120\nvoid main() {\n"
        "  gl_FragColor = vec4(clamp(gl_LightSource[0].position.xyz * 0.1 + 0.5, 0.0, 1.0), 1.0);\n"
        "}\n",
        "<param name='lightPosition' type='auto' id='ZV_AREA_LIGHT_POSITION_0'/>",
        "numAreaLights='1'");
    ASSERT_NE(shows, nullptr);
    const Vector3 light(-1, 0, 4), cameraAt(0, 0, 6);
    struct Box {
        double x;
        int pixelX;
    };
    const Box boxes[] = {{-1, W / 2 - 17}, {1.2, W / 2 + 20}};
    for (const Box& b : boxes) {
        ScenePrimitive* box = keep(new ScenePrimitive(ScenePrimitive::TYPE_BOX, 1.5, 1.5, 1.5));
        box->setMaterial(shows);
        box->setPosition(b.x, 0, 0);
        scene->addEntity(box);
    }
    SceneLight* lamp = keep(new SceneLight(SceneLight::AREA_LIGHT, scene, 1, 1, 0, 0));
    lamp->setPosition(light.x, light.y, light.z);
    scene->addLight(lamp);
    scene->getDefaultCamera()->setPosition(cameraAt.x, cameraAt.y, cameraAt.z);
    scene->getDefaultCamera()->setFOV(45);

    auto channel = [](double eye) {
        return static_cast<int>(std::lround(255 * std::clamp(eye * 0.1 + 0.5, 0.0, 1.0)));
    };
    for (bool batching : {true, false}) {
        SCOPED_TRACE(batching ? "batching" : "one draw at a time");
        renderer->setBatching(batching);
        frame();
        auto image = capture();
        for (const Box& b : boxes) {
            const RGB expected{channel(light.x + b.x - cameraAt.x), channel(light.y - cameraAt.y),
                               channel(light.z - cameraAt.z)};
            const RGB seen = imagePixel(*image, b.pixelX, H / 2);
            EXPECT_TRUE(seen.near(expected, 2))
                << "box at " << b.x << ": " << seen << " for " << expected;
        }
    }
}

TEST_F(SceneLightRender, EachDrawFindsTheStateItAsksForWhateverTheDrawBeforeLeft) {
    // A row of boxes whose neighbours differ in all the state a scene pass keeps from one
    // draw to the next: the program (two materials, and none), the texture (two, one material
    // with either, and a plain textured box), the material colours, the lights (two, each
    // box sees the nearer one as light 0), client arrays or vertex buffers. Every box must
    // show its own colour, in the first frame and in the next, which starts from what the
    // first one left.
    Scene* scene = newScene();
    const char* vertex =
        "#version 120\nvoid main() {\n  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
        "  gl_Position = ftransform();\n}\n";
    Material* nearest = materials->addWithVertex(
        "nearestLight", vertex,
        "#version 120\nvoid main() { gl_FragColor = vec4(gl_LightSource[0].diffuse.rgb, 1.0); }\n",
        "", "numAreaLights='2'");
    Material* colour = materials->addWithVertex(
        "materialColour", vertex,
        "#version 120\nvoid main() { gl_FragColor = vec4(gl_FrontMaterial.diffuse.rgb, 1.0); }\n");
    Material* textured = materials->addWithVertex(
        "textured", vertex,
        "#version 120\nuniform sampler2D diffuse;\nvoid main() {\n"
        "  gl_FragColor = vec4(texture2D(diffuse, gl_TexCoord[0].st).rgb, 1.0);\n}\n");
    ASSERT_TRUE(nearest && colour && textured);
    // The same program over other colours: a material change that keeps the program.
    Material* otherColour = new Material("otherColour");
    otherColour->addShader(colour->getShader(0), colour->getShader(0)->createBinding());
    std::unique_ptr<Material> ownedMaterial(otherColour);
    colour->diffuseColor.setColor(1.0, 1.0, 0.0, 1.0);
    otherColour->diffuseColor.setColor(0.0, 1.0, 1.0, 1.0);

    auto solid = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<char> pixels(16 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = char(r);
            pixels[i + 1] = char(g);
            pixels[i + 2] = char(b);
            pixels[i + 3] = char(255);
        }
        return std::unique_ptr<Texture>(
            renderer->createTexture(4, 4, pixels.data(), true, false, 1));
    };
    std::unique_ptr<Texture> redTexture = solid(255, 0, 0), greenTexture = solid(0, 255, 0);

    struct Box {
        Material* material; // or null
        Texture* texture;   // or null
        bool buffer;        // drawn from a vertex buffer
        RGB expected;
    };
    const RGB blue{0, 0, 255}, yellow{255, 255, 0}, cyan{0, 255, 255}, grey{128, 128, 128};
    const Box boxes[] = {
        {nearest, nullptr, false, red},          // nearer the red light, on the left
        {nullptr, redTexture.get(), false, red}, // the fixed function, textured
        {textured, greenTexture.get(), false, green},
        {nullptr, redTexture.get(), true, red}, // unit 0 holds the material's texture
        {colour, nullptr, true, yellow},
        {textured, greenTexture.get(), false, green},
        {textured, redTexture.get(), true, red}, // the same program, another texture
        {nullptr, nullptr, false, grey},         // no program and no texture
        {otherColour, nullptr, false, cyan},     // the same program, other colours
        {nearest, nullptr, true, blue},          // nearer the blue light, on the right
    };
    const int count = static_cast<int>(std::size(boxes));
    for (int i = 0; i < count; i++) {
        ScenePrimitive* box = keep(new ScenePrimitive(ScenePrimitive::TYPE_BOX, 1, 1, 1));
        box->setPosition((i - (count - 1) / 2.0) * 1.25, 0, 0);
        if (!boxes[i].material && !boxes[i].texture) box->setColor(0.5, 0.5, 0.5, 1.0);
        if (boxes[i].texture) box->setTexture(boxes[i].texture);
        if (boxes[i].material) box->setMaterial(boxes[i].material);
        if (boxes[i].buffer) box->cacheToVertexBuffer(true);
        scene->addEntity(box);
    }
    SceneLight* left = keep(new SceneLight(SceneLight::AREA_LIGHT, scene, 1, 1, 0, 0));
    left->setPosition(-20, 0, 2);
    left->lightColor.setColor(1.0, 0.0, 0.0, 1.0);
    SceneLight* right = keep(new SceneLight(SceneLight::AREA_LIGHT, scene, 1, 1, 0, 0));
    right->setPosition(20, 0, 2);
    right->lightColor.setColor(0.0, 0.0, 1.0, 1.0);
    scene->addLight(left);
    scene->addLight(right);
    scene->getDefaultCamera()->setPosition(0, 0, 12);
    scene->getDefaultCamera()->setFOV(45);

    // Where box i's centre lands: 12 units away at 45 degrees, 1.25 units between boxes.
    const double unitsAcross = 2 * 12 * std::tan(22.5 * M_PI / 180) * W / H;
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run == 0 ? "first frame" : "second frame");
        frame();
        auto image = capture();
        for (int i = 0; i < count; i++) {
            const double x = (i - (count - 1) / 2.0) * 1.25;
            const int pixelX = static_cast<int>(W * (0.5 + x / unitsAcross));
            const RGB seen = imagePixel(*image, pixelX, H / 2);
            EXPECT_TRUE(seen.near(boxes[i].expected, 2))
                << "box " << i << ": " << seen << " for " << boxes[i].expected;
        }
    }
}

TEST_F(SceneLightRender, ASpotLightsShadowMapDarkensTheGroundBehindTheBox) {
    shadowScene();
    frame();
    auto image = capture();
    const RGB shadowed = at(*image, onScreen(1.75, 0));
    EXPECT_TRUE(shadowed.near(RGB{64, 64, 64}, 3)) << shadowed;
    EXPECT_EQ(at(*image, onScreen(3.5, 0)), white);
    EXPECT_EQ(at(*image, onScreen(-3.5, 0)), white);
    EXPECT_EQ(at(*image, onScreen(1.75, 2)), white); // beside the shadow, not behind the box
    EXPECT_EQ(at(*image, onScreen(0, 0)), red);
}

// A light deleted after its shadow pass takes its whole target along: the depth texture, the
// colour texture nobody else holds and the framebuffer, and the frame's lights no longer name
// the map (a draw before the next scene's lights would bind a freed texture).
TEST_F(SceneLightRender, ADeletedLightTakesItsShadowTargetAlong) {
    Scene* scene = newScene();
    auto* light = new SceneLight(SceneLight::SPOT_LIGHT, scene, 1, 1, 0, 0);
    light->enableShadows(true, 64);
    scene->addLight(light);
    frame();
    auto* map = static_cast<OpenGLTexture*>(light->getZBufferTexture());
    ASSERT_NE(map, nullptr);
    const GLuint depth = map->getTextureID(), frameBuffer = map->getFrameBufferID();
    GLint colour = 0;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &colour);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    ASSERT_TRUE(glIsTexture(depth) && glIsTexture(colour) && glIsFramebufferEXT(frameBuffer));
    ASSERT_EQ(renderer->getSpotLights().size(), 1u);
    ASSERT_EQ(renderer->getSpotLights()[0].shadowMapTexture, map);

    scene->removeLight(light);
    delete light;
    EXPECT_FALSE(glIsTexture(depth));
    EXPECT_FALSE(glIsTexture(colour));
    EXPECT_FALSE(glIsFramebufferEXT(frameBuffer));
    EXPECT_EQ(renderer->getSpotLights()[0].shadowMapTexture, nullptr);
}

TEST_F(SceneLightRender, TheShadowPassLeavesEarlierScenesOfTheFrameAlone) {
    // Drawn first: a small green box near its camera, in the middle of the window.
    Scene* first = newScene();
    ScenePrimitive* box = keep(new ScenePrimitive(ScenePrimitive::TYPE_BOX, 0.4, 0.4, 0.4));
    box->setColor(0.0, 1.0, 0.0, 1.0);
    first->addEntity(box);
    first->getDefaultCamera()->setPosition(0, 0, 3);
    shadowScene();
    frame();
    auto image = capture();
    EXPECT_EQ(imagePixel(*image, W / 2, H / 2), green);
    // The second scene around it, shadow included.
    EXPECT_TRUE(at(*image, onScreen(1.75, 0)).near(RGB{64, 64, 64}, 3))
        << at(*image, onScreen(1.75, 0));
    EXPECT_EQ(at(*image, onScreen(3.5, 0)), white);
}

TEST_F(SceneLightRender, ARenderTextureShowsTheShadowedSceneAsAWindowOfItsSizeWould) {
    Scene* scene = shadowScene(true); // drawn into the texture only
    SceneRenderTexture target(scene, scene->getDefaultCamera(), W / 2, H / 2);
    frame();
    auto window = capture();
    // Nothing reached the window, and its viewport is back.
    EXPECT_EQ(imagePixel(*window, W / 2, H / 2), black);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], W);

    // The same scene drawn into the window: it fills the window as it fills the texture.
    scene->setVirtual(false);
    CoreServices::getInstance()->getSceneManager()->addScene(scene);
    CoreServices::getInstance()->getSceneManager()->unregisterRenderTexture(&target);
    frame();
    window = capture();
    struct Probe {
        const char* what;
        double x, z;
    };
    for (const Probe& p :
         {Probe{"shadow", 1.75, 0}, Probe{"lit right", 3.5, 0}, Probe{"lit left", -3.5, 0},
          Probe{"box", 0, 0}, Probe{"lit far", 2, 3}, Probe{"lit near", -1, -3}}) {
        SCOPED_TRACE(p.what);
        const auto where = onScreen(p.x, p.z);
        const RGB inTexture = texel(target.getTargetTexture(), where.first, where.second);
        EXPECT_TRUE(inTexture.near(at(*window, where), 3))
            << inTexture << " " << at(*window, where);
    }
    EXPECT_TRUE(
        texel(target.getTargetTexture(), onScreen(1.75, 0).first, 0.5).near(RGB{64, 64, 64}, 3));
}

// Two bones, the second a child of the first; the skeleton deletes them.
class TwoBones : public Skeleton {
public:
    TwoBones() : root(new Bone("root")), tip(new Bone("tip")) {
        tip->setParentBone(root);
        bones = {root, tip};
    }
    Bone* root;
    Bone* tip;
};

TEST_F(SceneLightRender, AStripSkinnedToTwoBonesFollowsTheBoneThatTurns) {
    Scene* scene = newScene();
    scene->getDefaultCamera()->setPosition(0, 0, 5);
    scene->getDefaultCamera()->setFOV(45);
    // Two quads side by side, 0.6 tall: x from -1 to 0 on the root, 0 to 1 on the tip.
    Mesh* strip = new Mesh(Mesh::MESH_QUADS);
    for (int half = 0; half < 2; half++) {
        Polygon* quad = new Polygon();
        const double x0 = half - 1.0, x1 = half;
        for (auto [x, y] : {std::pair<double, double>{x0, -0.3}, {x1, -0.3}, {x1, 0.3}, {x0, 0.3}})
            quad->addVertex(x, y, 0)->addBoneAssignment(half, 1);
        strip->addPolygon(quad);
    }
    SceneMesh* mesh = keep(new SceneMesh(strip));
    mesh->setColor(1.0, 0.0, 0.0, 1.0);
    mesh->backfaceCulled = false;
    TwoBones skeleton;
    mesh->setSkeleton(&skeleton);
    scene->addEntity(mesh);

    // World (x, y, 0) in the window, 5 units in front of the camera.
    auto pixel = [](double x, double y) {
        const double f = 1 / std::tan(22.5 * M_PI / 180), aspect = double(W) / H;
        return std::pair<int, int>{static_cast<int>(W / 2.0 + (x / 5) * f / aspect * W / 2),
                                   static_cast<int>(H / 2.0 - (y / 5) * f * H / 2)};
    };
    auto shows = [&](const Image& image, double x, double y) {
        const auto p = pixel(x, y);
        return imagePixel(image, p.first, p.second);
    };
    frame();
    auto straight = capture();
    EXPECT_EQ(shows(*straight, -0.7, 0), red);
    EXPECT_EQ(shows(*straight, 0.7, 0), red);
    EXPECT_EQ(shows(*straight, 0, 0.7), black);

    // The tip turns a quarter about z: its half now stands up from the joint.
    Matrix4 turn;
    turn.m[0] = turn.m[5] = 0;
    turn.m[1] = 1;
    turn.m[4] = -1;
    skeleton.tip->setBoneMatrix(turn);
    frame();
    auto bent = capture();
    EXPECT_EQ(shows(*bent, -0.7, 0), red);
    EXPECT_EQ(shows(*bent, 0.7, 0), black);
    EXPECT_EQ(shows(*bent, 0, 0.7), red);
    scene->removeEntity(mesh);
}

} // namespace

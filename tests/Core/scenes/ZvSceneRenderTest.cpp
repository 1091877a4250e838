// Scenes through the real OpenGL renderer under Xvfb, one frame at a time as the services hub
// draws it, read back with the renderer's capture and, for render textures, with
// glGetTexImage: a box where the field of view puts it, culling by bounds, post-filters on the
// window (an inverting one, and a dimming one driven by the camera's exposure) and a scene drawn
// into a small render texture with and without a filter, leaving the window alone.
#include "render/ZvCoreServices.h"
#include "render/ZvGLTexture.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneManager.h"

#include "Support/FilterMaterials.h"
#include "Support/GLRendererFixture.h"
#include "Support/LogCapture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Zivuvuri;
using zvtest::imagePixel;
using zvtest::RGB;

namespace {

const RGB black{0, 0, 0}, red{255, 0, 0}, cyan{0, 255, 255}, white{255, 255, 255};

// A red unit box, its mesh moved by `offset` from the entity's origin.
class BoxEntity : public SceneEntity {
public:
    explicit BoxEntity(Vector3 offset = Vector3()) : mesh(Mesh::MESH_QUADS) {
        mesh.createBox(1, 1, 1);
        for (unsigned int i = 0; i < mesh.getPolygonCount(); i++) {
            Polygon* face = mesh.getPolygon(i);
            for (unsigned int j = 0; j < face->getVertexCount(); j++) {
                Vertex* v = face->getVertex(j);
                v->set(v->x + offset.x, v->y + offset.y, v->z + offset.z);
            }
        }
        setColor(1.0, 0.0, 0.0, 1.0);
    }
    void Render() override {
        renderer->setTexture(nullptr);
        renderer->pushDataArrayForMesh(&mesh, RenderDataArray::VERTEX_DATA_ARRAY);
        renderer->drawArrays(mesh.getMeshType());
    }
    Mesh mesh;
};

class SceneRender : public zvtest::GLRendererFixture {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        scene = std::make_unique<Scene>();
        camera = scene->getDefaultCamera();
        camera->setPosition(0, 0, 5);
        camera->setFOV(45);
        scene->addEntity(&box);
    }
    void TearDown() override {
        scene.reset();
        GLRendererFixture::TearDown();
    }

    // One frame, as the core draws it: the window cleared, then the hub's passes.
    void frame() {
        renderer->BeginRender();
        CoreServices::getInstance()->Update(0);
    }

    // The first and one past the last pixel of the run of `colour` through the middle of the
    // window, across (horizontal) or down.
    static std::pair<int, int> run(const Image& image, RGB colour, bool horizontal) {
        const int length = horizontal ? W : H;
        int first = -1, end = -1;
        for (int i = 0; i < length; i++) {
            const RGB p = horizontal ? imagePixel(image, i, H / 2) : imagePixel(image, W / 2, i);
            if (p == colour) {
                if (first < 0) first = i;
                end = i + 1;
            }
        }
        return {first, end};
    }

    // RGBA texels of a render texture, bottom row first.
    static std::vector<std::uint8_t> texels(Texture* texture) {
        std::vector<std::uint8_t> out(texture->getWidth() * texture->getHeight() * 4, 0xEE);
        glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->getTextureID());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    static RGB texel(const std::vector<std::uint8_t>& pixels, int width, int x, int y) {
        const std::uint8_t* p = &pixels[(y * width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    zvtest::LogCapture logged;
    BoxEntity box;
    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;
};

TEST_F(SceneRender, ABoxFillsTheRectangleTheFieldOfViewGivesIt) {
    frame();
    auto image = capture();
    // The near face, 4.5 units away, spans 0.5 / (4.5 tan 22.5 degrees) of the half height;
    // the aspect ratio widens the view by exactly as much as the window is wider.
    const double half = 0.5 / (4.5 * std::tan(22.5 * M_PI / 180)) * (H / 2.0);
    const auto across = run(*image, red, true);
    const auto down = run(*image, red, false);
    EXPECT_NEAR(across.first, W / 2.0 - half, 1.0);
    EXPECT_NEAR(across.second, W / 2.0 + half, 1.0);
    EXPECT_NEAR(down.first, H / 2.0 - half, 1.0);
    EXPECT_NEAR(down.second, H / 2.0 + half, 1.0);
    EXPECT_EQ(imagePixel(*image, 0, 0), black);
    EXPECT_EQ(imagePixel(*image, W - 1, H - 1), black);

    // A wider field of view draws it smaller.
    camera->setFOV(90);
    frame();
    const auto wide = run(*capture(), red, false);
    EXPECT_NEAR(wide.second - wide.first, 2 * 0.5 / 4.5 * (H / 2.0), 1.0);
}

TEST_F(SceneRender, BoundsOutsideTheViewAreNotDrawnWhateverTheMeshCovers) {
    // The mesh lies back at the origin while the entity, whose position is tested, is far left.
    BoxEntity shifted(Vector3(10, 0, 0));
    shifted.setPosition(-10, 0, 0);
    scene->removeEntity(&box);
    scene->addEntity(&shifted);
    shifted.setBBoxRadius(1);
    frame();
    EXPECT_EQ(screenPixel(W / 2, H / 2), black);
    shifted.setBBoxRadius(0);
    frame();
    EXPECT_EQ(screenPixel(W / 2, H / 2), red);
}

TEST_F(SceneRender, PostFiltersDrawTheFrameThroughTheirPrograms) {
    zvtest::FilterMaterials filters;
    ASSERT_NE(filters.add("negative", zvtest::FilterMaterials::invertFragment), nullptr);
    ASSERT_NE(filters.add("dimmer",
                          "#version 120\nuniform sampler2D screenColorBuffer;\n"
                          "uniform float exposure;\nvoid main() {\n"
                          "  vec4 c = texture2D(screenColorBuffer, gl_TexCoord[0].st);\n"
                          "  gl_FragColor = vec4(c.rgb * exposure, 1.0);\n}\n",
                          "<param name='exposure' type='Number' default='1'/>"),
              nullptr);

    camera->setPostFilter("negative");
    ASSERT_TRUE(camera->hasFilterShader());
    frame();
    auto image = capture();
    EXPECT_TRUE(imagePixel(*image, W / 2, H / 2).near(cyan, 2)) << imagePixel(*image, W / 2, H / 2);
    EXPECT_TRUE(imagePixel(*image, 2, 2).near(white, 2)) << imagePixel(*image, 2, 2);

    // The next filter runs with its own binding, and the exposure reaches it by address.
    camera->setPostFilter("dimmer");
    frame();
    EXPECT_TRUE(screenPixel(W / 2, H / 2).near(red, 2)) << screenPixel(W / 2, H / 2);
    camera->setExposureLevel(0.5);
    frame();
    EXPECT_TRUE(screenPixel(W / 2, H / 2).near(RGB{128, 0, 0}, 2)) << screenPixel(W / 2, H / 2);
    EXPECT_EQ(screenPixel(2, 2), black);

    camera->removePostFilter();
    frame();
    EXPECT_EQ(screenPixel(W / 2, H / 2), red);
}

TEST_F(SceneRender, ARenderTextureHoldsTheSceneAndLeavesTheWindowAlone) {
    zvtest::FilterMaterials filters;
    ASSERT_NE(filters.add("negative", zvtest::FilterMaterials::invertFragment), nullptr);
    scene->setVirtual(true); // drawn only into the texture from now on
    SceneRenderTexture target(scene.get(), camera, 32, 32);
    ASSERT_NE(target.getTargetTexture(), nullptr);

    struct Case {
        const char* what;
        bool filtered;
        RGB inside, outside;
    };
    for (const Case& c : {Case{"plain", false, red, black}, Case{"filtered", true, cyan, white}}) {
        SCOPED_TRACE(c.what);
        if (c.filtered) camera->setPostFilter("negative");
        frame();
        // The window was not drawn into, and its viewport is back.
        auto window = capture();
        for (int y = 0; y < H; y += 4)
            for (int x = 0; x < W; x += 4)
                ASSERT_EQ(imagePixel(*window, x, y), black) << x << ", " << y;
        EXPECT_EQ(renderer->getViewportWidth(), W);
        EXPECT_EQ(renderer->getViewportHeight(), H);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], W);
        EXPECT_EQ(viewport[3], H);

        // The box's near face spans about 4.3 texels either side of the middle.
        const auto pixels = texels(target.getTargetTexture());
        EXPECT_TRUE(texel(pixels, 32, 16, 16).near(c.inside, 2)) << texel(pixels, 32, 16, 16);
        EXPECT_TRUE(texel(pixels, 32, 13, 18).near(c.inside, 2)) << texel(pixels, 32, 13, 18);
        EXPECT_TRUE(texel(pixels, 32, 16, 23).near(c.outside, 2)) << texel(pixels, 32, 16, 23);
        EXPECT_TRUE(texel(pixels, 32, 1, 1).near(c.outside, 2)) << texel(pixels, 32, 1, 1);
    }
}

} // namespace

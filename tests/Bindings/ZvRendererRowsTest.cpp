// The renderer rows through the real interpreter on a renderer that records what reaches it:
// the two rows with options, the light counts and the model matrix kept by the interface
// itself, copies against addresses, pointers handed over unchanged, out-parameters, argument
// checks in order, and nil for null results (headless: CPU-only textures).
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvVector2.h"
#include "render/ZvCoreServices.h"
#include "render/ZvTexture.h"

#include "Bindings/HubRowFixture.h"
#include "Support/LuaSupport.h"
#include "Support/MathSupport.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::vecNear;

namespace {

// What the rows hand the renderer's virtual members.
class Calls : public zvtest::TextureRenderer {
public:
    void setOrthoMode(Number x, Number y) override { ortho.push_back({x, y}); }
    void translate3D(Vector3* p) override { pointers.push_back(p); }
    void scale3D(Vector3* p) override { pointers.push_back(p); }
    void scale2D(Vector2* p) override { pointers.push_back(p); }
    void Resize(int w, int h) override {
        resized++;
        TextureRenderer::Resize(w, h);
    }

    std::vector<std::vector<Number>> ortho;
    std::vector<const void*> pointers;
    int resized = 0;
};

using RendererRows = zvtest::HubRowFixture<Calls>;

} // namespace

TEST_F(RendererRows, OptionsTakeTheirDefaultsOneByOne) {
    struct Ortho {
        const char* args;
        Number x, y;
    } orthos[] = {
        {"", 0, 0},         {"5", 5, 0},        {"5, 6", 5, 6},      {"true, 7", 0, 7},
        {"'3', nil", 3, 0}, {"nil, '4'", 0, 4}, {"{}, false", 0, 0},
    };
    for (const Ortho& c : orthos) {
        renderer.ortho.clear();
        ASSERT_EQ(
            run(std::string("V.Renderer_setOrthoMode(r") + (*c.args ? ", " : "") + c.args + ")"),
            "")
            << c.args;
        EXPECT_EQ(renderer.ortho, (std::vector<std::vector<Number>>{{c.x, c.y}})) << c.args;
    }

    // The image type after two required booleans: 1 (RGBA, 4 bytes a pixel) unless a number.
    char pixels[2 * 2 * 4] = {10, 20, 30, 40};
    lua.setPointer("pixels", pixels);
    struct TextureCase {
        const char* args;
        int pixelSize;
    } textures[] = {
        {"2, 2, pixels, false, true", 4},      {"2, 2, pixels, false, true, 0", 3},
        {"2, 2, pixels, false, true, '0'", 3}, {"2, 2, pixels, false, true, true", 4},
        {"2, 2, null, true, false, 0.4", 3}, // rounded: 0
    };
    for (const TextureCase& c : textures) {
        ASSERT_EQ(run(std::string("t = V.Renderer_createTexture(r, ") + c.args + ")"), "")
            << c.args;
        auto* t = held<zvtest::FakeTexture>("t");
        ASSERT_NE(t, nullptr) << c.args;
        EXPECT_EQ(t->getPixelSize(), c.pixelSize) << c.args;
        EXPECT_EQ(t->getWidth(), 2);
        ASSERT_EQ(run("V.Renderer_destroyTexture(r, t)"), "");
    }
    EXPECT_TRUE(argumentError(run("V.Renderer_createTexture(r, 2, 2, pixels, nil, true)"), 5));
    EXPECT_TRUE(argumentError(run("V.Renderer_createTexture(r, 2, 2, nil, false, true)"), 4));
    EXPECT_TRUE(renderer.liveTextures().empty());
}

TEST_F(RendererRows, LightCountsFollowAddLightAndClearLights) {
    Vector3 position(1, 2, 3), direction(0, 0, -1);
    Color white(1, 1, 1, 1);
    lua.setPointer("pos", &position);
    lua.setPointer("dir", &direction);
    lua.setPointer("white", &white);
    const std::string light =
        "V.Renderer_addLight(r, 0, pos, dir, %, white, white, 1, 0, 0, 1, 40, 0, false, null, "
        "null)";
    auto addLight = [&](const char* type) {
        std::string call = light;
        call.replace(call.find('%'), 1, type);
        return run(call);
    };
    const char* counts =
        "V.Renderer_getNumLights(r) .. V.Renderer_getNumAreaLights(r) .. "
        "V.Renderer_getNumSpotLights(r)";
    EXPECT_EQ(eval(counts), "000");
    ASSERT_EQ(addLight("0"), "");
    EXPECT_EQ(eval(counts), "110");
    ASSERT_EQ(addLight("1"), "");
    ASSERT_EQ(addLight("1"), "");
    ASSERT_EQ(addLight("7"), ""); // kept in the full list only
    EXPECT_EQ(eval(counts), "412");
    position.x = 50; // the light holds a copy
    EXPECT_EQ(renderer.lights[0].position.x, 1);
    ASSERT_EQ(run("V.Renderer_clearLights(r)"), "");
    EXPECT_EQ(eval(counts), "000");

    // Fifteen arguments, checked in order: the first wrong one is the one reported.
    struct Bad {
        const char* call;
        int position;
    } bad[] = {
        {"V.Renderer_addLight(r, 0, 1, dir, 0, white, white, 1, 0, 0, 1, 40, 0, false, null, null)",
         3},
        {"V.Renderer_addLight(r, 0, pos, dir, '0', white, white, 1, 0, 0, 1, 40, 0, 0, null, null)",
         5},
        {"V.Renderer_addLight(r, 0, pos, dir, 0, white, white, 1, 0, 0, 1, 40, 0, 0, null, null)",
         14},
        {"V.Renderer_addLight(r, 0, pos, dir, 0, white, white, 1, 0, 0, 1, 40, 0, false, null)",
         16},
    };
    for (const Bad& b : bad) EXPECT_TRUE(argumentError(run(b.call), b.position)) << b.call;
    EXPECT_EQ(eval(counts), "000");
}

TEST_F(RendererRows, CopiesAddressesAndPointersHandedOver) {
    Matrix4 model;
    model.setPosition(1, 2, 3);
    lua.setPointer("model", &model);
    ASSERT_EQ(run("V.Renderer_setCurrentModelMatrix(r, model)"), "");
    model.setPosition(9, 9, 9); // the renderer took a copy
    ASSERT_EQ(
        run("m1 = V.Renderer_getCurrentModelMatrix(r); m2 = V.Renderer_getCurrentModelMatrix(r)"),
        "");
    EXPECT_EQ(eval("rawequal(m1, m2)"), "false");
    EXPECT_TRUE(vecNear(held<Matrix4>("m1")->getPosition(), Vector3(1, 2, 3), 0));
    EXPECT_NE(held<Matrix4>("m1"), &renderer.currentModelMatrix);
    lua.deleteHeld<Matrix4>("m1");
    lua.deleteHeld<Matrix4>("m2");

    // The accessors of class members give the members themselves.
    ASSERT_EQ(run("c = V.Renderer_get_clearColor(r); a = V.Renderer_get_ambientColor(r); "
                  "cam = V.Renderer_get_cameraPosition(r)"),
              "");
    EXPECT_EQ(lua.pointer("c"), &renderer.clearColor);
    EXPECT_EQ(eval("rawequal(c, V.Renderer_get_clearColor(r))"), "true");
    EXPECT_EQ(lua.pointer("a"), &renderer.ambientColor);
    EXPECT_EQ(lua.pointer("cam"), &renderer.cameraPosition);
    struct Exposure {
        const char* value;
        const char* stored;
    } exposures[] = {{"2.5", "2.5"}, {"'4'", "4"}, {"'x'", "0"}, {"nil", "0"}};
    for (const Exposure& e : exposures) {
        ASSERT_EQ(run(std::string("V.Renderer_set_exposureLevel(r, ") + e.value + ")"), "");
        EXPECT_EQ(eval("V.Renderer_get_exposureLevel(r)"), e.stored) << e.value;
    }

    // Pointer arguments reach the member as they are: the script's own objects.
    Vector3 v(1, 1, 1);
    Vector2 v2(1, 1);
    lua.setPointer("v", &v);
    lua.setPointer("v2", &v2);
    ASSERT_EQ(
        run("V.Renderer_translate3D(r, v); V.Renderer_scale3D(r, v); V.Renderer_scale2D(r, v2)"),
        "");
    EXPECT_EQ(renderer.pointers, (std::vector<const void*>{&v, &v, &v2}));
    EXPECT_TRUE(
        argumentError(run("V.Renderer_translate3D(r, 1, 2, 3)"), 2)); // not the three-number form

    // Out-parameters: each written only when given.
    Texture* color = nullptr;
    lua.setPointer("color", &color);
    ASSERT_EQ(run("V.Renderer_createRenderTextures(r, color, null, 8, 4, false)"), "");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->getWidth(), 8);
    EXPECT_EQ(renderer.liveTextures().size(), 1u);

    // A virtual member runs the renderer's own override.
    ASSERT_EQ(run("V.Renderer_Resize(r, 320, 200)"), "");
    EXPECT_EQ(renderer.resized, 1);
    EXPECT_EQ(eval("V.Renderer_getXRes(r) .. 'x' .. V.Renderer_getYRes(r)"), "320x200");
    // Null results arrive as nil.
    EXPECT_EQ(eval("V.Renderer_renderScreenToImage(r)"), "nil");
}

TEST_F(RendererRows, RayTriangleTestWritesItsPointOnlyOnAHit) {
    Vector3 origin(-0.5, -0.5, 10), down(0, 0, -1), a(-1, -1, 0), b(-1, 1, 0), c(1, -1, 0);
    Vector3 hit(7, 7, 7);
    lua.setPointer("o", &origin);
    lua.setPointer("d", &down);
    lua.setPointer("a", &a);
    lua.setPointer("b", &b);
    lua.setPointer("c", &c);
    lua.setPointer("hit", &hit);
    // Seen from the origin the triangle a, b, c is wound clockwise: a hit.
    EXPECT_EQ(eval("V.Renderer_rayTriangleIntersect(r, o, d, a, b, c, hit)"), "true");
    EXPECT_TRUE(vecNear(hit, Vector3(-0.5, -0.5, 0), 1e-12));
    hit = Vector3(7, 7, 7);
    EXPECT_EQ(eval("V.Renderer_rayTriangleIntersect(r, o, d, a, c, b, hit)"), "false");
    EXPECT_TRUE(vecNear(hit, Vector3(7, 7, 7), 0));
}

TEST_F(RendererRows, ANullShaderModuleIsRefused) {
    zvtest::CapturedFd err(2);
    ASSERT_EQ(run("V.Renderer_addShaderModule(r, null)"), "");
    EXPECT_EQ(err.text(), "Renderer: refused a null shader module\n");
    EXPECT_TRUE(renderer.shaderModules.empty());
    EXPECT_EQ(run("V.delete_Renderer(null)"), "");
}

// Sizes a script's numbers decide, through the rows alone: textures of the material manager,
// render textures, images, primitive meshes, curves, noise octaves and replaced text. Each
// hostile number is refused with exactly one log line before anything is allocated, the
// largest cheap size under each bound still works, and a line across an image is clipped
// before it is walked, drawing the pixels of the whole walk (headless: CPU-only textures).
#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "screens/ZvScreenCurve.h"

#include "Bindings/HubRowFixture.h"
#include "Support/LogCapture.h"
#include "Support/TextureRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace Zivuvuri;

namespace {

// Lua globals: `hub`, `mm` (the hub's material manager), `white` (a colour), text(t) (a
// String copy of t the script owns) and `none`.
class SizeLimitRows : public zvtest::HubRowFixture<zvtest::TextureRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(run(R"(
            mm = V.CoreServices_getMaterialManager(hub)
            white = V.Color(); V.Color_setColor(white, 1, 1, 1, 1)
            cfg = V.Config()
            function text(t)
                V.Config_setStringValue(cfg, 'texts', 'k', t)
                return V.Config_getStringValue(cfg, 'texts', 'k')
            end
        )"),
                  "");
    }
    void TearDown() override {
        EXPECT_EQ(run("V.delete_Color(white); V.delete_Config(cfg)"), "");
        HubRowFixture::TearDown();
    }

    zvtest::LogCapture logged;
};

struct Refusal {
    const char* label;
    const char* setup;   // Lua, run before the hostile call
    const char* call;    // Lua: the hostile call
    const char* line;    // the one line it logs
    const char* check;   // Lua expression: what is left after the call ...
    const char* left;    // ... as text
    const char* cleanup; // Lua
};

// What each bound refuses. Every result that would have been allocated is absent, and the
// CPU-only renderer holds no texture afterwards.
const Refusal refusals[] = {
    {"a white texture of 65536 square (16 GiB of pixels)", "",
     "t = V.MaterialManager_createNewTexture(mm, 65536, 65536)",
     "Error: cannot create a texture of 65536 x 65536 pixels, 16384 a side at most\n",
     "tostring(t)", "nil", ""},
    {"a white texture a billion pixels wide", "",
     "t = V.MaterialManager_createNewTexture(mm, 1e9, 1)",
     "Error: cannot create a texture of 1000000000 x 1 pixels, 16384 a side at most\n",
     "tostring(t)", "nil", ""},
    {"a texture of raw pixels one row too tall", "",
     "t = V.MaterialManager_createTexture(mm, 1, 16385, null)",
     "Error: cannot create a texture of 1 x 16385 pixels, 16384 a side at most\n", "tostring(t)",
     "nil", ""},
    {"a framebuffer texture a billion square", "",
     "t = V.MaterialManager_createFramebufferTexture(mm, 1e9, 1e9, 0)",
     "Error: cannot create a texture of 1000000000 x 1000000000 pixels, 16384 a side at most\n",
     "tostring(t)", "nil", ""},
    {"a render texture of 65536 square (four targets)",
     "s = V.Scene(); cam = V.Scene_getDefaultCamera(s)",
     "rt = V.SceneRenderTexture(s, cam, 65536, 65536)",
     "Error: cannot create a texture of 65536 x 65536 pixels, 16384 a side at most\n",
     "tostring(V.SceneRenderTexture_getTargetTexture(rt)) .. "
     "tostring(V.SceneRenderTexture_getFilterZBufferTexture(rt))",
     "nilnil", "V.delete_SceneRenderTexture(rt); V.delete_Scene(s)"},
    {"an empty image a billion square", "img = V.Image('')", "V.Image_createEmpty(img, 1e9, 1e9)",
     "Error: an image of 1000000000 x 1000000000 pixels is refused, 16384 a side at most\n",
     "V.Image_getWidth(img) .. 'x' .. V.Image_getHeight(img)", "0x0", "V.delete_Image(img)"},
    {"an image one column too wide keeps the pixels it had",
     "img = V.Image(''); V.Image_createEmpty(img, 2, 3)", "V.Image_createEmpty(img, 16385, 1)",
     "Error: an image of 16385 x 1 pixels is refused, 16384 a side at most\n",
     "V.Image_getWidth(img) .. 'x' .. V.Image_getHeight(img)", "2x3", "V.delete_Image(img)"},
    {"a sphere of 100000 rings and segments", "m = V.Mesh(0)",
     "V.Mesh_createSphere(m, 1, 100000, 100000)",
     "Error: sphere of 19999800000 faces refused, 262144 at most\n",
     "V.Mesh_getPolygonCount(m) .. ' ' .. V.Mesh_getMeshType(m)", "0 0", "V.delete_Mesh(m)"},
    {"a sphere one ring over", "m = V.Mesh(0)", "V.Mesh_createSphere(m, 1, 258, 512)",
     "Error: sphere of 263168 faces refused, 262144 at most\n",
     "V.Mesh_getPolygonCount(m) .. ' ' .. V.Mesh_getMeshType(m)", "0 0", "V.delete_Mesh(m)"},
    {"a cone of the most segments an int holds (its loop would never end)", "m = V.Mesh(0)",
     "V.Mesh_createCone(m, 1, 1, 2147483647)",
     "Error: cone of 4294967294 faces refused, 262144 at most\n",
     "V.Mesh_getPolygonCount(m) .. ' ' .. V.Mesh_getMeshType(m)", "0 0", "V.delete_Mesh(m)"},
    {"a cone one segment over", "m = V.Mesh(0)", "V.Mesh_createCone(m, 1, 1, 131073)",
     "Error: cone of 262146 faces refused, 262144 at most\n",
     "V.Mesh_getPolygonCount(m) .. ' ' .. V.Mesh_getMeshType(m)", "0 0", "V.delete_Mesh(m)"},
    {"a cylinder one segment over, added to a box", "m = V.Mesh(0); V.Mesh_createBox(m, 1, 1, 1)",
     "V.Mesh_createCylinder(m, 1, 1, 65537)",
     "Error: cylinder of 262148 faces refused, 262144 at most\n",
     "V.Mesh_getPolygonCount(m) .. ' ' .. V.Mesh_getMeshType(m)", "6 0", "V.delete_Mesh(m)"},
    {"a torus of a billion rings and tube segments", "m = V.Mesh(0)",
     "V.Mesh_createTorus(m, 1, 0.5, 1e9, 1e9)",
     "Error: torus of 2000000000000000000 faces refused, 262144 at most\n",
     "V.Mesh_getPolygonCount(m) .. ' ' .. V.Mesh_getMeshType(m)", "0 0", "V.delete_Mesh(m)"},
    {"a torus one ring over", "m = V.Mesh(0)", "V.Mesh_createTorus(m, 1, 0.5, 513, 256)",
     "Error: torus of 262656 faces refused, 262144 at most\n",
     "V.Mesh_getPolygonCount(m) .. ' ' .. V.Mesh_getMeshType(m)", "0 0", "V.delete_Mesh(m)"},
    {"a screen curve of two billion vertices",
     "c = V.BezierCurve(); V.BezierCurve_addControlPoint2d(c, 0, 0); "
     "V.BezierCurve_addControlPoint2d(c, 10, 10)",
     "sc = V.ScreenCurve(c, 2e9)", "Error: a curve of 2000000000 vertices refused, 65536 at most\n",
     "V.Polygon_getVertexCount(V.Mesh_getPolygon(V.ScreenMesh_getMesh(sc), 1))", "0",
     "V.delete_ScreenCurve(sc); V.delete_BezierCurve(c)"},
    {"noise of the most octaves an int holds sums 4096 of them", "q = V.Perlin(4096, 1, 1, 5)",
     "p = V.Perlin(2147483647, 1, 1, 5); n = V.Perlin_Get(p, 0.3, 0.7)",
     "Perlin: 2147483647 octaves are more than 4096, using 4096\n",
     "tostring(n == V.Perlin_Get(q, 0.3, 0.7))", "true", "V.delete_Perlin(p); V.delete_Perlin(q)"},
    {"a replacement that would repeat 100000 bytes 100000 times",
     "s = text(string.rep('a', 100000))", "out = V.String_replace(s, 'a', string.rep('b', 100000))",
     "String: replacing would make 10000000000 bytes, 268435456 at most\n", "'[' .. out .. ']'",
     "[]", "V.delete_String(s)"},
};

} // namespace

TEST_F(SizeLimitRows, EachHostileSizeIsRefusedWithOneLineAndNothingMade) {
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(run(c.setup), "");
        logged.take();
        ASSERT_EQ(run(c.call), "");
        EXPECT_EQ(logged.take(), c.line);
        EXPECT_EQ(eval(c.check), c.left);
        EXPECT_TRUE(renderer.liveTextures().empty());
        ASSERT_EQ(run(c.cleanup), "");
    }
}

TEST_F(SizeLimitRows, TheLargestCheapSizesUnderEachBoundStillWork) {
    ASSERT_EQ(run(R"(
        img = V.Image('')
        c = V.BezierCurve(); V.BezierCurve_addControlPoint2d(c, 0, 0)
        V.BezierCurve_addControlPoint2d(c, 10, 10)
        s = V.Scene(); cam = V.Scene_getDefaultCamera(s)
    )"),
              "");
    logged.take();
    ASSERT_EQ(run(R"(
        t = V.MaterialManager_createNewTexture(mm, 16384, 1)
        V.Image_createEmpty(img, 1, 16384)
        sc = V.ScreenCurve(c, 65536)
        p = V.Perlin(4096, 1, 1, 5); n = V.Perlin_Get(p, 0.3, 0.7)
        rt = V.SceneRenderTexture(s, cam, 16384, 1)
    )"),
              "");
    EXPECT_EQ(logged.take(), "");
    EXPECT_EQ(eval("V.Texture_getWidth(t) .. 'x' .. V.Texture_getHeight(t)"), "16384x1");
    EXPECT_EQ(eval("V.Image_getWidth(img) .. 'x' .. V.Image_getHeight(img)"), "1x16384");
    EXPECT_EQ(eval("V.Polygon_getVertexCount(V.Mesh_getPolygon(V.ScreenMesh_getMesh(sc), 1))"),
              "65536");
    EXPECT_EQ(eval("V.Texture_getWidth(V.SceneRenderTexture_getFilterZBufferTexture(rt))"),
              "16384");
    EXPECT_EQ(renderer.liveTextures().size(), 5u); // the white texture and the four targets
    EXPECT_EQ(run(R"(
        V.MaterialManager_deleteTexture(mm, t); V.delete_SceneRenderTexture(rt); V.delete_Scene(s)
        V.delete_Image(img); V.delete_ScreenCurve(sc); V.delete_BezierCurve(c); V.delete_Perlin(p)
    )"),
              "");
}

namespace {

// The whole walk as it has always been made, every step from the first end point to the last
// with its error sum: the pixels a clipped walk must reproduce.
std::vector<std::pair<long long, long long>> wholeWalk(long long ax, long long ay, long long bx,
                                                       long long by, long long width,
                                                       long long height) {
    std::vector<std::pair<long long, long long>> drawn;
    const bool steep = std::llabs(bx - ax) < std::llabs(by - ay);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (bx == ax) return drawn;
    const double slope = static_cast<double>(std::llabs(by - ay)) / static_cast<double>(bx - ax);
    const long long step = ay < by ? 1 : -1;
    double error = 0;
    long long y = ay;
    for (long long x = ax; x < bx; x++) {
        const long long px = steep ? y : x, py = steep ? x : y;
        if (px >= 0 && py >= 0 && px < width && py < height) drawn.push_back({px, py});
        error += slope;
        if (error >= 0.5) {
            y += step;
            error -= 1;
        }
    }
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

// The pixels Image::line set on a fresh image of that size.
std::vector<std::pair<long long, long long>> clippedWalk(int x0, int y0, int x1, int y1,
                                                         unsigned int width, unsigned int height) {
    Image image(width, height, Image::IMAGE_RGBA);
    image.line(x0, y0, x1, y1, Color(1.0, 1.0, 1.0, 1.0));
    std::vector<std::pair<long long, long long>> drawn;
    for (unsigned int x = 0; x < width; x++)
        for (unsigned int y = 0; y < height; y++)
            if (image.getPixel(static_cast<int>(x), static_cast<int>(y)).a > 0)
                drawn.push_back({x, y});
    return drawn;
}

} // namespace

TEST(ImageLineClipping, LinesInsideOrCrossingAnImageDrawTheWholeWalksPixels) {
    // Every line between points of a grid around and over a 7 x 5 image: inside, crossing
    // it on either axis, steep and flat, both directions, missing it altogether.
    const int W = 7, H = 5;
    for (int x0 = -13; x0 <= 19; x0 += 3)
        for (int y0 = -11; y0 <= 16; y0 += 3)
            for (int x1 = -12; x1 <= 20; x1 += 3)
                for (int y1 = -10; y1 <= 15; y1 += 3)
                    ASSERT_EQ(clippedWalk(x0, y0, x1, y1, W, H), wholeWalk(x0, y0, x1, y1, W, H))
                        << "line (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
}

TEST(ImageLineClipping, ALongLeadIsSkippedToTheSamePixels) {
    // A lead of over two million steps (more than Image::MaxLineLead) with an odd walking
    // length, so no step ties and exact arithmetic gives the whole walk's rounding.
    const struct {
        int x0, y0, x1, y1;
    } cases[] = {
        {-(1 << 21) - 1, -5, 2, 3},        // flat, rising
        {-(1 << 22) - 2, 4, 1, -2},        // flat, falling
        {-3, -(1 << 21) - 1, 1, 2},        // steep
        {5, (1 << 21) + 3, 0, -(1 << 21)}, // steep, drawn from the far end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clippedWalk(c.x0, c.y0, c.x1, c.y1, 3, 3),
                  wholeWalk(c.x0, c.y0, c.x1, c.y1, 3, 3))
            << "line (" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")";
    }
}

TEST_F(SizeLimitRows, ALineAcrossBillionsOfPixelsOfOneDrawsWhatCrossesIt) {
    struct Case {
        const char* line; // Lua arguments after the image
        bool drawn;       // whether the image's one pixel is set
    } cases[] = {
        {"-2e9, 0, 2e9, 0", true},  {"-2e9, -2e9, 2e9, 2e9", true},
        {"0, 2e9, 0, -2e9", true},  {"-2147483648, 0, 2147483647, 0", true},
        {"-2e9, 1, 2e9, 1", false}, {"2e9, 2e9, -2e9, -2e9 + 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(run("img = V.Image(''); V.Image_createEmpty(img, 1, 1)"), "");
        ASSERT_EQ(run(std::string("V.Image_line(img, ") + c.line + ", white)"), "");
        EXPECT_EQ(held<Image>("img")->getPixel(0, 0).a, c.drawn ? 1.0 : 0.0);
        ASSERT_EQ(run("V.delete_Image(img)"), "");
    }
    logged.take();
}

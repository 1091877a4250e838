// Rows that draw, run under Xvfb through the OpenGL renderer and read back with its own
// capture: a screen of a shape and a label built and drawn by a script, the label moved by
// the Entity rows, the clear colour, a texture loaded from a zip by the screen mesh row; and a
// texture that rebuilds itself in the middle of a frame, which must not take the place of the
// texture being drawn with.
#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvTexture.h"
#include "screens/ZvFontManager.h"

#include "Support/ArchiveSupport.h"
#include "Support/FontSupport.h"
#include "Support/GLRendererFixture.h"
#include "Support/LuaSupport.h"
#include "Support/PngSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>

using namespace Zivuvuri;
using zvtest::boundsOf;
using zvtest::RGB;

namespace {

const RGB red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};

class DrawingRows : public zvtest::GLRendererFixture {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        if (HasFatalFailure()) return;
        CoreServices::getInstance()->getFontManager()->registerFont("sans", zvtest::SansPath);
        lua.setPointer("r", static_cast<Renderer*>(renderer.get()));
        ASSERT_EQ(lua.run("V = Vuzaruve; V.Renderer_setTextureFilteringMode(r, 0)"), "");
    }

    // The image a script captured into the global `name`, taken over by the test.
    std::unique_ptr<Image> captured(const std::string& name) {
        return std::unique_ptr<Image>(static_cast<Image*>(lua.pointer(name)));
    }

    zvtest::LuaState lua;
};

bool greenInk(RGB c) { return c.g > 128 && c.r < 64 && c.b < 64; }

} // namespace

TEST_F(DrawingRows, AScreensShapeAndLabelDrawnAndMovedByAScript) {
    ASSERT_EQ(lua.run(R"(
        s = V.Screen()
        sh = V.ScreenShape(1, 20, 10); V.Entity_setColor(sh, 1, 0, 0, 1)
        V.ScreenEntity_setPosition(sh, 15, 10); V.Screen_addChild(s, sh)
        lab = V.ScreenLabel('W', 16); V.Entity_setColor(lab, 0, 1, 0, 1)
        V.ScreenEntity_setPosition(lab, 28, 4); V.Screen_addChild(s, lab)
        function frame()
            V.Renderer_clearScreen(r); V.Renderer_setOrthoMode(r); V.Screen_Render(s)
            return V.Renderer_renderScreenToImage(r)
        end
        before = frame()
        V.Entity_setPosition(lab, 34, 14, 0)
        after = frame()
    )"),
              "");
    auto before = captured("before");
    auto after = captured("after");
    ASSERT_TRUE(before && after);
    // The shape: a centred 20 x 10 rectangle in its colour, nothing around it.
    EXPECT_EQ(zvtest::imagePixel(*before, 15, 10), red);
    EXPECT_EQ(zvtest::imagePixel(*before, 6, 6), red);
    EXPECT_EQ(zvtest::imagePixel(*before, 24, 14), red);
    EXPECT_EQ((boundsOf(*before, [](RGB c) { return c == red; })),
              (std::array<int, 4>{5, 5, 24, 14}));
    // The label's ink in its colour, right of the shape; moved by exactly the step.
    const auto ink = boundsOf(*before, greenInk);
    ASSERT_NE(ink[0], INT_MAX) << "no ink";
    EXPECT_GE(ink[0], 28);
    const auto moved = boundsOf(*after, greenInk);
    EXPECT_EQ(moved, (std::array<int, 4>{ink[0] + 6, ink[1] + 10, ink[2] + 6, ink[3] + 10}));
    EXPECT_EQ(zvtest::imagePixel(*after, 15, 10), red); // the shape stayed
    EXPECT_EQ(lua.run("V.Screen_removeChild(s, sh); V.Screen_removeChild(s, lab); "
                      "V.delete_ScreenShape(sh); V.delete_ScreenLabel(lab); V.delete_Screen(s)"),
              "");
}

TEST_F(DrawingRows, TheClearColourReadBack) {
    ASSERT_EQ(lua.run("V.Renderer_setClearColor(r, 0.2, 0.4, 0.6); V.Renderer_clearScreen(r); "
                      "img = V.Renderer_renderScreenToImage(r); c = V.Renderer_get_clearColor(r)"),
              "");
    EXPECT_EQ(zvtest::imagePixel(*captured("img"), 10, 10), (RGB{51, 102, 153}));
    // The member itself is the renderer's record; the graphics library takes it over only
    // when the renderer is resized.
    auto* color = static_cast<Color*>(lua.pointer("c"));
    ASSERT_EQ(color, &renderer->clearColor);
    color->setColor(1.0, 0.0, 0.0, 1.0);
    ASSERT_EQ(lua.run("V.Renderer_clearScreen(r); img = V.Renderer_renderScreenToImage(r)"), "");
    EXPECT_EQ(zvtest::imagePixel(*captured("img"), 10, 10), (RGB{51, 102, 153}));
    ASSERT_EQ(lua.run("V.Renderer_Resize(r, " + std::to_string(W) + ", " + std::to_string(H) +
                      "); V.Renderer_clearScreen(r); img = V.Renderer_renderScreenToImage(r)"),
              "");
    EXPECT_EQ(zvtest::imagePixel(*captured("img"), 10, 10), red);
}

TEST_F(DrawingRows, AScreenMeshLoadsItsTextureFromAZip) {
    zvtest::TempDir dir;
    zvtest::PngFixture png;
    png.width = 2;
    png.height = 1;
    png.rows = {255, 0, 0, 255, 0, 0, 255, 255}; // red | blue
    zvtest::writeFile(dir.file("content/art/two.png"), zvtest::writePng(png));
    ASSERT_TRUE(zvtest::makeZip(dir.file("content"), dir.file("art.zip")));
    {
        zvtest::CapturedFd out(1), err(2);
        CoreServices::getInstance()->getResourceManager()->addArchive(dir.file("art.zip"));
    }
    ASSERT_EQ(lua.run(R"(
        s = V.Screen()
        sh = V.ScreenShape(1, 40, 20); V.ScreenEntity_setPosition(sh, 32, 24); V.Screen_addChild(s, sh)
        t = V.ScreenMesh_loadTexture(sh, 'art/two.png')
        V.Renderer_clearScreen(r); V.Renderer_setOrthoMode(r); V.Screen_Render(s)
        img = V.Renderer_renderScreenToImage(r)
    )"),
              "");
    auto* texture = static_cast<Texture*>(lua.pointer("t"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(lua.eval("rawequal(t, V.ScreenMesh_getTexture(sh))"), "true");
    EXPECT_EQ(texture->getWidth(), 2);
    EXPECT_EQ(texture->getHeight(), 1);
    auto image = captured("img");
    EXPECT_EQ(zvtest::imagePixel(*image, 20, 24), red);
    EXPECT_EQ(zvtest::imagePixel(*image, 44, 24), blue);
    // The texture is the material manager's: the script never deletes it.
    EXPECT_EQ(lua.run("V.Screen_removeChild(s, sh); V.delete_ScreenShape(sh); V.delete_Screen(s)"),
              "");
}

namespace {

std::vector<char> solid(unsigned char r, unsigned char g, unsigned char b) {
    return {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b),
            static_cast<char>(255)};
}

} // namespace

TEST_F(DrawingRows, ATextureRebuiltMidFrameLeavesTheBoundTextureInPlace) {
    MaterialManager* materials = CoreServices::getInstance()->getMaterialManager();
    lua.setPointer("mm", materials);
    std::vector<char> redPixel = solid(255, 0, 0), greenPixel = solid(0, 255, 0);
    // The one being drawn with is not managed, so a reload of the managed ones leaves it be.
    std::unique_ptr<Texture> drawn(renderer->createTexture(1, 1, redPixel.data(), true, false, 1));
    Texture* other = materials->createTexture(1, 1, greenPixel.data(), true, false, 1);
    Image blueImage(1, 1, Image::IMAGE_RGBA);
    blueImage.setPixel(0, 0, Color(0.0, 0.0, 1.0, 1.0));

    struct Rebuild {
        const char* what;
        std::function<void()> run;
    } rebuilds[] = {
        {"setImageData", [&] { other->setImageData(&blueImage); }},
        {"setTextureData", [&] { other->setTextureData(other->getTextureData()); }},
        {"recreateFromImageData", [&] { other->recreateFromImageData(); }},
        {"MaterialManager_reloadTextures",
         [&] { ASSERT_EQ(lua.run("V.MaterialManager_reloadTextures(mm)"), ""); }},
    };
    std::unique_ptr<Mesh> left(zvtest::quadMesh(0, 0, 16, 16)),
        right(zvtest::quadMesh(32, 0, 48, 16));
    for (const Rebuild& r : rebuilds) {
        renderer->BeginRender();
        renderer->setOrthoMode(0, 0);
        renderer->setVertexColor(1, 1, 1, 1);
        renderer->setTexture(drawn.get());
        drawMesh(left.get(), true);
        r.run(); // another texture rebuilds itself
        renderer->setTexture(drawn.get());
        drawMesh(right.get(), true);
        auto image = capture();
        EXPECT_EQ(zvtest::imagePixel(*image, 8, 8), red) << r.what;
        EXPECT_EQ(zvtest::imagePixel(*image, 40, 8), red) << r.what;
    }
    materials->deleteTexture(other);
}

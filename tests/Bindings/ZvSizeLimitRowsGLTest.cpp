// The texture sizes only the OpenGL renderer knows the bound of (the driver's largest texture
// side), under Xvfb: the renderer's own texture and render-target rows refuse a side past it
// with one line and hand nothing to the driver, the material manager asks the same bound, and
// reading a window larger than any image back gives an empty image (on a driver that draws
// one). The largest side still makes a texture.
#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvTexture.h"

#include "Support/GLRendererFixture.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Zivuvuri;

namespace {

// Lua globals: `r` (the OpenGL renderer), `mm` (the hub's material manager), `none`, and
// `largest`, the driver's largest texture side.
class SizeLimitRowsGL : public zvtest::GLRendererFixture {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        if (HasFatalFailure()) return;
        lua.setPointer("r", static_cast<Renderer*>(renderer.get()));
        lua.setPointer("hub", CoreServices::getInstance());
        lua.setPointer("none", nullptr);
        ASSERT_EQ(lua.run("V = Vuzaruve; mm = V.CoreServices_getMaterialManager(hub); largest = " +
                          std::to_string(renderer->maxTextureSize)),
                  "");
        glGetError(); // start from no error
    }

    // The line every texture maker logs for a side past the driver's.
    std::string refused(const std::string& w, const std::string& h) const {
        return "Error: cannot create a texture of " + w + " x " + h + " pixels, " +
               std::to_string(renderer->maxTextureSize) + " a side at most\n";
    }

    zvtest::LogCapture logged;
    zvtest::LuaState lua;
};

} // namespace

TEST_F(SizeLimitRowsGL, TexturesPastTheDriversLargestSideAreRefusedBeforeTheDriverSeesThem) {
    ASSERT_GT(renderer->maxTextureSize, 1) << "the driver told no largest texture side";
    const std::string over = std::to_string(renderer->maxTextureSize + 1);
    const struct {
        const char* call;
        std::string line;
    } cases[] = {
        {"t = V.Renderer_createTexture(r, largest + 1, 1, none, false, true)", refused(over, "1")},
        {"t = V.Renderer_createTexture(r, 65536, 65536, none, false, true)",
         refused("65536", "65536")},
        {"t = V.Renderer_createFramebufferTexture(r, 1, largest + 1)", refused("1", over)},
        {"t = V.MaterialManager_createNewTexture(mm, 1e9, 1e9)",
         refused("1000000000", "1000000000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        logged.take();
        ASSERT_EQ(lua.run(c.call), "");
        EXPECT_EQ(logged.take(), c.line);
        EXPECT_EQ(lua.eval("tostring(t)"), "nil");
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // A render target: both out-pointers come back null.
    Texture* color = nullptr;
    Texture* depth = nullptr;
    logged.take();
    renderer->createRenderTextures(&color, &depth, renderer->maxTextureSize + 1, 4, false);
    EXPECT_EQ(logged.take(), refused(over, "4"));
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(depth, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The largest side itself is a texture.
    ASSERT_EQ(lua.run("t = V.Renderer_createTexture(r, largest, 1, none, false, true)"), "");
    EXPECT_EQ(logged.take(), "");
    EXPECT_EQ(lua.eval("V.Texture_getWidth(t)"), std::to_string(renderer->maxTextureSize));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(lua.run("V.Renderer_destroyTexture(r, t)"), "");
}

TEST_F(SizeLimitRowsGL, TheMaterialManagerAsksTheRenderersOwnBound) {
    // A driver offering less than the CPU-only default: the managed makers follow it.
    const int driversOwn = renderer->maxTextureSize;
    renderer->maxTextureSize = 64;
    logged.take();
    ASSERT_EQ(lua.run("t = V.MaterialManager_createNewTexture(mm, 65, 1)"), "");
    EXPECT_EQ(logged.take(),
              "Error: cannot create a texture of 65 x 1 pixels, 64 a side at most\n");
    EXPECT_EQ(lua.eval("tostring(t)"), "nil");
    ASSERT_EQ(lua.run("t = V.MaterialManager_createNewTexture(mm, 64, 1)"), "");
    EXPECT_EQ(logged.take(), "");
    EXPECT_EQ(lua.eval("V.Texture_getWidth(t)"), "64");
    ASSERT_EQ(lua.run("V.MaterialManager_deleteTexture(mm, t)"), "");
    renderer->maxTextureSize = driversOwn;
}

TEST_F(SizeLimitRowsGL, AWindowSizeLargerThanAnyImageReadsBackNothing) {
    // A driver that draws windows larger than any image (this one stops at the image's side).
    const int driversOwn = renderer->maxWindowSide;
    renderer->maxWindowSide = 65536;
    logged.take();
    ASSERT_EQ(
        lua.run("V.Renderer_Resize(r, 65536, 65536); img = V.Renderer_renderScreenToImage(r)"), "");
    EXPECT_EQ(logged.take(),
              "Error: cannot read 65536 x 65536 pixels into an image, 16384 a side at most\n");
    EXPECT_EQ(lua.eval("V.Image_getWidth(img) .. 'x' .. V.Image_getHeight(img)"), "0x0");
    ASSERT_EQ(lua.run("V.delete_Image(img); V.Renderer_Resize(r, " + std::to_string(W) + ", " +
                      std::to_string(H) + ")"),
              "");
    renderer->maxWindowSide = driversOwn;
    // The window's own size still reads back whole.
    std::unique_ptr<Image> frame(renderer->renderScreenToImage());
    EXPECT_EQ(frame->getWidth(), static_cast<unsigned int>(W));
    EXPECT_EQ(logged.take(), "");
}

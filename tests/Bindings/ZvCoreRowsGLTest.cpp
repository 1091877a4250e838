// The texture and image rows over OpenGL under Xvfb: a texture loaded by the resource rows from
// a zip has the PNG's size and draws its pixels, and new image data given through the rows
// reaches the GL texture. Drawing itself goes through the renderer; the rows only load and
// change the texture.
#include "render/ZvCoreServices.h"
#include "render/ZvTexture.h"

#include "Support/ArchiveSupport.h"
#include "Support/GLRendererFixture.h"
#include "Support/LuaSupport.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::RGB;

namespace {

class CoreRowsGL : public zvtest::GLRendererFixture {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        lua.setPointer("hub", CoreServices::getInstance());
        lua.run("V = Vuzaruve");
    }

    // Draws the texture over the whole frame and returns the pixel at its centre.
    RGB drawn(Texture* texture) {
        renderer->BeginRender();
        renderer->setOrthoMode(0, 0);
        renderer->setVertexColor(1, 1, 1, 1);
        renderer->setTexture(texture);
        std::unique_ptr<Mesh> quad(zvtest::quadMesh(0, 0, W, H));
        drawMesh(quad.get(), true);
        renderer->setTexture(nullptr);
        return screenPixel(W / 2, H / 2);
    }

    zvtest::LuaState lua;
    zvtest::TempDir dir;
};

std::string solidPng(unsigned width, unsigned height, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b) {
    zvtest::PngFixture f;
    f.width = width;
    f.height = height;
    for (unsigned i = 0; i < width * height; ++i) f.rows.insert(f.rows.end(), {r, g, b, 255});
    return zvtest::writePng(f);
}

} // namespace

TEST_F(CoreRowsGL, ATextureFromAZipHasThePngsSizeAndPixels) {
    zvtest::writeFile(dir.file("pack/art/wide.png"), solidPng(5, 3, 10, 200, 40));
    const std::string zip = dir.file("art.zip");
    ASSERT_TRUE(zvtest::makeZip(dir.file("pack"), zip));
    {
        CapturedFd err(2);
        ASSERT_EQ(
            lua.run(
                "rm = V.CoreServices_getResourceManager(hub); V.ResourceManager_addArchive(rm, '" +
                zip +
                "'); V.ResourceManager_addDirResource(rm, 'art'); "
                "t = V.ResourceManager_getResource(rm, 0, 'wide.png'); "
                "img = V.Image('art/wide.png')"),
            "");
        EXPECT_NE(err.text().find("Added archive: " + zip), std::string::npos);
    }
    ASSERT_NE(lua.pointer("t"), nullptr) << "no texture registered from the zip";
    EXPECT_EQ(lua.eval("V.Texture_getWidth(t) .. 'x' .. V.Texture_getHeight(t)"), "5x3");
    EXPECT_EQ(lua.eval("V.Image_getWidth(img) .. 'x' .. V.Image_getHeight(img)"),
              "5x3"); // read from the zip too
    ASSERT_EQ(lua.run("path = V.Texture_getResourcePath(t)"), "");
    EXPECT_EQ(static_cast<String*>(lua.pointer("path"))->contents, "wide.png");
    EXPECT_TRUE(drawn(static_cast<Texture*>(lua.pointer("t"))).near({10, 200, 40}, 1));
    EXPECT_EQ(lua.run("V.delete_String(path); V.delete_Image(img)"), "");
}

TEST_F(CoreRowsGL, ImageDataGivenThroughTheRowsReachesTheGLTexture) {
    Texture* texture = renderer->createTexture(4, 4, nullptr, true, false, 1);
    lua.setPointer("t", texture);
    ASSERT_EQ(
        lua.run(
            "img = V.Image(''); V.Image_createEmpty(img, 4, 4); V.Image_fill(img, 0.2, 0.4, 1, 1); "
            "V.Texture_setImageData(t, img)"),
        "");
    EXPECT_TRUE(drawn(texture).near({51, 102, 255}, 1));
    // Changed in place through the data pointer, the pixels reach the GPU when rebuilt.
    char* data = texture->getTextureData();
    for (int i = 0; i < 16; ++i) {
        data[4 * i] = static_cast<char>(255);
        data[4 * i + 1] = 0;
        data[4 * i + 2] = 0;
    }
    ASSERT_EQ(lua.run("V.Texture_recreateFromImageData(t)"), "");
    EXPECT_TRUE(drawn(texture).near({255, 0, 0}, 1));
    for (int i = 0; i < 16; ++i) data[4 * i + 1] = static_cast<char>(255);
    ASSERT_EQ(lua.run("V.Texture_setTextureData(t, V.Texture_getTextureData(t))"), "");
    EXPECT_TRUE(drawn(texture).near({255, 255, 0}, 1));
    EXPECT_EQ(lua.run("V.delete_Image(img); V.delete_Texture(t)"), "");
}

// OpenGLTexture and OpenGLCubemap on Mesa under Xvfb: parameters read back from GL for every
// filtering, mipmap, wrap and anisotropy choice, pixels read back with glGetTexImage and drawn
// the right way up, rebuilds, render targets sharing one framebuffer, and six cube faces.
#include "render/ZvTexture.h"

#include "render/ZvCubemap.h"
#include "render/ZvGLCubemap.h"
#include "render/ZvGLTexture.h"
#include "render/ZvImage.h"

#include "Support/GLTestContext.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Zivuvuri::Color;
using Zivuvuri::Image;
using Zivuvuri::OpenGLCubemap;
using Zivuvuri::OpenGLTexture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A current context; textures are made without any hub or renderer, which they never ask.
class GLTexture : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a context.
    void SetUp() override { ASSERT_TRUE(gl.ok()); }
    // Runs after the body's local textures are destroyed and before the gl member goes, so a GL
    // error raised by their deletion fails the test too.
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    zvtest::GLTestContext gl{64, 64};
};

// Reads whichever texture is bound to the target, so the caller binds first.
GLint texParameter(GLenum target, GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(target, name, &value);
    return value;
}

// GL reports width 0 for a level that has no image, which is how the tests tell whether a mipmap
// chain was built.
GLint levelWidth(int level) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &value);
    return value;
}

// Level 0 of the bound 2D texture in `format`, rows packed tightly.
Bytes readBack(GLenum target, GLenum format, size_t bytes) {
    // The filler makes bytes that GL did not write stand out in a comparison.
    Bytes out(bytes, 0xEE);
    // At the default alignment of 4, the 9-byte rows of a 3 x 2 RGB texture would be padded to 12,
    // and the second would end at byte 21, past an 18-byte buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// The pixels must hold w * h * 4 bytes, as the last constructor argument is type 1. The const_cast
// only meets the constructor's char* parameter. The defaults are clamped, nearest filtering and no
// mipmaps.
std::unique_ptr<OpenGLTexture> rgba(unsigned w, unsigned h, const Bytes& pixels, bool clamp = true,
                                    bool mipmaps = false, int mode = 0, double anisotropy = 0) {
    return std::make_unique<OpenGLTexture>(
        w, h, reinterpret_cast<char*>(const_cast<std::uint8_t*>(pixels.data())), clamp, mipmaps,
        mode, anisotropy, 1);
}

// The bound 2D texture over the whole viewport, texture coordinate (0, 0) at the bottom left.
void drawTexturedViewport() {
    glViewport(0, 0, 64, 64);
    // With both matrices at identity, corners at -1 and 1 span the viewport exactly.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Blending or a depth test left on could change or drop the texels that are read back.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// Alpha is left out of the comparison: only the first three channels count.
void expectPixel(const zvtest::GLTestContext& gl, int x, int y, Bytes rgb, const char* where) {
    auto px = gl.pixel(x, y);
    EXPECT_EQ(Bytes(px.begin(), px.begin() + 3), rgb) << where;
}

} // namespace

TEST_F(GLTexture, ParametersFollowFilteringMipmapsWrapAndAnisotropy) {
    GLfloat maxAnisotropy = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    // The 4.0 case must be within the driver's limit, or it could not be told from the capped
    // 1000.0 case.
    ASSERT_GE(maxAnisotropy, 4);
    const Bytes pixels(4 * 4 * 4, 0x80);
    for (int mode : {0, 1})
        for (bool mipmaps : {false, true})
            for (bool clamp : {false, true})
                for (double anisotropy : {0.0, 4.0, 0.5, 1000.0}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "mode " << mode << " mipmaps " << mipmaps << " clamp " << clamp
                                 << " anisotropy " << anisotropy);
                    auto tex = rgba(4, 4, pixels, clamp, mipmaps, mode, anisotropy);
                    // 999999 is the framebuffer ID of a texture that has no framebuffer.
                    EXPECT_EQ(tex->getFrameBufferID(), 999999u);
                    glBindTexture(GL_TEXTURE_2D, tex->getTextureID());
                    // GL_CLAMP itself, not clamp-to-edge.
                    GLint wrap = clamp ? GL_CLAMP : GL_REPEAT;
                    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), wrap);
                    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), wrap);

                    // Asking for mipmaps has an effect only with linear filtering (mode 1); in
                    // mode 0 no further levels are made and the minifying filter stays GL_NEAREST.
                    bool chain = mode == 1 && mipmaps;
                    GLint mag = mode == 1 ? GL_LINEAR : GL_NEAREST;
                    GLint min = chain ? GL_LINEAR_MIPMAP_LINEAR : mag;
                    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), mag);
                    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), min);
                    EXPECT_EQ(levelWidth(0), 4);
                    // A full chain for a 4 x 4 texture is 4, 2, 1.
                    EXPECT_EQ(levelWidth(1), chain ? 2 : 0);
                    EXPECT_EQ(levelWidth(2), chain ? 1 : 0);

                    // Set only when filtering linearly, within what the driver takes.
                    GLfloat expected = 1;
                    // In mode 1, 4.0 is kept, 0.5 is raised to 1 and 1000.0 is cut to the driver's
                    // maximum; 0.0 leaves GL's default of 1, as mode 0 does for each value.
                    if (mode == 1 && anisotropy > 0)
                        expected = std::min<GLfloat>(std::max(anisotropy, 1.0), maxAnisotropy);
                    GLfloat got = 0;
                    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &got);
                    EXPECT_EQ(got, expected);
                    // Checked on every pass so that an error is reported under the combination
                    // that raised it, not at TearDown.
                    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
                }
}

TEST_F(GLTexture, FourColoursReadBackAndDrawTheRightWayUp) {
    // Made the way the engine makes textures from files: a PNG read into an Image.
    zvtest::TempDir tmp;
    const Bytes topFirst = {255, 0, 0,   0,   255, 0,    // red, green: the top row
                            0,   0, 255, 255, 255, 255}; // blue, white: the bottom row
    zvtest::PngFixture png;
    png.width = 2;
    png.height = 2;
    png.colorType = zvtest::PNG_RGB;
    png.rows = topFirst;
    tmp.write("four.png", zvtest::writePng(png));
    Image image(tmp.file("four.png"));
    ASSERT_TRUE(image.isLoaded());

    // The type is taken from the image, so that the texture reads its pixels with the layout they
    // were loaded in.
    OpenGLTexture tex(2, 2, image.getPixels(), true, false, 0, 0, image.getType());
    glBindTexture(GL_TEXTURE_2D, tex.getTextureID());
    // GL's first row is the bottom one, so blue and white come before red and green: the rows are
    // turned over between the file and GL. The PNG has no alpha, hence 255 in each fourth byte.
    const Bytes bottomFirst = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(readBack(GL_TEXTURE_2D, GL_RGBA, 16), bottomFirst);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawTexturedViewport();
    // Each texel covers 32 x 32 pixels of the 64 x 64 viewport, and the probes sit at the centres,
    // 16 and 48, away from the edges. y counts from the bottom, so 48 is the top row.
    expectPixel(gl, 16, 48, {255, 0, 0}, "top left");
    expectPixel(gl, 48, 48, {0, 255, 0}, "top right");
    expectPixel(gl, 16, 16, {0, 0, 255}, "bottom left");
    expectPixel(gl, 48, 16, {255, 255, 255}, "bottom right");
}

TEST_F(GLTexture, RgbRowsOfAnyWidthUploadUnshifted) {
    // 3 x 2 RGB: 9-byte rows, which the default unpack alignment of 4 would skew.
    Bytes pixels;
    // All 18 bytes differ, so a row read from the wrong offset cannot match by chance.
    for (int i = 1; i <= 18; i++) pixels.push_back(std::uint8_t(i));
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        OpenGLTexture tex(3, 2, reinterpret_cast<char*>(pixels.data()), false, false, mode, 0, 0);
        EXPECT_EQ(Bytes(tex.getTextureData(), tex.getTextureData() + 18), pixels);
        glBindTexture(GL_TEXTURE_2D, tex.getTextureID());
        EXPECT_EQ(readBack(GL_TEXTURE_2D, GL_RGB, 18), pixels);
    }
    // Unpack alignment belongs to the context, not to the texture: a value left changed would
    // alter how later uploads step from row to row.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4); // left as it was found
}

TEST_F(GLTexture, LinearMipmapsAreBuiltFromTheCpuCopy) {
    Bytes pixels;
    // One colour throughout, so averaging gives the same colour at each level whatever filter
    // builds the chain.
    for (int i = 0; i < 4 * 4; i++) pixels.insert(pixels.end(), {200, 100, 50, 255});
    auto tex = rgba(4, 4, pixels, false, true, 1);
    glBindTexture(GL_TEXTURE_2D, tex->getTextureID());
    EXPECT_EQ(readBack(GL_TEXTURE_2D, GL_RGBA, pixels.size()), pixels);
    Bytes smallest(4);
    // Level 2 of a 4 x 4 texture is a single pixel, hence the 4-byte buffer.
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, smallest.data());
    EXPECT_EQ(smallest, (Bytes{200, 100, 50, 255}));
}

TEST_F(GLTexture, RebuildingReplacesTheTextureObject) {
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    auto tex = rgba(2, 2, pixels);
    GLuint first = tex->getTextureID();
    // No pixels are passed in, so the new texture object can only be filled from the copy the
    // texture keeps. Rebuilding twice shows that the second rebuild also deletes the object made
    // by the first.
    tex->recreateFromImageData();
    GLuint second = tex->getTextureID();
    tex->recreateFromImageData();
    // This also needs the final object to have a name different from both earlier ones, since a
    // name that GL handed out again would count as a texture once more.
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_FALSE(glIsTexture(second));
    ASSERT_TRUE(glIsTexture(tex->getTextureID()));
    glBindTexture(GL_TEXTURE_2D, tex->getTextureID());
    EXPECT_EQ(readBack(GL_TEXTURE_2D, GL_RGBA, 16), pixels);

    GLuint last = tex->getTextureID();
    // The destructor deletes the GL object, so the context must still be current when a texture
    // goes.
    tex.reset();
    EXPECT_FALSE(glIsTexture(last));
}

TEST_F(GLTexture, ImageDataOfTheTextureSizeReplacesThePixels) {
    // Starts with four bytes a pixel, all zero, so both the pixel size and the contents have to
    // change below.
    auto tex = rgba(2, 1, Bytes(8, 0));
    const char rgb[] = {10, 20, 30, 40, 50, 60};
    Image image(rgb, 2, 1, 0);
    tex->setImageData(&image);
    EXPECT_EQ(tex->getPixelSize(), 3);
    EXPECT_EQ(Bytes(tex->getTextureData(), tex->getTextureData() + 6), Bytes(rgb, rgb + 6));
    glBindTexture(GL_TEXTURE_2D, tex->getTextureID());
    // Read as RGBA although three channels were uploaded: GL supplies 255 for the alpha.
    EXPECT_EQ(readBack(GL_TEXTURE_2D, GL_RGBA, 8), (Bytes{10, 20, 30, 255, 40, 50, 60, 255}));

    // Only the width is wrong here; a null image is refused with the same message.
    Image wrongSize(3, 1, 1);
    GLuint before = tex->getTextureID();
    zvtest::CapturedFd err(2);
    tex->setImageData(&wrongSize);
    tex->setImageData(nullptr);
    EXPECT_EQ(err.text(),
              "Error: the image is not the size of the texture\n"
              "Error: the image is not the size of the texture\n");
    // A refused image leaves everything as it was: the same GL object and the bytes of the last
    // accepted image.
    EXPECT_EQ(tex->getTextureID(), before);
    EXPECT_EQ(Bytes(tex->getTextureData(), tex->getTextureData() + 6), Bytes(rgb, rgb + 6));
}

TEST_F(GLTexture, RenderTargetsShareTheirFramebufferUntilTheLastGoes) {
    // What the renderer does for one colour-and-depth target.
    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffersEXT(1, &fbo);
    // Generating a name does not yet make a framebuffer: until its first bind glIsFramebufferEXT
    // would say false, and the checks below would prove nothing.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 8, 8, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // This constructor makes no GL object: the texture ID is 0 until setGLInfo, while the CPU copy
    // is already there as 8 * 8 * 4 = 256 zero bytes.
    auto colourTex = std::make_unique<OpenGLTexture>(8, 8);
    auto depthTex = std::make_unique<OpenGLTexture>(8, 8);
    EXPECT_EQ(colourTex->getTextureID(), 0u);
    EXPECT_EQ(colourTex->getFrameBufferID(), 999999u);
    EXPECT_EQ(colourTex->getPixelSize(), 4);
    EXPECT_EQ(Bytes(colourTex->getTextureData(), colourTex->getTextureData() + 256), Bytes(256, 0));
    // From here the textures own these GL names, and the test deletes none itself. Both are given
    // the same framebuffer, which must outlast the first of them and go with the second.
    colourTex->setGLInfo(colour, fbo);
    depthTex->setGLInfo(depth, fbo);

    // Either may go first: the survivor keeps its target.
    colourTex.reset();
    EXPECT_FALSE(glIsTexture(colour));
    EXPECT_TRUE(glIsFramebufferEXT(fbo));
    depthTex.reset();
    EXPECT_FALSE(glIsTexture(depth));
    EXPECT_FALSE(glIsFramebufferEXT(fbo));
}

TEST_F(GLTexture, CubemapFacesUploadInOrder) {
    std::vector<std::unique_ptr<OpenGLTexture>> faces;
    Bytes colours[6];
    for (int i = 0; i < 6; i++) {
        for (int p = 0; p < 4; p++)
            colours[i].insert(colours[i].end(), {std::uint8_t(40 * i), std::uint8_t(p), 7, 255});
        faces.push_back(rgba(2, 2, colours[i]));
    }
    // The faces are passed in the order of the targets listed below: +x, -x, +y, -y, +z, -z.
    OpenGLCubemap cube(faces[0].get(), faces[1].get(), faces[2].get(), faces[3].get(),
                       faces[4].get(), faces[5].get());
    EXPECT_EQ(cube.getResourceType(), 6);
    ASSERT_NE(cube.getTextureID(), 0u);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.getTextureID());
    const GLenum targets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                               GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                               GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(readBack(targets[i], GL_RGBA, 16), colours[i]) << "face " << i;
    // Edge clamping, unlike the GL_CLAMP of clamped 2D textures. The minifying filter uses no
    // mipmaps, so the cube is complete with level 0 alone.
    EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // The faces were only read.
    faces.clear();
    // The cube has its own GL texture, so the faces may be freed once it is made.
    EXPECT_TRUE(glIsTexture(cube.getTextureID()));
}

TEST_F(GLTexture, CubemapFacesThatCannotFormACubeMakeNone) {
    // Four bytes a pixel: 2 * 2 * 4 = 16, 4 * 2 * 4 = 32 and 4 * 4 * 4 = 64.
    auto square = rgba(2, 2, Bytes(16, 1));
    auto wide = rgba(4, 2, Bytes(32, 1));
    auto bigger = rgba(4, 4, Bytes(64, 1));
    OpenGLTexture* s = square.get();
    // Each case puts one bad face among five good ones, at a different place each time (fourth,
    // sixth, second), so a check of the first face alone would not pass.
    struct Case {
        const char* name;
        OpenGLTexture* faces[6];
    } cases[] = {
        {"not square", {s, s, s, wide.get(), s, s}},
        {"sizes differ", {s, s, s, s, s, bigger.get()}},
        {"missing face", {s, nullptr, s, s, s, s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made afresh for each case, so the text compared holds that case's message alone.
        zvtest::CapturedFd err(2);
        OpenGLCubemap cube(c.faces[0], c.faces[1], c.faces[2], c.faces[3], c.faces[4], c.faces[5]);
        // The constructor still finishes, and an ID of 0 is how a caller can tell that no cubemap
        // was made.
        EXPECT_EQ(cube.getTextureID(), 0u);
        EXPECT_EQ(err.text(), "Error: cubemap faces must be six square textures of one size\n");
    }
}

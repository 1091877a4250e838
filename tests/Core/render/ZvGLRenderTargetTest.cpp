// The second half of OpenGLRenderer on Mesa under Xvfb: vertex buffers, render targets and
// their bind stack, the filter quad, screen read-back, and rays through window pixels
// (picking, unprojecting, the top row that used to be read outside the window).
#include "render/ZvGLRenderer.h"
#include "render/ZvGLTexture.h"
#include "render/ZvGLVertexBuffer.h"
#include "render/ZvTexture.h"

#include "Support/GLRendererFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <GL/glu.h>

#include <memory>
#include <string>
#include <vector>

using Zivuvuri::Color;
using Zivuvuri::Matrix4;
using Zivuvuri::Mesh;
using Zivuvuri::OpenGLTexture;
using Zivuvuri::OpenGLVertexBuffer;
using Zivuvuri::Polygon;
using Zivuvuri::Renderer;
using Zivuvuri::Texture;
using Zivuvuri::Vector3;
using zvtest::RGB;

namespace {

// Tests compare these for exact equality where no blending or rounding is involved; blended
// results go through near() with a tolerance instead.
const RGB black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};

// Asks GL itself, not the renderer's bookkeeping, so a test can check that the two agree. 0 is the
// window's own framebuffer.
GLint boundFramebuffer() {
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &name);
    return name;
}

// Adds render-target helpers to the shared GL fixture. The window is W x H = 64 x 48 pixels, and
// the tests count pixel rows from the top, while GL counts them from the bottom.
class GLRenderTarget : public zvtest::GLRendererFixture {
protected:
    // Owns both textures, and depth is null when none was asked for. A Target local to a test body
    // is destroyed before the fixture's TearDown runs.
    struct Target {
        std::unique_ptr<Texture> colour, depth;
    };
    // A null address for the depth texture is how a caller asks for a target without one. The raw
    // pointers start as null, so an output that is not filled in stays recognisable, and they go
    // straight into owners on return.
    Target makeTarget(bool withDepth = true, bool floatingPoint = false) {
        Texture* colour = nullptr;
        Texture* depth = nullptr;
        // Descriptor 2 is stderr, where creating the attachments is reported. The capture has to
        // be in place before the call.
        zvtest::CapturedFd err(2);
        renderer->createRenderTextures(&colour, withDepth ? &depth : nullptr, W, H, floatingPoint);
        lastLog = err.text();
        return {std::unique_ptr<Texture>(colour), std::unique_ptr<Texture>(depth)};
    }
    // The cast is unchecked, so pass only textures made by the OpenGL renderer. A target's colour
    // and depth textures give the same name, as both are attached to one framebuffer.
    static GLuint fbo(const Texture* t) {
        return static_cast<const OpenGLTexture*>(t)->getFrameBufferID();
    }
    // A small scene in 2D: three coloured quads over the clear colour.
    void drawScene() {
        // With 0, 0 one unit is one window pixel, counted from the top left. The first quad, (2,
        // 2) to (20, 14), therefore covers pixel (5, 5), which several tests expect to be red.
        renderer->setOrthoMode(0, 0);
        // A texture left over from an earlier draw would otherwise tint the quads.
        renderer->setTexture(nullptr);
        const struct {
            double x0, y0, x1, y1;
            Color c;
        } quads[] = {
            {2, 2, 20, 14, Color(1.0, 0.0, 0.0, 1.0)},
            {30, 6, 60, 40, Color(0.0, 1.0, 0.0, 1.0)},
            {10, 30, 26, 46, Color(0.2, 0.4, 1.0, 1.0)},
        };
        for (const auto& q : quads) {
            // The mesh dies at the end of each turn, possibly while the renderer still holds the
            // draw back, so a held draw has to carry its own vertices.
            std::unique_ptr<Mesh> mesh(zvtest::quadMesh(q.x0, q.y0, q.x1, q.y1));
            // The mesh is drawn without a colour array and takes the current colour, so this must
            // come before drawMesh. The last quad's colour stays current after the loop.
            renderer->setVertexColor(q.c.r, q.c.g, q.c.b, q.c.a);
            drawMesh(mesh.get());
        }
    }
    // The window pixel (from the top-left) at which a point in eye space is drawn.
    void project(const Vector3& p, double* x, double* yFromTop) {
        // With an identity model-view matrix, p is taken as already in eye space.
        // setPerspectiveMode must have run first, since savedProjection supplies the projection.
        const Matrix4 identity;
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        double wx, wy, wz;
        // gluProject measures y from the bottom of the viewport, hence the flip below: wy = 40 in
        // a window 48 high becomes 8 from the top. The results are fractional, and callers
        // truncate them when they need a pixel.
        gluProject(p.x, p.y, p.z, identity.m, renderer->savedProjection, viewport, &wx, &wy, &wz);
        *x = wx;
        *yFromTop = H - wy;
    }

    std::string lastLog;
};

// Draws one scene twice, straight into the window and then through a texture stretched over the
// window, and requires identical pixels. That covers orientation, size and clear colour together.
TEST_F(GLRenderTarget, SceneDrawnIntoATargetAndOntoAQuadShowsTheSamePixels) {
    // A clear colour other than black makes the background count too: binding the target clears
    // it, and it must end up with this same colour.
    renderer->setClearColor(0.1, 0.3, 0.5);
    renderer->BeginRender();
    renderer->setPerspectiveMode();
    drawScene();
    auto direct = capture();

    Target target = makeTarget();
    // Stops the test here on failure, because the pointers are used below.
    ASSERT_TRUE(target.colour && target.depth);
    renderer->BeginRender();
    renderer->setPerspectiveMode();
    renderer->bindFrameBufferTexture(target.colour.get());
    drawScene();
    // Must come before the texture is drawn: sampling a texture that is also the current render
    // target is undefined in GL.
    renderer->unbindFramebuffers();
    EXPECT_EQ(boundFramebuffer(), 0);

    // The direct drawing must be wiped, or its pixels could pass for those of the textured quad.
    renderer->clearScreen();
    renderer->setOrthoMode(0, 0);
    // The texture is multiplied by the current colour, which drawScene left at (0.2, 0.4, 1).
    // White lets the texels through unchanged.
    renderer->setVertexColor(1, 1, 1, 1);
    renderer->setTexture(target.colour.get());
    // Target and quad are both W x H, so one texel falls on one pixel and no filtering blurs the
    // exact comparison.
    std::unique_ptr<Mesh> screen(zvtest::quadMesh(0, 0, W, H));
    drawMesh(screen.get(), true);
    auto viaTarget = capture();

    // An assertion ends the test at the first wrong pixel, where an expectation could report up to
    // 64 x 48 = 3072 of them.
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            ASSERT_EQ(zvtest::imagePixel(*viaTarget, x, y), zvtest::imagePixel(*direct, x, y))
                << x << ", " << y;
}

TEST_F(GLRenderTarget, RenderTexturesShareOneFramebufferAndLogEachAttachment) {
    // The flags choose which outputs are requested. With depth only, the expected log still has
    // the colour line although no colour texture is handed back.
    struct {
        const char* what;
        bool colour, depth, floatingPoint;
        const char* log;
    } cases[] = {
        {"colour and depth", true, true, false,
         "color fbo generation successful\ndepth fbo generation successful\n"},
        {"colour only", true, false, true, "color fbo generation successful\n"},
        {"depth only (a shadow map)", false, true, false,
         "color fbo generation successful\ndepth fbo generation successful\n"},
    };
    for (const auto& c : cases) {
        Texture* colour = nullptr;
        Texture* depth = nullptr;
        // A new capture on each turn, so the text holds the lines of this case alone.
        zvtest::CapturedFd err(2);
        renderer->createRenderTextures(c.colour ? &colour : nullptr, c.depth ? &depth : nullptr, 32,
                                       16, c.floatingPoint);
        EXPECT_EQ(err.text(), c.log) << c.what;
        // Takes ownership before the checks below, so the textures are freed at the end of the
        // turn whichever expectations fail.
        std::unique_ptr<Texture> keepColour(colour), keepDepth(depth);
        EXPECT_EQ(colour != nullptr, c.colour) << c.what;
        EXPECT_EQ(depth != nullptr, c.depth) << c.what;
        // Creating a target must leave the window bound, or later drawing would silently land in
        // the new texture.
        EXPECT_EQ(boundFramebuffer(), 0);
        if (colour && depth) {
            EXPECT_EQ(fbo(colour), fbo(depth));
        }
        if (colour) {
            EXPECT_EQ(colour->getWidth(), 32);
            // The format query below answers for the texture currently bound, so this one has to
            // be bound first.
            glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(colour)->getTextureID());
            GLint format = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            // Compares two booleans: a floating-point request must give RGBA16F, and an ordinary
            // one may give any format but that.
            EXPECT_EQ(format == GL_RGBA16F_ARB, c.floatingPoint) << c.what;
        }
        // A target can be bound through either of its textures; the depth-only case has just the
        // depth one.
        Texture* bound = colour ? colour : depth;
        renderer->bindFrameBufferTexture(bound);
        // The status is that of the framebuffer bound now, so the check belongs between bind and
        // unbind. After unbinding it would describe the window.
        EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
                  GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        renderer->unbindFramebuffers();
    }
}

// The renderer remembers one earlier target. Binding a then b gives current b, previous a; the
// first unbind gives current a, previous null; the second returns to the window.
TEST_F(GLRenderTarget, BindingTwoTargetsReturnsToTheFirstOnceAndClearsItAgain) {
    Target a = makeTarget(), b = makeTarget();
    renderer->setPerspectiveMode();
    renderer->bindFrameBufferTexture(a.colour.get());
    drawScene();
    EXPECT_EQ(screenPixel(5, 5), red); // the capture reads the bound target

    renderer->bindFrameBufferTexture(b.colour.get());
    EXPECT_EQ(renderer->previousFrameBufferTexture, a.colour.get());
    renderer->unbindFramebuffers();
    EXPECT_EQ(boundFramebuffer(), GLint(fbo(a.colour.get())));
    EXPECT_EQ(renderer->currentFrameBufferTexture, a.colour.get());
    EXPECT_EQ(renderer->previousFrameBufferTexture, nullptr);
    EXPECT_EQ(screenPixel(5, 5), black); // bound again, so cleared again

    renderer->unbindFramebuffers();
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(renderer->currentFrameBufferTexture, nullptr);

    // A material's out binding that matched no target hands over null.
    zvtest::CapturedFd err(2);
    // The failed bind reports an error and leaves the state as it was, here the window.
    renderer->bindFrameBufferTexture(nullptr);
    EXPECT_EQ(err.text(), "Error: cannot draw into a null render target\n");
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(renderer->currentFrameBufferTexture, nullptr);

    // A destroyed target is forgotten, so unbinding never reaches for it.
    renderer->bindFrameBufferTexture(a.colour.get());
    renderer->bindFrameBufferTexture(b.colour.get());
    // release() gives the pointer up to destroyTexture, so the unique_ptr does not delete it a
    // second time. The depth texture stays with a.
    renderer->destroyTexture(a.colour.release());
    EXPECT_EQ(renderer->previousFrameBufferTexture, nullptr);
    // With a forgotten, leaving b goes straight to the window instead of back to a.
    renderer->unbindFramebuffers();
    EXPECT_EQ(boundFramebuffer(), 0);
}

// Turning colour output back on must pick the draw buffer that suits the bound framebuffer: a
// colour attachment inside a target, GL_BACK in the window.
TEST_F(GLRenderTarget, ColourOutputComesBackInsideATargetAfterADepthOnlyPass) {
    Target target = makeTarget();
    renderer->setPerspectiveMode();
    renderer->bindFrameBufferTexture(target.colour.get());
    renderer->drawToColorBuffer(false);
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_NONE);
    renderer->drawToColorBuffer(true);
    // Shows that colour really arrives again, beyond what the state query can tell.
    drawScene();
    EXPECT_EQ(screenPixel(5, 5), red);
    renderer->unbindFramebuffers();

    renderer->drawToColorBuffer(false);
    renderer->drawToColorBuffer(true);
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_BACK);
    // GL keeps an error until it is read, so this also catches an invalid draw buffer chosen
    // inside the target: GL_BACK is an error while a framebuffer object is bound.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLRenderTarget, SaturatingAdditionUsesTheTargetsAlpha) {
    // A target has an alpha channel, cleared to 0 by the clear colour: the source counts
    // with min(its alpha, 1 - 0) and is added.
    Target target = makeTarget();
    // Has to precede the bind, which clears the target with this colour.
    renderer->setClearColor(0.5, 0.5, 0.5);
    renderer->setPerspectiveMode();
    renderer->bindFrameBufferTexture(target.colour.get());
    renderer->setOrthoMode(0, 0);
    renderer->setBlendingMode(Renderer::BLENDING_SATURATE);
    renderer->setVertexColor(1, 0, 0, 0.5);
    std::unique_ptr<Mesh> mesh(zvtest::quadMesh(0, 0, 32, 32));
    drawMesh(mesh.get());
    // The source factor is min(0.5, 1 - 0) = 0.5. Red becomes 1 x 0.5 + 0.5 = 1, or 255; green and
    // blue become 0 x 0.5 + 0.5, or about 128.
    EXPECT_TRUE(screenPixel(10, 10).near({255, 128, 128}, 2)) << screenPixel(10, 10);
    renderer->unbindFramebuffers();
}

TEST_F(GLRenderTarget, ScreenQuadCoversTheViewportFromItsLowerLeftCorner) {
    // A filter's vertex program takes the quad's corners as clip coordinates.
    const char* vs = "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n";
    const char* fs = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    GLuint program = glCreateProgram();
    for (auto [type, source] :
         {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Only marks the shader for deletion: it is attached, so GL keeps it until the program is
        // deleted at the end of the test.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);

    // Pixels are counted from the top left, and an outside of -1 means the quad leaves no pixel
    // uncovered. At W / 2 = 32, columns 0 to 31 are covered and 32 is not; at H / 2 = 24, rows 24
    // to 47 are covered and 23 is not.
    struct {
        double width, height;
        int insideX, insideY, outsideX, outsideY;
    } cases[] = {
        {W, H, W - 1, 0, -1, -1},
        {W / 2, H, W / 2 - 1, 0, W / 2, H - 1},
        {W, H / 2, W - 1, H - 1, 0, H / 2 - 1}, // from the lower-left corner: the bottom half
    };
    for (const auto& c : cases) {
        // Clears the previous case's green, which would otherwise remain in the pixels expected to
        // be black.
        renderer->BeginRender();
        renderer->setPerspectiveMode();
        glUseProgram(program);
        renderer->drawScreenQuad(c.width, c.height);
        // Back to fixed-function drawing, so the program does not affect what follows.
        glUseProgram(0);
        auto image = capture();
        EXPECT_EQ(zvtest::imagePixel(*image, c.insideX, c.insideY), green)
            << c.width << "x" << c.height;
        // The lower-left pixel belongs to the quad in all three cases.
        EXPECT_EQ(zvtest::imagePixel(*image, 0, H - 1), green);
        if (c.outsideX >= 0) {
            EXPECT_EQ(zvtest::imagePixel(*image, c.outsideX, c.outsideY), black)
                << c.width << "x" << c.height;
        }
        // Back in 3D afterwards.
        EXPECT_FALSE(renderer->orthoMode);
        // The quad is drawn flat over the screen; a scene drawn after it still needs depth testing
        // and culling.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    }
    glDeleteProgram(program);
}

TEST_F(GLRenderTarget, BeforeItsFeaturesAreKnownTheRendererLeavesThemAlone) {
    // A renderer whose initOSSpecific has not run yet has found no optional feature.
    Zivuvuri::OpenGLRenderer fresh;
    // The second renderer uses the GL context that the fixture has already made current.
    fresh.Resize(W, H);
    EXPECT_FALSE(fresh.hasBufferObjects());
    EXPECT_FALSE(fresh.hasFramebufferObjects());

    std::unique_ptr<Mesh> mesh(zvtest::quadMesh(0, 0, 16, 16));
    // Without buffer objects this does nothing, and the mesh goes on without a vertex buffer.
    fresh.createVertexBufferForMesh(mesh.get());
    EXPECT_FALSE(mesh->hasVertexBuffer());

    Texture* colour = nullptr;
    Texture* depth = nullptr;
    zvtest::CapturedFd err(2);
    fresh.createRenderTextures(&colour, &depth, 16, 16, false);
    EXPECT_EQ(err.text(), "");
    std::unique_ptr<Texture> keepColour(colour), keepDepth(depth);
    ASSERT_TRUE(colour && depth); // callers still get textures, which draw nothing
    // With no framebuffer behind the texture the bind is ignored, and current stays null so that
    // the unbind below has nothing to undo.
    fresh.bindFrameBufferTexture(colour);
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(fresh.currentFrameBufferTexture, nullptr);
    fresh.unbindFramebuffers();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLRenderTarget, ScreenImageFollowsTheWindowSize) {
    // Width and height differ from each other and from W and H, so swapped or stale sizes would
    // show.
    renderer->Resize(40, 30);
    auto image = capture();
    EXPECT_EQ(image->getWidth(), 40u);
    EXPECT_EQ(image->getHeight(), 30u);
    EXPECT_EQ(image->getType(), Zivuvuri::Image::IMAGE_RGBA);
}

// A mesh of two quads whose second face uses its face normal.
Mesh* twoQuads() {
    // The quads cover x 0 to 16 and 32 to 48, both y 0 to 16, red and blue. The caller owns the
    // mesh.
    auto* mesh = new Mesh(Mesh::MESH_QUADS);
    for (int q = 0; q < 2; q++) {
        auto* poly = new Polygon();
        const double x = q * 32;
        poly->addVertex(x, 0, 0, 0, 1);
        poly->addVertex(x + 16, 0, 0, 1, 1);
        poly->addVertex(x + 16, 16, 0, 1, 0);
        poly->addVertex(x, 16, 0, 0, 0);
        // For these corners P0 - P1 = (-16, 0, 0) and P1 - P2 = (0, -16, 0); their cross product
        // is (0, 0, 256), normalised (0, 0, 1).
        poly->calculateNormal();
        for (Zivuvuri::Vertex* v : poly->vertices) {
            // Deliberately different from the face normal, so the buffer's contents show which of
            // the two was used.
            v->setNormal(0, 1, 0);
            v->vertexColor = q == 0 ? Color(1.0, 0.0, 0.0, 1.0) : Color(0.0, 0.0, 1.0, 1.0);
            v->tangent.set(1, 0, 0);
        }
        mesh->addPolygon(poly);
    }
    mesh->polygons[1]->useVertexNormals = false;
    return mesh;
}

// Reads back what GL actually stores. The length comes from GL in bytes: 8 positions of 3 floats
// are 96 bytes, giving 24 values.
std::vector<float> bufferContents(GLuint buffer) {
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    GLint bytes = 0;
    glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &bytes);
    std::vector<float> data(bytes / sizeof(float));
    glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, bytes, data.data());
    // While a buffer stays bound, GL reads vertex array pointers as offsets into it, which would
    // break later draws from client memory.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return data;
}

TEST_F(GLRenderTarget, VertexBufferHoldsASnapshotOfEveryAttribute) {
    std::unique_ptr<Mesh> mesh(twoQuads());
    renderer->createVertexBufferForMesh(mesh.get());
    ASSERT_TRUE(mesh->hasVertexBuffer());
    auto* buffer = dynamic_cast<OpenGLVertexBuffer*>(mesh->getVertexBuffer());
    ASSERT_NE(buffer, nullptr);
    // 8 vertices give 8 x 3 = 24 floats for positions, normals and tangents, 8 x 2 = 16 for
    // texture coordinates and 8 x 4 = 32 for colours.
    EXPECT_EQ(buffer->vertexCount, 8);
    EXPECT_EQ(buffer->verticesPerFace, 4);
    EXPECT_EQ(buffer->meshType, Mesh::MESH_QUADS);

    const auto positions = bufferContents(buffer->getVertexBufferID());
    const auto texCoords = bufferContents(buffer->getTextCoordBufferID());
    const auto normals = bufferContents(buffer->getNormalBufferID());
    const auto colours = bufferContents(buffer->getColorBufferID());
    const auto tangents = bufferContents(buffer->getTangentBufferID());
    EXPECT_EQ(positions.size(), 24u);
    EXPECT_EQ(texCoords.size(), 16u);
    EXPECT_EQ(normals.size(), 24u);
    EXPECT_EQ(colours.size(), 32u);
    EXPECT_EQ(tangents.size(), 24u);
    // Offset 12 is vertex 4 x 3 floats, the first corner of the second quad, at x = 32. For
    // colours the same vertex starts at 4 x 4 = 16.
    EXPECT_EQ(std::vector<float>(positions.begin() + 12, positions.begin() + 15),
              (std::vector<float>{32, 0, 0}));
    EXPECT_EQ(std::vector<float>(texCoords.begin(), texCoords.begin() + 4),
              (std::vector<float>{0, 1, 1, 1}));
    EXPECT_EQ(std::vector<float>(normals.begin(), normals.begin() + 3),
              (std::vector<float>{0, 1, 0}));
    // The second face: its face normal, (P0 - P1) x (P1 - P2) normalised.
    for (int v = 4; v < 8; v++)
        EXPECT_EQ(std::vector<float>(normals.begin() + v * 3, normals.begin() + v * 3 + 3),
                  (std::vector<float>{0, 0, 1}))
            << v;
    EXPECT_EQ(std::vector<float>(colours.begin() + 16, colours.begin() + 20),
              (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(std::vector<float>(tangents.begin(), tangents.begin() + 3),
              (std::vector<float>{1, 0, 0}));

    // Later changes to the mesh do not reach the buffer.
    mesh->polygons[0]->vertices[0]->set(99, 99, 99);
    EXPECT_EQ(bufferContents(buffer->getVertexBufferID())[0], 0.0f);

    // Copied now because the buffer object that holds these names goes away with the mesh.
    const GLuint names[5] = {buffer->getVertexBufferID(), buffer->getTextCoordBufferID(),
                             buffer->getNormalBufferID(), buffer->getColorBufferID(),
                             buffer->getTangentBufferID()};
    for (GLuint n : names) EXPECT_TRUE(glIsBufferARB(n));
    mesh.reset(); // the mesh owns and deletes its buffer
    for (GLuint n : names) EXPECT_FALSE(glIsBufferARB(n));

    // A mesh without polygons still gets a buffer: the vertices per face follow from the mesh
    // type, the count is 0.
    std::unique_ptr<Mesh> triangles(new Mesh(Mesh::MESH_TRIANGLES));
    renderer->createVertexBufferForMesh(triangles.get());
    EXPECT_EQ(triangles->getVertexBuffer()->verticesPerFace, 3);
    EXPECT_EQ(triangles->getVertexBuffer()->vertexCount, 0);
}

TEST_F(GLRenderTarget, VertexBufferDrawsWhatTheArraysDraw) {
    std::unique_ptr<Mesh> mesh(twoQuads());
    // The first turn leaves the vertex colours out, so both quads are in the current green; the
    // second uses them and gives red and blue.
    for (bool colours : {false, true}) {
        renderer->BeginRender();
        renderer->setPerspectiveMode();
        renderer->setOrthoMode(0, 0);
        renderer->setTexture(nullptr);
        renderer->setVertexColor(0, 1, 0, 1);
        renderer->pushDataArrayForMesh(mesh.get(), Zivuvuri::RenderDataArray::VERTEX_DATA_ARRAY);
        if (colours)
            renderer->pushDataArrayForMesh(mesh.get(), Zivuvuri::RenderDataArray::COLOR_DATA_ARRAY);
        renderer->drawArrays(mesh->getMeshType());
        auto arrays = capture();

        // Made on the first turn and reused on the second: whether colours are used is decided at
        // the draw, not when the buffer is made.
        if (!mesh->hasVertexBuffer()) renderer->createVertexBufferForMesh(mesh.get());
        renderer->clearScreen();
        // Set again because drawing with a colour array leaves GL's current colour undefined.
        renderer->setVertexColor(0, 1, 0, 1);
        renderer->drawVertexBuffer(mesh->getVertexBuffer(), colours);
        auto buffer = capture();

        EXPECT_EQ(zvtest::imagePixel(*buffer, 8, 8), colours ? red : green);
        EXPECT_EQ(zvtest::imagePixel(*buffer, 40, 8), colours ? blue : green);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                ASSERT_EQ(zvtest::imagePixel(*buffer, x, y), zvtest::imagePixel(*arrays, x, y))
                    << x << ", " << y;
    }
    // Only the renderer's own buffers are drawn; anything else draws nothing.
    Zivuvuri::VertexBuffer foreign;
    // A count above zero, so the buffer cannot be skipped merely for being empty.
    foreign.vertexCount = 100;
    renderer->clearScreen();
    renderer->drawVertexBuffer(&foreign, true);
    renderer->drawVertexBuffer(nullptr, false);
    EXPECT_EQ(screenPixel(8, 8), black);
}

TEST_F(GLRenderTarget, PickingHitsADrawnTriangleAndMissesBesideIt) {
    renderer->BeginRender();
    renderer->setPerspectiveMode();
    // Keeps the winding from deciding whether the triangle is drawn; only the ray test should
    // depend on it.
    renderer->enableBackfaceCulling(false);
    // Wound clockwise seen from the camera: the side the one-sided ray test accepts.
    const Vector3 a(0, 0, -5), b(0, 1, -5), c(1, 0, -5);
    auto* mesh = new Mesh(Mesh::MESH_TRIANGLES);
    auto* tri = new Polygon();
    for (const Vector3& p : {a, b, c}) tri->addVertex(p.x, p.y, p.z);
    mesh->addPolygon(tri);
    std::unique_ptr<Mesh> owner(mesh);
    renderer->setVertexColor(1, 0, 0, 1);
    drawMesh(mesh);

    const Matrix4 identity;
    double x, y;
    // (0.25, 0.25) lies inside, as both are positive and their sum is below 1. The pixel drawn
    // there and the ray test must agree.
    project(Vector3(0.25, 0.25, -5), &x, &y);
    EXPECT_EQ(screenPixel(int(x), int(y)), red);
    EXPECT_TRUE(renderer->test2DCoordinate(x, y, tri, identity, false));
    project(Vector3(-0.25, 0.1, -5), &x, &y);
    EXPECT_EQ(screenPixel(int(x), int(y)), black);
    EXPECT_FALSE(renderer->test2DCoordinate(x, y, tri, identity, false));

    // The matrix moves the polygon: one unit left, the miss becomes a hit.
    Matrix4 left;
    // The triangle now starts at x = -1. The point (-0.25, 0.1), still held in x and y from the
    // miss above, is 0.75 right of and 0.1 above its corner; 0.85 is below 1, so it is inside.
    left.setPosition(-1, 0, 0);
    EXPECT_TRUE(renderer->test2DCoordinate(x, y, tri, left, false));

    // A quad is tested in the reverse of its vertex order, as two triangles.
    Polygon quad;
    for (const Vector3& p :
         {Vector3(-1, -1, -5), Vector3(1, -1, -5), Vector3(1, 1, -5), Vector3(-1, 1, -5)})
        quad.addVertex(p.x, p.y, p.z);
    // This point and the next lie in opposite corners, so testing a single triangle cut along the
    // diagonal from (-1, -1) to (1, 1) would miss one of them.
    project(Vector3(0.5, -0.5, -5), &x, &y);
    EXPECT_TRUE(renderer->test2DCoordinate(x, y, &quad, identity, false));
    project(Vector3(-0.5, 0.5, -5), &x, &y);
    EXPECT_TRUE(renderer->test2DCoordinate(x, y, &quad, identity, false));
    project(Vector3(1.5, 0, -5), &x, &y);
    EXPECT_FALSE(renderer->test2DCoordinate(x, y, &quad, identity, false));

    // Polygons with neither three nor four vertices are not hit, including an empty one.
    for (int count : {0, 2, 5}) {
        Polygon other;
        for (int i = 0; i < count; i++) other.addVertex(i * 0.1, 0, -5);
        EXPECT_FALSE(renderer->test2DCoordinate(W / 2, H / 2, &other, identity, false)) << count;
    }
    EXPECT_FALSE(renderer->test2DCoordinate(W / 2, H / 2, nullptr, identity, false));
}

TEST_F(GLRenderTarget, RaysRunThroughTheirPixelInWorldSpace) {
    renderer->setPerspectiveMode();
    Vector3 centre = renderer->projectRayFrom2DCoordinate(W / 2.0, H / 2.0);
    EXPECT_NEAR(centre.x, 0, 1e-6);
    EXPECT_NEAR(centre.y, 0, 1e-6);
    EXPECT_NEAR(centre.z, -1, 1e-6);

    // Left and right edges are mirror images; the top is y up in the world.
    Vector3 left = renderer->projectRayFrom2DCoordinate(0, H / 2.0);
    Vector3 right = renderer->projectRayFrom2DCoordinate(W, H / 2.0);
    EXPECT_NEAR(left.x, -right.x, 1e-6);
    EXPECT_LT(left.x, 0);
    // Window y counts down from the top, so y = 0 is the top edge and its ray must point upwards.
    EXPECT_GT(renderer->projectRayFrom2DCoordinate(W / 2.0, 0).y, 0);

    // The camera turned half a circle about y looks along +z.
    Matrix4 turned;
    // Negating x and z is the half turn about y: the forward direction (0, 0, -1) becomes (0, 0,
    // 1).
    turned.m[0] = -1;
    turned.m[10] = -1;
    renderer->setCameraMatrix(turned);
    EXPECT_NEAR(renderer->projectRayFrom2DCoordinate(W / 2.0, H / 2.0).z, 1, 1e-6);

    // A camera matrix that cannot be inverted gives no direction at all.
    Matrix4 flat;
    // Zeroing the diagonal leaves the 3 x 3 part all zero, so the determinant is 0 and there is no
    // inverse.
    flat.m[0] = flat.m[5] = flat.m[10] = 0;
    renderer->setCameraMatrix(flat);
    Vector3 none = renderer->projectRayFrom2DCoordinate(W / 2.0, H / 2.0);
    // Exact zeros: a division by the zero determinant would give infinities or NaN, which fail
    // here.
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.z, 0);
}

TEST_F(GLRenderTarget, UnprojectFindsTheDrawnDepthAlsoOnTheTopRow) {
    renderer->BeginRender();
    renderer->setPerspectiveMode();
    renderer->enableBackfaceCulling(false);
    // At distance 5 the view is about 48 x 0.086 = 4.1 units high and 5.5 wide, so a wall 40 units
    // across puts depth under every pixel, corners included.
    std::unique_ptr<Mesh> wall(zvtest::quadMesh(-20, -20, 20, 20, -5));
    drawMesh(wall.get());

    // GL rows run from 0 at the bottom to 47. A plain H - y would turn the top row, y = 0, into
    // 48, outside the window.
    struct {
        double x, y;
    } cases[] = {
        {W / 2.0, H / 2.0}, {W / 2.0, 0},     {0, 0}, {W - 1, H - 1},
        {-30, -30},         {W + 50, H + 50}, // a pointer outside the window reads the nearest pixel
    };
    for (const auto& c : cases) {
        // Reads the depth that the wall left in the depth buffer, so the wall must have been drawn
        // first. The tolerance below allows for the limited precision of stored depth.
        Vector3 p = renderer->Unproject(c.x, c.y);
        EXPECT_NEAR(p.z, -5, 0.02) << c.x << ", " << c.y;
    }
    Vector3 centre = renderer->Unproject(W / 2.0, H / 2.0);
    EXPECT_NEAR(centre.x, 0, 0.05);
    EXPECT_NEAR(centre.y, 0, 0.15); // one pixel row is 0.086 units at that distance
}

} // namespace

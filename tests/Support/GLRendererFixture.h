// zvtest::GLRendererFixture: a GoogleTest fixture with a shown GL window, a test core (and so
// the services hub) and an OpenGLRenderer that the hub hands out, resized to the window and
// started (initOSSpecific), for tests that draw through the renderer and read the frame back
// with its own renderScreenToImage. Plus small mesh builders, a pixel reader that counts rows
// from the top, as window coordinates do, and the bounds of the pixels a test picks.
// Header-only; needs zivuvuri_core, zv_test_gl.
//
//   class MyTest : public zvtest::GLRendererFixture {};        // 64 x 48
//   class BigTest : public zvtest::GLRendererFixtureOf<1280, 1024> {};
//   TEST_F(MyTest, X) { renderer->setOrthoMode(0, 0); ...; EXPECT_EQ(screenPixel(3, 4), red); }
#pragma once

#include "render/ZvCoreServices.h"
#include "render/ZvGLRenderer.h"
#include "render/ZvImage.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"

#include "Support/GLTestContext.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace zvtest {

// An 8-bit RGB pixel; alpha is left out because the window has no alpha channel.
struct RGB {
    int r, g, b;
    bool operator==(const RGB& o) const { return r == o.r && g == o.g && b == o.b; }
    bool near(const RGB& o, int tolerance) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
};
inline std::ostream& operator<<(std::ostream& os, const RGB& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Pixel (x, y) of an image, y counted from the top row (images keep the bottom row first).
inline RGB imagePixel(const Zivuvuri::Image& image, int x, int yFromTop) {
    const Zivuvuri::Color c = image.getPixel(x, static_cast<int>(image.getHeight()) - 1 - yFromTop);
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

// The bounds {left, top, right, bottom} (rows from the top) of the pixels of an image that
// `is` picks; {INT_MAX, INT_MAX, INT_MIN, INT_MIN} when it picks none.
inline std::array<int, 4> boundsOf(const Zivuvuri::Image& image,
                                   const std::function<bool(RGB)>& is) {
    std::array<int, 4> b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < static_cast<int>(image.getHeight()); y++)
        for (int x = 0; x < static_cast<int>(image.getWidth()); x++) {
            if (!is(imagePixel(image, x, y))) continue;
            b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        }
    return b;
}

// A mesh of one quad polygon, corners given clockwise on screen from the top-left (x0, y0) to
// the bottom-right (x1, y1) at depth z, texture coordinates with v = 1 on the top edge.
inline Zivuvuri::Mesh* quadMesh(double x0, double y0, double x1, double y1, double z = 0) {
    auto* mesh = new Zivuvuri::Mesh(Zivuvuri::Mesh::MESH_QUADS);
    auto* quad = new Zivuvuri::Polygon();
    quad->addVertex(x0, y0, z, 0, 1);
    quad->addVertex(x1, y0, z, 1, 1);
    quad->addVertex(x1, y1, z, 1, 0);
    quad->addVertex(x0, y1, z, 0, 0);
    mesh->addPolygon(quad);
    return mesh;
}

// The fixture at any window size; GLRendererFixture below is the usual small one.
template <int Width, int Height> class GLRendererFixtureOf : public ::testing::Test {
protected:
    static constexpr int W = Width;
    static constexpr int H = Height;

    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        {
            CapturedFd out(1), err(2); // the hub's and the managers' start-up lines
            core = std::make_unique<TestCore>(W, H);
        }
        renderer = std::make_unique<Zivuvuri::OpenGLRenderer>();
        Zivuvuri::CoreServices::getInstance()->setRenderer(renderer.get());
        renderer->Resize(W, H);
        renderer->initOSSpecific();
        renderer->setClearColor(0, 0, 0);
        renderer->BeginRender();
    }
    void TearDown() override {
        if (core) Zivuvuri::CoreServices::getInstance()->setRenderer(nullptr);
    }

    // The frame so far, through the renderer's own capture.
    std::unique_ptr<Zivuvuri::Image> capture() {
        return std::unique_ptr<Zivuvuri::Image>(renderer->renderScreenToImage());
    }
    RGB screenPixel(int x, int yFromTop) { return imagePixel(*capture(), x, yFromTop); }

    // A 2 x 2 texture of one colour, alpha 255, made by the renderer.
    std::unique_ptr<Zivuvuri::Texture> solidTexture(int r, int g, int b) {
        // Filled by index: GCC reads an unrolled insert into an empty vector as an overflow.
        std::vector<char> px(2 * 2 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = char(r);
            px[i + 1] = char(g);
            px[i + 2] = char(b);
            px[i + 3] = char(255);
        }
        return std::unique_ptr<Zivuvuri::Texture>(
            renderer->createTexture(2, 2, px.data(), true, false, 1));
    }

    // Pushes the mesh's positions (and, when asked, texture coordinates) and draws it.
    void drawMesh(Zivuvuri::Mesh* mesh, bool textured = false) {
        renderer->pushDataArrayForMesh(mesh, Zivuvuri::RenderDataArray::VERTEX_DATA_ARRAY);
        if (textured)
            renderer->pushDataArrayForMesh(mesh, Zivuvuri::RenderDataArray::TEXCOORD_DATA_ARRAY);
        renderer->drawArrays(mesh->getMeshType());
    }

    GLTestContext gl{W, H};
    std::unique_ptr<TestCore> core;
    std::unique_ptr<Zivuvuri::OpenGLRenderer> renderer;
};

class GLRendererFixture : public GLRendererFixtureOf<64, 48> {};

} // namespace zvtest

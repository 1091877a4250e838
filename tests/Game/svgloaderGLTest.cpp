// A drawing through the OpenGL renderer under Xvfb, read back: on a surface 1024 pixels high a
// drawing 512 high is drawn at factor 2, its shapes in their fills over the page colour.
#include "svgloader.h"

#include "surface.h"

#include "ZvScreen.h"
#include "ZvScreenManager.h"

#include "Support/GLRendererFixture.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Zivuvuri;
using zvtest::RGB;
using zvtest::imagePixel;

namespace {

// The window is as high as the surface, as the game's full-screen window is.
class SvgDrawn : public zvtest::GLRendererFixtureOf<160, 1024> {
protected:
    void SetUp() override {
        GLRendererFixtureOf::SetUp();
        surface_height = H;
    }
    zvtest::TempDir dir;
};

TEST_F(SvgDrawn, ShapesLandAtTwiceTheirDrawingPlaceInTheirFillsOverThePageColour) {
    dir.write("room.svg", R"~(<svg width="80" height="512">
  <sodipodi:namedview pagecolor="#336699"/>
  <rect x="10" y="20" width="30" height="40" style="fill:#ff0000"/>
  <path d="M 10,100 L 40,100 L 40,130 L 10,130 z" style="fill:#00ff00"/>
  <path sodipodi:type="arc" sodipodi:cx="25" sodipodi:cy="200" sodipodi:rx="10" sodipodi:ry="5" style="fill:#ffff00"/>
</svg>)~");
    Screen screen;
    screen.ownsChildren = true;
    svgloader loader(&screen);
    ASSERT_TRUE(loader.load(dir.file("room.svg")));

    renderer->BeginRender();  // cleared with the page colour
    CoreServices::getInstance()->getScreenManager()->Update();
    auto img = capture();

    const RGB page{0x33, 0x66, 0x99}, red{255, 0, 0}, green{0, 255, 0}, yellow{255, 255, 0};
    // The rect: 60 x 80 around (50, 80), so x 20 ... 79 and y 40 ... 119.
    for (auto [x, y] : {std::pair{20, 40}, {79, 40}, {20, 119}, {79, 119}, {50, 80}})
        EXPECT_EQ(imagePixel(*img, x, y), red) << x << "," << y;
    for (auto [x, y] : {std::pair{19, 40}, {80, 40}, {20, 39}, {20, 120}, {0, 0}, {150, 1000}})
        EXPECT_EQ(imagePixel(*img, x, y), page) << x << "," << y;
    // The path's fan covers x 20 ... 79, y 200 ... 259; the arc 40 x 20 around (50, 400).
    EXPECT_EQ(imagePixel(*img, 21, 201), green);
    EXPECT_EQ(imagePixel(*img, 78, 258), green);
    EXPECT_EQ(imagePixel(*img, 50, 262), page);
    EXPECT_EQ(imagePixel(*img, 50, 400), yellow);
    EXPECT_EQ(imagePixel(*img, 68, 400), yellow);
    EXPECT_EQ(imagePixel(*img, 50, 413), page);
}

} // namespace

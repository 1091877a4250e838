// Drawings through the OpenGL renderer under Xvfb, read back: on a surface 1024 pixels high a
// drawing 512 high is drawn at factor 2, its shapes in their fills over the page colour; a page
// of text shows every line at 1920 x 1080 and at 3840 x 2160.
#include "render/ZvCoreServices.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenManager.h"
#include "surface.h"
#include "svgloader.h"

#include "Support/FontSupport.h"
#include "Support/GLRendererFixture.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::imagePixel;
using zvtest::RGB;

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

    renderer->BeginRender(); // cleared with the page colour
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

// A 600-high page of 40 lines of 60 letters at size 16, white on black, drawn on a full-screen
// window of the surface's size.
template <int Width, int Height>
class PageOfText : public zvtest::GLRendererFixtureOf<Width, Height> {
protected:
    static constexpr int Lines = 40;

    void SetUp() override {
        zvtest::GLRendererFixtureOf<Width, Height>::SetUp();
        surface_width = Width;
        surface_height = Height;
        CapturedFd out(1); // the font manager's registration line
        CoreServices::getInstance()->getFontManager()->registerFont("mono", zvtest::MonoPath);
    }

    // The lines whose letters are lit where the drawing puts them: between 8 units and 1 unit
    // above the line's baseline, across its 60 letters.
    int linesShown() {
        std::string text =
            "<svg width=\"800\" height=\"600\">\n"
            "<sodipodi:namedview pagecolor=\"#000000\"/>\n";
        for (int i = 0; i < Lines; i++)
            text += "<text x=\"5\" y=\"" + std::to_string(baseline(i)) +
                    "\" style=\"font-size:16;fill:#ffffff\">" +
                    std::string(60, static_cast<char>('a' + i % 26)) + "</text>\n";
        dir.write("page.svg", text + "</svg>\n");
        Screen screen;
        screen.ownsChildren = true;
        svgloader loader(&screen);
        EXPECT_TRUE(loader.load(dir.file("page.svg")));
        this->renderer->BeginRender();
        CoreServices::getInstance()->getScreenManager()->Update();
        auto img = this->capture();

        const double f = Height / 600.0;
        int shown = 0;
        for (int i = 0; i < Lines; i++) {
            int lit = 0;
            for (int y = int((baseline(i) - 8) * f); y < int((baseline(i) - 1) * f); y++)
                for (int x = int(5 * f); x < int(580 * f); x++)
                    lit += imagePixel(*img, x, y).r > 128;
            shown += lit > 100;
        }
        return shown;
    }

    static int baseline(int line) { return 20 + 14 * line; }
    zvtest::TempDir dir;
};

class PageOfTextAt1920x1080 : public PageOfText<1920, 1080> {};
class PageOfTextAt3840x2160 : public PageOfText<3840, 2160> {};

TEST_F(PageOfTextAt1920x1080, ShowsEveryLine) { EXPECT_EQ(linesShown(), Lines); }
TEST_F(PageOfTextAt3840x2160, ShowsEveryLine) { EXPECT_EQ(linesShown(), Lines); }

} // namespace

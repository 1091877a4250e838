// The character display drawn through the OpenGL renderer under Xvfb, on a window as large as
// the screen (ZV_SCREEN_WIDTH x ZV_SCREEN_HEIGHT, built once per size), read back whole: every
// glyph of the built sheet scaled up by the whole factor from the margins, pixel for pixel.
#include "dos.h"
#include "playtest.h"
#include "scenes/ZvSceneManager.h"
#include "surface.h"

#include "Game/GameSupport.h"
#include "Support/GLRendererFixture.h"
#include "Support/PngSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>

using namespace Zivuvuri;
using zvtest::RGB;

namespace {

const RGB blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};

// A frame read back, addressed from the top row as window coordinates are.
struct Frame {
    explicit Frame(std::unique_ptr<Image> image) : image(std::move(image)) {}
    RGB at(int x, int yFromTop) const {
        const int h = static_cast<int>(image->getHeight());
        const auto* p = reinterpret_cast<const std::uint8_t*>(image->getPixels()) +
                        (static_cast<size_t>(h - 1 - yFromTop) * image->getWidth() + x) * 4;
        return {p[0], p[1], p[2]};
    }
    std::unique_ptr<Image> image;
};

class DisplayDrawn : public zvtest::GLRendererFixtureOf<ZV_SCREEN_WIDTH, ZV_SCREEN_HEIGHT> {
protected:
    void SetUp() override {
        GLRendererFixtureOf::SetUp();
        surface_width = W;
        surface_height = H;
        TypeScene::haveLoaded = false;
        mkdir(dir.file("media").c_str(), 0700);
        std::ifstream in(ZV_GLYPH_SHEET, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        dir.write("media/english.png", bytes.str());
        sheet = zvtest::readPng(ZV_GLYPH_SHEET);
        ASSERT_TRUE(sheet.ok);
        renderer->setClearColor(0, 0, 1);
        // The factor and margins the surface gives: 1280 x 1024 gives 4, 80, 128; 1920 x 1080
        // gives 5, 260, 60.
        f = std::min(W / 280, H / 192);
        xo = (W - 280 * f) / 2;
        yo = (H - 192 * f) / 2;
    }
    void TearDown() override {
        for (automaton* a : automata)
            if (a) a->die();
        reap_automata();
        TypeScene::haveLoaded = false;
        surface_width = surface_height = 0;
        GLRendererFixtureOf::TearDown();
    }

    // One frame: cleared to the clear colour, then the scene pass.
    Frame frame() {
        renderer->BeginRender();
        CoreServices::getInstance()->getSceneManager()->Update();
        return Frame(capture());
    }
    // Ink of the sheet's own glyph for code c (0 to 127) at (gx, gy), from its top half.
    bool ink(int c, int gx, int gy) const {
        const int x = (c % 16) * 8 + gx, y = (c / 16) * 8 + gy;
        return sheet.rows[(static_cast<size_t>(y) * sheet.width + x) * 4] == 255;
    }
    // What the window shows at (x, y) for that grid: inside a cell that is not a plain blank
    // the glyph of the cell's byte scaled by f (inverse bytes with the ink swapped), elsewhere
    // the clear colour.
    RGB expected(const type_automaton& d, int x, int y) const {
        if (x < xo || y < yo || x >= xo + 280 * f || y >= yo + 192 * f) return blue;
        const int column = (x - xo) / (7 * f), row = (y - yo) / (8 * f);
        const unsigned char c = d.cells[row][column];
        if (c == 32) return blue;
        const int gx = (x - xo - column * 7 * f) / f, gy = (y - yo - row * 8 * f) / f;
        return ink(c % 128, gx, gy) != (c >= 128) ? white : black;
    }
    // Pixels of the frame that differ from `want`, the first few described.
    std::string mismatches(const Frame& got, const std::function<RGB(int, int)>& want) const {
        int count = 0;
        std::ostringstream first;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (!(got.at(x, y) == want(x, y)) && ++count <= 5)
                    first << " (" << x << ", " << y << ") " << got.at(x, y) << " not "
                          << want(x, y);
        return count ? std::to_string(count) + " pixels differ:" + first.str() : "";
    }

    zvtest::TempDir dir;
    zvtest::WorkingFolder folder{dir};
    zvtest::PngImage sheet;
    int f = 0, xo = 0, yo = 0;
};

TEST_F(DisplayDrawn, EveryCodeIsItsGlyphScaledFromTheMarginsAndBlanksShowTheClearColour) {
    auto* d = new type_automaton();
    d->insert();
    // Codes 0 to 255 in the first 256 cells; the rest blank.
    for (int c = 0; c < 256; ++c) d->cells[c / 40][c % 40] = static_cast<unsigned char>(c);
    ASSERT_EQ(TypeScene::col40factor, f);
    const Frame got = frame();
    EXPECT_EQ(mismatches(got, [&](int x, int y) { return expected(*d, x, y); }), "");

    // 160, an inverse blank, is a white block (cell 160 is column 0 of row 4).
    for (int y = yo + 4 * 8 * f; y < yo + 5 * 8 * f; ++y)
        for (int x = xo; x < xo + 7 * f; ++x) ASSERT_EQ(got.at(x, y), white) << x << "," << y;
    // 32 (column 32 of row 0) shows the clear colour.
    EXPECT_EQ(got.at(xo + 32 * 7 * f + 3, yo + 3), blue);
}

TEST_F(DisplayDrawn, AScrolledGridIsDrawnOneRowUp) {
    auto* d = new type_automaton();
    d->insert();
    for (int i = 0; i < type_automaton::CellCount; ++i)
        d->cells[i / 40][i % 40] = static_cast<unsigned char>((i * 37) % 256);
    const Frame before = frame();
    d->scroll();
    const Frame after = frame();
    const int rowHeight = 8 * f;
    EXPECT_EQ(mismatches(after,
                         [&](int x, int y) {
                             if (y >= yo && y < yo + 23 * rowHeight)
                                 return before.at(x, y + rowHeight);
                             return blue; // the new bottom row is blank, the margins stay
                         }),
              "");
}

TEST_F(DisplayDrawn, ADisplayThatIsNotCurrentDrawsNothing) {
    auto* shown = new type_automaton();
    shown->insert();
    for (int y = 0; y < 24; ++y) shown->set(0, y, std::string(40, 'W'), true);
    auto* blank = new type_automaton();
    blank->insert();
    EXPECT_EQ(mismatches(frame(), [](int, int) { return blue; }), "");
    blank->die();
    reap_automata();
    EXPECT_EQ(mismatches(frame(), [](int, int) { return blue; }), ""); // no current display at all
}

TEST_F(DisplayDrawn, ASheetOfAnotherSizeIsStillCutInSixteenths) {
    // 16 x 16: one pixel per glyph cell, so every drawn cell is a block of its code's colour.
    zvtest::PngFixture png;
    png.width = png.height = 16;
    for (int c = 0; c < 256; ++c) {
        png.rows.push_back(static_cast<std::uint8_t>(c));
        png.rows.push_back(static_cast<std::uint8_t>(255 - c));
        png.rows.push_back(static_cast<std::uint8_t>(c % 2 ? 64 : 192));
        png.rows.push_back(255);
    }
    dir.write("media/english.png", zvtest::writePng(png));
    auto* d = new type_automaton();
    d->insert();
    for (int c = 0; c < 256; ++c) d->cells[c / 40][c % 40] = static_cast<unsigned char>(c);
    EXPECT_EQ(mismatches(frame(),
                         [&](int x, int y) -> RGB {
                             if (x < xo || y < yo || x >= xo + 280 * f || y >= yo + 192 * f)
                                 return blue;
                             const int c = d->cells[(y - yo) / (8 * f)][(x - xo) / (7 * f)];
                             if (c == 32) return blue;
                             return {c, 255 - c, c % 2 ? 64 : 192};
                         }),
              "");
}

} // namespace

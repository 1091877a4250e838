// ScreenLabel drawn by the OpenGL renderer under Xvfb and read back: every pixel of the frame
// against the text as FreeType itself rasterises it (Support/FontSupport.h), in the label's
// colour, after a change of text, and with a drop shadow that lies beneath the text.
#include "render/ZvCoreServices.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreenLabel.h"

#include "Support/FontSupport.h"
#include "Support/GLRendererFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace Zivuvuri;
using zvtest::RGB;
using zvtest::TextRaster;

namespace {

using zvtest::MonoPath;
using zvtest::SansPath;

// 8-bit blending on llvmpipe rounds each step; a pixel may be this far from the exact value.
constexpr int Tolerance = 3;

struct RGBf {
    double r = 0, g = 0, b = 0;
};

// Source-over blending of colour c with coverage a (0-255) onto dst.
RGBf over(RGBf dst, const Color& c, int a) {
    const double k = a / 255.0 * c.a;
    return {c.r * k + dst.r * (1 - k), c.g * k + dst.g * (1 - k), c.b * k + dst.b * (1 - k)};
}

int alphaAt(const TextRaster& t, int x, int y) {
    if (x < 0 || y < 0 || x >= static_cast<int>(t.width) || y >= static_cast<int>(t.height))
        return 0;
    return t.at(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

RGB toRGB(RGBf c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

class ScreenLabelGL : public zvtest::GLRendererFixture {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        if (HasFatalFailure()) return;
        FontManager* fonts = CoreServices::getInstance()->getFontManager();
        fonts->registerFont("sans", SansPath);
        fonts->registerFont("mono", MonoPath);
        // As the game sets it: texels land on pixels unfiltered.
        renderer->setTextureFilteringMode(Renderer::TEX_FILTERING_NEAREST);
    }

    void drawFresh(ScreenEntity& e) {
        renderer->clearScreen();
        renderer->setOrthoMode(0, 0);
        e.setRenderer(renderer.get());
        e.updateEntityMatrix();
        e.transformAndRender();
    }

    // Every pixel of the frame against `expected(x, y)`; reports the first few that differ.
    template <class F> void expectFrame(F expected) {
        auto frame = capture();
        int wrong = 0;
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                RGB want = toRGB(expected(x, y));
                RGB got = zvtest::imagePixel(*frame, x, y);
                if (!got.near(want, Tolerance) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << got << ", expected "
                                  << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

// Ink where FreeType puts it, in the label's colour; the ink's bounds on screen are the
// reference's moved to the label's position. A new text is drawn afresh.
TEST_F(ScreenLabelGL, InkLandsOnTheReferencePixelsInTheLabelColour) {
    struct Case {
        const char* font;
        const char* path;
        std::u32string text;
        const char* textUtf8;
        std::u32string next;
        const char* nextUtf8;
        int size;
        int mode;
        Color colour;
        int x, y;
    } cases[] = {
        {"sans", SansPath.c_str(), U"AVg", "AVg", U"Hi!", "Hi!", 20, Label::LABEL_AA_GREY,
         Color(1.0, 0.5, 0.25, 1.0), 7, 5},
        {"mono", MonoPath.c_str(), U"Q|j", "Q|j", U"x", "x", 17, Label::LABEL_AA_MONO,
         Color(0.0, 1.0, 1.0, 1.0), 20, 11},
        {"sans", SansPath.c_str(), U"W", "W", U"ab", "ab", 24, Label::LABEL_AA_GREY,
         Color(1.0, 1.0, 1.0, 0.5), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textUtf8);
        zvtest::FtFace face(c.path);
        ScreenLabel label(c.textUtf8, c.size, c.font, c.mode);
        label.setColor(c.colour);
        label.setPosition(c.x, c.y);

        for (int step = 0; step < 2; step++) {
            if (step == 1) label.setText(c.nextUtf8);
            const TextRaster ref = zvtest::rasterise(face, step ? c.next : c.text, c.size,
                                                     c.mode == Label::LABEL_AA_MONO);
            ASSERT_LE(c.x + static_cast<int>(ref.width), W);
            ASSERT_LE(c.y + static_cast<int>(ref.height), H);
            drawFresh(label);
            expectFrame([&](int x, int y) {
                return over(RGBf{}, c.colour, alphaAt(ref, x - c.x, y - c.y));
            });

            // Ink bounds: full coverage marks the same box on screen as in the reference.
            int x0 = W, y0 = H, x1 = -1, y1 = -1, rx0 = W, ry0 = H, rx1 = -1, ry1 = -1;
            auto frame = capture();
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++) {
                    if (!(zvtest::imagePixel(*frame, x, y) == RGB{0, 0, 0}))
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                        y1 = std::max(y1, y);
                    if (alphaAt(ref, x - c.x, y - c.y) > 0)
                        rx0 = std::min(rx0, x), ry0 = std::min(ry0, y), rx1 = std::max(rx1, x),
                        ry1 = std::max(ry1, y);
                }
            ASSERT_GE(rx1, 0); // the reference has ink at all
            EXPECT_LE(
                std::abs(x0 - rx0) + std::abs(y0 - ry0) + std::abs(x1 - rx1) + std::abs(y1 - ry1),
                0)
                << "ink (" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << "), reference ("
                << rx0 << ", " << ry0 << ")-(" << rx1 << ", " << ry1 << ")";
        }
    }
}

// The shadow's ink, offset from the text's, is covered by the text where the two meet.
TEST_F(ScreenLabelGL, TheDropShadowLiesOffsetBeneathTheText) {
    const int x = 8, y = 3, dx = 1, dy = 2, size = 22;
    zvtest::FtFace face(SansPath);
    const TextRaster ref = zvtest::rasterise(face, U"Hx", size, false);
    ASSERT_LE(x + dx + static_cast<int>(ref.width), W);
    ASSERT_LE(y + dy + static_cast<int>(ref.height), H);

    ScreenLabel label("Hx", size, "sans", Label::LABEL_AA_GREY);
    label.setPosition(x, y);
    label.setColor(1.0, 1.0, 1.0, 1.0);
    const Color shadow(1.0, 0.0, 0.0, 1.0);
    label.addDropShadow(shadow, 0, dx, dy);
    drawFresh(label);

    const Color white(1.0, 1.0, 1.0, 1.0);
    expectFrame([&](int px, int py) {
        RGBf c = over(RGBf{}, shadow, alphaAt(ref, px - x - dx, py - y - dy));
        return over(c, white, alphaAt(ref, px - x, py - y));
    });

    // Where both are fully inked the text shows, and the shadow shows alone beside it.
    int overlap = 0, textOverShadow = 0, shadowAlone = 0;
    auto frame = capture();
    for (int py = 0; py < H; py++)
        for (int px = 0; px < W; px++) {
            const int t = alphaAt(ref, px - x, py - y), s = alphaAt(ref, px - x - dx, py - y - dy);
            const RGB got = zvtest::imagePixel(*frame, px, py);
            if (t == 255 && s == 255) overlap++;
            if (t == 255 && s == 255 && got.near(RGB{255, 255, 255}, Tolerance)) textOverShadow++;
            if (t == 0 && s == 255 && got.near(RGB{255, 0, 0}, Tolerance)) shadowAlone++;
        }
    EXPECT_GT(overlap, 5);
    EXPECT_EQ(textOverShadow, overlap);
    EXPECT_GT(shadowAlone, 10);
}

} // namespace

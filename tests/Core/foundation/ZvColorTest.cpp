/*
 * Checks how colours are built, packed into 32 bits, converted to and from HSV and drawn at
 * random. Channels are doubles with 1 as full strength, but values outside 0 to 1 are kept, and
 * the tests state what packing makes of them. Most tests walk a table of cases and compare through
 * colorNear(), with exact equality where no rounding is expected.
 */
#include "foundation/ZvColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using Zivuvuri::Color;

namespace {

::testing::AssertionResult colorNear(const Color& c, double r, double g, double b, double a,
                                     double tol = 1e-12) {
    // The comparisons are written so that NaN fails them: a NaN channel makes its difference NaN,
    // which is not <= any tolerance.
    if (std::fabs(c.r - r) <= tol && std::fabs(c.g - g) <= tol && std::fabs(c.b - b) <= tol &&
        std::fabs(c.a - a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(Color, Constructors) {
    EXPECT_TRUE(colorNear(Color(), 1, 1, 1, 1));
    EXPECT_TRUE(colorNear(Color(0.1, 0.2, 0.3, 0.4), 0.1, 0.2, 0.3, 0.4));
    // Integers are divided by 255: 51 / 255 = 0.2 and 102 / 255 = 0.4.
    EXPECT_TRUE(colorNear(Color(255, 0, 51, 102), 1, 0, 0.2, 0.4));
    // Integer literals pick the 0-255 constructor.
    EXPECT_TRUE(colorNear(Color(1, 0, 0, 1), 1 / 255.0, 0, 0, 1 / 255.0));
    EXPECT_TRUE(colorNear(Color(0xFF0000FFu), 1, 0, 0, 1));
    Color src(0.5, 0.25, 0.125, 1.0);
    EXPECT_TRUE(colorNear(Color(&src), 0.5, 0.25, 0.125, 1));
    Color c;
    c.setColor(&src);
    EXPECT_TRUE(colorNear(c, 0.5, 0.25, 0.125, 1));
    // Written with decimal points so that the values are taken as channels from 0 to 1.
    c.setColor(0.0, 0.1, 0.2, 0.3);
    EXPECT_TRUE(colorNear(c, 0, 0.1, 0.2, 0.3));
    c.setColorRGB(0, 255, 0); // alpha stays
    EXPECT_TRUE(colorNear(c, 0, 1, 0, 0.3));
    c.setColorRGBA(0, 0, 255, 255);
    EXPECT_TRUE(colorNear(c, 0, 0, 1, 1));
}

TEST(Color, PackedLayouts) {
    struct Case {
        unsigned int packed;
        double r, g, b, a;
    };
    // Alpha is the top byte, then blue, green and red: 0x11223344 has alpha 0x11 and red 0x44.
    // Unpacking and packing again must give back the same number.
    const Case hex[] = {
        {0xFF000000u, 0, 0, 0, 1},
        {0x11223344u, 0x44 / 255.0, 0x33 / 255.0, 0x22 / 255.0, 0x11 / 255.0},
        {0x00000000u, 0, 0, 0, 0},
        {0xFFFFFFFFu, 1, 1, 1, 1},
    };
    for (const Case& c : hex) {
        EXPECT_TRUE(colorNear(Color(c.packed), c.r, c.g, c.b, c.a)) << std::hex << c.packed;
        EXPECT_EQ(Color(c.packed).getUint(), c.packed) << std::hex << c.packed;
    }
    // setColorHexRGB: red from the top byte, green from bits 8-15, blue from 16-23; alpha stays.
    const Case hexRGB[] = {
        {0xFF000000u, 1, 0, 0, 0.5},
        {0x00FF0000u, 0, 0, 1, 0.5},
        {0x0000FF00u, 0, 1, 0, 0.5},
        {0x000000FFu, 0, 0, 0, 0.5},
    };
    for (const Case& c : hexRGB) {
        // Starts from values that no case expects for red, green or blue, so a channel left
        // unwritten would show. Alpha must remain 0.5.
        Color col(0.3, 0.3, 0.3, 0.5);
        col.setColorHexRGB(c.packed);
        EXPECT_TRUE(colorNear(col, c.r, c.g, c.b, c.a)) << std::hex << c.packed;
    }
}

TEST(Color, GetUintTruncatesAndWraps) {
    struct Case {
        double r, g, b, a;
        unsigned int want;
    };
    // Each channel is multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so 0x7F.
    const Case cases[] = {
        {1, 1, 1, 1, 0xFFFFFFFFu},
        {0.5, 0.5, 0.5, 1, 0xFF7F7F7Fu},
        {0, 0, 0, 0, 0},
        {2.0, 0, 0, 0, 0xFEu},               // 510 keeps its low byte
        {-1 / 255.0, 0, 0, 0, 0xFFu},        // -1 as two's complement
        {0.999, 0, 0, 1, 0xFF0000FEu},       // 254.7 truncated
        {kNaN, 1, kInf, -kInf, 0x0000FF00u}, // non-finite channels pack as 0
        {1e300, 0, 0, 0, 0},                 // a huge multiple of 256
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Color(c.r, c.g, c.b, c.a).getUint(), c.want) << c.r << " " << c.b;
    }
}

TEST(Color, HsvSectorsAndHue) {
    struct Case {
        double h;
        double r, g, b;
    };
    // Each hue is the middle of a 60-degree sector, where one channel is full, one is 0 and the
    // third is halfway: 30 gives green 30 / 60 = 0.5.
    const Case sectors[] = {
        {30, 1, 0.5, 0},  {90, 0.5, 1, 0},  {150, 0, 1, 0.5},
        {210, 0, 0.5, 1}, {270, 0.5, 0, 1}, {330, 1, 0, 0.5},
    };
    for (const Case& c : sectors) {
        // The odd alpha shows that setting a hue leaves it alone.
        Color col(0.0, 0.0, 0.0, 0.25);
        col.setColorHSV(c.h, 1, 1);
        EXPECT_TRUE(colorNear(col, c.r, c.g, c.b, 0.25)) << c.h;
        EXPECT_NEAR(col.getHue(), c.h, 1e-9);
        // Out-parameters start at -1, which no expected result equals, so all three have to be
        // written.
        double h = -1, s = -1, v = -1;
        Color::RGBtoHSV(col.r, col.g, col.b, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-9);
        EXPECT_EQ(s, 1);
        EXPECT_EQ(v, 1);
    }

    // With equal channels there is no hue to compute, and for black the saturation would divide by
    // a largest channel of 0. Both cases must give 0.
    Color grey(0.4, 0.4, 0.4, 1.0);
    EXPECT_EQ(grey.getHue(), 0);
    EXPECT_EQ(grey.getSaturation(), 0);
    EXPECT_EQ(Color(0.0, 0.0, 1.0, 1.0).getHue(), 240);
    Color black(0.0, 0.0, 0.0, 1.0);
    EXPECT_EQ(black.getHue(), 0);
    EXPECT_EQ(black.getSaturation(), 0);
    EXPECT_EQ(black.getValue(), 0);

    Color c(0.2, 0.6, 0.4, 1.0);
    EXPECT_DOUBLE_EQ(c.getBrightness(), 0.4);
    EXPECT_EQ(c.getValue(), 0.6);
    EXPECT_DOUBLE_EQ(c.getSaturation(), (0.6 - 0.2) / 0.6);

    c.setColorHSV(123, 0, 0.7); // no saturation: grey of the value
    EXPECT_TRUE(colorNear(c, 0.7, 0.7, 0.7, 1));
}

TEST(Color, HsvHueOutsideTheCircleWraps) {
    struct Case {
        double h;
        double same;
    };
    // Whole turns are taken off or added: 725 - 720 = 5 and -90 + 360 = 270. Non-finite hues act
    // as 0.
    const Case cases[] = {
        {360, 0},  {420, 60}, {725, 5},  {-90, 270}, {-60, 300},
        {-720, 0}, {kNaN, 0}, {kInf, 0}, {-kInf, 0}, {1e300, std::fmod(1e300, 360.0)},
    };
    for (const Case& c : cases) {
        Color got, want;
        got.setColorHSV(c.h, 0.8, 0.9);
        want.setColorHSV(c.same, 0.8, 0.9);
        EXPECT_TRUE(colorNear(got, want.r, want.g, want.b, want.a, 1e-9)) << c.h;
    }
    // Just below 0 stays in sector 0, as the sector formula gives it.
    Color near;
    // Green in sector 0 is hue / 60, here -30 / 60 = -0.5. Full wrapping would give hue 330 and
    // (1, 0, 0.5) instead.
    near.setColorHSV(-30, 1, 1);
    EXPECT_TRUE(colorNear(near, 1, -0.5, 0, 1));
}

TEST(Color, RandomStaysInRangeAndDrawsBlueFirst) {
    Color c;
    for (int i = 0; i < 10000; i++) {
        c.Random();
        ASSERT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1)
            << c.r << " " << c.g << " " << c.b;
        ASSERT_EQ(c.a, 1);
    }
    // The same seed replays the same sequence, so the three draws taken here are the ones Random()
    // gets after the second srand. An additional rand() call in between would shift them.
    std::srand(77);
    double first = std::rand() / double(RAND_MAX);
    double second = std::rand() / double(RAND_MAX);
    double third = std::rand() / double(RAND_MAX);
    std::srand(77);
    c.Random();
    EXPECT_EQ(c.b, first);
    EXPECT_EQ(c.g, second);
    EXPECT_EQ(c.r, third);
}

// Screens drawn through the real OpenGL renderer under Xvfb and read back with its capture:
// shapes, gradients, outlines, images the right way up, sprite frames in order, screens in
// normalised units and with an offset, overlapping screens taking a click top-most first, and
// a filter material through the GLSL module.
#include "input/ZvInputEvent.h"
#include "render/ZvImage.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvTexture.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenManager.h"
#include "screens/ZvScreenShape.h"
#include "screens/ZvScreenSprite.h"

#include "Support/FilterMaterials.h"
#include "Support/GLRendererFixture.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace Zivuvuri;
using zvtest::imagePixel;
using zvtest::RGB;

namespace {

const RGB black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

// An RGBA image from rows of pixels given top row first.
std::unique_ptr<Image> imageOf(int width, std::initializer_list<std::initializer_list<RGB>> rows) {
    const int height = static_cast<int>(rows.size());
    auto image = std::make_unique<Image>(width, height, 1);
    int y = height - 1; // images keep the bottom row first
    for (const auto& row : rows) {
        int x = 0;
        for (const RGB& c : row) {
            auto* p = reinterpret_cast<std::uint8_t*>(image->getPixels()) + (y * width + x) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
            x++;
        }
        y--;
    }
    return image;
}

class ScreenRender : public zvtest::GLRendererFixture {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        // Tiny fixtures are magnified: neighbouring texels must not blend.
        renderer->setTextureFilteringMode(Renderer::TEX_FILTERING_NEAREST);
    }
    // One frame of the screens, as the hub draws them over a cleared window.
    void frame() {
        renderer->BeginRender();
        CoreServices::getInstance()->getScreenManager()->Update();
    }
};

TEST_F(ScreenRender, ShapesLandOnTheirPixelsInTheirColours) {
    ScreenShape rect(ScreenShape::SHAPE_TYPE_RECTANGLE, 20, 10);
    rect.setPosition(15, 10); // centred: covers x 5 ... 25, y 5 ... 15
    rect.setColor(1.0, 0.0, 0.0, 1.0);
    ScreenShape ellipse(ScreenShape::SHAPE_TYPE_ELLIPSE, 20, 20);
    ellipse.setPosition(45, 30);
    ellipse.setColor(0.0, 1.0, 0.0, 1.0);
    ScreenShape poly(ScreenShape::SHAPE_TYPE_POLYGON);
    poly.addShapePoint(0, 0);
    poly.addShapePoint(10, 0);
    poly.addShapePoint(0, 10);
    poly.setPosition(2, 36); // a right triangle, corner at (2, 36)
    poly.setColor(0.0, 0.0, 1.0, 1.0);
    Screen screen;
    screen.addChild(&rect);
    screen.addChild(&ellipse);
    screen.addChild(&poly);
    frame();
    auto img = capture();

    EXPECT_EQ(imagePixel(*img, 15, 10), red);
    EXPECT_EQ(imagePixel(*img, 6, 6), red);
    EXPECT_EQ(imagePixel(*img, 24, 14), red);
    EXPECT_EQ(imagePixel(*img, 3, 10), black);
    EXPECT_EQ(imagePixel(*img, 15, 17), black);
    EXPECT_EQ(imagePixel(*img, 45, 30), green);
    EXPECT_EQ(imagePixel(*img, 45, 22), green);
    EXPECT_EQ(imagePixel(*img, 37, 30), green);
    EXPECT_EQ(imagePixel(*img, 37, 22), black); // the bounding box's corner is outside
    EXPECT_EQ(imagePixel(*img, 4, 38), blue);
    EXPECT_EQ(imagePixel(*img, 10, 44), black); // beyond the hypotenuse
    EXPECT_EQ(imagePixel(*img, 60, 5), black);
}

TEST_F(ScreenRender, GradientsAndOutlinesAreDrawnInTheirOwnColours) {
    ScreenShape grad(ScreenShape::SHAPE_TYPE_RECTANGLE, 20, 20);
    grad.setPosition(12, 12);
    grad.setGradient(1, 0, 0, 1, 0, 0, 1, 1);
    ScreenShape framed(ScreenShape::SHAPE_TYPE_RECTANGLE, 20, 20);
    framed.setPosition(44, 24);
    framed.setShapeSize(20, 20); // corners on whole pixels: 34 ... 54, 14 ... 34
    framed.setColor(0.0, 0.0, 1.0, 1.0);
    framed.strokeEnabled = true;
    framed.setStrokeColor(1, 1, 1, 1);
    framed.setStrokeWidth(3);
    Screen screen;
    screen.addChild(&grad);
    screen.addChild(&framed);
    frame();
    auto img = capture();

    const RGB top = imagePixel(*img, 12, 3), bottom = imagePixel(*img, 12, 20);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 55);
    EXPECT_GT(bottom.b, 200);
    EXPECT_LT(bottom.r, 55);
    EXPECT_EQ(imagePixel(*img, 44, 24), blue);  // inside the outline
    EXPECT_EQ(imagePixel(*img, 44, 14), white); // on the top edge
    EXPECT_EQ(imagePixel(*img, 34, 24), white); // on the left edge
    EXPECT_EQ(imagePixel(*img, 44, 38), black); // below

    // The gradient set again after the first draw reaches the next one.
    grad.setGradient(0, 1, 0, 1, 0, 1, 0, 1);
    frame();
    EXPECT_EQ(screenPixel(12, 3), green);
}

TEST_F(ScreenRender, ImagesShowTheirTopRowAtTheTopAndSubRectanglesAsAsked) {
    auto orientation = imageOf(2, {{red, green}, {blue, white}});
    ScreenImage img(orientation.get());
    img.setScale(16, 16); // 32 x 32 from the top-left corner (4, 4)
    img.setPosition(4, 4);
    auto wide = imageOf(4, {{red, green, blue, white}, {white, blue, green, red}});
    ScreenImage part(wide.get());
    part.setImageCoordinates(2, 1, 1, 1); // the third pixel of the bottom row: green
    part.setScale(8, 8);
    part.setPosition(48, 4);
    Screen screen;
    screen.addChild(&img);
    screen.addChild(&part);
    frame();
    auto out = capture();

    EXPECT_EQ(imagePixel(*out, 12, 12), red);
    EXPECT_EQ(imagePixel(*out, 28, 12), green);
    EXPECT_EQ(imagePixel(*out, 12, 28), blue);
    EXPECT_EQ(imagePixel(*out, 28, 28), white);
    EXPECT_EQ(imagePixel(*out, 2, 2), black);
    EXPECT_EQ(imagePixel(*out, 40, 20), black);
    EXPECT_EQ(imagePixel(*out, 52, 8), green);
    EXPECT_EQ(imagePixel(*out, 52, 14), black);
}

TEST_F(ScreenRender, SpriteFramesFollowTheClockInTheirOrder) {
    auto strip = imageOf(4, {{red, green, blue, white}});
    Texture* sheet = CoreServices::getInstance()->getMaterialManager()->createTextureFromImage(
        strip.get(), true, false);
    sheet->setResourcePath("strip.png");
    ScreenSprite sprite("strip.png", 1, 1);
    ASSERT_EQ(sprite.getTexture(), sheet);
    sprite.setScale(16, 16);
    sprite.setPosition(20, 20);
    sprite.addAnimation("cycle", "0,1,2,3", 0.05);
    sprite.playAnimation("cycle", -1, false);
    Screen screen;
    screen.addChild(&sprite);

    std::vector<RGB> seen;
    for (int i = 0; i < 5; i++) {
        core->advanceTicks(60);
        frame();
        seen.push_back(screenPixel(20, 20));
    }
    EXPECT_EQ(seen, (std::vector<RGB>{red, green, blue, white, red}));
    EXPECT_EQ(screenPixel(20, 30), black);
}

TEST_F(ScreenRender, NormalisedScreensScaleToTheWindowAndOffsetsMoveScreens) {
    // 48 pixels high make 1 unit; the 64-pixel width makes 4/3 units.
    ScreenShape square(ScreenShape::SHAPE_TYPE_RECTANGLE, 0.5, 0.5);
    square.setPosition(2.0 / 3.0, 0.5); // pixels 20 ... 44 across, 12 ... 36 down
    square.setColor(0.0, 1.0, 0.0, 1.0);
    Screen units;
    units.setNormalizedCoordinates(true, 1);
    units.addChild(&square);
    ScreenShape dot(ScreenShape::SHAPE_TYPE_RECTANGLE, 4, 4);
    dot.setPosition(2, 2);
    dot.setColor(1.0, 0.0, 0.0, 1.0);
    Screen shifted;
    shifted.setScreenOffset(50, 30);
    shifted.addChild(&dot);
    frame();
    auto img = capture();

    EXPECT_EQ(imagePixel(*img, 32, 24), green);
    EXPECT_EQ(imagePixel(*img, 21, 13), green);
    EXPECT_EQ(imagePixel(*img, 43, 35), green);
    EXPECT_EQ(imagePixel(*img, 18, 24), black);
    EXPECT_EQ(imagePixel(*img, 46, 24), black);
    EXPECT_EQ(imagePixel(*img, 32, 10), black);
    EXPECT_EQ(imagePixel(*img, 32, 38), black);
    EXPECT_EQ(imagePixel(*img, 52, 32), red);
    EXPECT_EQ(imagePixel(*img, 2, 2), black);

    // A disabled screen is not drawn.
    units.enabled = false;
    frame();
    EXPECT_EQ(screenPixel(32, 24), black);
    EXPECT_EQ(screenPixel(52, 32), red);
}

// A shape that counts the presses it takes.
class Button : public ScreenShape {
public:
    Button(Number x, Number y) : ScreenShape(SHAPE_TYPE_RECTANGLE, 20, 20) {
        setPosition(x, y);
        processInputEvents = true;
        blockMouseInput = true;
    }
    void onMouseDown(Number, Number) override { presses++; }
    int presses = 0;
};

TEST_F(ScreenRender, TheClickGoesToWhatIsDrawnOnTopOfEachScreen) {
    Button under(20, 20), over(25, 25), other(35, 35);
    under.setColor(1.0, 0.0, 0.0, 1.0);
    over.setColor(0.0, 1.0, 0.0, 1.0);
    other.setColor(0.0, 0.0, 1.0, 1.0);
    Screen first, second;
    first.addChild(&under);
    first.addChild(&over);
    second.addChild(&other);
    frame();
    EXPECT_EQ(screenPixel(12, 12), red);  // only the bottom button there
    EXPECT_EQ(screenPixel(32, 32), blue); // the second screen over the first

    // Where the first screen's buttons overlap, the one drawn last takes the press and
    // blocks the one below; the second screen gets the press as well.
    auto* press = new InputEvent(Vector2(27, 27), 1000);
    CoreServices::getInstance()->dispatchEvent(press, InputEvent::INPUT_EVENT_MOUSE_DOWN);
    EXPECT_EQ(under.presses, 0);
    EXPECT_EQ(over.presses, 1);
    EXPECT_EQ(other.presses, 1);
    // Brought to the top, the bottom button is drawn over the other and takes the next press.
    under.dispatchEvent(new ScreenEvent(), ScreenEvent::SCREEN_EVENT_TO_TOP);
    frame();
    EXPECT_EQ(screenPixel(27, 27), blue);
    second.enabled = false;
    frame();
    EXPECT_EQ(screenPixel(27, 27), red);
    CoreServices::getInstance()->dispatchEvent(new InputEvent(Vector2(27, 27), 5000),
                                               InputEvent::INPUT_EVENT_MOUSE_DOWN);
    EXPECT_EQ(under.presses, 1);
    EXPECT_EQ(over.presses, 1);
    EXPECT_EQ(other.presses, 2); // disabled screens still take input
}

// A one-pass filter whose program turns the screen's picture into its negative.
TEST_F(ScreenRender, AFilterMaterialDrawsTheScreenThroughItsProgram) {
    zvtest::FilterMaterials filters;
    ASSERT_NE(filters.add("negative", zvtest::FilterMaterials::invertFragment), nullptr);

    ScreenShape rect(ScreenShape::SHAPE_TYPE_RECTANGLE, 20, 20);
    rect.setPosition(16, 16);
    rect.setColor(1.0, 0.0, 0.0, 1.0);
    Screen screen;
    screen.addChild(&rect);
    {
        zvtest::CapturedFd out(1), err(2);
        screen.setScreenShader("negative");
    }
    ASSERT_TRUE(screen.hasFilterShader());
    frame();
    auto img = capture();
    EXPECT_TRUE(imagePixel(*img, 16, 16).near(RGB{0, 255, 255}, 2)) << imagePixel(*img, 16, 16);
    EXPECT_TRUE(imagePixel(*img, 50, 40).near(white, 2)) << imagePixel(*img, 50, 40);

    // A mistyped name keeps the filter; clearing it draws the screen plainly again.
    {
        zvtest::CapturedFd out(1), err(2);
        screen.setScreenShader("negativ");
    }
    frame();
    EXPECT_TRUE(screenPixel(16, 16).near(RGB{0, 255, 255}, 2));
    screen.clearScreenShader();
    frame();
    EXPECT_EQ(screenPixel(16, 16), red);
    EXPECT_EQ(screenPixel(50, 40), black);
}

} // namespace

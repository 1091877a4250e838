// ScreenLabel without a window: sizing and texturing from the label, the textures it makes and
// releases through the material manager (and those it must leave alone), the drop shadow and
// its blur, the draw order of shadow and text, and labels with no font, a broken font or a
// refused size (CPU-only textures, draws recorded).
#include "screens/ZvScreenLabel.h"

#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"
#include "screens/ZvFont.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreenImage.h"

#include "Support/DrawRecorder.h"
#include "Support/FontSupport.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::DrawRecorder;

namespace {

using zvtest::MonoPath;
using zvtest::SansPath;

// Fixture for the label tests. Both members are built before SetUp runs, so the recording renderer
// is in place before a test makes its first texture. Fonts and materials are reached through the
// core services singleton, as the label code under test needs them registered there and not passed
// in.
class ScreenLabelTest : public ::testing::Test {
protected:
    void SetUp() override { CoreServices::getInstance()->setRenderer(&renderer); }

    FontManager* fonts() { return CoreServices::getInstance()->getFontManager(); }
    MaterialManager* materials() { return CoreServices::getInstance()->getMaterialManager(); }
    // Order matters: "mono" goes first because the unknown-name test expects the fallback to be
    // the first font registered.
    void registerDejaVu() {
        fonts()->registerFont("mono", MonoPath);
        fonts()->registerFont("sans", SansPath);
    }
    // Compares addresses and never dereferences t, so it may be asked about a texture that has
    // already been released. The same holds for destroyed() below.
    bool managed(Texture* t) {
        const auto list = materials()->getTextures();
        return std::find(list.begin(), list.end(), t) != list.end();
    }
    bool destroyed(Texture* t) {
        return std::find(renderer.destroyed.begin(), renderer.destroyed.end(), t) !=
               renderer.destroyed.end();
    }
    void draw(ScreenEntity& e) { renderer.drawEntity(e); }

    DrawRecorder renderer; // outlives the hub, which the core deletes
    zvtest::TestCore core;
};

// Corners of the mesh's one quad as the tests use them: 0 and 1 lie on the top edge, 2 and 3 on
// the bottom, and 0 is diagonally opposite 2.
Vertex* vertex(ScreenMesh& m, unsigned int i) { return m.getMesh()->getPolygon(0)->getVertex(i); }

// Exact comparison is enough here: the tests use components such as 0, 0.25, 0.5 and 1, which
// floating point holds without rounding.
bool sameColor(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The sizes are compared before the bytes, so that memcmp stays inside both buffers. A null
// texture counts as different. Both sides must hold four bytes per pixel.
bool samePixels(Texture* t, Image& image) {
    if (!t || t->getWidth() != static_cast<int>(image.getWidth()) ||
        t->getHeight() != static_cast<int>(image.getHeight()))
        return false;
    return std::memcmp(t->getTextureData(), image.getPixels(),
                       static_cast<size_t>(image.getWidth()) * image.getHeight() * 4) == 0;
}

TEST_F(ScreenLabelTest, TakesTheLabelImageAsTextureAndSize) {
    registerDejaVu();
    ScreenLabel l("Hello", 20, "sans", Label::LABEL_AA_GREY);
    // The expected size comes from the test support rasterising the same text, size and font file
    // by itself, so the label is not merely compared with its own figures.
    zvtest::FtFace ref(SansPath);
    zvtest::TextRaster r = zvtest::rasterise(ref, U"Hello", 20, false);

    Label* label = l.getLabel();
    EXPECT_EQ(label->getFont(), fonts()->getFontByName("sans"));
    EXPECT_EQ(l.getText(), "Hello");
    ASSERT_EQ(label->getWidth(), r.width);
    ASSERT_EQ(label->getHeight(), r.height);
    EXPECT_EQ(l.getWidth(), r.width);
    EXPECT_EQ(l.getHeight(), r.height);
    EXPECT_EQ(l.hitWidth, r.width);
    EXPECT_EQ(l.hitHeight, r.height);
    EXPECT_EQ(l.positionMode, ScreenEntity::POSITION_MODE_TOP_LEFT);
    EXPECT_FALSE(l.colorAffectsChildren);

    Texture* t = l.getTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(managed(t));
    EXPECT_TRUE(samePixels(t, *label));
    // The cast is unchecked and relies on the recorder handing out FakeTexture objects, which
    // expose the clamp and mipmap settings the label asked for.
    auto* fake = static_cast<zvtest::FakeTexture*>(t);
    EXPECT_TRUE(fake->getClamp());
    EXPECT_FALSE(fake->getMipmaps());

    // Corners on whole pixels, and the top edge shows the image's first row (v = 0).
    const double hw = std::floor(r.width * 0.5), hh = std::floor(r.height * 0.5);
    // The half size is rounded down so that an odd size still lands on whole pixels: a width of 51
    // gives hw = 25 and edges at -25 and 26, where plain halving would give -25.5 and 25.5.
    EXPECT_EQ(vertex(l, 0)->x, -hw);
    EXPECT_EQ(vertex(l, 0)->y, -hh);
    EXPECT_EQ(vertex(l, 2)->x, r.width - hw);
    EXPECT_EQ(vertex(l, 2)->y, r.height - hh);
    EXPECT_EQ(vertex(l, 0)->texCoord.y, 0);
    EXPECT_EQ(vertex(l, 1)->texCoord.y, 0);
    EXPECT_EQ(vertex(l, 2)->texCoord.y, 1);
    EXPECT_EQ(vertex(l, 3)->texCoord.y, 1);
}

TEST_F(ScreenLabelTest, AnUnknownFontNameUsesTheFirstRegisteredFont) {
    registerDejaVu();
    ScreenLabel l("x", 12, "nope", Label::LABEL_AA_MONO);
    EXPECT_EQ(l.getLabel()->getFont(), fonts()->getFontByName("mono"));
    EXPECT_NE(l.getTexture(), nullptr);
}

TEST_F(ScreenLabelTest, SetTextReplacesItsTextureAndReleasesTheOldOne) {
    registerDejaVu();
    ScreenLabel l("a", 16, "sans", 0);
    // Counted while the label already has its texture, so each later setText has to release one
    // for the one it makes if the number is to stay the same.
    const size_t count = materials()->getTextures().size();
    Texture* first = l.getTexture();
    const Number firstWidth = l.getWidth();

    l.setText("a longer line");
    Texture* second = l.getTexture();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(destroyed(first));
    EXPECT_TRUE(managed(second));
    EXPECT_EQ(materials()->getTextures().size(), count);
    EXPECT_GT(l.getWidth(), firstWidth);
    EXPECT_EQ(l.getWidth(), l.getLabel()->getWidth());
    EXPECT_EQ(l.getHeight(), l.getLabel()->getHeight());
    EXPECT_TRUE(samePixels(second, *l.getLabel()));
    EXPECT_EQ(l.getText(), "a longer line");
    // Resizing keeps the turned-over texture coordinates.
    EXPECT_EQ(vertex(l, 0)->texCoord.y, 0);

    // Repeated changes would expose a slow leak: one texture kept per call would leave the count
    // 20 too high.
    for (int i = 0; i < 20; i++) l.setText(String("line ") + String(std::to_string(i)));
    EXPECT_EQ(materials()->getTextures().size(), count);
}

// A script may give a label a texture other entities share: the next text must not destroy it.
TEST_F(ScreenLabelTest, SetTextLeavesATextureSetFromOutsideAlive) {
    registerDejaVu();
    ScreenLabel l("a", 16, "sans", 0);
    Texture* own = l.getTexture();
    // Made through the material manager, so that managed() can tell whether the label removed it
    // from there.
    Texture* shared = materials()->createNewTexture(4, 4, true, false, Image::IMAGE_RGBA);
    l.setTexture(shared);

    l.setText("b");
    EXPECT_TRUE(managed(shared));
    EXPECT_FALSE(destroyed(shared));
    // The label's own texture must be gone although it was no longer the one on show. Release
    // therefore has to follow the texture the label made, not the one it currently displays.
    EXPECT_TRUE(destroyed(own));
    EXPECT_NE(l.getTexture(), shared);
    EXPECT_TRUE(managed(l.getTexture()));
}

TEST_F(ScreenLabelTest, DestructionReleasesTheLabelAndShadowTextures) {
    registerDejaVu();
    const size_t before = materials()->getTextures().size();
    {
        ScreenLabel l("shadowed", 18, "sans", 0);
        l.addDropShadow(Color(0.0, 0.0, 0.0, 1.0), 2, 1, 1);
        // One texture for the text and one for the shadow. The second addDropShadow must leave the
        // total at two, since it replaces the first shadow and its texture.
        EXPECT_EQ(materials()->getTextures().size(), before + 2);
        l.addDropShadow(Color(0.0, 0.0, 0.0, 1.0), 3, 2, 2);
        EXPECT_EQ(materials()->getTextures().size(), before + 2);
    }
    // The label went out of scope at the brace above, so its destructor has run and both textures
    // must have left the manager.
    EXPECT_EQ(materials()->getTextures().size(), before);
}

TEST_F(ScreenLabelTest, ASecondDropShadowReplacesTheFirst) {
    registerDejaVu();
    ScreenLabel l("Shade", 20, "sans", 0);
    l.setColor(0.0, 1.0, 0.0, 1.0);
    l.addDropShadow(Color(1.0, 0.0, 0.0, 0.5), 2, 3, 4);
    ASSERT_EQ(l.getNumChildren(), 1u);
    auto* first = static_cast<ScreenImage*>(l.getChildAtIndex(0));
    // Saved now because the next addDropShadow discards this shadow, after which the pointer in
    // first must not be followed.
    Texture* firstTexture = first->getTexture();

    // The arguments after the colour are blur, x offset and y offset, so the shadow is expected at
    // (-2, 5) below.
    l.addDropShadow(Color(0.0, 0.0, 1.0, 0.25), 0, -2, 5);
    ASSERT_EQ(l.getNumChildren(), 1u);
    EXPECT_TRUE(destroyed(firstTexture));
    auto* shadow = static_cast<ScreenImage*>(l.getChildAtIndex(0));
    EXPECT_EQ(shadow->getParentEntity(), &l);
    EXPECT_TRUE(sameColor(shadow->color, Color(0.0, 0.0, 1.0, 0.25)));
    EXPECT_EQ(shadow->getPosition2D().x, -2);
    EXPECT_EQ(shadow->getPosition2D().y, 5);
    EXPECT_EQ(shadow->positionMode, ScreenEntity::POSITION_MODE_TOP_LEFT);
    EXPECT_EQ(shadow->getWidth(), l.getWidth());
    EXPECT_EQ(shadow->getHeight(), l.getHeight());
    EXPECT_EQ(vertex(*shadow, 0)->texCoord.y, 0);
    EXPECT_EQ(vertex(*shadow, 2)->texCoord.y, 1);
    // Blur 0: the label's own pixels. The label's colour does not reach the shadow.
    EXPECT_TRUE(samePixels(shadow->getTexture(), *l.getLabel()));
    // Were the colours multiplied together, the label's green and the shadow's blue would give
    // black. This works because the label is built with colorAffectsChildren off.
    EXPECT_TRUE(sameColor(shadow->getCombinedColor(), Color(0.0, 0.0, 1.0, 0.25)));
}

// The blur amount with its fraction dropped; nothing a script passes may divide by zero or
// overflow the conversion.
TEST_F(ScreenLabelTest, DropShadowBlurTable) {
    registerDejaVu();
    ScreenLabel l("Blur", 16, "sans", 0);
    // Stands for the largest useful radius. A blur of 1e300 does not fit an int, and converting it
    // directly would be undefined, so the result must match a blur by width plus height.
    const int whole = static_cast<int>(l.getLabel()->getWidth() + l.getLabel()->getHeight());
    struct Case {
        Number blur;
        int radius;
    } cases[] = {{0, 0},
                 {-3, 0},
                 {-0.5, 0},
                 {0.9, 0},
                 {2.7, 2},
                 {4, 4},
                 {std::numeric_limits<Number>::quiet_NaN(), 0},
                 {-std::numeric_limits<Number>::infinity(), 0},
                 {1e300, whole}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blur);
        // Each pass replaces the shadow of the pass before, which is why the child count stays at
        // one throughout the table.
        l.addDropShadow(Color(0.0, 0.0, 0.0, 1.0), c.blur, 1, 1);
        ASSERT_EQ(l.getNumChildren(), 1u);
        Image expected(l.getLabel());
        expected.fastBlur(c.radius);
        EXPECT_TRUE(
            samePixels(static_cast<ScreenImage*>(l.getChildAtIndex(0))->getTexture(), expected));
    }
    // A real blur changes the pixels.
    Image blurred(l.getLabel());
    blurred.fastBlur(2);
    Image plain(l.getLabel());
    // This also shows that blurring works on a copy: plain is taken from the label after blurred
    // was changed, so the two could not differ if they shared pixels.
    EXPECT_NE(std::memcmp(blurred.getPixels(), plain.getPixels(),
                          plain.getWidth() * plain.getHeight() * 4),
              0);
}

// The shadow goes beneath the text: drawn once, before the text, each with its own colour.
TEST_F(ScreenLabelTest, TheShadowIsDrawnOnceBeforeTheText) {
    registerDejaVu();
    ScreenLabel l("Under", 20, "sans", 0);
    l.setColor(0.0, 1.0, 0.0, 1.0);
    l.addDropShadow(Color(1.0, 0.0, 0.0, 1.0), 1, 2, 2);
    Texture* shadowTexture = static_cast<ScreenImage*>(l.getChildAtIndex(0))->getTexture();

    draw(l);
    // Exactly two draws: the shadow is also a child of the label, so drawing it beneath the text
    // and again with the children would record a third.
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].texture, shadowTexture);
    EXPECT_EQ(renderer.draws[1].texture, l.getTexture());

    // The last colour set before each draw.
    std::vector<std::string> colours;
    std::string last;
    for (const std::string& line : renderer.log) {
        // The log is in call order, and rfind with position 0 tests for a prefix. At each
        // drawArrays line, last therefore holds the colour in force for that draw.
        if (line.rfind("setVertexColor", 0) == 0) last = line;
        if (line.rfind("drawArrays", 0) == 0) colours.push_back(last);
    }
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], "setVertexColor(1,0,0,1)");
    EXPECT_EQ(colours[1], "setVertexColor(0,1,0,1)");

    // The pass leaves the renderer as it found it.
    EXPECT_EQ(renderer.getRenderMode(), Renderer::RENDER_MODE_NORMAL);

    // Cleared so that the check sees the second draw alone. Only the label is hidden, yet its
    // shadow must disappear with it.
    renderer.draws.clear();
    l.visible = false;
    draw(l);
    EXPECT_TRUE(renderer.draws.empty());
}

// The shadow is placed as a child of a top-left entity would be: from the label's corner.
TEST_F(ScreenLabelTest, TheShadowSitsAtItsOffsetFromTheLabelCorner) {
    registerDejaVu();
    ScreenLabel l("Off", 20, "sans", 0);
    l.setPosition(10, 20);
    l.addDropShadow(Color(0.0, 0.0, 0.0, 1.0), 0, 3, 4);
    ScreenEntity* shadow = static_cast<ScreenEntity*>(l.getChildAtIndex(0));
    // Brings the matrices up to date before they are read; elements 12 and 13 hold the x and y
    // translation.
    l.updateEntityMatrix();
    const double hw = std::floor(l.getWidth() * 0.5), hh = std::floor(l.getHeight() * 0.5);
    // The label's matrix, the corner correction, then the shadow's own matrix.
    EXPECT_EQ(l.getTransformMatrix().m[12], 10 + hw);
    EXPECT_EQ(shadow->getTransformMatrix().m[12], 3 + hw);
    EXPECT_EQ(shadow->getTransformMatrix().m[13], 4 + hh);
}

// Labels that cannot show text: no font registered at all, or one FreeType refused.
TEST_F(ScreenLabelTest, WithoutAUsableFontTheLabelStaysUntexturedAndKeepsItsSize) {
    zvtest::TempDir dir;
    dir.write("zeros.ttf", std::string(100, '\0'));
    // The order of the passes matters, as a registered font stays for the rest of the test. The
    // first pass has no font at all; in the second, "sans" is still unknown and the fallback finds
    // the broken one.
    for (bool registerBroken : {false, true}) {
        SCOPED_TRACE(registerBroken);
        if (registerBroken) {
            CapturedFd err(2);
            fonts()->registerFont("broken", dir.file("zeros.ttf"));
        }
        const size_t before = materials()->getTextures().size();
        ScreenLabel l("nothing", 20, "sans", 0);
        EXPECT_EQ(l.getLabel()->getFont() != nullptr, registerBroken);
        EXPECT_EQ(l.getTexture(), nullptr);
        EXPECT_EQ(l.getWidth(), 1);
        EXPECT_EQ(l.getHeight(), 1);
        EXPECT_EQ(l.getText(), "nothing");

        // The label must drop this texture when its text changes, even with nothing to replace it,
        // but must not delete it. The test deletes it at the end of the pass so that the count
        // matches again.
        Texture* shared = materials()->createNewTexture(2, 2, true, false, Image::IMAGE_RGBA);
        l.setTexture(shared);
        l.setText("still nothing");
        EXPECT_EQ(l.getTexture(), nullptr);
        EXPECT_TRUE(managed(shared));
        EXPECT_EQ(l.getWidth(), 1);
        EXPECT_EQ(l.getText(), "still nothing");

        // With no image there is nothing to cast a shadow, so no child is added.
        l.addDropShadow(Color(0.0, 0.0, 0.0, 1.0), 2, 1, 1);
        EXPECT_EQ(l.getNumChildren(), 0u);
        draw(l);
        materials()->deleteTexture(shared);
        EXPECT_EQ(materials()->getTextures().size(), before);
    }
}

TEST_F(ScreenLabelTest, ARefusedSizeGivesAnEmptyLabel) {
    registerDejaVu();
    for (int size : {0, -5, 100000, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(size);
        const size_t before = materials()->getTextures().size();
        // Captures standard error for the whole pass, so the message can still be read after the
        // label is gone.
        CapturedFd err(2);
        {
            ScreenLabel l("Too big", size, "sans", 0);
            EXPECT_EQ(l.getTexture(), nullptr);
            // A refused size gives 0 by 0, unlike a label without a usable font, which keeps 1 by
            // 1.
            EXPECT_EQ(l.getWidth(), 0);
            EXPECT_EQ(l.getHeight(), 0);
            l.addDropShadow(Color(0.0, 0.0, 0.0, 1.0), 3, 1, 1);
            EXPECT_EQ(l.getNumChildren(), 0u);
            draw(l);
            // Checked while the label is still alive, which shows that no texture was made, not
            // just that one was released later.
            EXPECT_EQ(materials()->getTextures().size(), before);
        }
        EXPECT_NE(err.text().find("Label size " + std::to_string(size) + " out of range\n"),
                  std::string::npos);
    }
}

// An empty label that gets text becomes a normal one.
TEST_F(ScreenLabelTest, TextAfterEmptyTextIsShown) {
    registerDejaVu();
    ScreenLabel l("", 16, "sans", 0);
    EXPECT_EQ(l.getWidth(), 5); // the spare width alone
    EXPECT_EQ(l.getHeight(), l.getLabel()->getHeight());
    // Empty text still yields an image and a texture, unlike a refused size, so setText here
    // replaces an existing texture.
    ASSERT_NE(l.getTexture(), nullptr);
    l.setText("now");
    EXPECT_EQ(l.getWidth(), l.getLabel()->getWidth());
    EXPECT_GT(l.getWidth(), 5);
}

} // namespace

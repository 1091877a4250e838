// Labels against expectations computed from FreeType directly (Support/FontSupport.h): a table
// of texts, sizes and modes compared pixel for pixel, kerning, tabs, UTF-8 text, the two
// anti-alias modes, clipping at the top edge, and sizes and texts too large to rasterise.
#include "screens/ZvLabel.h"

#include "screens/ZvFont.h"

#include "Support/FontSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

using Zivuvuri::Font;
using Zivuvuri::Label;
using Zivuvuri::String;
using zvtest::CapturedFd;
using zvtest::FtFace;
using zvtest::TextRaster;

namespace {

using zvtest::MonoPath;
using zvtest::SansPath;

// One font of each kind for the whole group, and the same files opened by the test itself.
class LabelTest : public ::testing::Test {
protected:
    // The labels draw through Font while the expectations come from separate FtFace objects on the
    // same files, so setting a size on one side cannot disturb the other. Tests share these four
    // objects and may leave a size set on a face.
    static void SetUpTestSuite() {
        sans = new Font(SansPath);
        mono = new Font(MonoPath);
        refSans = new FtFace(SansPath);
        refMono = new FtFace(MonoPath);
        ASSERT_TRUE(sans->isValid());
        ASSERT_TRUE(mono->isValid());
        ASSERT_NE(refSans->get(), nullptr);
    }
    // Labels are locals of the tests, so none is left pointing at a font by the time the fonts are
    // deleted here.
    static void TearDownTestSuite() {
        delete sans;
        delete mono;
        delete refSans;
        delete refMono;
    }
    static Font* sans;
    static Font* mono;
    static FtFace* refSans;
    static FtFace* refMono;
};
Font* LabelTest::sans = nullptr;
Font* LabelTest::mono = nullptr;
FtFace* LabelTest::refSans = nullptr;
FtFace* LabelTest::refMono = nullptr;

// Pixels are four bytes each, row after row, with alpha last: in an image 20 wide, pixel (3, 2)
// has its alpha at (2 * 20 + 3) * 4 + 3 = 175. The cast matters where char is signed, since full
// ink would otherwise read as -1. The caller must pass a label that has pixels and a position
// inside them.
std::uint8_t alphaAt(Label& label, unsigned x, unsigned y) {
    return static_cast<std::uint8_t>(
        label.getPixels()[(static_cast<size_t>(y) * label.getWidth() + x) * 4 + 3]);
}

// Looks at alpha alone, so the colour of an empty pixel is free. A label of zero width or height
// also counts as transparent, which is why callers check the size as well.
bool allTransparent(Label& label) {
    for (unsigned y = 0; y < label.getHeight(); y++)
        for (unsigned x = 0; x < label.getWidth(); x++)
            if (alphaAt(label, x, y) != 0) return false;
    return true;
}

// Size, both measures and every pixel: alpha as the reference, white wherever there is ink.
void expectMatches(Label& label, const TextRaster& ref) {
    // These are ASSERTs because the loops below index the label's pixels with the reference's
    // size; a mismatch must leave before the first read.
    ASSERT_EQ(label.getWidth(), ref.width);
    ASSERT_EQ(label.getHeight(), ref.height);
    ASSERT_NE(label.getPixels(), nullptr);
    EXPECT_EQ(label.getTextWidth(), ref.pen);
    EXPECT_EQ(label.getTextHeight(), ref.ascent);
    int wrong = 0;
    for (unsigned y = 0; y < ref.height; y++) {
        for (unsigned x = 0; x < ref.width; x++) {
            const unsigned char* p =
                reinterpret_cast<unsigned char*>(label.getPixels()) + (y * ref.width + x) * 4;
            // Colour is checked only under ink and must be full white even at partial coverage:
            // alpha 128 goes with 255, 255, 255, so the colour is not multiplied by alpha.
            bool ok =
                p[3] == ref.at(x, y) && (p[3] == 0 || (p[0] == 255 && p[1] == 255 && p[2] == 255));
            // The increment runs only for a bad pixel, so just the first one is reported in detail
            // while the total still reaches the check after the loops.
            if (!ok && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << "): alpha " << int(p[3])
                              << ", expected " << int(ref.at(x, y));
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(LabelTest, PixelsMatchFreeTypeDirectly) {
    // Each text is given twice, as UTF-8 for the label and as code points for the reference, so
    // the label's decoding is tested too. Both spellings must be changed together.
    struct Case {
        bool monoFont;
        const char* utf8;
        std::u32string chars;
        int size;
        int mode;
    } cases[] = {
        {false, "Hello, world!", U"Hello, world!", 20, Label::LABEL_AA_GREY},
        {false, "AVATAR To", U"AVATAR To", 48, Label::LABEL_AA_GREY},
        {false, "AVATAR To", U"AVATAR To", 48, Label::LABEL_AA_MONO},
        {false, "gjpqy|", U"gjpqy|", 13, Label::LABEL_AA_MONO},
        {false, "a\tb", U"a\tb", 16, Label::LABEL_AA_GREY},
        {false, "caf\xC3\xA9 5\xE2\x82\xAC", U"caf\u00E9 5\u20AC", 24, Label::LABEL_AA_GREY},
        {false, "\xC3\x85", U"\u00C5", 8, Label::LABEL_AA_GREY}, // the ring rises above the em
        {false, "x", U"x", 1, Label::LABEL_AA_GREY},
        {true, "AV mono", U"AV mono", 20, Label::LABEL_AA_GREY},
        {true, "\xE2\x82\xAC\xC3\xA9", U"\u20AC\u00E9", 30, Label::LABEL_AA_MONO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        SCOPED_TRACE(c.size);
        Label label(c.monoFont ? mono : sans, c.utf8, c.size, c.mode);
        expectMatches(label, zvtest::rasterise(c.monoFont ? *refMono : *refSans, c.chars, c.size,
                                               c.mode == Label::LABEL_AA_MONO));
    }
}

// Three widths differ here. With advances of 33 and 33 and a kerning of -3, say, the image and the
// measure taken with arguments are 33 + 33 + 5 = 71, while the pen of the drawn text ends at 33 -
// 3 + 33 = 63.
TEST_F(LabelTest, KerningDrawsClosestButTheImageKeepsTheSumOfAdvances) {
    const int size = 48;
    long a = refSans->advance(U'A', size), v = refSans->advance(U'V', size);
    long kern = refSans->kerning(U'A', U'V', size);
    // With a kerning of zero the widths below would agree whether or not the label kerned.
    ASSERT_LT(kern, 0); // DejaVu Sans kerns this pair
    for (int mode : {Label::LABEL_AA_GREY, Label::LABEL_AA_MONO}) {
        SCOPED_TRACE(mode);
        Label av(sans, "AV", size, mode);
        EXPECT_EQ(av.getWidth(), static_cast<unsigned>(a + v + 5));
        EXPECT_EQ(av.getTextWidth(), a + kern + v);
        EXPECT_EQ(av.getTextWidth(sans, "AV", size), a + v + 5);
        // Overlapping boxes never erase ink: every inked pixel of "A" alone stays inked.
        Label alone(sans, "A", size, mode);
        for (unsigned y = 0; y < alone.getHeight(); y++) {
            for (unsigned x = 0; x < alone.getWidth(); x++) {
                if (alphaAt(alone, x, y)) {
                    // At least, not equal: the kerned V reaches into the box of the A and may add
                    // ink there.
                    ASSERT_GE(alphaAt(av, x, y), alphaAt(alone, x, y)) << x << ", " << y;
                }
            }
        }
    }
    // The monospaced face has no kerning table.
    Label plain(mono, "AV", size, Label::LABEL_AA_GREY);
    EXPECT_EQ(plain.getTextWidth(), refMono->advance(U'A', size) + refMono->advance(U'V', size));
}

TEST_F(LabelTest, ModesGiveCoverageOrFullInk) {
    const char* text = "Quick brown fox, 0123456789 @#&";
    Label grey(sans, text, 17, Label::LABEL_AA_GREY);
    Label mono1(sans, text, 17, Label::LABEL_AA_MONO);
    // Mode 2 is neither of the two named modes.
    Label other(sans, text, 17, 2);
    int partial = 0, inked = 0;
    for (unsigned y = 0; y < grey.getHeight(); y++)
        for (unsigned x = 0; x < grey.getWidth(); x++) {
            std::uint8_t g = alphaAt(grey, x, y), m = alphaAt(mono1, x, y);
            if (g > 0 && g < 255) partial++;
            if (m) inked++;
            ASSERT_TRUE(m == 0 || m == 255) << x << ", " << y;
        }
    // Without these two counts, blank images would pass the loop above.
    EXPECT_GT(partial, 0);
    EXPECT_GT(inked, 0);
    // A mode that is neither sizes the image by the advances and draws nothing.
    EXPECT_EQ(other.getWidth(), grey.getWidth());
    // The height is the ascent of the drawn text plus the size; nothing was drawn, so 0 + 17
    // remains.
    EXPECT_EQ(other.getHeight(), 17u);
    EXPECT_TRUE(allTransparent(other));
}

TEST_F(LabelTest, EmptyTextAndTabsDrawNothing) {
    // No advances plus the 5 spare columns, and no ascent plus the size, still give a real image
    // of 5 by 20.
    Label empty(sans, "", 20, Label::LABEL_AA_GREY);
    EXPECT_EQ(empty.getWidth(), 5u);
    EXPECT_EQ(empty.getHeight(), 20u);
    EXPECT_EQ(empty.getTextWidth(), 0);
    EXPECT_EQ(empty.getTextHeight(), 0);
    EXPECT_TRUE(allTransparent(empty));

    Label tab(sans, "\t", 20, Label::LABEL_AA_GREY);
    long space = refSans->advance(U' ', 20);
    // A tab moves the pen by four spaces: with a space of 6 pixels, say, the text is 24 wide and
    // the image 29.
    EXPECT_EQ(tab.getWidth(), static_cast<unsigned>(4 * space + 5));
    EXPECT_EQ(tab.getTextWidth(), 4 * space);
    EXPECT_EQ(tab.getTextHeight(), 0);
    EXPECT_TRUE(allTransparent(tab));
}

TEST_F(LabelTest, Utf8TextFindsItsGlyphs) {
    const int size = 24;
    Label label(sans, "\xC3\xA9\xE2\x82\xAC", size, Label::LABEL_AA_GREY); // "é€"
    // Had the face lacked these characters, both would map to glyph 0 and the widths would prove
    // nothing about decoding.
    ASSERT_NE(FT_Get_Char_Index(refSans->get(), 0xE9), 0u);
    ASSERT_NE(FT_Get_Char_Index(refSans->get(), 0x20AC), 0u);
    // Five bytes must give two advances, one for the two-byte and one for the three-byte sequence.
    EXPECT_EQ(label.getWidth(), static_cast<unsigned>(refSans->advance(0xE9, size) +
                                                      refSans->advance(0x20AC, size) + 5));
    EXPECT_FALSE(allTransparent(label));

    // A byte that starts no valid sequence draws the replacement character, not a byte
    // widened to 0xFFE9.
    Label stray(sans, "\xE9", size, Label::LABEL_AA_GREY);
    Label replacement(sans, "\xEF\xBF\xBD", size, Label::LABEL_AA_GREY);
    ASSERT_EQ(stray.getWidth(), replacement.getWidth());
    ASSERT_EQ(stray.getHeight(), replacement.getHeight());
    // One length serves both images because their sizes were just asserted equal. It is passed
    // explicitly since the pixels contain zero bytes.
    size_t bytes = static_cast<size_t>(stray.getWidth()) * stray.getHeight() * 4;
    EXPECT_EQ(std::string(stray.getPixels(), bytes), std::string(replacement.getPixels(), bytes));
}

TEST_F(LabelTest, TheCallersFaceSizeDoesNotLeakIntoALabel) {
    // 72 points at 72 dpi are 72 pixels, in FreeType's units of 1/64. The label has to set its own
    // 18 on the shared face before it measures or draws.
    FT_Set_Char_Size(sans->getFace(), 72 * 64, 72 * 64, 72, 72);
    Label label(sans, "Size", 18, Label::LABEL_AA_GREY);
    expectMatches(label, zvtest::rasterise(*refSans, U"Size", 18, false));
}

TEST_F(LabelTest, SetTextRedrawsAtTheNewSize) {
    Label label(sans, "wide text here", 20, Label::LABEL_AA_GREY);
    // Only the text is passed, so size 20 and the grey mode must carry over, and the image must
    // shrink to the new text.
    label.setText("i");
    EXPECT_EQ(label.getText(), String("i"));
    expectMatches(label, zvtest::rasterise(*refSans, U"i", 20, false));
}

TEST_F(LabelTest, WithoutAUsableFontOnlyTheTextIsKept) {
    Label none(nullptr, "text", 20, Label::LABEL_AA_GREY);
    EXPECT_EQ(none.getText(), String("text"));
    EXPECT_EQ(none.getFont(), nullptr);
    EXPECT_EQ(none.getPixels(), nullptr);
    EXPECT_EQ(none.getTextWidth(nullptr, "text", 20), 0);
    EXPECT_EQ(none.getTextHeight(nullptr, "text", 20), 0);
    none.setText("other");
    EXPECT_EQ(none.getText(), String("other"));
    EXPECT_EQ(none.getWidth(), 0u);
}

// FreeType takes any pixel size: -5 comes back as an advance of tens of thousands of pixels,
// so bad sizes must be refused before it sees them.
TEST_F(LabelTest, SizesOutOfRangeLogAndLeaveTheLabelEmpty) {
    // MaxSize + 1 sits just past the limit, and the extremes of int would expose arithmetic done
    // on the size before the check.
    for (int size : {-5, 0, Label::MaxSize + 1, 100000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(size);
        CapturedFd err(2);
        Label label(sans, "AV", size, Label::LABEL_AA_GREY);
        int w = label.getTextWidth(sans, "AV", size);
        int h = label.getTextHeight(sans, "AV", size);
        std::string line = "Label size " + std::to_string(size) + " out of range\n";
        // One line each from the constructor and the two measures.
        EXPECT_EQ(err.text(), line + line + line);
        EXPECT_EQ(label.getText(), String("AV"));
        EXPECT_EQ(label.getPixels(), nullptr);
        EXPECT_EQ(label.getWidth(), 0u);
        EXPECT_EQ(label.getTextWidth(), 0);
        EXPECT_EQ(label.getTextHeight(), 0);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    // The limit itself is still accepted.
    Label largest(sans, "A", Label::MaxSize, Label::LABEL_AA_MONO);
    EXPECT_EQ(largest.getWidth(),
              static_cast<unsigned>(refSans->advance(U'A', Label::MaxSize) + 5));
}

TEST_F(LabelTest, TextsWiderThanAnImageMayBeLogAndLeaveTheLabelEmpty) {
    std::string text(20000, 'W');
    Label label(sans, "fine", 30, Label::LABEL_AA_GREY);
    // An image exists first, so the null checked later shows that setText dropped the old one.
    ASSERT_NE(label.getPixels(), nullptr);
    CapturedFd err(2);
    label.setText(text);
    EXPECT_EQ(err.text(), "Label text too large to rasterise at size 30\n");
    EXPECT_EQ(label.getPixels(), nullptr);
    EXPECT_EQ(label.getTextWidth(), 0);
    EXPECT_EQ(label.getText(), String(text));
    // The measure alone still answers, in whole pixels.
    EXPECT_EQ(label.getTextWidth(sans, text, 30), 20000 * refSans->advance(U'W', 30) + 5);
}

// The footprint is what a reader budgets with before it makes a label: the label it then
// makes must fit, tabs and the spare columns included; a long text is capped at the image limit.
TEST_F(LabelTest, TheFootprintHoldsTheLabelItBudgetsFor) {
    struct Row {
        const char* text;
        int size;
    } rows[] = {{"Hi", 12}, {"\t\t\t", 30}, {"W\tiW", 30}, {"Quillmere terminal", 24}, {"", 16}};
    for (Font* font : {sans, mono}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(font == sans ? "sans " : "mono ") + r.text + " at " +
                         std::to_string(r.size));
            Label::Footprint footprint;
            // The estimate is an upper bound, hence the comparisons with at most below.
            ASSERT_TRUE(Label::estimateFootprint(font, r.text, r.size, &footprint));
            Label label(font, r.text, r.size, Label::LABEL_AA_GREY);
            EXPECT_LE(label.getWidth(), footprint.width);
            EXPECT_LE(label.getHeight(), footprint.height);
            // The line height follows the font and size, not the text: the empty row at 16 must
            // also give more than 14.4.
            EXPECT_GT(footprint.lineHeight, r.size * 0.9);
        }
    }
    Label::Footprint wide;
    ASSERT_TRUE(Label::estimateFootprint(mono, std::string(20000, 'W'), 30, &wide));
    EXPECT_EQ(wide.width, Label::MaxDimension);

    // A refusal must leave the caller's struct alone; 7 is a marker to see that.
    Label::Footprint untouched;
    untouched.width = 7;
    EXPECT_FALSE(Label::estimateFootprint(nullptr, "x", 12, &untouched));
    EXPECT_EQ(untouched.width, 7);
}

} // namespace

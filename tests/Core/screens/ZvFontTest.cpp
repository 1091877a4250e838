// Fonts and the font manager: DejaVu read from the disk and from a mounted archive, a table of
// files FreeType must refuse (empty, zeros, text, truncated at several lengths) that log and
// never crash a label, and the registry's lookup and ownership rules.
#include "screens/ZvFont.h"

#include "foundation/ZvLogger.h"
#include "render/ZvCoreServices.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"

#include "Support/ArchiveSupport.h"
#include "Support/FontSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

using Zivuvuri::Font;
using Zivuvuri::FontManager;
using Zivuvuri::Label;
using Zivuvuri::String;
using zvtest::CapturedFd;
using zvtest::TempDir;

namespace {

TEST(Font, ReadsAFontFileFromTheDisk) {
    TempDir dir;
    dir.write("sans.ttf", zvtest::fileBytes(zvtest::dejaVuPath("DejaVuSans.ttf")));
    CapturedFd err(2);
    Font font(dir.file("sans.ttf"));
    EXPECT_EQ(err.text(), "");
    EXPECT_TRUE(font.loaded);
    EXPECT_TRUE(font.isValid());
    ASSERT_NE(font.getFace(), nullptr);
    EXPECT_EQ(font.getFace()->charmap->encoding, FT_ENCODING_UNICODE);
    EXPECT_NE(FT_Get_Char_Index(font.getFace(), 0x20AC), 0u);
}

TEST(Font, ReadsAFontFileFromAMountedArchive) {
    TempDir dir;
    zvtest::writeFile(dir.file("tree/fonts/mono.ttf"),
                      zvtest::fileBytes(zvtest::dejaVuPath("DejaVuSansMono.ttf")));
    ASSERT_TRUE(zvtest::makeZip(dir.file("tree"), dir.file("fonts.zip")));
    zvtest::Mounts mounts;
    mounts.add({dir.file("fonts.zip")});

    Font font("fonts/mono.ttf");
    EXPECT_TRUE(font.isValid());
    Label label(&font, "ok", 16, Label::LABEL_AA_GREY);
    EXPECT_GT(label.getWidth(), 5u);
}

TEST(Font, AMissingFileIsNeitherLoadedNorValid) {
    TempDir dir;
    std::string path = dir.file("nothing.ttf");
    CapturedFd err(2);
    Font font(path);
    EXPECT_EQ(err.text(), "Invalid font file specified (" + path + ")\n");
    EXPECT_FALSE(font.loaded);
    EXPECT_FALSE(font.isValid());
    EXPECT_EQ(font.getFace(), nullptr);
}

// Offset and length of a table of a TrueType file, from its table directory.
std::pair<size_t, size_t> tableSpan(const std::string& ttf, const char* tag) {
    auto u32 = [&](size_t at) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(ttf.data()) + at;
        return (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | size_t(p[3]);
    };
    size_t tables = (static_cast<unsigned char>(ttf[4]) << 8) | static_cast<unsigned char>(ttf[5]);
    for (size_t i = 0; i < tables; i++)
        if (ttf.compare(12 + 16 * i, 4, tag) == 0)
            return {u32(12 + 16 * i + 8), u32(12 + 16 * i + 12)};
    return {0, 0};
}

// Bytes FreeType refuses give a loaded, invalid font whose labels keep their text and draw
// nothing. A damaged font may instead open and fail only when a glyph is loaded, or deliver
// absurd metrics: it must then still work, and labels never read or write out of bounds
// (AddressSanitizer watches the data and the image).
TEST(Font, BadFontDataLogsOrWorksAndNeverCrashesALabel) {
    const std::string sans = zvtest::fileBytes(zvtest::dejaVuPath("DejaVuSans.ttf"));
    ASSERT_GT(sans.size(), 100000u);
    auto filled = [&](const char* tag, char byte) {
        std::string bytes = sans;
        auto span = tableSpan(sans, tag);
        EXPECT_GT(span.second, 0u) << tag;
        for (size_t i = span.first; i < span.first + span.second && i < bytes.size(); i++)
            bytes[i] = byte;
        return bytes;
    };
    auto scrambled = [&](const char* tag) {
        std::string bytes = sans;
        auto span = tableSpan(sans, tag);
        unsigned state = 12345;
        for (size_t i = span.first; i < span.first + span.second; i += 7) {
            state = state * 1103515245u + 12345u;
            bytes[i] = static_cast<char>(state >> 16);
        }
        return bytes;
    };
    enum Outcome { Refused, Either };
    struct Case {
        const char* name;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"empty", "", Refused},
        {"zeros", std::string(100, '\0'), Refused},
        {"text", "this is not a font\n", Refused},
        {"header only", sans.substr(0, 12), Refused},
        {"table directory", sans.substr(0, 1000), Refused},
        {"cut in the glyphs", sans.substr(0, sans.size() / 2), Refused},
        {"cut in the last table", sans.substr(0, sans.size() - 1000), Either},
        {"glyph offsets past the end", filled("loca", '\xff'), Either},
        {"glyph outlines scrambled", scrambled("glyf"), Either},
        {"advances of 65535 units", filled("hmtx", '\xff'), Either},
        {"kerning scrambled", scrambled("kern"), Either},
    };
    const String text = "AVATAR quick fox \xE2\x82\xAC \xC3\xA9 ~\t|";
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("bad.ttf", c.bytes);
        CapturedFd err(2);
        Font font(dir.file("bad.ttf"));
        EXPECT_TRUE(font.loaded);
        if (c.outcome == Refused) {
            EXPECT_FALSE(font.isValid());
        }
        for (int mode : {Label::LABEL_AA_GREY, Label::LABEL_AA_MONO}) {
            Label label(&font, text, 24, mode);
            if (!font.isValid()) {
                EXPECT_EQ(label.getText(), text);
                EXPECT_EQ(label.getPixels(), nullptr);
                EXPECT_EQ(label.getTextWidth(&font, text, 24), 0);
            } else if (label.getPixels()) {
                EXPECT_EQ(label.getHeight(), static_cast<unsigned>(label.getTextHeight()) + 24u);
            }
        }
        std::string log = err.text();
        if (!font.isValid()) {
            EXPECT_EQ(font.getFace(), nullptr);
            EXPECT_EQ(log, "Error loading font " + dir.file("bad.ttf") + "\n");
        }
    }
}

TEST(FontManager, RegistersByNameAndFallsBackToTheFirstFont) {
    TempDir dir;
    dir.write("sans.ttf", zvtest::fileBytes(zvtest::dejaVuPath("DejaVuSans.ttf")));
    dir.write("mono.ttf", zvtest::fileBytes(zvtest::dejaVuPath("DejaVuSansMono.ttf")));
    dir.write("zeros.ttf", std::string(100, '\0'));

    FontManager fonts;
    EXPECT_EQ(fonts.getFontByName("sans"), nullptr); // empty registry

    CapturedFd err(2);
    fonts.registerFont("missing", dir.file("missing.ttf"));
    EXPECT_EQ(fonts.getFontByName("missing"), nullptr); // a file that cannot be read is dropped
    fonts.registerFont("broken", dir.file("zeros.ttf"));
    fonts.registerFont("sans", dir.file("sans.ttf"));
    fonts.registerFont("mono", dir.file("mono.ttf"));
    fonts.registerFont("sans", dir.file("mono.ttf"));
    EXPECT_EQ(err.text(), "Invalid font file specified (" + dir.file("missing.ttf") +
                              ")\n"
                              "Error loading font " +
                              dir.file("zeros.ttf") + "\n");

    Font* broken = fonts.getFontByName("broken");
    ASSERT_NE(broken, nullptr); // registered although FreeType refused it
    EXPECT_TRUE(broken->loaded);
    EXPECT_FALSE(broken->isValid());

    Font* sans = fonts.getFontByName("sans");
    Font* mono = fonts.getFontByName("mono");
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(mono, nullptr);
    EXPECT_NE(sans, mono);
    EXPECT_STREQ(sans->getFace()->family_name, "DejaVu Sans"); // the first "sans" wins
    EXPECT_STREQ(mono->getFace()->family_name, "DejaVu Sans Mono");
    EXPECT_EQ(fonts.getFontByName("serif"), broken); // unknown names get the first entry
    EXPECT_EQ(fonts.getFontByName("Sans"), broken);  // names compare exactly
    EXPECT_EQ(fonts.getFontByName(""), broken);
}

TEST(FontManager, TheHubOwnsOneForItsWholeLife) {
    Zivuvuri::CoreServices* hub;
    {
        CapturedFd err(2);
        hub = Zivuvuri::CoreServices::getInstance();
    }
    FontManager* fonts = hub->getFontManager();
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(hub->getFontManager(), fonts);
    fonts->registerFont("sans", zvtest::dejaVuPath("DejaVuSans.ttf"));
    EXPECT_TRUE(fonts->getFontByName("sans")->isValid());
    delete hub; // the fonts go with it (LeakSanitizer checks)
}

} // namespace

// Font fixtures and expectations computed straight from FreeType: the DejaVu fonts of the
// fonts-dejavu-core package, a face opened on a file without the engine, and a plain
// rasteriser of one line (advances, kerning, bitmap placement) for labels to be compared with.
// Header-only; a group using it links zv::freetype.
#pragma once

#include "Support/TestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zvtest {

// The installed DejaVu font file of that name ("DejaVuSans.ttf", "DejaVuSansMono.ttf").
inline std::string dejaVuPath(const std::string& file) {
    return "/usr/share/fonts/truetype/dejavu/" + file;
}
// The two faces the label tests draw with.
inline const std::string SansPath = dejaVuPath("DejaVuSans.ttf");
inline const std::string MonoPath = dejaVuPath("DejaVuSansMono.ttf");

// A FreeType face opened on a file by the test itself; null face when it does not open.
class FtFace {
public:
    explicit FtFace(const std::string& path) {
        if (FT_Init_FreeType(&library) != 0) return;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) face = nullptr;
        else FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    }
    ~FtFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    FtFace(const FtFace&) = delete;
    FtFace& operator=(const FtFace&) = delete;

    FT_Face get() const { return face; }

    // Advance in whole pixels of a character at a pixel size (light hinting).
    long advance(char32_t ch, int size) const {
        FT_Set_Pixel_Sizes(face, 0, size);
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_TARGET_LIGHT) != 0) return 0;
        return face->glyph->advance.x >> 6;
    }
    // Default kerning of a pair in whole pixels (0 when the face has none).
    long kerning(char32_t a, char32_t b, int size) const {
        FT_Set_Pixel_Sizes(face, 0, size);
        FT_Vector v{0, 0};
        FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b),
                       FT_KERNING_DEFAULT, &v);
        return v.x >> 6;
    }
    // Top of the rendered glyph above the baseline, in pixels.
    int top(char32_t ch, int size) const {
        FT_Set_Pixel_Sizes(face, 0, size);
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_TARGET_LIGHT) != 0) return 0;
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT);
        return face->glyph->bitmap_top;
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// One line as a label should hold it: alpha only, row 0 the top row, baseline at row `size`.
struct TextRaster {
    unsigned width = 0;
    unsigned height = 0;
    long pen = 0;   // pen after the last character: advances plus kerning
    int ascent = 0; // largest glyph top
    std::vector<std::uint8_t> alpha;
    std::uint8_t at(unsigned x, unsigned y) const {
        return alpha[static_cast<size_t>(y) * width + x];
    }
};

// The image is (advances + 5) by (ascent + size); a tab is four space advances and draws
// nothing; glyphs overlap by the larger alpha; mono ink is 255.
inline TextRaster rasterise(const FtFace& font, const std::u32string& text, int size, bool mono) {
    FT_Face face = font.get();
    FT_Render_Mode mode = mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT;
    TextRaster out;
    long advances = 0;
    for (char32_t ch : text) {
        if (ch == U'\t') advances += 4 * font.advance(U' ', size);
        FT_Set_Pixel_Sizes(face, 0, size);
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_TARGET_LIGHT) != 0) continue;
        if (ch != U'\t') advances += face->glyph->advance.x >> 6;
        FT_Render_Glyph(face->glyph, mode);
        out.ascent = std::max(out.ascent, face->glyph->bitmap_top);
    }
    out.width = static_cast<unsigned>(advances + 5);
    out.height = static_cast<unsigned>(out.ascent + size);
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);

    FT_UInt previous = 0;
    for (char32_t ch : text) {
        if (ch == U'\t') {
            out.pen += 4 * font.advance(U' ', size);
            previous = FT_Get_Char_Index(face, U' ');
            continue;
        }
        FT_Set_Pixel_Sizes(face, 0, size);
        FT_UInt index = FT_Get_Char_Index(face, ch);
        if (previous && index) {
            FT_Vector k{0, 0};
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
            out.pen += k.x >> 6;
        }
        previous = index;
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) continue;
        FT_Render_Glyph(face->glyph, mode);
        const FT_Bitmap& b = face->glyph->bitmap;
        for (unsigned r = 0; r < b.rows; r++) {
            for (unsigned c = 0; c < b.width; c++) {
                long x = out.pen + face->glyph->bitmap_left + static_cast<long>(c);
                long y = size - face->glyph->bitmap_top + static_cast<long>(r);
                if (x < 0 || y < 0 || x >= static_cast<long>(out.width) ||
                    y >= static_cast<long>(out.height))
                    continue;
                const unsigned char* row = b.buffer + static_cast<long>(r) * b.pitch;
                std::uint8_t a = mono ? ((row[c / 8] >> (7 - c % 8)) & 1 ? 255 : 0) : row[c];
                std::uint8_t& dst =
                    out.alpha[static_cast<size_t>(y) * out.width + static_cast<size_t>(x)];
                dst = std::max(dst, a);
            }
        }
        out.pen += face->glyph->advance.x >> 6;
    }
    return out;
}

} // namespace zvtest

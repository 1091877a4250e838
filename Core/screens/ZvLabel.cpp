// Label: measures a line with FreeType, sizes the image from the measure, then draws each
// glyph's bitmap into it. The width measure leaves kerning out while drawing applies it, so
// the image keeps 5 spare columns at the right; sizes are checked before FreeType sees them
// because it accepts any pixel size, however absurd, and answers with absurd metrics.
#include "screens/ZvLabel.h"

#include "foundation/ZvLogger.h"
#include "screens/ZvFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace Zivuvuri {

namespace {

constexpr wchar_t Tab = 9;
constexpr wchar_t Space = 32;
constexpr int TabSpaces = 4;
constexpr int SpareColumns = 5;

bool sizeInRange(int size) { return size >= 1 && size <= Label::MaxSize; }

// 26.6 fixed point to whole pixels, rounding down as the shift does.
long long wholePixels(FT_Pos value) { return static_cast<long long>(value) >> 6; }

// The text's characters: engine text is UTF-8.
std::wstring charactersOf(const String& text) {
    std::wstring chars;
    utf8toWStr(chars, text.contents);
    return chars;
}

// Loads the glyph and, in the two drawing modes, renders it; false when nothing usable came
// back. *rendered tells whether the slot now holds a bitmap for this glyph.
bool loadGlyph(FT_Face face, FT_UInt index, int mode, bool* rendered) {
    *rendered = false;
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (mode == Label::LABEL_AA_GREY || mode == Label::LABEL_AA_MONO) {
        FT_Render_Mode render =
            mode == Label::LABEL_AA_GREY ? FT_RENDER_MODE_LIGHT : FT_RENDER_MODE_MONO;
        *rendered = FT_Render_Glyph(face->glyph, render) == 0;
    }
    return true;
}

// The advance of the space glyph in whole pixels, 0 when it does not load.
long long spaceAdvance(FT_Face face) {
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, Space), FT_LOAD_TARGET_LIGHT) != 0) return 0;
    return wholePixels(face->glyph->advance.x);
}

struct Extent {
    long long advances = 0; // whole pixels, no kerning
    int ascent = 0;         // largest bitmap top, at least 0
    bool overLimit = false; // the advances passed the limit and measuring stopped there
};

// The face's pixel size must already be set.
Extent measure(FT_Face face, const std::wstring& chars, int mode, long long widthLimit) {
    Extent extent;
    long long space = -1;
    for (wchar_t ch : chars) {
        bool rendered = false;
        if (ch == Tab) {
            if (space < 0) space = spaceAdvance(face);
            extent.advances += TabSpaces * space;
            // The height looks the tab up as a character of its own.
            if (loadGlyph(face, FT_Get_Char_Index(face, Tab), mode, &rendered) && rendered)
                extent.ascent = std::max(extent.ascent, face->glyph->bitmap_top);
        } else if (loadGlyph(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(ch)), mode,
                             &rendered)) {
            extent.advances += wholePixels(face->glyph->advance.x);
            if (rendered) extent.ascent = std::max(extent.ascent, face->glyph->bitmap_top);
        }
        if (extent.advances > widthLimit) {
            extent.overLimit = true;
            break;
        }
    }
    extent.advances = std::max(extent.advances, 0LL);
    return extent;
}

// Sets the face's pixel size and measures; false, logged, for a size outside 1..MaxSize or
// one the face cannot take.
bool measureText(FT_Face face, const std::wstring& chars, int size, int mode, long long widthLimit,
                 Extent* out) {
    if (!sizeInRange(size)) {
        Logger::log("Label size %d out of range\n", size);
        return false;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
        Logger::log("Label size %d not available in this font\n", size);
        return false;
    }
    *out = measure(face, chars, mode, widthLimit);
    return true;
}

// Draws one rendered bitmap with its top-left pixel at (x0, y0) of the RGBA image, row 0 the
// first in memory; pixels outside the image are skipped. Box pixels turn white and keep the
// larger alpha of what is there and the glyph's coverage, so a glyph overlapping a kerned
// neighbour never erases its ink. Bitmaps of kinds other than 8-bit grey and 1-bit mono
// (colour or LCD strikes of bitmap fonts) are not drawn.
void drawBitmap(unsigned char* pixels, unsigned int width, unsigned int height,
                const FT_Bitmap& bitmap, long long x0, long long y0, bool mono) {
    bool bits = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!bits && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256)) return;
    if (!bitmap.buffer) return;
    long long stride = bitmap.pitch < 0 ? -static_cast<long long>(bitmap.pitch) : bitmap.pitch;
    for (unsigned int r = 0; r < bitmap.rows; r++) {
        long long y = y0 + r;
        if (y < 0 || y >= height) continue;
        // A negative pitch means the rows are stored bottom first.
        const unsigned char* row =
            bitmap.buffer + stride * (bitmap.pitch < 0 ? bitmap.rows - 1 - r : r);
        for (unsigned int c = 0; c < bitmap.width; c++) {
            long long x = x0 + c;
            if (x < 0 || x >= width) continue;
            unsigned char coverage = bits ? ((row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0) : row[c];
            if (mono) coverage = coverage >= 128 ? 255 : 0;
            unsigned char* p =
                pixels + (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = std::max(p[3], coverage);
        }
    }
}

} // namespace

Label::Label(Font* font, const String& text, int size, int antiAliasMode)
    : antiAliasMode(antiAliasMode), size(size), font(font) {
    setText(text);
}

void Label::clearLabel() {
    createEmpty(0, 0);
    textWidth = 0;
    textHeight = 0;
}

void Label::setText(const String& newText) {
    text = newText;
    Font* current = font.get();
    if (!current || !current->isValid()) return;
    FT_Face face = current->getFace();
    std::wstring chars = charactersOf(text);
    Extent extent;
    if (!measureText(face, chars, size, antiAliasMode, MaxDimension - SpareColumns, &extent)) {
        clearLabel();
        return;
    }
    long long w = extent.advances + SpareColumns;
    long long h = static_cast<long long>(extent.ascent) + size;
    if (extent.overLimit || w > MaxDimension || h > MaxDimension) {
        Logger::log("Label text too large to rasterise at size %d\n", size);
        clearLabel();
        return;
    }

    textWidth = 0;
    textHeight = 0;
    // Drawing writes four bytes a pixel: a label is RGBA whatever its type was set to.
    if (imageType != IMAGE_RGBA) setPixelType(IMAGE_RGBA);
    createEmpty(static_cast<unsigned int>(w), static_cast<unsigned int>(h));
    if (width != w || height != h || !pixels || pixelSize != 4) {
        clearLabel(); // createEmpty has logged the failed allocation
        return;
    }

    unsigned char* out = reinterpret_cast<unsigned char*>(pixels);
    bool mono = antiAliasMode == LABEL_AA_MONO;
    bool kerned = FT_HAS_KERNING(face);
    long long pen = 0;
    FT_UInt previous = 0;
    for (wchar_t ch : chars) {
        if (ch == Tab) {
            pen += TabSpaces * spaceAdvance(face);
            previous = FT_Get_Char_Index(face, Space);
        } else {
            FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
            if (kerned && previous && index) {
                FT_Vector kerning;
                if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning) == 0)
                    pen += wholePixels(kerning.x);
            }
            bool rendered = false;
            if (loadGlyph(face, index, antiAliasMode, &rendered)) {
                FT_GlyphSlot slot = face->glyph;
                if (rendered) {
                    drawBitmap(out, width, height, slot->bitmap, pen + slot->bitmap_left,
                               static_cast<long long>(size) - slot->bitmap_top, mono);
                    textHeight = std::max(textHeight, static_cast<Number>(slot->bitmap_top));
                }
                pen += wholePixels(slot->advance.x);
            }
            previous = index;
        }
        textWidth = static_cast<Number>(pen);
    }
}

int Label::getTextWidth(Font* font, const String& text, int size) const {
    Extent extent;
    if (!font || !font->isValid() ||
        !measureText(font->getFace(), charactersOf(text), size, antiAliasMode,
                     INT_MAX - SpareColumns, &extent))
        return 0;
    return extent.overLimit ? INT_MAX : static_cast<int>(extent.advances + SpareColumns);
}

bool Label::estimateFootprint(Font* font, const String& text, Number size, Footprint* out) {
    if (!font || !font->isValid()) return false;
    FT_Face face = font->getFace();
    const FT_F26Dot6 size26 = static_cast<FT_F26Dot6>(std::trunc(size * 64));
    if (FT_Set_Char_Size(face, size26, size26, 72, 72) != 0) return false;
    long long characters = 0;
    for (char c : text.contents) characters += c == '\t' ? TabSpaces : 1;
    const long long advance = (face->size->metrics.max_advance + 63) / 64;
    const long long ascender = (face->size->metrics.ascender + 63) / 64;
    out->width = std::min<long long>(characters * advance + SpareColumns, MaxDimension);
    out->height = std::max(ascender, 0LL) + static_cast<long long>(std::trunc(size));
    out->lineHeight = face->size->metrics.height / 64.0;
    return true;
}

int Label::getTextHeight(Font* font, const String& text, int size) const {
    Extent extent;
    if (!font || !font->isValid() ||
        !measureText(font->getFace(), charactersOf(text), size, antiAliasMode, LLONG_MAX, &extent))
        return 0;
    return extent.ascent;
}

} // namespace Zivuvuri

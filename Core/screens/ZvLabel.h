// Label: an RGBA Image holding one line of text rasterised with FreeType, white with the
// glyph coverage as alpha. Borrows its font, which may go first (it then has none); owns only
// its pixels (through Image).
// Unlike other images its first row in memory is the top of the text, so whoever draws it
// flips v. No drawing or texture here.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"
#include "render/ZvImage.h"

namespace Zivuvuri {

class Font;

class Label : public Image {
public:
    // Anti-alias modes: 8-bit coverage, or 1-bit ink with alpha only 0 or 255. Any other
    // value sizes the image but draws nothing.
    enum { LABEL_AA_GREY = 0, LABEL_AA_MONO = 1 };

    // Pixel sizes outside 1..MaxSize, and images wider or taller than an image may be
    // (Image::MaxDimension), are refused: the label is left empty (0 x 0, no pixels) and one
    // line is logged.
    static constexpr int MaxSize = 1024;

    // `font` is borrowed and may be null; once it is deleted the label has no font. An empty
    // RGBA image with these settings, then setText(text).
    Label(Font* font, const String& text, int size, int antiAliasMode);

    // Stores the text. With a null or invalid font nothing else changes. Otherwise the image
    // becomes (advances + 5) x (ascent + size) pixels, transparent black, and the text is
    // drawn on a baseline `size` rows below the top, kerned; text is read as UTF-8 (an
    // invalid sequence draws U+FFFD) and a tab moves four space advances without drawing.
    // A size outside 1..MaxSize logs "Label size %d out of range\n", one the face cannot take
    // "Label size %d not available in this font\n", an image over MaxDimension either way
    // "Label text too large to rasterise at size %d\n"; each leaves the label empty with both
    // measures 0.
    void setText(const String& text);

    const String& getText() const { return text; }
    // Null without a font and once it is deleted.
    Font* getFont() { return font.get(); }
    // Pen position in pixels after the last character drawn by the last setText (advances
    // plus kerning).
    Number getTextWidth() const { return textWidth; }
    // The ascent in pixels: the largest glyph top above the baseline among the glyphs drawn
    // by the last setText, 0 when none. The image is this plus `size` rows tall.
    Number getTextHeight() const { return textHeight; }

    // The measures that size the image, in pixels, with this label's anti-alias mode and the
    // font and size given: the sum of the advances without kerning, plus 5; and the largest
    // glyph top (at least 0). 0 for a null or invalid font, and for a size refused as setText
    // refuses it (logged the same way). Sets the face's pixel size to `size`.
    int getTextWidth(Font* font, const String& text, int size) const;
    int getTextHeight(Font* font, const String& text, int size) const;

    // The most a label of a text could take, told from the face's metrics alone, before any
    // glyph is loaded: for a reader that must budget untrusted text before it makes labels.
    struct Footprint {
        long long width = 0;   // pixels: every byte a character as wide as the widest advance
                               // (a tab its spaces), plus the spare columns, at most MaxDimension
        long long height = 0;  // pixels: the ascender (at least 0) over the whole size
        Number lineHeight = 0; // pixels: the face's distance from baseline to baseline
    };
    // The footprint of `text` at `size` pixels, fractions kept (FreeType takes 26.6 units);
    // sets the font's size. False, with `out` untouched, for a null or invalid font or a size
    // the face refuses.
    static bool estimateFootprint(Font* font, const String& text, Number size, Footprint* out);

protected:
    Number textWidth = 0;
    Number textHeight = 0;
    int antiAliasMode = LABEL_AA_GREY;
    int size = 0; // pixels: the em height asked of FreeType
    String text;
    Watched<Font> font; // borrowed; may be null

private:
    // Empties the image and both measures.
    void clearLabel();
};

} // namespace Zivuvuri

// Color: an RGBA colour of four Numbers, nominally 0 to 1, with integer, packed and HSV
// conversions and random colours. Channels are never clamped.
// A plain value: no base, no virtuals; it allocates nothing. Random() draws from the C
// runtime's shared generator (rand()).
#pragma once

#include "foundation/ZvBorrowedBytes.h"
#include "foundation/ZvGlobals.h"

#include <cstddef>
#include <type_traits>

namespace Zivuvuri {

class Color {
public:
    // Whoever borrows bytes of one that is deleted lets go of them first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    Number r;
    Number g;
    Number b;
    Number a;

    // Opaque white.
    Color() : r(1), g(1), b(1), a(1) {}
    // Beware: integer literals pick the 0-255 constructor below; write 1.0, not 1.
    Color(Number r, Number g, Number b, Number a) : r(r), g(g), b(b), a(a) {}
    // Each channel 0-255, divided by 255.
    Color(int r, int g, int b, int a) { setColorRGBA(r, g, b, a); }
    // As setColorHex.
    explicit Color(unsigned int packed) { setColorHex(packed); }
    // A copy of *other, which must not be null.
    explicit Color(const Color* other) { setColor(other); }

    void setColor(Number r, Number g, Number b, Number a) {
        this->r = r;
        this->g = g;
        this->b = b;
        this->a = a;
    }
    // Copies *other, which must not be null.
    void setColor(const Color* other) { *this = *other; }

    // 0-255 channels divided by 255; setColorRGB leaves alpha as it is.
    void setColorRGB(int r, int g, int b);
    void setColorRGBA(int r, int g, int b, int a);

    // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
    void setColorHex(unsigned int packed);
    // Red in bits 24-31, green 8-15, blue 16-23 (not the layout of setColorHex); alpha stays.
    void setColorHexRGB(unsigned int packed);
    // The layout of setColorHex. Each channel x 255 is truncated and its low 8 bits kept, so
    // out-of-range channels wrap; a non-finite channel packs as 0.
    unsigned int getUint() const;

    // Hue in degrees [0, 360), saturation and value 0 to 1 for in-range channels.
    void setColorHSV(Number h, Number s, Number v);
    static void RGBtoHSV(const Number& r, const Number& g, const Number& b, Number& h, Number& s,
                         Number& v);
    Number getHue() const;
    Number getSaturation() const;
    Number getValue() const;
    // (r + g + b) / 3.
    Number getBrightness() const;

    // Three draws from rand(), blue first, then green, then red, each in [0, 1]; alpha 1.
    void Random();
};

static_assert(std::is_standard_layout_v<Color>, "Color stays a plain value");
static_assert(std::is_trivially_copyable_v<Color>, "Color is copied member by member");
static_assert(!std::is_polymorphic_v<Color>, "Color has no virtual table");

} // namespace Zivuvuri

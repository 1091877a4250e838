// Color conversions: integers, packed values, HSV and random colours.
#include "foundation/ZvColor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Zivuvuri {

namespace {

Number byteChannel(unsigned int packed, int shift) { return ((packed >> shift) & 0xFFu) / 255.0; }

// Low 8 bits of the channel x 255 truncated toward zero, as a two's-complement integer
// conversion would keep them, worked out in floating point so that no channel (however
// large, infinite or NaN) reaches an out-of-range integer conversion. fmod is exact.
unsigned int packChannel(Number channel) {
    Number v = std::trunc(channel * 255);
    if (!std::isfinite(v)) return 0;
    Number low = std::fmod(v, 256.0); // in (-256, 256), an exact integer
    if (low < 0) low += 256;
    return static_cast<unsigned int>(low);
}

Number hueOf(Number r, Number g, Number b) {
    Number mx = std::max(r, std::max(g, b));
    Number mn = std::min(r, std::min(g, b));
    Number d = mx - mn;
    if (mx == 0 || d / mx == 0) return 0;
    Number h;
    if (mx == r) h = (g - b) / d;
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
    if (h < 0) h += 360;
    return h;
}

Number saturationOf(Number r, Number g, Number b) {
    Number mx = std::max(r, std::max(g, b));
    Number mn = std::min(r, std::min(g, b));
    return mx == 0 ? 0 : (mx - mn) / mx;
}

} // namespace

void Color::setColorRGB(int r, int g, int b) {
    this->r = r / 255.0;
    this->g = g / 255.0;
    this->b = b / 255.0;
}

void Color::setColorRGBA(int r, int g, int b, int a) {
    setColorRGB(r, g, b);
    this->a = a / 255.0;
}

void Color::setColorHex(unsigned int packed) {
    r = byteChannel(packed, 0);
    g = byteChannel(packed, 8);
    b = byteChannel(packed, 16);
    a = byteChannel(packed, 24);
}

void Color::setColorHexRGB(unsigned int packed) {
    // Red from the top byte, blue from the third: stored content depends on this layout.
    r = byteChannel(packed, 24);
    g = byteChannel(packed, 8);
    b = byteChannel(packed, 16);
}

unsigned int Color::getUint() const {
    return packChannel(r) | (packChannel(g) << 8) | (packChannel(b) << 16) | (packChannel(a) << 24);
}

void Color::setColorHSV(Number h, Number s, Number v) {
    if (s == 0) {
        r = g = b = v;
        return;
    }
    // Hues from -60 to 360 fall in sectors 0 to 5 as they stand; any other hue is first
    // wrapped into [0, 360), and a non-finite one counts as 0, so the sector index below is
    // always a small integer.
    if (!std::isfinite(h)) h = 0;
    if (h >= 360 || h <= -60) {
        h = std::fmod(h, 360.0);
        if (h < 0) h += 360;
        if (h >= 360) h = 0; // a tiny negative hue wraps to 360 exactly
    }
    Number hh = h / 60;
    int i = static_cast<int>(hh);
    Number f = hh - i;
    Number p = v * (1 - s);
    Number q = v * (1 - s * f);
    Number t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        r = v;
        g = t;
        b = p;
        break;
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    default:
        r = v;
        g = p;
        b = q;
        break;
    }
}

void Color::RGBtoHSV(const Number& r, const Number& g, const Number& b, Number& h, Number& s,
                     Number& v) {
    // All three are worked out before any is written: the outputs may alias the inputs.
    Number hue = hueOf(r, g, b);
    Number saturation = saturationOf(r, g, b);
    Number value = std::max(r, std::max(g, b));
    v = value;
    s = saturation;
    h = hue;
}

Number Color::getHue() const { return hueOf(r, g, b); }

Number Color::getSaturation() const { return saturationOf(r, g, b); }

Number Color::getValue() const { return std::max(r, std::max(g, b)); }

Number Color::getBrightness() const { return (r + g + b) / 3; }

void Color::Random() {
    // Divided by this runtime's own maximum (2^31 - 1 with glibc), so channels stay in [0, 1].
    // The draw order is part of the result for a seeded generator: blue, green, red.
    b = std::rand() / static_cast<Number>(RAND_MAX);
    g = std::rand() / static_cast<Number>(RAND_MAX);
    r = std::rand() / static_cast<Number>(RAND_MAX);
    a = 1;
}

} // namespace Zivuvuri

// Image: pixels on the CPU (RGB or RGBA bytes, bottom row first), PNG files read through the
// file layer and written to the disk, pixel drawing, noise, channel arithmetic and box blurs.
// Owns its pixel buffer (C allocator). No OpenGL here: textures copy the pixels they need.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvString.h"

#include <cstddef>

namespace Zivuvuri {

class Image {
public:
    // Pixel types; no other values are used.
    enum { IMAGE_RGB = 0, IMAGE_RGBA = 1 };

    // The widest and tallest image, in pixels: the largest texture side OpenGL drivers offer,
    // so no image a texture could be made of is refused. PNG files and createEmpty beyond it
    // are refused before anything is allocated (at most 1 GiB of RGBA pixels).
    static constexpr unsigned int MaxDimension = 16384;
    // Steps a line walks outside the image before it enters it, one error sum each as the
    // walk has always made them; a longer lead is skipped in one exact step (see line).
    static constexpr long long MaxLineLead = 1 << 20;
    // The most libpng may allocate at once while reading a PNG (a chunk's data, a
    // decompressed text or colour profile); a file whose chunk claims more fails to load.
    static constexpr size_t MaxPNGChunkBytes = 8 * 1024 * 1024;

    // No pixels, size 0 x 0, RGBA; Label sets its own type and size.
    Image();
    // RGBA, then loadPNG(fileName); logs "Error loading %s\n" when that fails, and the image
    // stays without pixels with isLoaded() false.
    explicit Image(const String& fileName);
    // width x height pixels of the type (0 RGB, 1 RGBA), every byte zero.
    Image(unsigned int width, unsigned int height, int type);
    // As above, then width x height x pixel-size bytes copied from `data` (borrowed; zero
    // bytes when null).
    Image(const char* data, unsigned int width, unsigned int height, int type);
    // A deep copy of the source's type, size and pixels; not its loaded flag or brush.
    // A null source gives an empty RGBA image.
    explicit Image(const Image* source);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // width x height x pixel-size bytes, bottom row first; null when the image has none.
    char* getPixels() { return pixels; }
    unsigned int getWidth() const { return width; }
    unsigned int getHeight() const { return height; }
    int getType() const { return imageType; }
    bool isLoaded() const { return loaded; }
    int getBrushX() const { return brushPosX; }
    int getBrushY() const { return brushPosY; }

    // Stores the type; 0 gives 3 bytes a pixel, 1 gives 4, any other value keeps the pixel
    // size. Existing pixels are converted to the new size (an alpha of 255 is added, or the
    // alpha dropped), so the buffer always matches the size; when that allocation fails,
    // "Error allocating image memory\n" is logged and nothing changes.
    void setPixelType(int type);
    // Replaces the pixels with width x height zero pixels of the current pixel size. A side over
    // MaxDimension logs "Error: an image of <w> x <h> pixels is refused, 16384 a side at
    // most\n", a buffer that cannot be allocated "Error allocating image memory\n"; either
    // keeps the old pixels.
    void createEmpty(unsigned int width, unsigned int height);

    // Reads a PNG of any colour type and bit depth from the virtual file system or the disk
    // as 8-bit RGBA, bottom row first; on success the image becomes RGBA of the file's size.
    // On failure logs one of "Error opening png file\n", "Error reading png signature\n",
    // "Error creating png struct\n", "Error creating info struct\n", "Error setting jump
    // thingie\n" (a damaged file, a short read, a size over MaxDimension or a chunk over
    // MaxPNGChunkBytes) or "Error allocating image memory\n", and the image is left exactly as
    // it was.
    bool loadPNG(const String& fileName);
    bool loadImage(const String& fileName) { return loadPNG(fileName); }
    // Prints "Saving %dx%d image\n" to standard output, then writes the image to the disk
    // (never into an archive) as an 8-bit RGBA PNG, top row first, not interlaced; an RGB
    // image is written with an alpha of 255. False, without a message, when the file cannot
    // be created, the image has no pixels or libpng fails.
    bool savePNG(const String& fileName);
    bool saveImage(const String& fileName) { return savePNG(fileName); }
    // Does nothing.
    void writeBMP(const String& fileName) {}

    // Pixel (x, y), row 0 the bottom one; (0, 0, 0, 0) outside the image. An RGB pixel reads
    // with alpha 1.
    Color getPixel(int x, int y) const;
    // Stores the colour packed by Color::getUint (only its red, green and blue on an RGB
    // image); outside the image nothing happens.
    void setPixel(int x, int y, const Color& color);
    void setPixel(int x, int y, Number r, Number g, Number b, Number a);
    void fill(Number r, Number g, Number b, Number a);
    // Columns x .. x + w - 1 of rows y .. y + h - 1, clipped to the image; w or h <= 0 draws
    // nothing.
    void drawRect(int x, int y, int w, int h, const Color& color);

    void moveTo(int x, int y);
    // The brush moves by (dx, dy), wrapping around as 32-bit two's complement sums do (a
    // script's numbers may take it past the int range).
    void move(int dx, int dy);
    // A Bresenham walk along the larger delta; the end point with the larger walking
    // coordinate is not drawn, so a line of walking length 0 draws nothing. Only the steps
    // that can reach the image are walked, so a line's cost is bounded by the image's size:
    // the pixels are those of the whole walk, except that a line entering the image after
    // more than MaxLineLead steps takes its error term there from exact arithmetic (a pixel
    // may then sit one row off where the whole walk's rounding would have tied).
    void line(int x0, int y0, int x1, int y1, const Color& color);
    // line from the brush to the brush + (dx, dy), summed as move sums; the brush stays.
    void lineTo(int dx, int dy, const Color& color);

    // Every pixel from 12-octave Perlin noise of the seed: grey |1 / n|, alpha the same when
    // `alpha`, else 1. Reseeds the C runtime's generator (see Perlin).
    void perlinNoise(int seed, bool alpha);

    // On red, green and blue when `color`, on alpha when `alpha`; channels are 0-255.
    // multiply: amount x value truncated and clamped to 0..255. darken / lighten: d = amount x
    // 255 truncated; value - d (at least 0) / value + d (at most 255).
    void multiply(Number amount, bool color, bool alpha);
    void darken(Number amount, bool color, bool alpha);
    void lighten(Number amount, bool color, bool alpha);

    // Box blurs: each channel the integer mean over the pixels within `radius` along the row
    // (Hor) or column (Vert) that lie inside the image. A radius of 0 or less changes nothing.
    // fastBlur: horizontal, then vertical.
    void fastBlurHor(int radius);
    void fastBlurVert(int radius);
    void fastBlur(int radius);

    // Exchanges *a and *b; null pointers do nothing. Does not touch the image.
    void swap(int* a, int* b);

protected:
    int imageType = IMAGE_RGBA;
    int pixelSize = 4;   // bytes a pixel: 3 for RGB, 4 for RGBA
    bool loaded = false; // true when the file constructor loaded its file
    int brushPosX = 0;
    int brushPosY = 0;
    char* pixels = nullptr; // owned (C allocator); width x height x pixelSize bytes
    unsigned int width = 0;
    unsigned int height = 0;

private:
    bool contains(int x, int y) const;
    // Byte offset of pixel (x, y), which must lie inside the image.
    size_t offsetOf(int x, int y) const;
    void storePacked(size_t offset, unsigned int packed);
    // Replaces the pixels with `fresh` (owned from here on) and frees the old ones.
    void adopt(char* fresh, unsigned int w, unsigned int h);
    void blur(int radius, bool horizontal);
};

} // namespace Zivuvuri

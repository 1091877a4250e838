// Image: PNG input through the file layer and output to the disk with libpng, pixel drawing,
// noise, channel arithmetic and box blurs. libpng is only called from the two plain functions
// below that hold its jump buffer, so no C++ object is ever jumped over.
#include "render/ZvImage.h"

#include "foundation/OSBasics.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvPerlin.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Zivuvuri {

namespace {

// Bytes for w x h pixels of `pixelSize` bytes; false when the count does not fit a size_t.
bool bufferBytes(unsigned int w, unsigned int h, int pixelSize, size_t* bytes) {
    size_t n;
    if (__builtin_mul_overflow(static_cast<size_t>(w), static_cast<size_t>(h), &n)) return false;
    return !__builtin_mul_overflow(n, static_cast<size_t>(pixelSize), bytes);
}

// A zeroed buffer of `bytes` bytes in *out (null for 0 bytes); false when it cannot be had.
bool allocateZeroed(size_t bytes, char** out) {
    *out = nullptr;
    if (bytes == 0) return true;
    *out = static_cast<char*>(std::calloc(bytes, 1));
    return *out != nullptr;
}

// A new zeroed copy of count pixels of `fromSize` bytes as pixels of `toSize` bytes (3 or 4):
// red, green and blue copied, an alpha of 255 added or the alpha dropped. False when the
// buffer cannot be had.
bool repackPixels(const char* pixels, unsigned int w, unsigned int h, int fromSize, int toSize,
                  char** out) {
    size_t bytes = 0;
    if (!bufferBytes(w, h, toSize, &bytes) || !allocateZeroed(bytes, out)) return false;
    const size_t count = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < count; i++) {
        std::memcpy(*out + i * toSize, pixels + i * fromSize, 3);
        if (toSize == 4) (*out)[i * 4 + 3] = static_cast<char>(0xff);
    }
    return true;
}

unsigned char clampByte(Number v) {
    // NaN fails both tests and lands on 0, so no out-of-range conversion can happen.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<unsigned char>(v);
}

// ---- PNG input -------------------------------------------------------------------------

// Errors jump back to decodePng without printing: the caller logs its own one line.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings (odd colour profiles and the like) never stop a load and would only add noise.
void pngWarning(png_structp, png_const_charp) {}

// libpng asks for exact byte counts; a short read would hand it stale bytes.
void readFromFileLayer(png_structp png, png_bytep out, png_size_t count) {
    OSFILE* file = static_cast<OSFILE*>(png_get_io_ptr(png));
    if (count > 0 && OSBasics::read(out, count, 1, file) != 1) png_error(png, "short read");
}

// libpng's own allocations while reading. Its chunk limit (png_set_chunk_malloc_max) is
// checked only after the buffer of a known ancillary chunk (a text, a colour profile) was
// allocated at the length the chunk claims: a file of 200 bytes could have 2 GB allocated
// and cleared. Refusing the allocation here turns such a chunk into an ordinary libpng error.
png_voidp cappedMalloc(png_structp, png_alloc_size_t size) {
    return size <= Image::MaxPNGChunkBytes ? std::malloc(size) : nullptr;
}
void cappedFree(png_structp, png_voidp p) { std::free(p); }

struct DecodedPng {
    unsigned char* pixels = nullptr; // malloc'd RGBA, bottom row first
    unsigned int width = 0;
    unsigned int height = 0;
};

// Decodes the rest of a PNG whose 8 signature bytes were read. Only trivially destructible
// locals live here, because libpng leaves through longjmp.
bool decodePng(OSFILE* file, DecodedPng* out) {
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning,
                                               nullptr, cappedMalloc, cappedFree);
    if (!png) {
        Logger::log("Error creating png struct\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        Logger::log("Error creating info struct\n");
        return false;
    }

    // Written after setjmp and read on the jump path, hence volatile.
    unsigned char* volatile buffer = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(buffer);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        Logger::log("Error setting jump thingie\n");
        return false;
    }

    png_set_read_fn(png, file, readFromFileLayer);
    png_set_sig_bytes(png, 8);
    // Refuse absurd headers before png_read_info accepts them: a 68-byte file can claim
    // 60000 x 60000 pixels, which would otherwise be allocated below.
    png_set_user_limits(png, Image::MaxDimension, Image::MaxDimension);
    png_set_chunk_malloc_max(png, Image::MaxPNGChunkBytes);
    // Chunks libpng does not know are skipped, never kept in memory.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    // Every colour type and depth arrives as 8-bit RGBA.
    if (bitDepth > 8) png_set_strip_16(png);
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        hasAlpha = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    }
    if (!hasAlpha) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != static_cast<size_t>(w) * 4) png_error(png, "unexpected row size");

    buffer = static_cast<unsigned char*>(std::malloc(rowBytes * h));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!buffer || !rows) {
        std::free(buffer);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        Logger::log("Error allocating image memory\n");
        return false;
    }
    // The file's top row goes to the buffer's last row: images are stored bottom row first.
    for (png_uint_32 y = 0; y < h; y++) rows[y] = buffer + (h - 1 - y) * rowBytes;
    png_read_image(png, rows);

    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    out->pixels = buffer;
    out->width = w;
    out->height = h;
    return true;
}

// ---- PNG output ------------------------------------------------------------------------

// Writes `rgba` (w x h, bottom row first) to `fp`; the same discipline as decodePng.
bool encodePng(FILE* fp, const unsigned char* rgba, unsigned int w, unsigned int h) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }

    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_write_struct(&png, &info);
        return false;
    }

    png_init_io(png, fp);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    if (h >= 1073741824u) png_error(png, "Image is too tall to process in memory");
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!rows) png_error(png, "out of memory");
    size_t rowBytes = static_cast<size_t>(w) * 4;
    for (unsigned int y = 0; y < h; y++)
        rows[y] = const_cast<unsigned char*>(rgba) + (h - 1 - y) * rowBytes;
    png_write_image(png, rows);
    png_write_end(png, nullptr);

    std::free(rows);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct FileCloser {
    void operator()(OSFILE* f) const { OSBasics::close(f); }
};
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

} // namespace

// ---- construction ----------------------------------------------------------------------

Image::Image() {}

Image::Image(const String& fileName) {
    if (loadPNG(fileName)) loaded = true;
    else Logger::log("Error loading %s\n", fileName.c_str());
}

Image::Image(unsigned int width, unsigned int height, int type) {
    setPixelType(type);
    createEmpty(width, height);
}

Image::Image(const char* data, unsigned int width, unsigned int height, int type) {
    setPixelType(type);
    createEmpty(width, height);
    size_t bytes = 0;
    if (data && pixels && bufferBytes(this->width, this->height, pixelSize, &bytes))
        std::memcpy(pixels, data, bytes);
}

Image::Image(const Image* source) {
    if (!source) return;
    imageType = source->imageType;
    pixelSize = source->pixelSize;
    size_t bytes = 0;
    char* copy = nullptr;
    if (!bufferBytes(source->width, source->height, pixelSize, &bytes) ||
        !allocateZeroed(bytes, &copy)) {
        Logger::log("Error allocating image memory\n");
        return;
    }
    if (copy && source->pixels) std::memcpy(copy, source->pixels, bytes);
    adopt(copy, source->width, source->height);
}

Image::~Image() { std::free(pixels); }

void Image::adopt(char* fresh, unsigned int w, unsigned int h) {
    std::free(pixels);
    pixels = fresh;
    width = w;
    height = h;
}

// ---- type and size ---------------------------------------------------------------------

void Image::setPixelType(int type) {
    int newSize = type == IMAGE_RGB ? 3 : type == IMAGE_RGBA ? 4 : pixelSize;
    if (newSize != pixelSize && pixels) {
        // Keep the buffer in step with the pixel size: every 4-byte operation and every
        // texture upload trusts width x height x pixelSize.
        char* fresh = nullptr;
        if (!repackPixels(pixels, width, height, pixelSize, newSize, &fresh)) {
            Logger::log("Error allocating image memory\n");
            return;
        }
        adopt(fresh, width, height);
    }
    imageType = type;
    pixelSize = newSize;
}

void Image::createEmpty(unsigned int w, unsigned int h) {
    if (w > MaxDimension || h > MaxDimension) {
        Logger::log("Error: an image of %u x %u pixels is refused, %u a side at most\n", w, h,
                    MaxDimension);
        return;
    }
    size_t bytes = 0;
    char* fresh = nullptr;
    if (!bufferBytes(w, h, pixelSize, &bytes) || !allocateZeroed(bytes, &fresh)) {
        Logger::log("Error allocating image memory\n");
        return;
    }
    adopt(fresh, w, h);
}

// ---- PNG files -------------------------------------------------------------------------

bool Image::loadPNG(const String& fileName) {
    std::unique_ptr<OSFILE, FileCloser> file(OSBasics::open(fileName, "rb"));
    if (!file) {
        Logger::log("Error opening png file\n");
        return false;
    }
    png_byte signature[8];
    if (OSBasics::read(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        Logger::log("Error reading png signature\n");
        return false;
    }
    // Decode into locals and commit only on success, so a failed load changes nothing.
    DecodedPng decoded;
    if (!decodePng(file.get(), &decoded)) return false;
    adopt(reinterpret_cast<char*>(decoded.pixels), decoded.width, decoded.height);
    imageType = IMAGE_RGBA;
    pixelSize = 4;
    return true;
}

bool Image::savePNG(const String& fileName) {
    std::printf("Saving %dx%d image\n", static_cast<int>(width), static_cast<int>(height));
    std::fflush(stdout);
    if (!pixels) return false;

    // An RGB image is widened to RGBA with an opaque alpha: the file is always 8-bit RGBA.
    std::unique_ptr<unsigned char, FreeDeleter> widened;
    const unsigned char* rgba = reinterpret_cast<const unsigned char*>(pixels);
    if (pixelSize != 4) {
        char* buffer = nullptr;
        if (!repackPixels(pixels, width, height, pixelSize, 4, &buffer)) return false;
        widened.reset(reinterpret_cast<unsigned char*>(buffer));
        rgba = widened.get();
    }

    // Straight to the disk: a saved image never goes into an archive. A failed save (a full
    // disk, a write error) leaves any earlier file of that name as it was.
    unsigned int w = width, h = height;
    return OSBasics::replaceFile(fileName,
                                 [rgba, w, h](FILE* fp) { return encodePng(fp, rgba, w, h); });
}

// ---- pixels ----------------------------------------------------------------------------

bool Image::contains(int x, int y) const {
    return pixels && x >= 0 && y >= 0 && static_cast<unsigned int>(x) < width &&
           static_cast<unsigned int>(y) < height;
}

size_t Image::offsetOf(int x, int y) const {
    return (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * pixelSize;
}

void Image::storePacked(size_t offset, unsigned int packed) {
    // Little-endian byte order of the packed value: red, green, blue, alpha.
    unsigned char* p = reinterpret_cast<unsigned char*>(pixels) + offset;
    for (int c = 0; c < pixelSize; c++) p[c] = static_cast<unsigned char>(packed >> (8 * c));
}

Color Image::getPixel(int x, int y) const {
    if (!contains(x, y)) return Color(0.0, 0.0, 0.0, 0.0);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pixels) + offsetOf(x, y);
    unsigned int packed = p[0] | (p[1] << 8) | (p[2] << 16) |
                          (pixelSize == 4 ? static_cast<unsigned int>(p[3]) << 24 : 0xffu << 24);
    return Color(packed);
}

void Image::setPixel(int x, int y, const Color& color) {
    if (contains(x, y)) storePacked(offsetOf(x, y), color.getUint());
}

void Image::setPixel(int x, int y, Number r, Number g, Number b, Number a) {
    setPixel(x, y, Color(r, g, b, a));
}

void Image::fill(Number r, Number g, Number b, Number a) {
    if (!pixels) return;
    unsigned int packed = Color(r, g, b, a).getUint();
    size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; i++) storePacked(i * pixelSize, packed);
}

void Image::drawRect(int x, int y, int w, int h, const Color& color) {
    if (!pixels || w <= 0 || h <= 0) return;
    unsigned int packed = color.getUint();
    // 64-bit bounds: x + w may not fit an int.
    long long x0 = std::max<long long>(x, 0), x1 = std::min<long long>((long long)x + w, width);
    long long y0 = std::max<long long>(y, 0), y1 = std::min<long long>((long long)y + h, height);
    for (long long row = y0; row < y1; row++)
        for (long long col = x0; col < x1; col++)
            storePacked(offsetOf(static_cast<int>(col), static_cast<int>(row)), packed);
}

void Image::moveTo(int x, int y) {
    brushPosX = x;
    brushPosY = y;
}

namespace {

// a + b modulo 2^32, as the brush's sums have always come out; a signed sum past the int
// range would be undefined.
int wrappingSum(int a, int b) {
    return static_cast<int>(static_cast<unsigned int>(a) + static_cast<unsigned int>(b));
}

} // namespace

void Image::move(int dx, int dy) {
    brushPosX = wrappingSum(brushPosX, dx);
    brushPosY = wrappingSum(brushPosY, dy);
}

void Image::line(int x0, int y0, int x1, int y1, const Color& color) {
    // Coordinates widen to 64 bits so that no difference overflows.
    long long ax = x0, ay = y0, bx = x1, by = y1;
    bool steep = std::llabs(bx - ax) < std::llabs(by - ay);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (bx == ax) return;
    const long long dx = bx - ax, dy = std::llabs(by - ay);
    Number slope = static_cast<Number>(dy) / static_cast<Number>(dx);
    long long step = ay < by ? 1 : -1;
    Number error = 0;
    long long yy = ay;

    // Along the walk only [0, extent) holds pixels: past it nothing can be drawn, and the
    // walk stops there instead of running on for billions of steps.
    const long long extent = steep ? height : width;
    const long long end = std::min(bx, extent);
    long long xx = ax;
    if (!pixels || xx >= end) return;
    if (xx < -MaxLineLead) {
        // A long lead draws nothing: skip it at once. After k steps the walk has stepped
        // round(k dy / dx) times (halves up, as the test error >= 0.5 does), and the error
        // is what is left of k dy / dx. 128 bits, since k dy may pass 2^64.
        const __int128 k = -xx;
        const __int128 rise = k * dy;
        const __int128 steps = (2 * rise + dx) / (2 * dx);
        yy += step * static_cast<long long>(steps);
        error = static_cast<Number>(static_cast<long long>(rise - steps * dx)) /
                static_cast<Number>(dx);
        xx = 0;
    }
    for (; xx < end; xx++) {
        long long px = steep ? yy : xx, py = steep ? xx : yy;
        if (px >= 0 && py >= 0 && px < width && py < height)
            setPixel(static_cast<int>(px), static_cast<int>(py), color);
        error += slope;
        if (error >= 0.5) {
            yy += step;
            error -= 1;
        }
    }
}

void Image::lineTo(int dx, int dy, const Color& color) {
    line(brushPosX, brushPosY, wrappingSum(brushPosX, dx), wrappingSum(brushPosY, dy), color);
}

void Image::perlinNoise(int seed, bool alpha) {
    if (!pixels) return;
    // About 100 KB of tables: kept off the stack.
    auto perlin = std::make_unique<Perlin>(12, 33, 1, seed);
    const Number xScale = static_cast<Number>(0.9f) / width;
    size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; i++) {
        size_t c = i % width;
        // (i - c) / height divides whole numbers, as the original integer expression did.
        Number x = xScale * static_cast<Number>(c) + 0.1;
        Number y = static_cast<Number>((i - c) / height);
        Number g = std::fabs(1 / perlin->Get(x, y));
        storePacked(i * pixelSize, Color(g, g, g, alpha ? g : 1.0).getUint());
    }
}

// ---- channel arithmetic ----------------------------------------------------------------

namespace {

template <typename Op>
void eachChannel(char* pixels, unsigned int width, unsigned int height, int pixelSize, bool color,
                 bool alpha, Op op) {
    if (!pixels) return;
    unsigned char* p = reinterpret_cast<unsigned char*>(pixels);
    size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; i++, p += pixelSize) {
        if (color)
            for (int c = 0; c < 3; c++) p[c] = op(p[c]);
        if (alpha && pixelSize == 4) p[3] = op(p[3]);
    }
}

} // namespace

void Image::multiply(Number amount, bool color, bool alpha) {
    eachChannel(pixels, width, height, pixelSize, color, alpha,
                [amount](unsigned char v) { return clampByte(std::trunc(amount * v)); });
}

void Image::darken(Number amount, bool color, bool alpha) {
    Number d = std::trunc(amount * 255);
    eachChannel(pixels, width, height, pixelSize, color, alpha,
                [d](unsigned char v) { return clampByte(v - d); });
}

void Image::lighten(Number amount, bool color, bool alpha) {
    Number d = std::trunc(amount * 255);
    eachChannel(pixels, width, height, pixelSize, color, alpha,
                [d](unsigned char v) { return clampByte(v + d); });
}

// ---- blurs -----------------------------------------------------------------------------

void Image::blur(int radius, bool horizontal) {
    // A negative radius would leave no neighbours and divide by zero: it changes nothing.
    if (radius <= 0 || !pixels) return;
    size_t bytes = static_cast<size_t>(width) * height * pixelSize;
    char* fresh = static_cast<char*>(std::malloc(bytes));
    if (!fresh) {
        Logger::log("Error allocating image memory\n");
        return;
    }
    const unsigned char* src = reinterpret_cast<const unsigned char*>(pixels);
    unsigned char* dst = reinterpret_cast<unsigned char*>(fresh);

    // Lines along the blur axis: `length` pixels, `stride` bytes apart, `lines` of them.
    const long long length = horizontal ? width : height;
    const size_t lines = horizontal ? height : width;
    const size_t stride = (horizontal ? 1 : static_cast<size_t>(width)) * pixelSize;
    const size_t lineStep = (horizontal ? static_cast<size_t>(width) : 1) * pixelSize;
    const long long r = radius;

    // A sliding window sum gives the same integer means as summing every window afresh.
    for (size_t l = 0; l < lines; l++) {
        const unsigned char* in = src + l * lineStep;
        unsigned char* out = dst + l * lineStep;
        for (int c = 0; c < pixelSize; c++) {
            unsigned long long sum = 0;
            long long hi = std::min(length - 1, r); // window [lo, hi] of position 0
            for (long long k = 0; k <= hi; k++) sum += in[k * stride + c];
            for (long long p = 0; p < length; p++) {
                long long lo = std::max(0LL, p - r);
                out[p * stride + c] = static_cast<unsigned char>(sum / (hi - lo + 1));
                if (p + 1 + r < length) sum += in[(p + 1 + r) * stride + c], hi = p + 1 + r;
                if (p - r >= 0) sum -= in[(p - r) * stride + c];
            }
        }
    }
    adopt(fresh, width, height);
}

void Image::fastBlurHor(int radius) { blur(radius, true); }
void Image::fastBlurVert(int radius) { blur(radius, false); }

void Image::fastBlur(int radius) {
    fastBlurHor(radius);
    fastBlurVert(radius);
}

void Image::swap(int* a, int* b) {
    if (a && b) std::swap(*a, *b);
}

} // namespace Zivuvuri

// Image: PNG fixtures of every colour type and bit depth (made with libpng's own writer) read to
// RGBA, saved files checked by an independent reader, a table of damaged files, and the pixel,
// line, noise, channel and blur operations.
#include "render/ZvImage.h"

#include "foundation/ZvPerlin.h"

#include "Support/ArchiveSupport.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using Zivuvuri::Color;
using Zivuvuri::Image;
using Zivuvuri::Perlin;
using zvtest::PngFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The byte count follows the pixel type: type 0 has 3 bytes a pixel and any other type counts as
// 4, so a 4 x 4 image of type 0 gives 48 bytes. An image without pixels gives an empty vector,
// because the pointer is tested before the range is built.
Bytes bytesOf(Image& img) {
    size_t n = static_cast<size_t>(img.getWidth()) * img.getHeight() * (img.getType() == 0 ? 3 : 4);
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(img.getPixels());
    return p ? Bytes(p, p + n) : Bytes();
}

// Rows of `rowBytes` bytes in the opposite order: top-first to bottom-first and back.
Bytes flipRows(const Bytes& in, size_t rowBytes) {
    Bytes out;
    // The index is tested before it is decremented, so the unsigned counter stops after row 0
    // instead of wrapping. With 8 bytes and a rowBytes of 4, bytes 4 to 7 are copied first and
    // then 0 to 3. rowBytes must not be 0, and bytes beyond the last whole row are dropped.
    for (size_t row = in.size() / rowBytes; row-- > 0;)
        out.insert(out.end(), in.begin() + row * rowBytes, in.begin() + (row + 1) * rowBytes);
    return out;
}

// The rows are stored as given: top row first and already packed for the bit depth, so a row of
// three 1-bit greys takes one byte.
PngFixture fixture(unsigned w, unsigned h, int colorType, int depth, Bytes rows) {
    PngFixture f;
    f.width = w;
    f.height = h;
    f.colorType = colorType;
    f.bitDepth = depth;
    f.rows = std::move(rows);
    return f;
}

// An alpha list shorter than the palette covers its first entries only: {0, 128} for three colours
// leaves the third one opaque.
PngFixture withPalette(PngFixture f, Bytes palette, Bytes alpha = {}) {
    f.palette = std::move(palette);
    f.paletteAlpha = std::move(alpha);
    return f;
}

// The key has one value for a grey picture and three for RGB, held in 16 bits whatever the
// picture's depth.
PngFixture withKey(PngFixture f, std::vector<std::uint16_t> key) {
    f.keyColor = std::move(key);
    return f;
}

// 5 x 4 RGB, Adam7: every pass of the interlace holds a pixel.
PngFixture interlacedFixture(Bytes* expectedTopFirst) {
    Bytes rows;
    for (unsigned y = 0; y < 4; y++)
        for (unsigned x = 0; x < 5; x++) {
            // The largest values are 160, 180 and 19, so the casts cut nothing. The third byte, x
            // + 5y, differs for all 20 pixels, so a pixel put in the wrong place while undoing the
            // interlace changes the result.
            Bytes px = {std::uint8_t(x * 40), std::uint8_t(y * 60), std::uint8_t(x + y * 5)};
            rows.insert(rows.end(), px.begin(), px.end());
            // The expected bytes are appended, so the caller has to pass an empty vector.
            expectedTopFirst->insert(expectedTopFirst->end(), px.begin(), px.end());
            expectedTopFirst->push_back(255);
        }
    PngFixture f = fixture(5, 4, zvtest::PNG_RGB, 8, rows);
    f.interlaced = true;
    return f;
}

const Bytes kPalette = {1, 2, 3, 4, 5, 6, 7, 8, 9};

struct ColourCase {
    // Used as the trace text and also as the file name in the temporary folder, so it must be
    // usable as one.
    const char* name;
    PngFixture png;
    // Kept in the row order of the fixture so the two can be read side by side; the test flips it
    // before comparing with memory.
    Bytes rgbaTopFirst;
};

std::vector<ColourCase> colourCases() {
    using namespace zvtest;
    // Samples under 8 bits are spread over the full range: 0x1B holds the 2-bit greys 0, 1, 2, 3,
    // which become 0, 85, 170, 255, and 0x3C holds 3 and 12, which become 51 and 204. A 16-bit
    // sample keeps its high byte and is not rounded, so 0x1199 gives 0x11. Each row starts on a
    // new byte: in grey1, 0xA0 holds the pixels 1, 0, 1 and 0x40 the pixels 0, 1, 0.
    std::vector<ColourCase> cases = {
        {"rgba8",
         fixture(2, 2, PNG_RGBA, 8,
                 {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}),
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}},
        {"rgb8",
         fixture(2, 2, PNG_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 201, 202}),
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 200, 201, 202, 255}},
        {"grey8",
         fixture(2, 2, PNG_GREY, 8, {0, 128, 200, 255}),
         {0, 0, 0, 255, 128, 128, 128, 255, 200, 200, 200, 255, 255, 255, 255, 255}},
        {"grey1", fixture(3, 2, PNG_GREY, 1, {0xA0, 0x40}), {255, 255, 255, 255, 0, 0, 0, 255,
                                                             255, 255, 255, 255, 0, 0, 0, 255,
                                                             255, 255, 255, 255, 0, 0, 0, 255}},
        {"grey2",
         fixture(4, 1, PNG_GREY, 2, {0x1B}),
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"grey4", fixture(2, 1, PNG_GREY, 4, {0x3C}), {51, 51, 51, 255, 204, 204, 204, 255}},
        {"grey16",
         fixture(2, 1, PNG_GREY, 16, {0x12, 0x34, 0xAB, 0xCD}),
         {0x12, 0x12, 0x12, 255, 0xAB, 0xAB, 0xAB, 255}},
        {"greyAlpha8",
         fixture(2, 1, PNG_GREY_ALPHA, 8, {100, 50, 200, 255}),
         {100, 100, 100, 50, 200, 200, 200, 255}},
        {"greyAlpha16",
         fixture(1, 1, PNG_GREY_ALPHA, 16, {0x80, 0x00, 0x40, 0x00}),
         {0x80, 0x80, 0x80, 0x40}},
        {"palette8",
         withPalette(fixture(2, 2, PNG_PALETTE, 8, {0, 1, 2, 0}), kPalette),
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 1, 2, 3, 255}},
        {"paletteWithTransparency",
         withPalette(fixture(2, 2, PNG_PALETTE, 8, {0, 1, 2, 0}), kPalette, {0, 128}),
         {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 1, 2, 3, 0}},
        {"palette4",
         withPalette(fixture(3, 1, PNG_PALETTE, 4, {0x12, 0x00}), kPalette),
         {4, 5, 6, 255, 7, 8, 9, 255, 1, 2, 3, 255}},
        {"palette1",
         withPalette(fixture(2, 1, PNG_PALETTE, 1, {0x40}), {1, 2, 3, 4, 5, 6}),
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"rgb16",
         fixture(1, 1, PNG_RGB, 16, {0x11, 0x99, 0x22, 0x88, 0x33, 0x77}),
         {0x11, 0x22, 0x33, 255}},
        {"rgba16",
         fixture(1, 1, PNG_RGBA, 16, {0xFF, 0x01, 0x80, 0x02, 0x01, 0x03, 0x7F, 0xFF}),
         {0xFF, 0x80, 0x01, 0x7F}},
        // Only a palette's transparency becomes alpha; a key colour stays opaque.
        {"rgbKeyColour",
         withKey(fixture(2, 1, PNG_RGB, 8, {1, 2, 3, 4, 5, 6}), {1, 2, 3}),
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"greyKeyColour",
         withKey(fixture(2, 1, PNG_GREY, 8, {7, 9}), {7}),
         {7, 7, 7, 255, 9, 9, 9, 255}},
    };
    Bytes interlaced;
    PngFixture adam7 = interlacedFixture(&interlaced);
    cases.push_back({"interlacedRgb", adam7, interlaced});
    return cases;
}

// A 16 x 16 RGBA picture big enough for its IDAT to be cut in the middle.
std::string validPng() {
    Bytes rows;
    for (int i = 0; i < 16 * 16; i++) {
        // The casts keep the low 8 bits. Both multipliers are odd, so in each of the four channels
        // the 256 pixels take every byte value exactly once.
        rows.push_back(std::uint8_t(i * 7));
        rows.push_back(std::uint8_t(i * 13));
        rows.push_back(std::uint8_t(i ^ 0x5a));
        rows.push_back(std::uint8_t(255 - i));
    }
    return zvtest::writePng(fixture(16, 16, zvtest::PNG_RGBA, 8, rows));
}

// The header rewritten with a valid checksum: a file that only lies about its contents.
std::string withHeader(std::string png, std::uint32_t w, std::uint32_t h, int depth = -1) {
    // The offset found is that of the chunk's length field. The type follows 4 bytes later and the
    // data 8 bytes later, which puts the width at 8, the height at 12 and the bit depth at 16.
    size_t ihdr = zvtest::findChunk(png, "IHDR");
    for (int i = 0; i < 4; i++) {
        // PNG numbers are big-endian: 60000 is 0x0000EA60 and is written as 00 00 EA 60.
        png[ihdr + 8 + i] = char(w >> (24 - 8 * i));
        png[ihdr + 12 + i] = char(h >> (24 - 8 * i));
    }
    if (depth >= 0) png[ihdr + 16] = char(depth);
    // With a stale checksum the file would be refused for that alone, and the case would say
    // nothing about the value in the header.
    zvtest::fixChunkCrc(png, ihdr);
    return png;
}

// A chunk put before the image data that claims `claimedLength` bytes while only `data`
// follows it: the rest of the file is read as its data.
std::string withLyingChunk(const std::string& png, const char type[4], std::uint32_t claimedLength,
                           const std::string& data) {
    std::string chunk;
    for (int i = 0; i < 4; i++) chunk += char(claimedLength >> (24 - 8 * i));
    // The type is taken by length, as four characters. No checksum is added, because with the
    // lengths used here the file ends long before the claimed data does.
    chunk += std::string(type, 4) + data;
    const size_t idat = zvtest::findChunk(png, "IDAT");
    return png.substr(0, idat) + chunk + png.substr(idat);
}

struct DamagedCase {
    const char* name;
    std::string bytes;
    const char* logLine;
};

std::vector<DamagedCase> damagedCases() {
    const std::string png = validPng();
    const size_t ihdr = zvtest::findChunk(png, "IHDR");
    const size_t idat = zvtest::findChunk(png, "IDAT");
    // Only the two low bytes of the length are read, which is enough for a chunk under 65536
    // bytes; the picture has just 1024 bytes of pixels.
    const std::uint32_t idatLength =
        (std::uint8_t(png[idat + 2]) << 8) | std::uint8_t(png[idat + 3]);
    std::string badDeflate = zvtest::flipByte(png, idat + 8); // the zlib header's method byte
    // The checksum is made to match again, so that the failure comes from decompressing the data.
    zvtest::fixChunkCrc(badDeflate, idat);
    // Files that do not begin with the eight signature bytes give the signature line; damage found
    // after the signature gives this one.
    const char* jump = "Error setting jump thingie\n";
    const char* signature = "Error reading png signature\n";
    // The first 20 bytes are the signature (8), the length and type of the header (8) and the
    // width (4), so that cut falls before the height. An offset ending in + 3 hits the last byte
    // of the four-byte checksum behind the data, which is 13 bytes long in IHDR and idatLength in
    // IDAT. The chunk texts hold zero bytes, so their lengths, 11 and 7, are given; otherwise the
    // strings would end at the first zero.
    return {
        {"empty", "", signature},
        {"threeBytes", png.substr(0, 3), signature},
        {"notAPng", "GIF89a, certainly not a PNG file at all", signature},
        {"signatureOnly", png.substr(0, 8), jump},
        {"cutInHeader", png.substr(0, 20), jump},
        {"cutInImageData", png.substr(0, idat + 8 + idatLength / 2), jump},
        {"badHeaderCrc", zvtest::flipByte(png, ihdr + 8 + 13 + 3), jump},
        {"badImageDataCrc", zvtest::flipByte(png, idat + 8 + idatLength + 3), jump},
        {"badDeflateStream", badDeflate, jump},
        {"hugeDimensions", withHeader(png, 60000, 60000), jump},
        {"oneColumnTooWide", withHeader(png, Image::MaxDimension + 1, 1), jump},
        {"impossibleBitDepth", withHeader(png, 16, 16, 3), jump},
        // Known chunks that libpng reads whole: their claimed length must not be allocated.
        {"textChunkClaimingTwoGigabytes",
         withLyingChunk(png, "zTXt", 0x74494d45u, std::string("Comment\0\0x\x9c", 11)), jump},
        {"profileClaimingHalfAGigabyte",
         withLyingChunk(png, "iCCP", 512u << 20, std::string("icc\0\0x\x9c", 7)), jump},
        {"unknownChunkClaimingAGigabyte", withLyingChunk(png, "quXx", 1u << 30, "data"), jump},
    };
}

} // namespace

// ---- reading ---------------------------------------------------------------------------

TEST(ImagePng, EveryColourTypeAndDepthLoadsAsRgbaBottomRowFirst) {
    zvtest::TempDir tmp;
    for (const ColourCase& c : colourCases()) {
        SCOPED_TRACE(c.name);
        std::string bytes = zvtest::writePng(c.png);
        ASSERT_FALSE(bytes.empty());
        tmp.write(c.name, bytes);

        Image img(tmp.file(c.name));
        EXPECT_TRUE(img.isLoaded());
        // The type is 1 for grey, palette and RGB files too: what kind of PNG it was does not
        // survive the load.
        EXPECT_EQ(img.getType(), 1);
        EXPECT_EQ(img.getWidth(), c.png.width);
        EXPECT_EQ(img.getHeight(), c.png.height);
        EXPECT_EQ(bytesOf(img), flipRows(c.rgbaTopFirst, c.png.width * 4));
    }
}

// Both pixels of a row are alike, so a left-right mix-up would pass here; the test is about the
// vertical order alone.
TEST(ImagePng, TopRowOfTheFileIsTheLastRowInMemory) {
    zvtest::TempDir tmp;
    tmp.write("rb.png", zvtest::writePng(fixture(2, 2, zvtest::PNG_RGB, 8,
                                                 {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255})));
    Image img(tmp.file("rb.png"));
    ASSERT_TRUE(img.isLoaded());
    EXPECT_EQ(bytesOf(img),
              (Bytes{0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
    EXPECT_EQ(img.getPixel(1, 0).b, 1.0); // row 0 is the bottom one
    EXPECT_EQ(img.getPixel(1, 1).r, 1.0);
}

TEST(ImagePng, LoadsFromAMountedArchive) {
    zvtest::TempDir tmp;
    // The archive is made from "src", so the picture's path inside it is "images/pic.png", the
    // relative name loaded below.
    zvtest::writeFile(tmp.file("src/images/pic.png"),
                      zvtest::writePng(fixture(1, 1, zvtest::PNG_RGBA, 8, {9, 8, 7, 6})));
    ASSERT_TRUE(zvtest::makeZip(tmp.file("src"), tmp.file("media.pak")));
    zvtest::Mounts mounts;
    mounts.add({tmp.file("media.pak")});

    Image img("images/pic.png");
    EXPECT_TRUE(img.isLoaded());
    EXPECT_EQ(bytesOf(img), (Bytes{9, 8, 7, 6}));
}

TEST(ImagePng, LoadingSetsTheImageToRgba) {
    zvtest::TempDir tmp;
    tmp.write("a.png", zvtest::writePng(fixture(1, 1, zvtest::PNG_RGB, 8, {1, 2, 3})));
    // Starting from another size and from type 0 makes it visible that the load replaces both.
    Image img(2, 2, 0);
    ASSERT_TRUE(img.loadImage(tmp.file("a.png")));
    EXPECT_EQ(img.getType(), 1);
    EXPECT_EQ(bytesOf(img), (Bytes{1, 2, 3, 255}));
    EXPECT_FALSE(img.isLoaded()); // only the file constructor sets the flag
}

TEST(ImagePng, DamagedFilesLogOneLineAndLoadNothing) {
    zvtest::TempDir tmp;
    std::vector<DamagedCase> cases = damagedCases();
    // This case is added here and not in damagedCases(), because the other tests that walk the
    // table write every case to disk first.
    cases.push_back({"missing", "", "Error opening png file\n"});
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = tmp.file(c.name);
        if (std::string(c.name) != "missing") tmp.write(c.name, c.bytes);

        zvtest::CapturedFd err(2);
        Image img(path);
        // The loader writes its own line and the file constructor adds the one with the path.
        // loadPNG called directly gives the first line only, as AFailedLoadLeavesTheImageAsItWas
        // checks.
        EXPECT_EQ(err.text(), std::string(c.logLine) + "Error loading " + path + "\n");
        EXPECT_FALSE(img.isLoaded());
        EXPECT_EQ(img.getWidth(), 0u);
        EXPECT_EQ(img.getHeight(), 0u);
        EXPECT_EQ(img.getPixels(), nullptr);
    }
}

#if defined(__SANITIZE_ADDRESS__)
namespace {
// The hook runs on whichever thread allocates, hence the atomics. This flag limits the measurement
// to the load itself.
std::atomic<bool> gWatching{false};
std::atomic<size_t> gLargest{0};
void watchMalloc(const volatile void*, size_t size) {
    // This runs from within the allocator, so it must not allocate, or it would call itself again.
    if (gWatching && size > gLargest) gLargest = size;
}
// Does nothing, but the hooks are installed as a pair.
void watchFree(const volatile void*) {}
} // namespace
#endif

TEST(ImagePng, DamagedFilesNeverAllocateTheSizeTheyClaim) {
#if defined(__SANITIZE_ADDRESS__)
    // A 60000 x 60000 header in a file of a few hundred bytes must be refused before the
    // pixel buffer is allocated, not when reading the missing data fails.
    zvtest::TempDir tmp;
    std::vector<DamagedCase> cases = damagedCases();
    // A static initialiser runs once in a process, so repeating the test does not install a second
    // pair of hooks. The install call returns 0 when it fails.
    static bool installed = __sanitizer_install_malloc_and_free_hooks(watchMalloc, watchFree) != 0;
    ASSERT_TRUE(installed);
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        tmp.write(c.name, c.bytes);
        zvtest::CapturedFd err(2);
        Image img;
        // Reset right before the load, so that writing the case and setting up the capture do not
        // count.
        gLargest = 0;
        gWatching = true;
        img.loadPNG(tmp.file(c.name));
        gWatching = false;
        // One mebibyte leaves ample room for a picture of 1024 bytes, while 60000 x 60000 pixels
        // of 4 bytes would ask for 14.4 billion.
        EXPECT_LT(gLargest.load(), size_t(1) << 20);
    }
#else
    GTEST_SKIP() << "allocation sizes are watched through the address sanitizer";
#endif
}

TEST(ImagePng, AFailedLoadLeavesTheImageAsItWas) {
    zvtest::TempDir tmp;
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Image img(reinterpret_cast<const char*>(rgb), 3, 1, 0);
    // Comparing the pointer as well as the bytes shows that the failed load kept the same buffer;
    // the bytes alone would also match in a copy.
    char* before = img.getPixels();
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        tmp.write(c.name, c.bytes);
        zvtest::CapturedFd err(2);
        EXPECT_FALSE(img.loadPNG(tmp.file(c.name)));
        EXPECT_EQ(err.text(), c.logLine);
        EXPECT_EQ(img.getType(), 0);
        EXPECT_EQ(img.getWidth(), 3u);
        EXPECT_EQ(img.getHeight(), 1u);
        EXPECT_EQ(img.getPixels(), before);
        EXPECT_EQ(bytesOf(img), Bytes(rgb, rgb + 9));
    }
}

// ---- writing ---------------------------------------------------------------------------

TEST(ImagePng, SavedFileIsTopRowFirstRgba8WithoutInterlace) {
    zvtest::TempDir tmp;
    Image img(2, 2, 1);
    // y counts from the bottom, so y = 1 is the upper of the two rows and comes first in the file.
    img.drawRect(0, 1, 2, 1, Color(1.0, 0.0, 0.0, 1.0)); // top row red
    img.drawRect(0, 0, 2, 1, Color(0.0, 0.0, 1.0, 0.5)); // bottom row half-transparent blue

    zvtest::CapturedFd out(1);
    ASSERT_TRUE(img.savePNG(tmp.file("out.png")));
    EXPECT_EQ(out.text(), "Saving 2x2 image\n");

    zvtest::PngImage file = zvtest::readPng(tmp.file("out.png"));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.colorType, zvtest::PNG_RGBA);
    EXPECT_EQ(file.bitDepth, 8);
    EXPECT_EQ(file.interlace, 0);
    // The alpha of 0.5 is stored as 127: 0.5 * 255 is 127.5 and the fraction is cut.
    EXPECT_EQ(file.rows, (Bytes{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 127, 0, 0, 255, 127}));

    Image back(tmp.file("out.png"));
    EXPECT_EQ(bytesOf(back), bytesOf(img));
}

TEST(ImagePng, AnRgbImageIsSavedWithOpaqueAlpha) {
    zvtest::TempDir tmp;
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    Image img(reinterpret_cast<const char*>(rgb), 2, 1, 0);
    zvtest::CapturedFd out(1);
    ASSERT_TRUE(img.saveImage(tmp.file("rgb.png")));
    zvtest::PngImage file = zvtest::readPng(tmp.file("rgb.png"));
    EXPECT_EQ(file.colorType, zvtest::PNG_RGBA);
    // Each pixel grows from 3 to 4 bytes in the file, with 255 as the added alpha.
    EXPECT_EQ(file.rows, (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(ImagePng, SavingFailsWithoutAFileOrPixels) {
    zvtest::TempDir tmp;
    Image img(1, 1, 1);
    Image empty;
    zvtest::CapturedFd out(1);
    zvtest::CapturedFd err(2);
    EXPECT_FALSE(img.savePNG(tmp.file("no/such/folder/x.png")));
    EXPECT_FALSE(empty.savePNG(tmp.file("empty.png")));
    // rfind with a start of 0 matches only at the beginning, so this is a prefix test. The text
    // after the colon is left open.
    EXPECT_EQ(err.text().rfind("Error saving file " + tmp.file("no/such/folder/x.png") + ": ", 0),
              0u);
    // The line is printed before it is known whether the save works, so both failed calls leave
    // one.
    EXPECT_EQ(out.text(), "Saving 1x1 image\nSaving 0x0 image\n");
}

TEST(ImagePng, AFailedSaveKeepsTheOldFile) {
    zvtest::TempDir tmp;
    tmp.write("shot.png", "the old picture");
    Image img(256, 256, 1);
    img.perlinNoise(7, true); // noise keeps the PNG well above the limit
    zvtest::CapturedFd out(1);
    zvtest::CapturedFd err(2);
    bool ok;
    {
        // The limit is confined to this block, so the checks below run without it; the result is
        // carried out in a variable for the same reason.
        zvtest::FileSizeLimit full(64);
        ASSERT_TRUE(full.ok());
        ok = img.savePNG(tmp.file("shot.png"));
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(err.text().find("Error saving file"), std::string::npos);
    EXPECT_EQ(tmp.read("shot.png"), "the old picture");
}

// ---- construction and pixels -----------------------------------------------------------

TEST(Image, ConstructorsGiveZeroedOrCopiedBuffers) {
    Image rgb(4, 4, 0);
    EXPECT_EQ(bytesOf(rgb), Bytes(48, 0));
    Image rgba;
    rgba.createEmpty(2, 3);
    // A default-constructed image uses 4 bytes a pixel: 2 * 3 * 4 = 24.
    EXPECT_EQ(bytesOf(rgba), Bytes(24, 0));

    Image none;
    EXPECT_EQ(none.getWidth(), 0u);
    EXPECT_EQ(none.getHeight(), 0u);
    EXPECT_EQ(none.getPixels(), nullptr);
    EXPECT_EQ(none.getBrushX(), 0);
    EXPECT_EQ(none.getPixel(0, 0).a, 0.0);
    // These two calls have nothing to compare; they pass by returning although there is no pixel
    // buffer.
    none.fill(1, 1, 1, 1);
    none.fastBlur(2);

    const char data[] = {1, 2, 3, 4, 5, 6, 7, 8};
    Image copied(data, 2, 1, 1);
    EXPECT_EQ(bytesOf(copied), Bytes(data, data + 8));

    copied.moveTo(3, 4);
    Image deep(&copied);
    EXPECT_EQ(bytesOf(deep), bytesOf(copied));
    EXPECT_NE(deep.getPixels(), copied.getPixels());
    // The copy takes the pixels but not the brush, which stood at (3, 4) in the source.
    EXPECT_EQ(deep.getBrushX(), 0);
    deep.fill(0, 0, 0, 0);
    EXPECT_EQ(bytesOf(copied), Bytes(data, data + 8));
}

TEST(Image, PixelTypeChangeConvertsTheBuffer) {
    const char data[] = {1, 2, 3, 4, 5, 6};
    Image img(data, 2, 1, 0);
    img.setPixelType(1);
    EXPECT_EQ(bytesOf(img), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
    img.setPixelType(7); // stored, the pixel size stays 4
    EXPECT_EQ(img.getType(), 7);
    img.setPixelType(0);
    // Going back to type 0 drops the alpha bytes, so the round trip gives the first six bytes
    // again.
    EXPECT_EQ(bytesOf(img), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(Image, PixelsOutsideTheImageAreIgnored) {
    Image img(3, 2, 1);
    img.setPixel(1, 1, Color(0.0, 1.0, 0.0, 1.0));
    Bytes before = bytesOf(img);
    // In a 3 x 2 image, x = 3 and y = 2 are the first positions past the edges. The Color form and
    // the four-number form of setPixel are both tried, as each has to check its range.
    img.setPixel(3, 0, Color(1.0, 1.0, 1.0, 1.0));
    img.setPixel(0, 2, Color(1.0, 1.0, 1.0, 1.0));
    img.setPixel(3, 0, 1, 1, 1, 1);
    img.setPixel(0, 2, 1, 1, 1, 1);
    img.setPixel(-1, 0, 1, 1, 1, 1);
    EXPECT_EQ(bytesOf(img), before);

    Color outside = img.getPixel(-1, 0);
    EXPECT_EQ(outside.r, 0.0);
    EXPECT_EQ(outside.a, 0.0);
    EXPECT_EQ(img.getPixel(1, 1).g, 1.0);
    // The packed value holds alpha in the highest byte, then blue, green and red in the lowest, so
    // this is opaque green.
    EXPECT_EQ(img.getPixel(1, 1).getUint(), 0xff00ff00u);
}

TEST(Image, FillAndRectanglesPackLikeColorGetUint) {
    Image img(3, 3, 1);
    img.fill(1.0, 0.5, 0.0, 1.0);
    EXPECT_EQ(img.getPixel(2, 2).getUint(), Color(1.0, 0.5, 0.0, 1.0).getUint());

    Image rect(3, 3, 1);
    const Color c(1.0, 1.0, 1.0, 1.0);
    rect.drawRect(-1, -1, 2, 2, c);     // clipped to (0, 0)
    rect.drawRect(2, 1, INT_MAX, 1, c); // clipped at the right edge, no overflow
    rect.drawRect(0, 2, 0, 5, c);       // w 0: nothing
    rect.drawRect(0, 2, 5, -1, c);      // h < 0: nothing
    Bytes expected(36, 0);
    // The lit pixels are (0, 0) and (2, 1). The second has index 1 * 3 + 2 = 5, and each takes 4
    // bytes.
    for (int i : {0, 5 * 4 + 0}) std::memset(expected.data() + i, 255, 4);
    EXPECT_EQ(bytesOf(rect), expected);
}

TEST(Image, LinesLeaveOutTheFarEnd) {
    struct Case {
        int x0, y0, x1, y1;
        // The pixel left out is at the end with the larger coordinate, whichever end is given
        // first: 3 to 0 lights 0, 1 and 2, just as 0 to 3 does. On the steep line x is 0, 1/3 and
        // 2/3 in rows 0 to 2, which rounds to 0, 0 and 1.
        std::vector<std::pair<int, int>> lit;
    } cases[] = {
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {3, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {2, 2, 2, 2, {}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},   // steep: walks along y
        {-2, -2, 3, 3, {{0, 0}, {1, 1}, {2, 2}}}, // clipped at the corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        Image img(4, 4, 1);
        img.line(c.x0, c.y0, c.x1, c.y1, Color(1.0, 1.0, 1.0, 1.0));
        Image expected(4, 4, 1);
        for (auto [x, y] : c.lit) expected.setPixel(x, y, Color(1.0, 1.0, 1.0, 1.0));
        EXPECT_EQ(bytesOf(img), bytesOf(expected));
    }
}

TEST(Image, LineToDrawsFromTheBrushWithoutMovingIt) {
    Image img(4, 4, 1);
    img.moveTo(1, 1);
    img.move(0, 1);
    // The arguments are offsets from the brush: from (1, 2) the line goes to (3, 2) and lights x =
    // 1 and 2.
    img.lineTo(2, 0, Color(1.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(img.getBrushX(), 1);
    EXPECT_EQ(img.getBrushY(), 2);
    EXPECT_EQ(img.getPixel(1, 2).r, 1.0);
    EXPECT_EQ(img.getPixel(2, 2).r, 1.0);
    EXPECT_EQ(img.getPixel(3, 2).a, 0.0);
}

// A script's numbers can take the brush past the int range: the sums wrap around as 32-bit
// ones do, and a line from there is drawn over the image's part of it only.
TEST(Image, TheBrushWrapsAroundPastTheIntRange) {
    constexpr int kMax = std::numeric_limits<int>::max();
    Image img(4, 4, 1);
    img.moveTo(kMax, 2);
    img.move(1, -2);
    EXPECT_EQ(img.getBrushX(), std::numeric_limits<int>::min());
    EXPECT_EQ(img.getBrushY(), 0);
    img.moveTo(-1, 1);
    img.lineTo(kMax, 0, Color(1.0, 0.0, 0.0, 1.0)); // from -1 to kMax - 1
    for (int x = 0; x < 4; x++) EXPECT_EQ(img.getPixel(x, 1).r, 1.0) << x;
    img.moveTo(kMax, 0);
    // Twice kMax is 4294967294, which is -2 in 32 bits. The line is so long that it stays in row 3
    // over the few columns next to its end, so (0, 3) is lit and (0, 0) is not.
    img.lineTo(kMax, 3, Color(0.0, 0.0, 1.0, 1.0)); // to (-2, 3) after the wrap
    EXPECT_EQ(img.getPixel(0, 3).b, 1.0);
    EXPECT_EQ(img.getPixel(0, 0).b, 0.0);
}

TEST(Image, PerlinNoiseFollowsItsSeed) {
    Image a(6, 4, 1), b(6, 4, 1);
    a.perlinNoise(77, false);
    // Reseeding and drawing from the C library's generator between the two calls shows that the
    // noise does not depend on its state.
    std::srand(5);
    for (int i = 0; i < 100; i++) std::rand();
    b.perlinNoise(77, false);
    EXPECT_EQ(bytesOf(a), bytesOf(b));
    // With false as the second argument alpha stays 255; with true, as below, it takes the noise
    // value like the colours.
    for (unsigned i = 0; i < 6 * 4; i++) EXPECT_EQ(std::uint8_t(a.getPixels()[i * 4 + 3]), 255);

    // Column c and memory row r sample (0.9f / w) c + 0.1 and the whole number r w / h.
    Image noise(3, 2, 1);
    noise.perlinNoise(9, true);
    auto perlin = std::make_unique<Perlin>(12, 33, 1, 9);
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) {
            // The factor is a float widened to double; a plain 0.9 would sample a slightly
            // different place and could change the packed value. r * 3 / 2 is an integer division
            // that gives 0 and 1 for the two rows.
            double g = std::fabs(1 / perlin->Get(double(0.9f) / 3 * c + 0.1, double(r * 3 / 2)));
            EXPECT_EQ(noise.getPixel(c, r).getUint(), Color(g, g, g, g).getUint()) << c << "," << r;
        }
}

TEST(Image, ChannelArithmeticOnUnsignedBytes) {
    // Every byte value in the red channel, the rest fixed.
    Image img(256, 1, 1);
    // A Color made from integers takes byte values from 0 to 255, one made from doubles takes 0 to
    // 1, so the type of the arguments matters here.
    for (int v = 0; v < 256; v++) img.setPixel(v, 0, Color(v, 10, 200, 100));
    Bytes original = bytesOf(img);
    img.multiply(1, true, false);
    EXPECT_EQ(bytesOf(img), original);

    struct Case {
        const char* op;
        double amount;
        bool color, alpha;
        // Results are cut to whole numbers and held within 0 to 255: 201 * 0.5 gives 100, and 200
        // * 2 gives 255. Darken and lighten shift by the amount times 255, so 0.5 is a step of
        // 127: 200 becomes 73, 10 becomes 137, and 100 ends at 0.
        int in, out;
    } cases[] = {
        {"multiply", 2, true, false, 200, 255},  {"multiply", 0.5, true, false, 201, 100},
        {"multiply", -1, true, false, 200, 0},   {"darken", 0.5, true, false, 100, 0},
        {"darken", 0.5, true, false, 200, 73},   {"lighten", 0.5, true, false, 200, 255},
        {"lighten", 0.5, true, false, 10, 137},  {"multiply", 2, false, true, 100, 200},
        {"darken", 0.5, false, false, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.op << " " << c.amount << " on " << c.in);
        Image px(1, 1, 1);
        px.setPixel(0, 0, Color(c.in, c.in, c.in, c.in));
        std::string op = c.op;
        if (op == "multiply") px.multiply(c.amount, c.color, c.alpha);
        if (op == "darken") px.darken(c.amount, c.color, c.alpha);
        if (op == "lighten") px.lighten(c.amount, c.color, c.alpha);
        Bytes got = bytesOf(px);
        EXPECT_EQ(got[0], c.color ? c.out : c.in);
        EXPECT_EQ(got[2], c.color ? c.out : c.in);
        EXPECT_EQ(got[3], c.alpha ? c.out : c.in);
    }

    // On an RGB image the alpha selection has no channel to touch.
    Image rgb(2, 1, 0);
    rgb.lighten(1, false, true);
    EXPECT_EQ(bytesOf(rgb), Bytes(6, 0));
}

namespace {

// The blur written the slow way: every window summed afresh.
Bytes referenceBlur(Image& img, int radius, bool horizontal) {
    int w = img.getWidth(), h = img.getHeight();
    // Sums are taken from this copy, so values already blurred do not feed into later ones. The
    // indexing expects 4 bytes a pixel.
    Bytes in = bytesOf(img), out(in.size());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 4; c++) {
                int sum = 0, n = 0;
                for (int d = -radius; d <= radius; d++) {
                    int xx = horizontal ? x + d : x, yy = horizontal ? y : y + d;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    sum += in[(yy * w + xx) * 4 + c];
                    n++;
                }
                // n is at least 1, since d = 0 is inside the image, and the division drops the
                // remainder.
                out[(y * w + x) * 4 + c] = std::uint8_t(sum / n);
            }
    return out;
}

} // namespace

TEST(Image, BoxBlursAverageTheNeighboursInsideTheImage) {
    Image row(3, 1, 1);
    // The reds are 0, 90 and 180. With radius 1 the ends average two pixels, (0 + 90) / 2 = 45 and
    // (90 + 180) / 2 = 135, and the middle all three, 270 / 3 = 90.
    for (int x = 0; x < 3; x++) row.setPixel(x, 0, Color(x * 90, 0, 0, 255));
    row.fastBlurHor(1);
    EXPECT_EQ(row.getPixel(0, 0).getUint() & 0xff, 45u);
    EXPECT_EQ(row.getPixel(1, 0).getUint() & 0xff, 90u);
    EXPECT_EQ(row.getPixel(2, 0).getUint() & 0xff, 135u);

    Image column(1, 3, 1);
    for (int y = 0; y < 3; y++) column.setPixel(0, y, Color(y * 90, 0, 0, 255));
    column.fastBlurVert(1);
    EXPECT_EQ(column.getPixel(0, 0).getUint() & 0xff, 45u);
    EXPECT_EQ(column.getPixel(0, 2).getUint() & 0xff, 135u);

    Image noisy(7, 5, 1);
    std::srand(3);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            noisy.setPixel(
                x, y,
                Color(std::rand() % 256, std::rand() % 256, std::rand() % 256, std::rand() % 256));
    for (int radius : {1, 2, 5, 100, INT_MAX})
        for (bool horizontal : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "radius " << radius << (horizontal ? " hor" : " vert"));
            Image img(&noisy);
            // A radius of 100 already covers the 7 x 5 picture from every pixel, so larger ones
            // give the same result. The cap also keeps the reference loop from counting up to
            // INT_MAX, where d <= radius would hold for every int.
            Bytes expected = referenceBlur(img, std::min(radius, 100), horizontal);
            horizontal ? img.fastBlurHor(radius) : img.fastBlurVert(radius);
            EXPECT_EQ(bytesOf(img), expected);
        }

    // fastBlur must equal the horizontal pass followed by the vertical one; each pass drops
    // remainders, so the order can matter.
    Image both(&noisy);
    Image steps(&noisy);
    both.fastBlur(2);
    steps.fastBlurHor(2);
    steps.fastBlurVert(2);
    EXPECT_EQ(bytesOf(both), bytesOf(steps));
}

TEST(Image, ARadiusOfZeroOrLessChangesNothing) {
    Image img(4, 4, 1);
    img.perlinNoise(1, true);
    Bytes before = bytesOf(img);
    // INT_MIN is in the list because it has no positive counterpart in an int.
    for (int radius : {0, -1, -3, INT_MIN}) {
        img.fastBlur(radius);
        img.fastBlurHor(radius);
        img.fastBlurVert(radius);
    }
    EXPECT_EQ(bytesOf(img), before);
}

TEST(Image, SwapExchangesTwoIntegers) {
    Image img;
    int a = 1, b = 2;
    img.swap(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // With a null pointer the other integer stays as it was.
    img.swap(&a, nullptr);
    EXPECT_EQ(a, 2);
}

// PNG fixtures for tests, made and read with libpng directly (never through the engine):
// writePng encodes any colour type and bit depth from raw rows, readPng decodes a file
// without transforms so a test sees exactly what was stored. libpng stays in the .cpp.
//
//   zv_add_test(test_x SOURCES ... Support/PngSupport.cpp LIBS ... zv::png)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvtest {

// PNG colour types, as in the file header.
enum { PNG_GREY = 0, PNG_RGB = 2, PNG_PALETTE = 3, PNG_GREY_ALPHA = 4, PNG_RGBA = 6 };

struct PngFixture {
    unsigned width = 0;
    unsigned height = 0;
    int colorType = PNG_RGBA;
    int bitDepth = 8;
    bool interlaced = false;                // Adam7
    std::vector<std::uint8_t> rows;         // raw rows as stored, top row first, no filter byte
    std::vector<std::uint8_t> palette;      // r, g, b per entry (palette images)
    std::vector<std::uint8_t> paletteAlpha; // tRNS of a palette image: one alpha per entry
    std::vector<std::uint16_t> keyColor;    // tRNS of a grey (1 value) or RGB (3) image
};

// The file's bytes; empty when libpng refuses the fixture or `rows` has the wrong length.
std::string writePng(const PngFixture& fixture);

struct PngImage {
    bool ok = false;
    unsigned width = 0;
    unsigned height = 0;
    int colorType = -1;
    int bitDepth = 0;
    int interlace = -1;             // 0 none, 1 Adam7
    std::vector<std::uint8_t> rows; // raw decoded rows, top row first
};

// Decodes a file from the disk with no transforms.
PngImage readPng(const std::string& path);

// Changes nothing but the byte at `offset` (xor 0xff): for damaged-file tables.
std::string flipByte(std::string bytes, size_t offset);
// Offset of the first chunk of that type (its length field), npos when there is none.
size_t findChunk(const std::string& png, const char type[4]);
// Rewrites a chunk's CRC after its data was edited in place.
void fixChunkCrc(std::string& png, size_t chunkOffset);

} // namespace zvtest

// PNG fixtures through libpng's own writer and reader, independent of the engine's loader.
#include "Support/PngSupport.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>

namespace zvtest {

namespace {

// Turns raw rows into PNG bytes in memory, reads PNG files back as stored, and edits encoded
// bytes. Both libpng directions share one error scheme: quietError jumps back to the setjmp in
// encode or decode, which cleans up and returns false, and writePng or readPng turns that into an
// empty string or an image with ok false. For edits inside a chunk, findChunk gives the offset
// that fixChunkCrc needs to make the checksum match again.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
void noFlush(png_structp) {}

// Plain locals only between setjmp and the end: libpng leaves through longjmp.
bool encode(const PngFixture& f, std::string* out) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Assigned after setjmp and read again after a longjmp, so the pointer itself has to be
    // volatile to have a defined value in the cleanup. Starting at null makes delete[] harmless
    // when the error comes earlier.
    png_bytep* volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        delete[] rows;
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, noFlush);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (!f.palette.empty()) {
        int n = static_cast<int>(f.palette.size() / 3);
        for (int i = 0; i < n && i < 256; i++)
            palette[i] = {f.palette[i * 3], f.palette[i * 3 + 1], f.palette[i * 3 + 2]};
        png_set_PLTE(png, info, palette, n);
    }
    if (!f.paletteAlpha.empty())
        png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()),
                     nullptr);
    if (!f.keyColor.empty()) {
        png_color_16 key = {};
        if (f.keyColor.size() == 1) key.gray = f.keyColor[0];
        else key.red = f.keyColor[0], key.green = f.keyColor[1], key.blue = f.keyColor[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);

    size_t rowBytes = png_get_rowbytes(png, info);
    // A 3 by 2 RGBA image at 8 bits needs 12 * 2 = 24 bytes. A mismatch jumps to the cleanup above
    // before any row pointer is built on a short vector.
    if (f.rows.size() != rowBytes * f.height) png_error(png, "fixture rows have the wrong length");
    rows = new png_bytep[f.height];
    for (unsigned y = 0; y < f.height; y++)
        rows[y] = const_cast<png_bytep>(f.rows.data()) + y * rowBytes;
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    delete[] rows;
    png_destroy_write_struct(&png, &info);
    return true;
}

bool decode(FILE* fp, PngImage* out) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    png_uint_32 w, h;
    int depth, type, interlace;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    out->rows.assign(rowBytes * h, 0);
    rows = new png_bytep[h];
    for (png_uint_32 y = 0; y < h; y++) rows[y] = out->rows.data() + y * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    // These fields are set only after a complete read. After a failure `rows` may already hold
    // partial data, so ok has to be checked first.
    out->width = w;
    out->height = h;
    out->bitDepth = depth;
    out->colorType = type;
    out->interlace = interlace;
    return true;
}

} // namespace

std::string writePng(const PngFixture& fixture) {
    std::string out;
    return encode(fixture, &out) ? out : std::string();
}

PngImage readPng(const std::string& path) {
    PngImage image;
    if (FILE* fp = std::fopen(path.c_str(), "rb")) {
        image.ok = decode(fp, &image);
        std::fclose(fp);
    }
    return image;
}

std::string flipByte(std::string bytes, size_t offset) {
    if (offset < bytes.size()) bytes[offset] = static_cast<char>(bytes[offset] ^ 0xff);
    return bytes;
}

namespace {
// Going through uint8_t stops bytes of 0x80 and up from sign-extending into the higher ones. Bytes
// 00 00 01 02 give 258.
std::uint32_t be32(const std::string& s, size_t at) {
    return (std::uint32_t(std::uint8_t(s[at])) << 24) |
           (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}
} // namespace

size_t findChunk(const std::string& png, const char type[4]) {
    for (size_t at = 8; at + 12 <= png.size();) {
        if (png.compare(at + 4, 4, type, 4) == 0) return at;
        std::uint32_t length = be32(png, at);
        // Stops at an impossible length before the 32-bit sum 12 + length can wrap to a zero step
        // and loop forever. An IHDR at 8 with length 13 steps on to 8 + 25 = 33.
        if (length > png.size()) break;
        at += 12 + length;
    }
    return std::string::npos;
}

void fixChunkCrc(std::string& png, size_t chunkOffset) {
    std::uint32_t length = be32(png, chunkOffset);
    // The checksum covers the type and the data but not the length field, hence the 4 added to
    // both start and size. For an IHDR at 8 with length 13 it spans bytes 12 to 28 and is stored
    // big-endian at 29 to 32.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + chunkOffset + 4), length + 4);
    for (int i = 0; i < 4; i++)
        png[chunkOffset + 8 + length + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xff);
}

} // namespace zvtest

// BinaryReader: bounded little-endian reads over the file layer.
#include "foundation/ZvBinaryReader.h"

#include "foundation/OSBasics.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Zivuvuri {

namespace {

uint32_t littleU32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

Number littleF32(const unsigned char* b) {
    uint32_t bits = littleU32(b);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

Number littleF64(const unsigned char* b) {
    uint64_t bits = uint64_t(littleU32(b)) | uint64_t(littleU32(b + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Reads `count` fields of `width` bytes in as few reads as a small buffer allows: a record of
// a dozen floats is one read of the file, not twelve.
template <size_t width, typename Decode>
bool readFields(BinaryReader& in, Number* values, int count, Decode decode) {
    unsigned char block[32 * width];
    for (int done = 0; done < count;) {
        int n = std::min(count - done, 32);
        if (!in.readBytes(block, size_t(n) * width)) return false;
        for (int i = 0; i < n; i++) values[done + i] = decode(block + size_t(i) * width);
        done += n;
    }
    return true;
}

} // namespace

BinaryReader::BinaryReader(OSFILE* file) : file(file) { remeasure(); }

void BinaryReader::remeasure() {
    left = kUnknown;
    long pos = OSBasics::tell(file);
    if (pos < 0 || OSBasics::seek(file, 0, SEEK_END) != 0) return;
    long end = OSBasics::tell(file);
    OSBasics::seek(file, pos, SEEK_SET);
    if (end < 0) return;
    // A disk file can be positioned past its end: nothing is left there.
    left = end >= pos ? static_cast<uint64_t>(end - pos) : 0;
}

bool BinaryReader::readBytes(void* buffer, size_t bytes) {
    if (bytes == 0) return true;
    if (!holds(bytes) || OSBasics::read(buffer, bytes, 1, file) != 1) return false;
    if (left != kUnknown) left -= bytes;
    return true;
}

bool BinaryReader::readU8(uint8_t& value) { return readBytes(&value, 1); }

bool BinaryReader::readU32(uint32_t& value) {
    unsigned char b[4];
    if (!readBytes(b, sizeof b)) return false;
    value = littleU32(b);
    return true;
}

bool BinaryReader::readF32(Number& value) {
    unsigned char b[4];
    if (!readBytes(b, sizeof b)) return false;
    value = littleF32(b);
    return true;
}

bool BinaryReader::readF64(Number& value) {
    unsigned char b[8];
    if (!readBytes(b, sizeof b)) return false;
    value = littleF64(b);
    return true;
}

bool BinaryReader::readF32s(Number* values, int count) {
    return readFields<4>(*this, values, count, littleF32);
}

bool BinaryReader::readF64s(Number* values, int count) {
    return readFields<8>(*this, values, count, littleF64);
}

bool BinaryReader::readString(String& value) {
    uint32_t count;
    if (!readU32(count) || !holds(count)) return false;
    // In slices, so a file whose length cannot be told allocates no more than it delivers.
    std::string text;
    char slice[4096];
    for (uint32_t done = 0; done < count;) {
        size_t n = std::min<size_t>(sizeof slice, count - done);
        if (!readBytes(slice, n)) return false;
        text.append(slice, n);
        done += static_cast<uint32_t>(n);
    }
    value = String(text.c_str()); // up to the first zero byte
    return true;
}

} // namespace Zivuvuri

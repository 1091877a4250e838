// BinaryReader: bounded little-endian reads over the file layer.
#include "ZvBinaryReader.h"

#include "OSBasics.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Zivuvuri {

namespace {

uint32_t littleU32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace

BinaryReader::BinaryReader(OSFILE* file) : file(file) {
    remeasure();
}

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

bool BinaryReader::readU8(uint8_t& value) {
    return readBytes(&value, 1);
}

bool BinaryReader::readU32(uint32_t& value) {
    unsigned char b[4];
    if (!readBytes(b, sizeof b)) return false;
    value = littleU32(b);
    return true;
}

bool BinaryReader::readF32(Number& value) {
    uint32_t bits;
    if (!readU32(bits)) return false;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    value = f;
    return true;
}

bool BinaryReader::readF64(Number& value) {
    unsigned char b[8];
    if (!readBytes(b, sizeof b)) return false;
    uint64_t bits = uint64_t(littleU32(b)) | uint64_t(littleU32(b + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    value = d;
    return true;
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
    value = String(text.c_str());  // up to the first zero byte
    return true;
}

} // namespace Zivuvuri

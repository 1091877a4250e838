// zvtest::ByteWriter: little-endian fixture bytes built field by field, for tests of the
// engine's binary file formats (skeleton, animation and scene files). Header-only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace zvtest {

struct ByteWriter {
    std::string s;

    ByteWriter& u8(uint8_t v) {
        s += static_cast<char>(v);
        return *this;
    }
    ByteWriter& u32(uint32_t v) {
        for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return *this;
    }
    ByteWriter& f32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    ByteWriter& f64(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
    }
    // A u32 byte count, then the bytes (zero bytes included).
    ByteWriter& str(const std::string& text) {
        u32(static_cast<uint32_t>(text.size()));
        s += text;
        return *this;
    }
    ByteWriter& raw(const std::string& bytes) {
        s += bytes;
        return *this;
    }
};

} // namespace zvtest

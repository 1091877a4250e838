// BinaryReader: little-endian fields read from an open OSFILE by the loaders of the mesh,
// skeleton, animation and scene files, which keeps track of the bytes the file still holds so
// that no count from a file is believed before the bytes behind it exist, and of why a read
// failed, for the loader's one log line. Borrows the file.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"

#include <cstdint>

class OSFILE;

namespace Zivuvuri {

class BinaryReader {
public:
    // Measures what the file holds from its position to its end.
    explicit BinaryReader(OSFILE* file);

    // False when the file cannot hold `bytes` more. A file whose length cannot be told holds
    // anything, and then the reads alone decide.
    bool holds(uint64_t bytes) const { return left == kUnknown || bytes <= left; }
    // Each false when the file ends inside the field (the value is then left as it was).
    bool readU8(uint8_t& value);
    bool readU32(uint32_t& value);
    bool readF32(Number& value);
    bool readF64(Number& value);
    // `count` fields in a row into `values`; false when the file ends inside any of them.
    bool readF32s(Number* values, int count);
    bool readF64s(Number* values, int count);
    bool readBytes(void* buffer, size_t bytes);
    // A u32 byte count, then that many bytes, cut at the first zero byte; read whole however
    // long (a count the file cannot hold is false before anything is allocated for it).
    bool readString(String& value);
    // Measures again from the file's position, after someone else read from the file.
    void remeasure();
    // Whether the file's length could be told, so that holds() bounds what may come.
    bool knowsLength() const { return left != kUnknown; }

    // Keeps `reason` (a literal) as why the file could not be read, and returns false, so a
    // reader of records can end with `return in.fail("...")`.
    bool fail(const char* reason) {
        why = reason;
        return false;
    }
    // The reason last given to fail; null while none was.
    const char* failure() const { return why; }

    OSFILE* getFile() const { return file; }

private:
    static constexpr uint64_t kUnknown = ~uint64_t(0);
    OSFILE* file;
    uint64_t left = kUnknown;
    const char* why = nullptr; // a literal, never freed
};

} // namespace Zivuvuri

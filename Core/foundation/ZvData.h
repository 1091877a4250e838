// Data: a byte buffer that loads and saves whole files through the file layer and converts
// to and from String. Owns its bytes (C allocator); never holds a file open.
#pragma once

#include "foundation/ZvString.h"

namespace Zivuvuri {

class Data {
public:
    Data() = default;
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    // Reads the whole file (archives first, then the disk). When it cannot be opened, its
    // length cannot be told or memory runs out, the buffer stays as it was; otherwise it
    // holds exactly the bytes read.
    void loadFromFile(const String& path);
    // Writes the bytes to a disk file, replacing it only once they are all written; false
    // (and the old file untouched) when that fails.
    bool saveToFile(const String& path);

    // The bytes as text, up to the first zero byte; empty for an unknown encoding.
    String getAsString(int encoding) const;
    // Replaces the bytes with the text's bytes in that encoding (none for an unknown one).
    void setFromString(const String& text, int encoding);

    // Null when there are no bytes.
    char* getData() const { return data; }
    int getDataSize() const { return dataSize; }

    int dataSize = 0;
    char* data = nullptr; // owned, malloc'd
};

} // namespace Zivuvuri

// Data over the file layer. Lengths are taken by seek/tell as the engine's other loaders do;
// a failed step leaves the old bytes, so no size ever counts bytes that are not there.
#include "foundation/ZvData.h"

#include "foundation/OSBasics.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Zivuvuri {

// Holds one malloc'd block and its length, replaced together. loadFromFile fills a new block
// before it frees the old one, while setFromString frees first and so ends empty when it cannot
// finish. saveToFile and getAsString leave the pair untouched and treat a null block or a size of
// zero or less as no bytes.
Data::~Data() { std::free(data); }

void Data::loadFromFile(const String& path) {
    // The deleter closes the file on every return path below.
    std::unique_ptr<OSFILE, int (*)(OSFILE*)> file(OSBasics::open(path, "rb"), OSBasics::close);
    if (!file) return;
    if (OSBasics::seek(file.get(), 0, SEEK_END) != 0) return;
    long length = OSBasics::tell(file.get());
    // dataSize is an int, so a longer file is refused. The seek back matters because measuring
    // left the position at the end.
    if (length < 0 || length > 0x7fffffffL || OSBasics::seek(file.get(), 0, SEEK_SET) != 0) return;

    char* bytes = nullptr;
    size_t got = 0;
    if (length > 0) {
        bytes = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
        if (!bytes) return;
        got = OSBasics::read(bytes, 1, static_cast<size_t>(length), file.get());
    }
    // Nothing can fail from here on, so the old block may go. After a short read only the bytes
    // received count: 7 of 10 gives a dataSize of 7.
    std::free(data);
    data = bytes;
    dataSize = static_cast<int>(got);
    if (dataSize == 0) {
        std::free(data);
        data = nullptr;
    }
}

bool Data::saveToFile(const String& path) {
    return OSBasics::replaceFile(path, [this](FILE* f) {
        if (dataSize <= 0 || !data) return true;
        return std::fwrite(data, 1, static_cast<size_t>(dataSize), f) ==
               static_cast<size_t>(dataSize);
    });
}

String Data::getAsString(int encoding) const {
    // One extra zeroed byte ends the text: 5 bytes are copied into an array of 6.
    std::unique_ptr<char[]> text(new char[static_cast<size_t>(dataSize > 0 ? dataSize : 0) + 1]());
    if (data && dataSize > 0) std::memcpy(text.get(), data, static_cast<size_t>(dataSize));
    String out;
    out.setDataWithEncoding(text.get(), encoding);
    return out;
}

void Data::setFromString(const String& text, int encoding) {
    std::free(data);
    data = nullptr;
    dataSize = 0;
    const char* bytes = text.getDataWithEncoding(encoding);
    size_t size = text.getDataSizeWithEncoding(encoding);
    if (!bytes || size == 0) return;
    data = static_cast<char*>(std::malloc(size));
    if (!data) return;
    std::memcpy(data, bytes, size);
    dataSize = static_cast<int>(size);
}

} // namespace Zivuvuri

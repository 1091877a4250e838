// Ogg Vorbis fixtures through the tools' encoder, and the reference decode through vorbisfile.
#include "Support/OggSupport.h"

#include "oggencode.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>

namespace zvtest {

namespace {

// Builds a tone file, breaks one page of it on purpose and decodes such bytes again from memory.
// damageOggPage finds its page through oggPageOffsets, and its result can go straight to
// decodeOggStoppingAtFaults. That decoder hands vorbisfile three callbacks sharing one Memory, a
// borrowed string plus a read position, so the string must outlive the decode.
struct Memory {
    const std::string* bytes;
    size_t at;
};

size_t memRead(void* ptr, size_t size, size_t count, void* source) {
    Memory* m = static_cast<Memory*>(source);
    size_t n = std::min(size * count, m->bytes->size() - m->at);
    std::memcpy(ptr, m->bytes->data() + m->at, n);
    m->at += n;
    return n / size;
}

int memSeek(void* source, ogg_int64_t offset, int whence) {
    Memory* m = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(m->at)
                                            : ogg_int64_t(m->bytes->size());
    ogg_int64_t to = base + offset;
    // Staying within 0 to size keeps memRead's unsigned size minus `at` from wrapping. The size
    // itself is allowed, and a read there returns 0.
    if (to < 0 || to > ogg_int64_t(m->bytes->size())) return -1;
    m->at = size_t(to);
    return 0;
}

long memTell(void* source) { return long(static_cast<Memory*>(source)->at); }

} // namespace

std::string encodeOggTone(int channels, long frames, long rate) {
    // A page every 4 chunks (4096 frames), so a damaged page loses only a little of the stream.
    return oggencode::encode(
        channels, rate, frames,
        [rate](long frame, int) {
            return float(0.5 * std::sin(2 * M_PI * 440.0 * double(frame) / double(rate)));
        },
        4);
}

std::vector<size_t> oggPageOffsets(const std::string& file) {
    std::vector<size_t> pages;
    for (size_t at = file.find("OggS"); at != std::string::npos; at = file.find("OggS", at + 4))
        pages.push_back(at);
    return pages;
}

std::string damageOggPage(const std::string& file, size_t page) {
    std::vector<size_t> pages = oggPageOffsets(file);
    std::string damaged = file;
    if (page >= pages.size()) return damaged;
    size_t end = page + 1 < pages.size() ? pages[page + 1] : file.size();
    // Well inside the body: past the 27-byte header and its segment table.
    size_t from = pages[page] + (end - pages[page]) / 2;
    // With pages at 100 and 500, damaging the first inverts bytes 300 to 307; the `end` bound
    // keeps the damage out of the next page.
    for (size_t i = from; i < std::min(from + 8, end); ++i) damaged[i] = char(~damaged[i]);
    return damaged;
}

long decodeOggStoppingAtFaults(const std::string& file) {
    Memory m{&file, 0};
    OggVorbis_File vf;
    ov_callbacks cb = {memRead, memSeek, nullptr, memTell};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) < 0) return -1;
    // Counts bytes, not samples or frames: a stereo frame of 16-bit samples adds 4.
    long total = 0;
    char block[32768];
    int bitstream = 0;
    for (long got; (got = ov_read(&vf, block, sizeof block, 0, 2, 1, &bitstream)) > 0;)
        total += got;
    ov_clear(&vf);
    return total;
}

} // namespace zvtest

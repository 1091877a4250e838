// Ogg Vorbis fixtures through libvorbisenc, and the reference decode through vorbisfile.
#include "Support/OggSupport.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>

namespace zvtest {

namespace {

void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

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
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->at) : ogg_int64_t(m->bytes->size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(m->bytes->size())) return -1;
    m->at = size_t(to);
    return 0;
}

long memTell(void* source) { return long(static_cast<Memory*>(source)->at); }

} // namespace

std::string encodeOggTone(int channels, long frames, long rate) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // The headers end a page of their own, so the audio starts on a fresh one.
    while (ogg_stream_flush(&os, &page)) appendPage(out, page);

    auto drain = [&]() {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) appendPage(out, page);
            }
        }
    };
    const long chunk = 1024;
    for (long done = 0; done < frames; done += chunk) {
        long n = std::min(chunk, frames - done);
        float** buffer = vorbis_analysis_buffer(&vd, int(n));
        for (long i = 0; i < n; ++i) {
            float v = float(0.5 * std::sin(2 * M_PI * 440.0 * double(done + i) / double(rate)));
            for (int c = 0; c < channels; ++c) buffer[c][i] = v;
        }
        vorbis_analysis_wrote(&vd, int(n));
        drain();
        // A page every 4096 frames, so a damaged page loses only a little of the stream.
        if ((done / chunk) % 4 == 3)
            while (ogg_stream_flush(&os, &page)) appendPage(out, page);
    }
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page)) appendPage(out, page);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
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
    for (size_t i = from; i < std::min(from + 8, end); ++i) damaged[i] = char(~damaged[i]);
    return damaged;
}

long decodeOggStoppingAtFaults(const std::string& file) {
    Memory m{&file, 0};
    OggVorbis_File vf;
    ov_callbacks cb = {memRead, memSeek, nullptr, memTell};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) < 0) return -1;
    long total = 0;
    char block[32768];
    int bitstream = 0;
    for (long got; (got = ov_read(&vf, block, sizeof block, 0, 2, 1, &bitstream)) > 0;) total += got;
    ov_clear(&vf);
    return total;
}

} // namespace zvtest

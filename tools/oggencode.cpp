// oggencode: the analysis loop of libvorbisenc, its packets paged by libogg.
#include "oggencode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace oggencode {

// Builds the whole stream in memory, asking `sample` for each frame in order and, within it, each
// channel. When the encoder refuses the channels or rate, the result is empty and `sample` is
// never called.
std::string encode(int channels, long rate, long frames,
                   const std::function<float(long frame, int channel)>& sample, int pageChunks) {
    std::string out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_page page;
    // The page only points into the stream's own memory, so its bytes are copied before the next
    // libogg call can replace them.
    auto appendPage = [&]() {
        out.append(reinterpret_cast<const char*>(page.header),
                   static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
    // Decoders expect the three headers in this order, ahead of any audio.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    // The headers end a page of their own, so the audio starts on a fresh one.
    while (ogg_stream_flush(&stream, &page)) appendPage();

    // Empties the encoder of each block it has ready. It has to run after every write, the closing
    // one included.
    auto drain = [&]() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) appendPage();
            }
        }
    };
    constexpr long Chunk = 1024;
    for (long at = 0; at < frames; at += Chunk) {
        const long n = std::min(Chunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = sample(at + i, c);
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
        // With pageChunks 4, a page is forced out after chunks 3, 7, 11 and so on; with 0, libogg
        // alone decides the page ends until the last flush.
        if (pageChunks > 0 && (at / Chunk) % pageChunks == pageChunks - 1)
            while (ogg_stream_flush(&stream, &page)) appendPage();
    }
    // Without this the encoder would hold back its last samples and no packet would be marked as
    // the last.
    vorbis_analysis_wrote(&dsp, 0); // the end of the stream
    drain();
    while (ogg_stream_flush(&stream, &page)) appendPage();

    // Cleared in reverse order of setup, because the block refers to the dsp state and that to the
    // info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace oggencode

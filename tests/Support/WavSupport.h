// WAVE files for sound tests: fixtures written byte by byte (so a test shows exactly which
// chunk or field it bends), a reader for what OpenAL Soft's wave writer recorded, and the
// levels measured on it. Header-only; no engine code involved.
#pragma once

#include "Support/TestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zvtest {

inline std::string le16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string le32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char((v >> 24) & 0xFF)};
}

// A chunk whose size field says `declared` (the body's length when negative); a pad byte
// follows an odd body, as the format wants.
inline std::string wavChunk(const std::string& id, const std::string& body,
                            long long declared = -1) {
    uint32_t size = declared < 0 ? uint32_t(body.size()) : uint32_t(declared);
    std::string c = id + le32(size) + body;
    if (body.size() % 2) c += '\0';
    return c;
}

// The 16 bytes every "fmt " chunk starts with; block align and byte rate from the rest.
inline std::string fmtFields(unsigned format, unsigned channels, uint32_t rate, unsigned bits) {
    unsigned align = channels * ((bits + 7) / 8);
    return le16(format) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) +
           le16(bits);
}

// The 40-byte extensible form; `pcm` chooses the PCM subformat, else IEEE float.
inline std::string fmtExtensible(unsigned channels, uint32_t rate, unsigned bits, bool pcm) {
    const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    std::string guid = le16(pcm ? 1 : 3) + std::string(reinterpret_cast<const char*>(tail), 14);
    return fmtFields(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) +
           le32(channels == 2 ? 3 : 4) + guid;
}

// "RIFF", the RIFF size, "WAVE" and the chunks; either magic can be replaced.
inline std::string riffFile(const std::string& chunks, const std::string& riff = "RIFF",
                            const std::string& form = "WAVE") {
    return riff + le32(uint32_t(4 + chunks.size())) + form + chunks;
}

// The plain 44-byte-header file.
inline std::string canonicalWav(unsigned channels, uint32_t rate, unsigned bits,
                                const std::string& samples) {
    return riffFile(wavChunk("fmt ", fmtFields(1, channels, rate, bits)) +
                    wavChunk("data", samples));
}

// `n` bytes that differ from their neighbours, standing for samples.
inline std::string sampleBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 37 + 11) & 0xFF);
    return s;
}

// Little-endian 16-bit mono samples of a sine tone at `amplitude` of full scale.
inline std::string toneBytes(double seconds, double hz, double amplitude, uint32_t rate = 44100) {
    size_t frames = size_t(seconds * rate + 0.5);
    std::string s;
    s.reserve(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2 * M_PI * hz * double(i) / rate);
        s += le16(uint16_t(int16_t(std::lround(v * 32767))));
    }
    return s;
}

// An OpenAL Soft config that has the wave backend (chosen by ALSOFT_DRIVERS=wave, which wins
// over any config) record into `file`. int16: 16-bit PCM without dither (dither would scatter
// the zero crossings); otherwise the writer's own default of 32-bit float. `general`: more
// lines of the [general] section ("channels = mono\n" records what plays at its own level).
inline std::string waveBackendConfig(const std::string& file, bool int16 = true,
                                     const std::string& general = "") {
    std::string conf = "[general]\n";
    if (int16) conf += "sample-type = int16\ndither = false\n";
    return conf + general + "\n[wave]\nfile = " + file + "\n";
}

// What a 16-bit PCM WAVE file holds, chunk by chunk (extensible form included): the frames
// of each channel as fractions of full scale.
struct RecordedWav {
    bool ok = false;        // RIFF/WAVE, a 16-bit PCM "fmt " and a "data" chunk found
    unsigned formatTag = 0; // 1, or 0xFFFE for the extensible form
    unsigned fmtSize = 0;
    unsigned channels = 0;
    uint32_t rate = 0;
    unsigned bits = 0;
    uint32_t riffSize = 0;
    uint32_t dataSize = 0;                    // as the header says
    std::vector<std::vector<double>> channel; // [channel][frame]

    size_t frames() const { return channel.empty() ? 0 : channel[0].size(); }
};

inline RecordedWav readRecordedWav(const std::string& path) {
    RecordedWav w;
    const std::string b = fileBytes(path);
    auto u16 = [&](size_t at) {
        return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8;
    };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    w.riffSize = u32(4);
    bool fmt = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        uint32_t size = u32(at + 4);
        size_t body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            w.fmtSize = size;
            w.formatTag = u16(body);
            w.channels = u16(body + 2);
            w.rate = u32(body + 4);
            w.bits = u16(body + 14);
            fmt = true;
        } else if (id == "data") {
            w.dataSize = size;
            if (!fmt || w.bits != 16 || w.channels == 0) return w;
            // A file still being written says 0xFFFFFFFF: take what is there.
            size_t n = std::min<size_t>(size, b.size() - body) / (2 * w.channels);
            w.channel.assign(w.channels, std::vector<double>(n));
            for (size_t f = 0; f < n; ++f)
                for (unsigned c = 0; c < w.channels; ++c)
                    w.channel[c][f] = int16_t(u16(body + 2 * (f * w.channels + c))) / 32768.0;
            w.ok = true;
            return w;
        }
        at = body + size + (size & 1);
    }
    return w;
}

// Levels of one recorded channel.
struct Levels {
    double peak = 0;      // largest magnitude, as a fraction of full scale
    size_t firstLoud = 0; // first and last frame above the threshold (both 0 when none)
    size_t lastLoud = 0;
    double hz = 0;     // rising zero crossings per second between them
    bool loud = false; // some frame is above the threshold

    size_t loudFrames() const { return loud ? lastLoud - firstLoud + 1 : 0; }
};

inline Levels levelsOf(const std::vector<double>& s, uint32_t rate, double threshold = 0.01) {
    Levels l;
    bool& any = l.loud;
    for (size_t i = 0; i < s.size(); ++i) {
        double a = std::fabs(s[i]);
        if (a > l.peak) l.peak = a;
        if (a > threshold) {
            if (!any) l.firstLoud = i;
            l.lastLoud = i;
            any = true;
        }
    }
    if (!any) return l;
    // Whole periods between the first and the last rising zero crossing.
    size_t crossings = 0, first = 0, last = 0;
    for (size_t i = l.firstLoud + 1; i <= l.lastLoud; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (crossings++ == 0) first = i;
            last = i;
        }
    }
    if (crossings > 1) l.hz = double(crossings - 1) * rate / double(last - first);
    return l;
}

} // namespace zvtest

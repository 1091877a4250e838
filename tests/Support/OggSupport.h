// Ogg Vorbis fixtures for tests, encoded at test time by the encoder soundmaker uses (so no
// binary file is committed), the page layout of an encoded file for damaging one page on
// purpose, and a plain vorbisfile decode over memory as the reference the engine's loader is
// held to. libvorbis stays in the .cpp.
//
//   zv_add_test(test_x SOURCES ... Support/OggSupport.cpp LIBS ... zv_oggencode zv::vorbis)
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zvtest {

// A file of `frames` frames of a 440 Hz tone at half scale on every channel (VBR, quality
// 0.4); empty when the encoder refuses the settings.
std::string encodeOggTone(int channels, long frames, long rate = 44100);

// Byte offsets of the pages ("OggS" capture patterns) in encoding order.
std::vector<size_t> oggPageOffsets(const std::string& file);

// The file with a run of bytes inside page `page` inverted, so its checksum fails.
std::string damageOggPage(const std::string& file, size_t page);

// What vorbisfile itself decodes from the bytes as 16-bit little-endian samples, stopping at
// the end or at the first negative answer (a hole included); -1 when it refuses the stream.
long decodeOggStoppingAtFaults(const std::string& file);

} // namespace zvtest

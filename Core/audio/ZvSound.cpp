// Sound over OpenAL Soft and vorbisfile: the source set-up, the WAVE chunk reader, the Ogg
// decoder over the file layer and the OpenAL error texts. The only file that includes
// vorbisfile; every sample buffer here is freed before its loader returns.
#include "audio/ZvSound.h"

#include "foundation/OSBasics.h"
#include "foundation/ZvLogger.h"

// OpenAL
#include <AL/al.h>
#include <AL/alc.h>

// Ogg Vorbis
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Zivuvuri {

namespace {

// Both loaders gather samples in blocks of this size.
constexpr size_t kBlockBytes = 32768;

// OpenAL takes buffer sizes as ints, so no buffer may reach 2^31 bytes. This bound is a
// whole number of blocks and of frames of every format.
constexpr size_t kMaxSampleBytes = 0x7FFF0000u;

// vorbisfile reports a hole after a damaged or missing page and decodes on after it; a run
// this long means the stream is beyond repair.
constexpr int kMaxHolesInARow = 16;

// KSDATAFORMAT_SUBTYPE_PCM, the subformat of an extensible "fmt " chunk that holds PCM.
const unsigned char kPcmSubformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr unsigned kFormatPcm = 1;
constexpr unsigned kFormatExtensible = 0xFFFE;

struct FileCloser {
    void operator()(OSFILE* file) const { OSBasics::close(file); }
};
using FileHandle = std::unique_ptr<OSFILE, FileCloser>;

ALenum formatFor(int channels, int bps) {
    if (channels == 1) return bps == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bps == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

int frameBytes(ALenum format) {
    switch (format) {
    case AL_FORMAT_MONO8: return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8: return 2;
    default: return 4;
    }
}

const char* alErrorText(ALenum error) {
    switch (error) {
    case AL_INVALID_NAME: return "AL error: a bad name (ID) was passed to an OpenAL function";
    case AL_INVALID_ENUM: return "AL error: an invalid enum value was passed to an OpenAL function";
    case AL_INVALID_VALUE: return "AL error: an invalid value was passed to an OpenAL function";
    case AL_INVALID_OPERATION: return "AL error: the requested operation is not valid";
    case AL_OUT_OF_MEMORY:
        return "AL error: the requested operation resulted in OpenAL running out of memory";
    default: return "AL error: unknown error";
    }
}

// What the chunks of a WAVE file said, zero where they said nothing.
struct WavFormat {
    bool fmtSeen = false; // a "fmt " chunk came before the first "data"
    bool usable = false;  // that chunk describes 8- or 16-bit PCM of one or two channels
    bool dataSeen = false;
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;
    std::vector<char> samples;
};

// Walks the chunks of one open WAVE file, logging each fault through its sound.
class WavReader {
public:
    WavReader(OSFILE* file, Sound& sound, const String& fileName)
        : file(file), sound(sound), fileName(fileName) {}

    WavFormat read() {
        unsigned char magic[4];
        if (!readExactly(magic, 4)) return finish();
        if (std::memcmp(magic, "RIFF", 4) != 0)
            fault("LoadWav: Wrong wav file format. This file is not a .wav file (no RIFF magic): ");
        // The RIFF size says nothing the chunks do not: writers that stream leave it wrong.
        OSBasics::seek(file, 4, SEEK_CUR);
        if (!readExactly(magic, 4)) return finish();
        if (std::memcmp(magic, "WAVE", 4) != 0)
            fault(
                "LoadWav: Wrong wav file format. This file is not a .wav file (no WAVE format): ");

        while (!wav.dataSeen) {
            unsigned char header[8];
            size_t got = OSBasics::read(header, 1, 8, file);
            if (got == 0) break; // the file ends between chunks
            if (got < 8) {
                shortRead();
                break;
            }
            unsigned long size = Sound::readByte32(header + 4);
            if (std::memcmp(header, "fmt ", 4) == 0 && !wav.fmtSeen) {
                if (!readFmt(size)) break;
            } else if (std::memcmp(header, "data", 4) == 0) {
                readData(size);
            } else if (!skip(size + (size & 1))) {
                break; // a chunk that claims more than the file holds
            }
        }
        return finish();
    }

private:
    // The format fields, and the extensible subformat when there is one; the rest of the
    // chunk, with its pad byte, is skipped. False when the file ends inside the chunk.
    bool readFmt(unsigned long size) {
        wav.fmtSeen = true;
        if (size < 16) {
            sound.soundError(
                "Wrong wav file format. This file is not a .wav file ('fmt ' chunk too small, "
                "truncated file?): " +
                fileName);
            return skip(size + (size & 1));
        }
        unsigned char f[16];
        if (!readExactly(f, 16)) return false;
        unsigned format = Sound::readByte16(f);
        wav.channels = Sound::readByte16(f + 2);
        wav.rate = Sound::readByte32(f + 4);
        wav.bits = Sound::readByte16(f + 14);
        unsigned long consumed = 16;

        bool pcm = format == kFormatPcm;
        if (format == kFormatExtensible && size >= 40) {
            // cbSize, valid bits and channel mask, then the subformat
            unsigned char ext[24];
            if (!readExactly(ext, 24)) return false;
            consumed = 40;
            pcm = std::memcmp(ext + 8, kPcmSubformat, 16) == 0;
        }
        if (!skip(size - consumed + (size & 1))) return false;

        if (!pcm) {
            fault(
                "LoadWav: Wrong wav file format. This file is not a .wav file (audio format is not "
                "PCM): ");
        } else if ((wav.channels != 1 && wav.channels != 2) || (wav.bits != 8 && wav.bits != 16)) {
            // Wider samples or more channels would reach OpenAL as noise.
            sound.soundError("LoadWav: Unsupported sample format (" +
                             String::IntToString(int(wav.channels)) + " channels, " +
                             String::IntToString(int(wav.bits)) + " bits): " + fileName);
        } else {
            wav.usable = true;
        }
        return true;
    }

    // Gathers the chunk's bytes as far as the file holds them, growing with what arrives:
    // the size in the header is never trusted for an allocation.
    void readData(unsigned long size) {
        wav.dataSeen = true;
        if (!wav.fmtSeen)
            fault(
                "LoadWav: Wrong wav file format. This file is not a .wav file (no 'fmt ' "
                "subchunk): ");
        std::vector<char> block(kBlockBytes);
        size_t wanted = size;
        while (wav.samples.size() < wanted) {
            if (wav.samples.size() >= kMaxSampleBytes) {
                sound.soundError("LoadWav: " + fileName + " too long");
                break;
            }
            size_t ask = std::min(kBlockBytes, wanted - wav.samples.size());
            size_t got = OSBasics::read(block.data(), 1, ask, file);
            if (got == 0) break;
            wav.samples.insert(wav.samples.end(), block.data(), block.data() + got);
        }
    }

    bool skip(unsigned long bytes) {
        if (bytes == 0) return true;
        return OSBasics::seek(file, static_cast<long>(bytes), SEEK_CUR) == 0;
    }

    bool readExactly(unsigned char* out, size_t n) {
        if (OSBasics::read(out, n, 1, file) == 1) return true;
        shortRead();
        return false;
    }

    void shortRead() {
        if (shortReadLogged) return;
        shortReadLogged = true;
        sound.soundError("LoadWav: Cannot read wav file " + fileName);
    }

    void fault(const char* message) { sound.soundError(message + fileName); }

    WavFormat finish() {
        if (!wav.dataSeen)
            fault(
                "LoadWav: Wrong wav file format. This file is not a .wav file (no data "
                "subchunk): ");
        return std::move(wav);
    }

    OSFILE* file; // borrowed; closed by loadWAV
    Sound& sound;
    const String& fileName;
    WavFormat wav;
    bool shortReadLogged = false;
};

// The file layer under vorbisfile. Seek offsets are cut to 32 bits, as the file layer's
// callers always have; vorbisfile wants 0 or -1 back.
size_t oggRead(void* buffer, size_t size, size_t count, void* source) {
    return OSBasics::read(buffer, size, count, static_cast<OSFILE*>(source));
}

int oggSeek(void* source, ogg_int64_t offset, int origin) {
    long cut = static_cast<int32_t>(offset);
    return OSBasics::seek(static_cast<OSFILE*>(source), cut, origin) == 0 ? 0 : -1;
}

int oggClose(void* source) {
    OSBasics::close(static_cast<OSFILE*>(source));
    return 0;
}

long oggTell(void* source) { return OSBasics::tell(static_cast<OSFILE*>(source)); }

} // namespace

Sound::Sound(const String& fileName) {
    size_t dot = fileName.rfind(".");
    String extension = dot == String::npos ? String() : fileName.substr(dot + 1);
    unsigned int buffer = 0;
    if (extension == "wav" || extension == "WAV") {
        buffer = loadWAV(fileName);
    } else if (extension == "ogg" || extension == "OGG") {
        buffer = loadOGG(fileName);
    } else {
        soundError("Unknown sound file type: " + fileName);
    }
    attachBuffer(buffer);
}

Sound::Sound(const char* data, int size, int channels, int freq, int bps) {
    attachBuffer(loadBytes(data, size, freq, channels, bps));
}

Sound::~Sound() {
    Logger::log("destroying sound...\n");
    // A context that went took its names along; in a later one they may be another sound's.
    if (!inItsContext()) return;
    if (sourceId) alDeleteSources(1, &sourceId);
    // Only once no source holds it: OpenAL refuses to delete a buffer still attached.
    if (bufferId) alDeleteBuffers(1, &bufferId);
}

void Sound::attachBuffer(unsigned int buffer) {
    bufferId = buffer;
    sourceId = GenSource(buffer);
    setIsPositional(false);
}

void Sound::Play(bool loop) {
    if (!inItsContext()) return;
    alSourcei(sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(sourceId);
}

void Sound::Stop() {
    if (inItsContext()) alSourceStop(sourceId);
}

void Sound::setVolume(Number volume) {
    if (inItsContext()) alSourcef(sourceId, AL_GAIN, static_cast<ALfloat>(volume));
}

void Sound::setPitch(Number pitch) {
    if (inItsContext()) alSourcef(sourceId, AL_PITCH, static_cast<ALfloat>(pitch));
}

bool Sound::isPlaying() {
    if (!inItsContext()) return false;
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

int Sound::getOffset() {
    if (!inItsContext()) return 0;
    ALint offset = 0;
    alGetSourcei(sourceId, AL_SAMPLE_OFFSET, &offset);
    return offset;
}

void Sound::setOffset(int offset) {
    if (inItsContext()) alSourcei(sourceId, AL_SAMPLE_OFFSET, offset);
}

int Sound::getSampleLength() { return sampleLength; }

void Sound::setIsPositional(bool positional) {
    isPositional = positional;
    if (!inItsContext()) return;
    if (positional) {
        alSourcei(sourceId, AL_SOURCE_RELATIVE, AL_FALSE);
        return;
    }
    alSourcei(sourceId, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(sourceId, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(sourceId, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(sourceId, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
}

namespace {
void setSourceVector(ALuint source, ALenum param, const Vector3& v) {
    alSource3f(source, param, static_cast<ALfloat>(v.x), static_cast<ALfloat>(v.y),
               static_cast<ALfloat>(v.z));
}
} // namespace

void Sound::setSoundPosition(Vector3 position) {
    if (isPositional && inItsContext()) setSourceVector(sourceId, AL_POSITION, position);
}

void Sound::setSoundVelocity(Vector3 velocity) {
    if (isPositional && inItsContext()) setSourceVector(sourceId, AL_VELOCITY, velocity);
}

void Sound::setSoundDirection(Vector3 direction) {
    if (isPositional && inItsContext()) setSourceVector(sourceId, AL_DIRECTION, direction);
}

void Sound::setPositionalProperties(Number referenceDistance, Number maxDistance) {
    if (!inItsContext()) return;
    alSourcef(sourceId, AL_REFERENCE_DISTANCE, static_cast<ALfloat>(referenceDistance));
    alSourcef(sourceId, AL_MAX_DISTANCE, static_cast<ALfloat>(maxDistance));
}

unsigned int Sound::emptyBuffer() {
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    sampleLength = 0;
    return buffer;
}

void Sound::fillBuffer(unsigned int buffer, int format, const char* data, int size, int freq,
                       const char* failure) {
    alBufferData(buffer, format, data, size, freq);
    if (alGetError() != AL_NO_ERROR) soundError(failure);
}

unsigned int Sound::refuseBytes(int size) {
    Logger::log("SOUND ERROR: LoadBytes: %d bytes refused, %d at most\n", size, MaxSampleBytes);
    sampleLength = 0;
    return 0;
}

unsigned int Sound::loadBytes(const char* data, int size, int freq, int channels, int bps) {
    const ALenum format = formatFor(channels, bps);
    // OpenAL refuses the whole buffer for a trailing partial frame; only that frame goes.
    if (size > 0) size -= size % frameBytes(format);
    sampleLength = bps > 8 ? size / (bps / 8) : -1;

    // A fault left pending by an earlier call is not this buffer's.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) soundError("LoadBytes: Could not generate buffer");
    if (buffer == 0) soundError("LoadBytes: Could not generate buffer");
    fillBuffer(buffer, format, data, size, freq, "LoadBytes: Could not load buffer data");
    return buffer;
}

unsigned int Sound::loadWAV(const String& fileName) {
    alGetError();
    FileHandle file(OSBasics::open(fileName, "rb"));
    if (!file) {
        soundError("LoadWav: Could not load wav from " + fileName);
        return emptyBuffer();
    }
    WavFormat wav = WavReader(file.get(), *this, fileName).read();
    file.reset();
    if (!wav.usable || !wav.dataSeen) return emptyBuffer();
    return loadBytes(wav.samples.data(), static_cast<int>(wav.samples.size()),
                     static_cast<int>(wav.rate), static_cast<int>(wav.channels),
                     static_cast<int>(wav.bits));
}

unsigned int Sound::loadOGG(const String& fileName) {
    const unsigned int buffer = emptyBuffer();
    OSFILE* file = OSBasics::open(fileName, "rb");
    if (!file) {
        soundError("Error loading OGG file!\n");
        return buffer;
    }

    const ov_callbacks callbacks = {oggRead, oggSeek, oggClose, oggTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(file, &vf, nullptr, 0, callbacks) < 0) {
        // A refused stream is not closed by vorbisfile, and has no stream information.
        soundError("Error loading OGG file!\n");
        OSBasics::close(file);
        return buffer;
    }
    // From here on ov_clear closes the file.
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> decoder(&vf, ov_clear);

    const vorbis_info* info = ov_info(&vf, -1);
    const int channels = info ? info->channels : 0;
    const int rate = info ? static_cast<int>(info->rate) : 0;
    if (channels > 2) {
        // OpenAL would take them as stereo, too long and garbled.
        soundError("LoadOGG: Unsupported channel count " + String::IntToString(channels) + ": " +
                   fileName);
        return buffer;
    }

    std::vector<char> samples;
    std::vector<char> block(kBlockBytes);
    int holes = 0;
    for (;;) {
        int bitstream = 0;
        long got = ov_read(&vf, block.data(), static_cast<int>(kBlockBytes), 0, 2, 1, &bitstream);
        if (got == OV_HOLE) {
            if (++holes >= kMaxHolesInARow) break;
            continue;
        }
        if (got <= 0) break; // the end of the stream, or a fault that keeps what came before
        holes = 0;
        if (samples.size() + static_cast<size_t>(got) > kMaxSampleBytes) {
            soundError("LoadOGG: " + fileName + " too long");
            break;
        }
        samples.insert(samples.end(), block.data(), block.data() + got);
    }
    decoder.reset();

    sampleLength = static_cast<int>(samples.size() / 2);
    alGetError();
    fillBuffer(buffer, formatFor(channels, 16), samples.data(), static_cast<int>(samples.size()),
               rate, "LoadOGG: Could not load buffer data");
    return buffer;
}

unsigned int Sound::GenSource() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    checkALError("Generating sources");
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcefv(source, AL_POSITION, zero);
    alSourcefv(source, AL_VELOCITY, zero);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    checkALError("Setting source properties");
    return source;
}

unsigned int Sound::GenSource(unsigned int buffer) {
    alGetError();
    ALuint source = GenSource();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    checkALError("Setting source buffer");
    return source;
}

void Sound::checkALError(const String& operation) {
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) soundError(operation + ": " + alErrorText(error));
}

void Sound::soundError(const String& message) { Logger::log("SOUND ERROR: %s\n", message.c_str()); }

void Sound::soundCheck(bool result, const String& message) {
    if (!result) soundError(message);
}

unsigned int Sound::readByte32(const unsigned char* p) {
    return static_cast<unsigned int>(p[0]) | static_cast<unsigned int>(p[1]) << 8 |
           static_cast<unsigned int>(p[2]) << 16 | static_cast<unsigned int>(p[3]) << 24;
}

unsigned short Sound::readByte16(const unsigned char* p) {
    return static_cast<unsigned short>(p[0] | p[1] << 8);
}

} // namespace Zivuvuri

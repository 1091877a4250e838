// Sound: one playable sound, one OpenAL source playing one buffer of 8- or 16-bit PCM
// samples loaded from a RIFF WAVE file, an Ogg Vorbis file (both through the file layer, so
// from the mounted archives or the disk) or raw sample bytes. Owns its source and the buffer
// it was built with; OpenAL and vorbisfile headers stay in the .cpp. Acts on the OpenAL context
// current when it was made (the sound manager's), and on nothing once that context is gone
// (its manager deleted, as at the hub's teardown): it then plays, stops and deletes nothing,
// and reads as stopped at offset 0, so a later context's sounds never answer to its names.
// Faults are logged, never thrown.
#pragma once

#include "audio/ZvSoundManager.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"

#include <memory>

namespace Zivuvuri {

class Sound {
public:
    // The most bytes the Sound_loadBytes row hands loadBytes (256 MiB, over 20 minutes of
    // 16-bit stereo at 48 kHz): there the count is a script's number, and OpenAL copies that
    // many from the script's pointer. The file loaders bound what they read themselves.
    static constexpr int MaxSampleBytes = 1 << 28;

    // Loads the file by its extension: "wav"/"WAV" as WAVE, "ogg"/"OGG" as Ogg Vorbis (the
    // text after the last ".", compared case-sensitively). Any other name logs
    // "SOUND ERROR: Unknown sound file type: <name>\n" and gets no buffer (buffer 0, which
    // plays silence) and a sample length of 0. The source starts non-positional.
    explicit Sound(const String& fileName);
    // `size` bytes of interleaved PCM (16-bit signed little-endian, 8-bit unsigned). Note the
    // order: the channel count comes before the frequency here, loadBytes takes the frequency
    // first. The bytes are copied into OpenAL before this returns; the caller may free them.
    Sound(const char* data, int size, int channels, int freq, int bps);
    // Logs "destroying sound...\n", deletes the source, then the buffer built with it.
    virtual ~Sound();

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // --- Playback, each on the source at once ---

    // Sets the looping flag, then starts the source.
    void Play(bool loop = false);
    void Stop();
    // The source's gain and pitch, in single precision.
    void setVolume(Number volume);
    void setPitch(Number pitch);
    // True exactly while the source's state is playing.
    bool isPlaying();
    // The playback position in sample frames (0 to the frame count).
    int getOffset();
    void setOffset(int offset);
    // For samples wider than 8 bits the sample count of all channels together (a stereo
    // sound of N frames has 2N); -1 for 8-bit samples; the decoded bytes / 2 for Ogg.
    int getSampleLength();

    // --- Position ---

    // True: the source leaves listener-relative mode and takes world positions. False: it
    // becomes listener-relative with position, velocity and direction (0, 0, 0).
    void setIsPositional(bool positional);
    // Each only while positional (nothing otherwise); components in single precision.
    void setSoundPosition(Vector3 position);
    void setSoundVelocity(Vector3 velocity);
    void setSoundDirection(Vector3 direction);
    // Reference and maximum distance of the linear clamped model, positional or not.
    void setPositionalProperties(Number referenceDistance, Number maxDistance);

    // --- Loading: each returns a new OpenAL buffer that is attached to nothing and belongs
    // to the caller (the sound keeps only the one its constructor attached), and sets the
    // sample length ---

    // The chunks of a RIFF WAVE file are walked: "fmt " (at least 16 bytes; extensible
    // files with the PCM subformat count as PCM) must come before the first "data", whose
    // bytes are read as far as the file holds them. Only 8- or 16-bit PCM of one or two
    // channels is loaded; any other file logs why and gets an empty buffer. A header
    // mismatch logs its line and reading goes on.
    unsigned int loadWAV(const String& fileName);
    // Decodes the whole stream as 16-bit samples, mono or stereo; more channels log
    // "SOUND ERROR: LoadOGG: Unsupported channel count <c>: <name>\n" and give an empty
    // buffer, as does a file that is missing or not Ogg Vorbis ("SOUND ERROR: Error loading
    // OGG file!\n\n"). A hole in the stream is skipped; another decoding fault keeps what
    // came before it.
    unsigned int loadOGG(const String& fileName);
    // Channel count 1: mono, any other: stereo; 8 bits: 8-bit samples, any other: 16-bit.
    // The bytes are cut to whole frames. A buffer that cannot be made or filled logs
    // "SOUND ERROR: LoadBytes: Could not generate buffer" / "... Could not load buffer data";
    // the id is returned whatever happened.
    unsigned int loadBytes(const char* data, int size, int freq, int channels = 1, int bps = 16);
    // What loadBytes gives a count past MaxSampleBytes, made or read nothing: logs
    // "SOUND ERROR: LoadBytes: <size> bytes refused, 268435456 at most\n" and returns buffer 0
    // with a sample length of 0.
    unsigned int refuseBytes(int size);

    // --- Source set-up ---

    // A new source with pitch 1, gain 1, position and velocity (0, 0, 0), not looping;
    // 0 when OpenAL could not make one (logged).
    unsigned int GenSource();
    // The same, with `buffer` attached.
    unsigned int GenSource(unsigned int buffer);

    // --- Error reporting ---

    // Logs "SOUND ERROR: <operation>: AL error: ...\n" when OpenAL holds an error (which
    // this reads and so clears); nothing otherwise.
    void checkALError(const String& operation);
    // Logs "SOUND ERROR: <message>\n".
    void soundError(const String& message);
    // soundError(message) when `result` is false.
    void soundCheck(bool result, const String& message);

    // Little-endian numbers from their bytes.
    static unsigned int readByte32(const unsigned char* p);
    static unsigned short readByte16(const unsigned char* p);

protected:
    // True while the context this sound was made in still exists.
    bool inItsContext() const { return context && *context; }

    // The alive flag of the sound manager's context current at construction; null when none
    // was. Set before the constructors' bodies make the source and buffer.
    std::shared_ptr<const bool> context = SoundManager::currentContextFlag();
    bool isPositional = false;
    unsigned int sourceId = 0; // owned: deleted in the destructor
    int sampleLength = 0;

private:
    // The non-positional set-up both constructors end with.
    void attachBuffer(unsigned int buffer);
    // A buffer with no samples, for files that give none.
    unsigned int emptyBuffer();
    // Fills `buffer`; a refusal logs `failure` as a sound error.
    void fillBuffer(unsigned int buffer, int format, const char* data, int size, int freq,
                    const char* failure);

    unsigned int bufferId = 0; // owned: deleted after the source, which holds it
};

} // namespace Zivuvuri

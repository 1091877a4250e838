// Sound over OpenAL Soft's null backend: WAVE and Ogg files (made at test time, read from the
// disk and from a mounted zip), raw bytes, the extension rule, the positional switch,
// playback state, source set-up, error texts and destruction, all read back from OpenAL
// itself. A child without any audio device shows nothing crashes there.
#include "audio/ZvSound.h"

#include "Support/ArchiveSupport.h"
#include "Support/ChildTests.h"
#include "Support/OggSupport.h"
#include "Support/SoundSupport.h"
#include "Support/TestSupport.h"
#include "Support/Waiting.h"
#include "Support/WavSupport.h"

#include <gtest/gtest.h>
#include <AL/al.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Zivuvuri::Sound;
using Zivuvuri::String;
using Zivuvuri::Vector3;
using namespace zvtest;

namespace {

// A file fixture and what loading it must give. "<name>" in `log` stands for the path the
// sound was given; an `empty` row expects a buffer holding no samples.
struct LoadCase {
    // Also the file name: it is written under this name, and its extension picks the loader.
    const char* name;
    std::string bytes; // the file; nothing is written for a missing file
    bool missing;
    std::string log;
    // Size in bytes, bits, channels and rate, as OpenAL reports them; left as {} and not compared
    // when `empty` is set.
    BufferInfo buffer;
    bool empty;
    // Counts samples over all channels, not frames: 1000 bytes of 16-bit stereo are 250 frames but
    // give 500. An 8-bit sound gives -1.
    int sampleLength;
};

// Puts the path in place of each "<name>" marker, as the log of twenty.wav names the file twice.
// The search starts again from the front after each replacement, so `name` must not itself contain
// "<name>", or the loop would never end.
std::string withName(std::string text, const std::string& name) {
    for (size_t at; (at = text.find("<name>")) != std::string::npos;) text.replace(at, 6, name);
    return text;
}

const std::string kSoundError = "SOUND ERROR: ";
const std::string kWrongWav =
    "SOUND ERROR: LoadWav: Wrong wav file format. This file is not a .wav file ";

// A "fmt " chunk for 16-bit PCM (format tag 1), the valid start that rows share when the fault or
// oddity lies elsewhere in the file.
std::string fmt16(unsigned channels, uint32_t rate) {
    return wavChunk("fmt ", fmtFields(1, channels, rate, 16));
}

// The WAVE table. Rows with a wrong size show that the bytes present win over the header:
// short.wav claims 1000 bytes but carries 600, so 600 bytes and 300 samples load. In odd.wav 1001
// bytes of 16-bit mono are cut to 1000, as a frame takes 2 bytes. zero.wav is not an `empty` row:
// its buffer has no bytes but still takes the file's format.
std::vector<LoadCase> wavCases() {
    const std::string s400 = sampleBytes(400);
    const std::string s1000 = sampleBytes(1000);
    return {
        {"canonical.wav",
         canonicalWav(2, 22050, 16, s1000),
         false,
         "",
         {1000, 16, 2, 22050},
         false,
         500},
        {"eightbit.wav",
         canonicalWav(1, 8000, 8, sampleBytes(300)),
         false,
         "",
         {300, 8, 1, 8000},
         false,
         -1},
        // Chunks are walked: a longer "fmt ", chunks before "data" and odd chunks keep
        // the samples exactly.
        {"fmt18.wav",
         riffFile(wavChunk("fmt ", fmtFields(1, 2, 22050, 16) + le16(0)) + wavChunk("data", s400)),
         false,
         "",
         {400, 16, 2, 22050},
         false,
         200},
        {"list.wav",
         riffFile(fmt16(2, 22050) +
                  wavChunk("LIST", "INFOISFT" + le32(14) + "Lavf58.76.100" + '\0') +
                  wavChunk("data", s400)),
         false,
         "",
         {400, 16, 2, 22050},
         false,
         200},
        {"oddchunk.wav",
         riffFile(fmt16(1, 11025) + wavChunk("junk", "abc") + wavChunk("data", s400)),
         false,
         "",
         {400, 16, 1, 11025},
         false,
         200},
        {"extensible.wav",
         riffFile(wavChunk("fmt ", fmtExtensible(2, 44100, 16, true)) + wavChunk("data", s1000)),
         false,
         "",
         {1000, 16, 2, 44100},
         false,
         500},
        // A bent magic is reported and the file read on.
        {"rifx.wav",
         riffFile(fmt16(2, 22050) + wavChunk("data", s1000), "RIFX"),
         false,
         kWrongWav + "(no RIFF magic): <name>\n",
         {1000, 16, 2, 22050},
         false,
         500},
        {"wavx.wav",
         riffFile(fmt16(2, 22050) + wavChunk("data", s1000), "RIFF", "WAVX"),
         false,
         kWrongWav + "(no WAVE format): <name>\n",
         {1000, 16, 2, 22050},
         false,
         500},
        // Only 8- or 16-bit PCM of one or two channels reaches OpenAL.
        {"fmt12.wav",
         riffFile(wavChunk("fmt ", fmtFields(1, 2, 22050, 16).substr(0, 12)) +
                  wavChunk("data", s400)),
         false,
         kSoundError + "Wrong wav file format. This file is not a .wav file ('fmt ' chunk too "
                       "small, truncated file?): <name>\n",
         {},
         true,
         0},
        {"float.wav",
         riffFile(wavChunk("fmt ", fmtFields(3, 1, 44100, 32)) + wavChunk("data", s400)),
         false,
         kWrongWav + "(audio format is not PCM): <name>\n",
         {},
         true,
         0},
        {"extfloat.wav",
         riffFile(wavChunk("fmt ", fmtExtensible(2, 44100, 32, false)) + wavChunk("data", s400)),
         false,
         kWrongWav + "(audio format is not PCM): <name>\n",
         {},
         true,
         0},
        {"bits24.wav",
         canonicalWav(2, 44100, 24, sampleBytes(600)),
         false,
         kSoundError + "LoadWav: Unsupported sample format (2 channels, 24 bits): <name>\n",
         {},
         true,
         0},
        {"six.wav",
         canonicalWav(6, 44100, 16, sampleBytes(1200)),
         false,
         kSoundError + "LoadWav: Unsupported sample format (6 channels, 16 bits): <name>\n",
         {},
         true,
         0},
        // Sizes that lie: the samples present are what loads, in whole frames.
        {"short.wav",
         riffFile(fmt16(2, 22050) + "data" + le32(1000) + sampleBytes(600)),
         false,
         "",
         {600, 16, 2, 22050},
         false,
         300},
        {"huge.wav",
         riffFile(fmt16(2, 22050) + "data" + le32(0xFFFFFFFFu) + s400),
         false,
         "",
         {400, 16, 2, 22050},
         false,
         200},
        {"odd.wav",
         canonicalWav(1, 8000, 16, sampleBytes(1001)),
         false,
         "",
         {1000, 16, 1, 8000},
         false,
         500},
        {"zero.wav", canonicalWav(2, 22050, 16, ""), false, "", {0, 16, 2, 22050}, false, 0},
        // Chunks missing or out of order.
        {"datafirst.wav",
         riffFile(wavChunk("data", s400) + fmt16(2, 22050)),
         false,
         kWrongWav + "(no 'fmt ' subchunk): <name>\n",
         {},
         true,
         0},
        {"nodata.wav",
         riffFile(fmt16(2, 22050)),
         false,
         kWrongWav + "(no data subchunk): <name>\n",
         {},
         true,
         0},
        {"pastend.wav",
         riffFile(fmt16(2, 22050) + wavChunk("LIST", "abcd", 100000) + wavChunk("data", s400)),
         false,
         kWrongWav + "(no data subchunk): <name>\n",
         {},
         true,
         0},
        {"twenty.wav",
         canonicalWav(2, 22050, 16, s400).substr(0, 20),
         false,
         kSoundError + "LoadWav: Cannot read wav file <name>\n" + kWrongWav +
             "(no data subchunk): <name>\n",
         {},
         true,
         0},
        {"missing.wav",
         "",
         true,
         kSoundError + "LoadWav: Could not load wav from <name>\n",
         {},
         true,
         0},
    };
}

// Holds no "<name>" marker, so the same text is expected from disk and from the zip; the second
// newline is part of the message.
const std::string kOggRefused = "SOUND ERROR: Error loading OGG file!\n\n";

// The Ogg table. Decoding always ends in 16-bit samples, so 1000 stereo frames become 1000 * 2 * 2
// = 4000 bytes and 2000 samples. Vorbis is lossy, so rows compare size and format and not the
// sample values.
std::vector<LoadCase> oggCases() {
    return {
        {"mono.ogg", encodeOggTone(1, 500), false, "", {1000, 16, 1, 44100}, false, 500},
        {"stereo.ogg", encodeOggTone(2, 1000, 22050), false, "", {4000, 16, 2, 22050}, false, 2000},
        {"six.ogg",
         encodeOggTone(6, 1000),
         false,
         kSoundError + "LoadOGG: Unsupported channel count 6: <name>\n",
         {},
         true,
         0},
        {"text.ogg",
         "this is not an Ogg stream, only text long enough to be looked at",
         false,
         kOggRefused,
         {},
         true,
         0},
        {"badheader.ogg",
         damageOggPage(encodeOggTone(1, 4410), 1),
         false,
         kOggRefused,
         {},
         true,
         0},
        {"missing.ogg", "", true, kOggRefused, {}, true, 0},
    };
}

// Shared helpers for the tests that need a working sound manager. They compare what a Sound logs
// while it is made with what OpenAL then reports about its buffer, so a load that fails silently
// and one that complains but succeeds are both caught.
class SoundFiles : public SoundManagerFixture {
protected:
    // A small sound from raw bytes (400 bytes of 16-bit mono at 8 kHz), made quietly.
    std::unique_ptr<Sound> rawSound() {
        // Captures stderr only until the function returns; the line the sound logs when destroyed
        // falls outside this capture.
        CapturedFd err(2);
        return std::make_unique<Sound>(raw.data(), 400, 1, 8000, 16);
    }
    const std::string raw = sampleBytes(400);

    // What OpenAL says of a buffer that holds nothing.
    BufferInfo emptyInfo() {
        // Asks the running library about a fresh buffer instead of assuming zeros, since the
        // format reported for a buffer without data is the library's own choice.
        ALuint b = 0;
        alGenBuffers(1, &b);
        BufferInfo info = bufferInfo(b);
        alDeleteBuffers(1, &b);
        return info;
    }

    // Loads one case and checks its log, buffer and length. The path is a parameter so that one
    // row serves both the disk path and the bare name inside a mounted zip; withName fits the
    // expected log to whichever was used.
    void expectLoads(const LoadCase& c, const std::string& path) {
        SCOPED_TRACE(path);
        std::string log;
        std::unique_ptr<Sound> sound =
            loggedWhile(&log, [&] { return std::make_unique<Sound>(String(path)); });
        EXPECT_EQ(log, withName(c.log, path));
        const unsigned int buffer = SoundPeek::bufferOf(*sound);
        // A load that fails still leaves the sound with a buffer of its own, only without samples.
        // An unknown extension is different: there the buffer is 0.
        EXPECT_NE(buffer, 0u);
        EXPECT_EQ(bufferInfo(buffer), c.empty ? emptyInfo() : c.buffer);
        EXPECT_EQ(sound->getSampleLength(), c.sampleLength);
        // OpenAL keeps an error until it is read, so this finds one left behind by the load or by
        // the queries above.
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }

    // Every case from a disk folder, then the same files from a zip of that folder.
    void expectAll(const std::vector<LoadCase>& cases) {
        // Files are all written before the first load, and the same folder is zipped afterwards,
        // so both rounds read identical bytes. Missing cases are skipped when writing but still
        // loaded, to get their error line.
        TempDir dir;
        for (const LoadCase& c : cases)
            if (!c.missing) dir.write(c.name, c.bytes);
        for (const LoadCase& c : cases) expectLoads(c, dir.file(c.name));

        // A second folder keeps the archive out of the folder being zipped.
        TempDir zipDir;
        ASSERT_TRUE(makeZip(dir.path(), zipDir.file("sounds.zip")));
        // Declared after zipDir, so it is destroyed before the folder that holds the archive.
        Mounts mounts;
        mounts.add({zipDir.file("sounds.zip")});
        // The bare name has no folder part, so it is found through the mount, and it is also the
        // name expected in the log.
        for (const LoadCase& c : cases) expectLoads(c, c.name);
    }
};

TEST_F(SoundFiles, WavTableFromDiskAndZip) { expectAll(wavCases()); }

TEST_F(SoundFiles, OggTableFromDiskAndZip) {
    std::vector<LoadCase> cases = oggCases();
    for (const LoadCase& c : cases)
        if (!c.missing) {
            // An empty fixture means the encoder failed. Stopping here keeps that from showing up
            // later as a fault of the loader.
            ASSERT_FALSE(c.bytes.empty()) << c.name << ": the encoder refused the fixture";
        }
    expectAll(cases);
}

// A damaged page in the middle is a hole: decoding goes on after it, so far more than what
// came before the hole is kept, and nothing is said.
TEST_F(SoundFiles, OggDecodesOnPastADamagedPage) {
    // Two seconds of mono, 88200 frames, which decode to 176400 bytes of 16-bit samples. The byte
    // limits below are worked out from this.
    const long frames = 2 * 44100;
    const std::string clean = encodeOggTone(1, frames);
    const size_t pages = oggPageOffsets(clean).size();
    // With more than six pages the middle one is at least page 3, which keeps the damage away from
    // the start of the stream, where the Vorbis headers are.
    ASSERT_GT(pages, 6u);
    const std::string damaged = damageOggPage(clean, pages / 2);
    // The yardstick: how many bytes a decoder gets if it gives up at the first fault.
    const long beforeHole = decodeOggStoppingAtFaults(damaged);
    ASSERT_GT(beforeHole, 0);
    // Stopping must cost at least a quarter of the sound: 176400 * 3 / 4 = 132300. It also leaves
    // room for both checks at the end, since 132300 plus the 44100 demanded there is just the full
    // 176400.
    ASSERT_LT(beforeHole, frames * 2 * 3 / 4);

    TempDir dir;
    dir.write("damaged.ogg", damaged);
    std::string log;
    auto sound =
        loggedWhile(&log, [&] { return std::make_unique<Sound>(String(dir.file("damaged.ogg"))); });
    EXPECT_EQ(log, "");
    const int bytes = bufferInfo(SoundPeek::bufferOf(*sound)).size;
    EXPECT_EQ(sound->getSampleLength(), bytes / 2);
    // At least 44100 bytes, half a second of mono, must come from behind the hole; a loader that
    // stopped at the fault would return about beforeHole.
    EXPECT_GT(bytes, beforeHole + frames / 2)
        << "only " << bytes << " of " << frames * 2 << " bytes";
    // The damaged page's samples are dropped and not replaced by silence, so the result stays
    // shorter than the clean sound.
    EXPECT_LT(bytes, frames * 2);
}

// The extension after the last "." chooses the loader, case-sensitively; valid contents under
// another name load nothing.
TEST_F(SoundFiles, ExtensionChoosesTheLoader) {
    // Both fixtures are sized to give 1000 bytes and 500 samples, so one pair of expected values
    // serves WAVE and Ogg rows alike.
    const std::string wav = canonicalWav(1, 8000, 16, sampleBytes(1000));
    const std::string ogg = encodeOggTone(1, 500);
    const struct {
        const char* name;
        // A reference to `wav` or `ogg` above, which must therefore outlive the table.
        const std::string& bytes;
        bool loads;
    } cases[] = {
        {"step.wav", wav, true},  {"step.WAV", wav, true},   {"a.b.wav", wav, true},
        {"step.ogg", ogg, true},  {"step.OGG", ogg, true},   {"step.Wav", wav, false},
        {"step.Ogg", ogg, false}, {"step.mp3", wav, false},  {"step", wav, false},
        {"wav", wav, false},      {"x.wav.bak", wav, false}, {"step.", wav, false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        // Written just before it is loaded, so names differing only in case still hold the right
        // contents where the file system treats them as one file.
        dir.write(c.name, c.bytes);
        std::string log;
        auto sound = loggedWhile(&log, [&] { return std::make_unique<Sound>(String(path)); });
        if (c.loads) {
            EXPECT_EQ(log, "") << c.name;
            EXPECT_EQ(bufferInfo(SoundPeek::bufferOf(*sound)).size, 1000) << c.name;
            EXPECT_EQ(sound->getSampleLength(), 500) << c.name;
        } else {
            EXPECT_EQ(log, "SOUND ERROR: Unknown sound file type: " + path + "\n") << c.name;
            // No loader ran, so no buffer was generated, unlike a file with a known extension that
            // fails to load.
            EXPECT_EQ(SoundPeek::bufferOf(*sound), 0u) << c.name;
            EXPECT_EQ(sound->getSampleLength(), 0) << c.name;
            // A sound without samples still has its source and plays silence.
            EXPECT_NE(SoundPeek::sourceOf(*sound), 0u) << c.name;
            // OpenAL moves a source without a buffer straight to stopped, which is why it never
            // counts as playing.
            sound->Play(false);
            EXPECT_FALSE(sound->isPlaying()) << c.name;
        }
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << c.name;
    }
}

// The raw-bytes constructor takes (data, size, channels, freq, bps) and chooses the format by
// the loader's rule: one channel is mono, any other count stereo; 8 bits are 8-bit samples,
// any other depth 16-bit. Sizes are cut to whole frames.
TEST_F(SoundFiles, RawBytesFormatAndLengthTable) {
    // Columns follow the constructor's argument order. The format and the length treat odd depths
    // differently: 12 bits load as 16-bit, yet the length is 1000, as from 1000 / (12 / 8) in
    // whole numbers; 24 bits give 1200 / 3 = 400. For whole frames, 1002 bytes of 16-bit stereo
    // have 4-byte frames, so 250 frames or 1000 bytes remain.
    const struct {
        int size, channels, freq, bps;
        BufferInfo buffer;
        int sampleLength;
    } cases[] = {
        {1000, 1, 8000, 16, {1000, 16, 1, 8000}, 500},
        {1000, 2, 11025, 16, {1000, 16, 2, 11025}, 500},
        {1000, 0, 22050, 16, {1000, 16, 2, 22050}, 500},
        {1000, 1, 8000, 8, {1000, 8, 1, 8000}, -1},
        {1000, 2, 8000, 8, {1000, 8, 2, 8000}, -1},
        {1000, 3, 8000, 8, {1000, 8, 2, 8000}, -1},
        {1000, 1, 44100, 12, {1000, 16, 1, 44100}, 1000},
        {1200, 2, 44100, 24, {1200, 16, 2, 44100}, 400},
        {1001, 1, 8000, 16, {1000, 16, 1, 8000}, 500},
        {1002, 2, 8000, 16, {1000, 16, 2, 8000}, 500},
        {1001, 2, 8000, 8, {1000, 8, 2, 8000}, -1},
        {0, 1, 8000, 16, {0, 16, 1, 8000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.channels << " channels, "
                                        << c.freq << " Hz, " << c.bps << " bits");
        // Size 0 gives an empty string, whose data() is still a valid pointer, so that row tests a
        // zero length and not a null pointer.
        const std::string data = sampleBytes(size_t(c.size));
        std::string log;
        auto sound = loggedWhile(&log, [&] {
            return std::make_unique<Sound>(data.data(), c.size, c.channels, c.freq, c.bps);
        });
        EXPECT_EQ(log, "");
        EXPECT_EQ(bufferInfo(SoundPeek::bufferOf(*sound)), c.buffer);
        EXPECT_EQ(sound->getSampleLength(), c.sampleLength);
    }
}

TEST_F(SoundFiles, RawBytesOpenALRefusesAreLoggedAndTheSoundStillExists) {
    const std::string data = sampleBytes(1000);
    std::string log;
    // A rate of 0 is what OpenAL refuses here; the other arguments are valid. The buffer was
    // generated before the data was refused, so both ids below are non-zero.
    auto sound =
        loggedWhile(&log, [&] { return std::make_unique<Sound>(data.data(), 1000, 1, 0, 16); });
    EXPECT_EQ(log, "SOUND ERROR: LoadBytes: Could not load buffer data\n");
    EXPECT_NE(SoundPeek::sourceOf(*sound), 0u);
    EXPECT_NE(SoundPeek::bufferOf(*sound), 0u);
}

// The loaders called on an existing sound hand back a new buffer for the caller and leave the
// sound playing its own.
TEST_F(SoundFiles, LoadersReturnBuffersTheSoundDoesNotTake) {
    TempDir dir;
    dir.write("a.wav", canonicalWav(1, 8000, 16, sampleBytes(600)));
    dir.write("b.ogg", encodeOggTone(1, 500));
    const std::string data = sampleBytes(800);
    std::string log;
    auto sound =
        loggedWhile(&log, [&] { return std::make_unique<Sound>(data.data(), 800, 2, 11025, 16); });
    // Kept to show later that the loader calls neither replaced nor deleted the sound's own
    // buffer.
    const unsigned int own = SoundPeek::bufferOf(*sound);

    // loadBytes takes the rate before the channel count (data, size, freq, channels, bps), the
    // reverse of the constructor. A braced list is evaluated left to right, so loadBytes runs
    // last, and its 8-bit data is why the sample length reads -1 afterwards.
    const unsigned int loaded[] = {sound->loadWAV(String(dir.file("a.wav"))),
                                   sound->loadOGG(String(dir.file("b.ogg"))),
                                   sound->loadBytes(data.data(), 800, 8000, 1, 8)};
    const BufferInfo expected[] = {{600, 16, 1, 8000}, {1000, 16, 1, 44100}, {800, 8, 1, 8000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(loaded[i], own);
        EXPECT_EQ(bufferInfo(loaded[i]), expected[i]) << i;
    }
    // The sample length is the last loader's.
    EXPECT_EQ(sound->getSampleLength(), -1);
    EXPECT_EQ(SoundPeek::bufferOf(*sound), own);

    // The sound deletes only its own buffer: the loaded ones stay the caller's.
    const unsigned int source = SoundPeek::sourceOf(*sound);
    {
        CapturedFd err(2);
        sound.reset();
        // The whole output is compared, so an OpenAL error logged during destruction would fail
        // here too.
        EXPECT_EQ(err.text(), "destroying sound...\n");
    }
    // The ids were copied before the reset, since the sound can no longer be asked for them.
    EXPECT_FALSE(alIsSource(source));
    EXPECT_FALSE(alIsBuffer(own));
    for (unsigned int b : loaded) {
        EXPECT_TRUE(alIsBuffer(b));
        // Nothing else frees these buffers; whoever calls a loader has to delete what it returns.
        alDeleteBuffers(1, &b);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// OpenAL refuses to delete a buffer that is still attached to a source, so the destructor has to
// release the source's hold first. A wrong order would leave the buffer alive and an error behind,
// and both are checked, for an idle and for a playing sound.
TEST_F(SoundFiles, DestructionDeletesSourceAndBufferEvenWhilePlaying) {
    TempDir dir;
    dir.write("tone.wav", canonicalWav(1, 44100, 16, toneBytes(1.0, 440, 0.5)));
    for (bool playing : {false, true}) {
        std::string log;
        auto sound = loggedWhile(
            &log, [&] { return std::make_unique<Sound>(String(dir.file("tone.wav"))); });
        const unsigned int source = SoundPeek::sourceOf(*sound);
        const unsigned int buffer = SoundPeek::bufferOf(*sound);
        ASSERT_TRUE(alIsSource(source));
        ASSERT_TRUE(alIsBuffer(buffer));
        // Looping, so that the sound cannot run out before it is destroyed.
        if (playing) sound->Play(true);
        CapturedFd err(2);
        sound.reset();
        EXPECT_EQ(err.text(), "destroying sound...\n") << playing;
        EXPECT_FALSE(alIsSource(source)) << playing;
        EXPECT_FALSE(alIsBuffer(buffer)) << playing;
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << playing;
    }
}

// A new sound sits at the listener; only a positional one takes world vectors, and switching
// back puts all three at zero again. The distances apply either way.
TEST_F(SoundFiles, PositionalSwitch) {
    auto sound = rawSound();
    const unsigned int s = SoundPeek::sourceOf(*sound);
    const Vec3f zero{0, 0, 0};
    // Reads the state from the source itself and checks that the sound's own positional flag
    // agrees. A relative source with a zero position sits exactly at the listener.
    auto expectState = [&](bool relative, Vec3f position, Vec3f velocity, Vec3f direction,
                           const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(sourceInt(s, AL_SOURCE_RELATIVE), relative ? AL_TRUE : AL_FALSE);
        EXPECT_EQ(sourceVector(s, AL_POSITION), position);
        EXPECT_EQ(sourceVector(s, AL_VELOCITY), velocity);
        EXPECT_EQ(sourceVector(s, AL_DIRECTION), direction);
        EXPECT_EQ(SoundPeek::positionalOf(*sound), !relative);
    };
    // Each vector has a non-zero part, so a move that got through cannot be mistaken for the zero
    // state.
    auto moveAll = [&] {
        sound->setSoundPosition(Vector3(1.5, -2, 3000));
        sound->setSoundVelocity(Vector3(0.1, 0, -4));
        sound->setSoundDirection(Vector3(0, 0, -1));
    };

    expectState(true, zero, zero, zero, "new");
    moveAll();
    expectState(true, zero, zero, zero, "moved while not positional");

    // The vectors are still zero after this switch: moves made while not positional are dropped,
    // not kept for later.
    sound->setIsPositional(true);
    expectState(false, zero, zero, zero, "positional");
    moveAll();
    expectState(false, {1.5f, -2, 3000}, {0.1f, 0, -4}, {0, 0, -1}, "moved while positional");

    sound->setIsPositional(false);
    expectState(true, zero, zero, zero, "back to the listener");

    // Set while the sound is not positional, to show that the distances, unlike the vectors, do
    // not depend on the switch.
    sound->setPositionalProperties(2.5, 50);
    EXPECT_EQ(sourceFloat(s, AL_REFERENCE_DISTANCE), 2.5f);
    EXPECT_EQ(sourceFloat(s, AL_MAX_DISTANCE), 50.0f);
    sound->setIsPositional(true);
    sound->setPositionalProperties(0.1, 1e6);
    EXPECT_EQ(sourceFloat(s, AL_REFERENCE_DISTANCE), 0.1f);
    EXPECT_EQ(sourceFloat(s, AL_MAX_DISTANCE), 1e6f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// The null backend plays in real time, so a short sound played once ends by itself.
TEST_F(SoundFiles, PlayStopLoopAndOffsets) {
    // 0.05 s at 44100 Hz is 2205 frames: long enough to be seen playing right after Play, short
    // enough to wait for.
    const std::string shortTone = toneBytes(0.05, 440, 0.5);
    std::string log;
    auto once = loggedWhile(&log, [&] {
        return std::make_unique<Sound>(shortTone.data(), int(shortTone.size()), 1, 44100, 16);
    });
    const unsigned int s = SoundPeek::sourceOf(*once);
    EXPECT_FALSE(once->isPlaying());
    once->Play(false);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_EQ(sourceInt(s, AL_LOOPING), AL_FALSE);
    EXPECT_TRUE(waitUntil([&] { return !once->isPlaying(); })) << "a 50 ms sound never ended";

    once->Play(true);
    EXPECT_EQ(sourceInt(s, AL_LOOPING), AL_TRUE);
    // Three lengths of the 50 ms tone, so a sound that did not loop would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(once->isPlaying()) << "looping sound stopped by itself";
    once->Stop();
    EXPECT_FALSE(once->isPlaying());
    once->Play(false);
    // Play sets the looping flag on each call; without that, the earlier Play(true) would make
    // this one loop as well.
    EXPECT_EQ(sourceInt(s, AL_LOOPING), AL_FALSE);
    once->Stop();

    // Offsets count frames: a stereo second is 44100 frames and 88200 samples.
    const std::string stereo = sampleBytes(44100 * 4);
    auto second = loggedWhile(&log, [&] {
        return std::make_unique<Sound>(stereo.data(), int(stereo.size()), 2, 44100, 16);
    });
    // 44100 * 4 bytes are 176400, or 88200 samples of 2 bytes, twice the number of frames that
    // setOffset and getOffset work in.
    EXPECT_EQ(second->getSampleLength(), 88200);
    second->Play(true);
    second->setOffset(40000);
    const int offset = second->getOffset();
    // Playback moves on between setting and reading, so a range is checked: from 40000 to the end
    // there are 4100 frames, about 93 ms.
    EXPECT_GE(offset, 40000);
    EXPECT_LT(offset, 44100);
    second->Stop();

    once->setVolume(0.25);
    once->setPitch(1.5);
    EXPECT_EQ(sourceFloat(s, AL_GAIN), 0.25f);
    EXPECT_EQ(sourceFloat(s, AL_PITCH), 1.5f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SoundFiles, GenSourceSetsUpAFreshSource) {
    auto sound = rawSound();
    const unsigned int own = SoundPeek::sourceOf(*sound);
    const unsigned int buffer = SoundPeek::bufferOf(*sound);

    CapturedFd err(2);
    // GenSource only returns the new id. The sound keeps its own source, and the caller must
    // delete the new one.
    unsigned int plain = sound->GenSource();
    unsigned int withBuffer = sound->GenSource(buffer);
    EXPECT_EQ(err.text(), "");
    for (unsigned int s : {plain, withBuffer}) {
        EXPECT_NE(s, 0u);
        EXPECT_NE(s, own);
        EXPECT_EQ(sourceFloat(s, AL_PITCH), 1.0f);
        EXPECT_EQ(sourceFloat(s, AL_GAIN), 1.0f);
        EXPECT_EQ(sourceVector(s, AL_POSITION), (Vec3f{0, 0, 0}));
        EXPECT_EQ(sourceVector(s, AL_VELOCITY), (Vec3f{0, 0, 0}));
        EXPECT_EQ(sourceInt(s, AL_LOOPING), AL_FALSE);
    }
    EXPECT_EQ(sourceInt(plain, AL_BUFFER), 0);
    EXPECT_EQ(sourceInt(withBuffer, AL_BUFFER), ALint(buffer));
    EXPECT_EQ(SoundPeek::sourceOf(*sound), own);
    alDeleteSources(1, &plain);
    // This source holds the sound's buffer, so it has to go before the sound is destroyed at the
    // end of the test, or that buffer could not be deleted.
    alDeleteSources(1, &withBuffer);
}

// Each OpenAL error has its text after the operation; no error, no line.
TEST_F(SoundFiles, ErrorTextsAndChecks) {
    auto sound = rawSound();
    const unsigned int s = SoundPeek::sourceOf(*sound);
    const unsigned int buffer = SoundPeek::bufferOf(*sound);
    const struct {
        // A plain function pointer, so the lambdas cannot capture; the ids they need are passed
        // in. The last row tries to delete the buffer while the sound's source holds it, which
        // OpenAL refuses, so the sound stays intact.
        void (*provoke)(unsigned int source, unsigned int buffer);
        const char* text;
    } cases[] = {
        {[](unsigned, unsigned) {}, ""},
        {[](unsigned, unsigned) { alSourcei(999999, AL_LOOPING, AL_FALSE); },
         "SOUND ERROR: op: AL error: a bad name (ID) was passed to an OpenAL function\n"},
        {[](unsigned src, unsigned) { alSourcei(src, 0x7ABC, 0); },
         "SOUND ERROR: op: AL error: an invalid enum value was passed to an OpenAL function\n"},
        {[](unsigned src, unsigned) { alSourcef(src, AL_GAIN, -1.0f); },
         "SOUND ERROR: op: AL error: an invalid value was passed to an OpenAL function\n"},
        {[](unsigned, unsigned buf) { alDeleteBuffers(1, &buf); },
         "SOUND ERROR: op: AL error: the requested operation is not valid\n"},
    };
    for (const auto& c : cases) {
        // OpenAL keeps the first error until it is read, so an old one would hide the error
        // provoked next.
        alGetError();
        c.provoke(s, buffer);
        CapturedFd err(2);
        sound->checkALError("op");
        // If the error were still set, a second line with "again" would appear and the comparison
        // of the whole text would fail.
        sound->checkALError("again"); // reading the error cleared it
        EXPECT_EQ(err.text(), c.text);
    }

    CapturedFd err(2);
    sound->soundCheck(true, "not logged");
    // The percent signs must come out unchanged, which shows that messages are not used as format
    // strings.
    sound->soundCheck(false, "checked 50%d");
    sound->soundError("plain %s");
    EXPECT_EQ(err.text(), "SOUND ERROR: checked 50%d\nSOUND ERROR: plain %s\n");
}

// OpenAL Soft gives a context 256 sources; a sound past that says so and keeps working.
TEST_F(SoundFiles, ASoundPastTheSourceLimitIsLoggedAndHarmless) {
    std::vector<std::unique_ptr<Sound>> sounds;
    std::string log;
    for (int i = 0; i < 256; ++i) {
        sounds.push_back(loggedWhile(
            &log, [&] { return std::make_unique<Sound>(raw.data(), 400, 1, 8000, 16); }));
        // Checked for each sound, so that reaching the limit early is reported with its index and
        // not blamed on the extra one.
        ASSERT_EQ(log, "") << "sound " << i;
    }
    auto extra =
        loggedWhile(&log, [&] { return std::make_unique<Sound>(raw.data(), 400, 1, 8000, 16); });
    // rfind with position 0 tests whether the log starts with this text; further lines may follow
    // it.
    EXPECT_EQ(
        log.rfind(
            "SOUND ERROR: Generating sources: AL error: the requested operation resulted in OpenAL "
            "running out of memory\n",
            0),
        0u)
        << log;
    // With source id 0 the calls below have nothing to act on and must simply return.
    EXPECT_EQ(SoundPeek::sourceOf(*extra), 0u);
    extra->Play(true);
    extra->setVolume(0.5);
    EXPECT_FALSE(extra->isPlaying());
    CapturedFd err(2);
    extra.reset();
    sounds.clear();
    // `extra` was destroyed first, so position 0 shows that its destructor logged nothing before
    // its usual line.
    EXPECT_EQ(err.text().find("destroying sound...\n"), 0u);
}

TEST(SoundBytes, ReadByteAssemblesLeastSignificantFirst) {
    // 0x83 and 0xFF have their top bit set, so a byte widened with its sign would spoil the
    // result. From p + 2 the pair 0x83, 0xFF gives 0xFF83.
    const unsigned char p[4] = {0x01, 0x02, 0x83, 0xFF};
    EXPECT_EQ(Sound::readByte32(p), 0xFF830201u);
    EXPECT_EQ(Sound::readByte16(p + 2), 0xFF83u);
}

// OpenAL Soft chooses its backend once per process: sounds without a device are made in a
// child whose only backend does not exist.
TEST(Sound, WithoutADeviceNothingCrashes) {
    ChildTests child =
        runTestsInChild("SoundWithoutDevice.*", {{"ALSOFT_DRIVERS", "nosuchdriver"}});
    EXPECT_TRUE(child.passed());
}

TEST(SoundWithoutDevice, MakePlayMoveAndDestroy) {
    // The parent process has a working backend, where the expectations below would not hold.
    if (!inTestChild()) GTEST_SKIP() << "runs in the child of WithoutADeviceNothingCrashes";
    TempDir dir;
    dir.write("a.wav", canonicalWav(1, 8000, 16, sampleBytes(400)));
    dir.write("b.ogg", encodeOggTone(1, 500));
    const std::string data = sampleBytes(400);
    // Opened outside the inner block so that it also catches what the destructors log at the
    // block's end.
    CapturedFd err(2);
    {
        // Declared before the sounds and so destroyed after them, the same order as in normal use.
        Zivuvuri::SoundManager manager;
        std::vector<std::unique_ptr<Sound>> sounds;
        sounds.push_back(std::make_unique<Sound>(String(dir.file("a.wav"))));
        sounds.push_back(std::make_unique<Sound>(String(dir.file("b.ogg"))));
        sounds.push_back(std::make_unique<Sound>(data.data(), 400, 1, 8000, 16));
        for (auto& s : sounds) {
            s->Play(true);
            s->setIsPositional(true);
            s->setSoundPosition(Vector3(1, 2, 3));
            s->setOffset(10);
            // Play, setOffset and the other calls leave no state behind: without a device the
            // sound reports not playing and offset 0, even after Play(true) and setOffset(10).
            EXPECT_FALSE(s->isPlaying());
            EXPECT_EQ(s->getOffset(), 0);
            s->Stop();
        }
        // The loaders' lengths come from the files, device or not.
        EXPECT_EQ(sounds[0]->getSampleLength(), 200);
        // 500 decoded mono frames; the WAVE file above has 400 bytes of 16-bit samples and so
        // gives 200.
        EXPECT_EQ(sounds[1]->getSampleLength(), 500);
    }
    const std::string log = err.text();
    // Only searched for, as other errors may be logged between the manager's failure and the
    // destruction of the sounds.
    EXPECT_NE(log.find("InitializeAL: Cannot open preferred device\n"), std::string::npos);
    EXPECT_NE(log.find("destroying sound...\n"), std::string::npos);
}

} // namespace

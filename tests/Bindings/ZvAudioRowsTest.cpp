// The audio rows through the real interpreter, over OpenAL Soft's null backend with the
// services hub's sound manager, every effect read back from OpenAL: the sound rows on their
// source, Sound_Play's flag, Sound_loadBytes in the script's order, the buffer and source
// cells of the loading rows, bad files, the sound entities' and listeners' Update rows (also
// through the Entity rows), the sound manager rows and the error rows. A listening child plays
// a scene built by rows alone into the wave backend. The group runs under ASan and
// LeakSanitizer: the cells no delete_ row frees are freed here.
#include "audio/ZvSceneSound.h"
#include "audio/ZvScreenSound.h"
#include "audio/ZvSound.h"
#include "audio/ZvSoundManager.h"
#include "render/ZvCoreServices.h"

#include "Bindings/HubRowFixture.h"
#include "Support/ChildTests.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/NullRenderer.h"
#include "Support/OggSupport.h"
#include "Support/SoundSupport.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"
#include "Support/WavSupport.h"
#include "Support/WaveListening.h"

#include <gtest/gtest.h>
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::BufferInfo;
using zvtest::SoundPeek;
using zvtest::Vec3f;

namespace {

Vec3f listenerVector(ALenum param) {
    Vec3f v{-99, -99, -99};
    alGetListenerfv(param, v.data());
    return v;
}

ALfloat listenerGain() {
    ALfloat gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

// Lua globals: `hub`, `sounds` (the hub's sound manager), `tone` (1 s of 16-bit mono at
// 22050 Hz), `tone8` (8-bit mono), `vorbis` (500 mono frames of Ogg Vorbis), `missing` (a WAVE
// file that is not there) and `v` (a Vector3 (1, 2, 3), freed at the end).
class AudioRows : public zvtest::HubRowFixture<zvtest::NullRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(alcGetCurrentContext(), nullptr) << "the hub's sound manager has no context";
        dir.write("tone.wav", zvtest::canonicalWav(1, 22050, 16, zvtest::sampleBytes(44100)));
        dir.write("tone8.wav", zvtest::canonicalWav(1, 11025, 8, zvtest::sampleBytes(1000)));
        dir.write("tone.ogg", zvtest::encodeOggTone(1, 500));
        ASSERT_EQ(
            run("sounds = V.CoreServices_getSoundManager(hub); v = V.Vector3(1, 2, 3); tone = '" +
                dir.file("tone.wav") + "'; tone8 = '" + dir.file("tone8.wav") + "'; vorbis = '" +
                dir.file("tone.ogg") + "'; missing = '" + dir.file("missing.wav") + "'"),
            "");
    }
    void TearDown() override {
        EXPECT_EQ(run("V.delete_Vector3(v)"), "");
        HubRowFixture::TearDown();
    }

    Sound* sound(const std::string& name) { return held<Sound>(name); }
    unsigned int sourceOf(const std::string& name) { return SoundPeek::sourceOf(*sound(name)); }
    // The id a loading row handed out, its cell freed (no row frees it).
    unsigned int takeCell(const std::string& name) {
        auto* cell = held<unsigned int>(name);
        EXPECT_NE(cell, nullptr) << name;
        if (!cell) return 0;
        const unsigned int id = *cell;
        zvtest::freeCell<unsigned int>(cell);
        lua.setPointer(name, nullptr);
        return id;
    }

    zvtest::TempDir dir;
    zvtest::LogCapture logged; // the sounds' lines, read where a test needs them
};

} // namespace

// Each row reaches its own member on the sound's source.
TEST_F(AudioRows, SoundRowsSetTheirOwnPropertyOfTheSource) {
    ASSERT_EQ(run("s = V.Sound(tone)"), "");
    const unsigned int src = sourceOf("s");
    enum Read { Vector, Float, Int };
    auto read = [src](ALenum param, Read kind) {
        if (kind == Vector) {
            const Vec3f v = zvtest::sourceVector(src, param);
            return std::vector<float>(v.begin(), v.end());
        }
        if (kind == Float) return std::vector<float>{zvtest::sourceFloat(src, param)};
        return std::vector<float>{float(zvtest::sourceInt(src, param))};
    };
    const struct {
        const char* call;
        ALenum param;
        Read kind;
        std::vector<float> expected;
    } cases[] = {
        {"V.Sound_setVolume(s, 0.25)", AL_GAIN, Float, {0.25f}},
        {"V.Sound_setPitch(s, 1.5)", AL_PITCH, Float, {1.5f}},
        {"V.Sound_setSoundPosition(s, v)", AL_POSITION, Vector, {0, 0, 0}}, // not positional yet
        {"V.Sound_setIsPositional(s, true)", AL_SOURCE_RELATIVE, Int, {0}},
        {"V.Sound_setSoundPosition(s, v)", AL_POSITION, Vector, {1, 2, 3}},
        {"V.Sound_setSoundVelocity(s, v)", AL_VELOCITY, Vector, {1, 2, 3}},
        {"V.Sound_setSoundDirection(s, v)", AL_DIRECTION, Vector, {1, 2, 3}},
        {"V.Sound_setPositionalProperties(s, 2, 50)", AL_REFERENCE_DISTANCE, Float, {2}},
        {"V.Sound_setPositionalProperties(s, 2, 50)", AL_MAX_DISTANCE, Float, {50}},
        {"V.Sound_setIsPositional(s, false)", AL_POSITION, Vector, {0, 0, 0}},
        {"V.Sound_setIsPositional(s, false)", AL_SOURCE_RELATIVE, Int, {1}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.call), "") << c.call;
        EXPECT_EQ(read(c.param, c.kind), c.expected) << c.call;
    }
    EXPECT_EQ(eval("V.Sound_getSampleLength(s)"), "22050");
    EXPECT_EQ(eval("V.Sound_getOffset(s)"), "0");
    EXPECT_TRUE(argumentError(run("V.Sound_setVolume(s, '0.5')"), 2));
    EXPECT_TRUE(argumentError(run("V.Sound_setSoundPosition(s, 1)"), 2));
    EXPECT_EQ(run("V.delete_Sound(s); V.delete_Sound(null)"), "");
}

// Sound_Play loops only for a Lua true; anything else plays once.
TEST_F(AudioRows, PlayLoopsOnlyForTrue) {
    ASSERT_EQ(run("s = V.Sound(tone)"), "");
    const unsigned int src = sourceOf("s");
    const struct {
        const char* args;
        int looping;
    } cases[] = {{"", AL_FALSE},
                 {", true", AL_TRUE},
                 {", false", AL_FALSE},
                 {", 1", AL_FALSE},
                 {", 'true'", AL_FALSE}};
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("V.Sound_Play(s") + c.args + ")"), "") << c.args;
        EXPECT_EQ(zvtest::sourceInt(src, AL_LOOPING), c.looping) << c.args;
        EXPECT_EQ(eval("V.Sound_isPlaying(s)"), "true") << c.args;
        ASSERT_EQ(run("V.Sound_Stop(s)"), "");
        EXPECT_EQ(eval("V.Sound_isPlaying(s)"), "false") << c.args;
    }
    EXPECT_EQ(run("V.delete_Sound(s)"), "");
}

// The script passes (bytes, count, [channels], rate cell, [bits]); the member gets (bytes,
// count, rate, channels, bits). The new buffer is not the sound's.
TEST_F(AudioRows, LoadBytesTakesTheScriptsOrderAndLeavesTheSoundsBuffer) {
    std::vector<char> bytes(4002, 0);
    lua.setPointer("bytes", bytes.data());
    const int rate8000 = 8000;
    lua.setPointer("rate", &rate8000);
    ASSERT_EQ(run("s = V.Sound(tone)"), "");
    const unsigned int own = SoundPeek::bufferOf(*sound("s"));
    const struct {
        const char* args;
        BufferInfo buffer;
        int sampleLength;
    } cases[] = {
        {"bytes, 4000, nil, rate", {4000, 16, 1, 8000}, 2000},
        {"bytes, 4000, 2, rate, 8", {4000, 8, 2, 8000}, -1},
        {"bytes, 4000, 2, rate", {4000, 16, 2, 8000}, 2000},
        {"bytes, 4000, '2', rate, '8'", {4000, 8, 2, 8000}, -1}, // strings that read as numbers
        {"bytes, 4000, true, rate, false", {4000, 16, 1, 8000}, 2000}, // defaults
        {"bytes, 4000, nil, rate, 8", {4000, 8, 1, 8000}, -1},
        {"bytes, 4002, 2, rate", {4000, 16, 2, 8000}, 2000},   // cut to whole frames
        {"bytes, 3999.6, 1, rate", {4000, 16, 1, 8000}, 2000}, // the count is rounded
    };
    for (const auto& c : cases) {
        logged.take();
        ASSERT_EQ(run(std::string("b = V.Sound_loadBytes(s, ") + c.args + ")"), "") << c.args;
        const unsigned int buffer = takeCell("b");
        EXPECT_NE(buffer, own) << c.args;
        EXPECT_EQ(zvtest::bufferInfo(buffer), c.buffer) << c.args;
        EXPECT_EQ(eval("V.Sound_getSampleLength(s)"), std::to_string(c.sampleLength)) << c.args;
        EXPECT_EQ(SoundPeek::bufferOf(*sound("s")), own) << c.args;
        EXPECT_EQ(logged.take(), "") << c.args;
        alDeleteBuffers(1, &buffer);
    }
    // A count past the bound is refused before OpenAL copies (and reads) that many bytes.
    for (const char* count : {"268435458", "2147483647"}) {
        logged.take();
        ASSERT_EQ(run(std::string("b = V.Sound_loadBytes(s, bytes, ") + count + ", nil, rate)"),
                  "");
        EXPECT_EQ(takeCell("b"), 0u) << count;
        EXPECT_EQ(eval("V.Sound_getSampleLength(s)"), "0") << count;
        EXPECT_EQ(logged.take(), std::string("SOUND ERROR: LoadBytes: ") + count +
                                     " bytes refused, 268435456 at most\n");
    }
    const struct {
        const char* args;
        int position;
    } errors[] = {
        {"bytes, 4000, nil, 8000", 5}, // the rate is a cell
        {"bytes, 4000, 1", 5},         {"bytes, '4000', nil, rate", 3},
        {"4000, 4000, nil, rate", 2},  {"bytes", 3},
    };
    for (const auto& e : errors)
        EXPECT_TRUE(
            argumentError(run(std::string("b = V.Sound_loadBytes(s, ") + e.args + ")"), e.position))
            << e.args;
    EXPECT_TRUE(argumentError(run("V.Sound_loadBytes(5, bytes, 4000, nil, rate)"), 1));
    EXPECT_EQ(run("V.delete_Sound(s)"), "");
}

// The bound on Sound_loadBytes's count is the row's: a stored WAVE file past it (stereo
// 16-bit, just over 256 MiB of PCM, written here in blocks and deleted with the directory)
// loads whole, through the constructor row and Sound_loadWAV alike.
TEST_F(AudioRows, AStoredWavPastTheRowsByteBoundLoadsWhole) {
    const uint32_t bytes = uint32_t(Sound::MaxSampleBytes) + 4; // one frame past the bound
    {
        std::ofstream out(dir.file("long.wav"), std::ios::binary);
        out << zvtest::riffFile(zvtest::wavChunk("fmt ", zvtest::fmtFields(1, 2, 48000, 16)) +
                                "data" + zvtest::le32(bytes))
                   .replace(4, 4, zvtest::le32(36 + bytes));
        const std::string block = zvtest::sampleBytes(1 << 20);
        for (uint32_t left = bytes; left > 0;) {
            const uint32_t n = std::min<uint32_t>(left, uint32_t(block.size()));
            out.write(block.data(), n);
            left -= n;
        }
        ASSERT_TRUE(out.good());
    }
    const std::string path = "'" + dir.file("long.wav") + "'";
    const zvtest::BufferInfo whole{int(bytes), 16, 2, 48000};
    // One copy of the samples at a time: the loaded buffer goes before the next load.
    ASSERT_EQ(run("s = V.Sound(tone)"), "");
    logged.take();
    ASSERT_EQ(run("b = V.Sound_loadWAV(s, " + path + ")"), "");
    const unsigned int buffer = takeCell("b");
    EXPECT_EQ(zvtest::bufferInfo(buffer), whole);
    EXPECT_EQ(eval("V.Sound_getSampleLength(s)"), std::to_string(bytes / 2));
    EXPECT_EQ(logged.take(), "");
    alDeleteBuffers(1, &buffer);
    ASSERT_EQ(run("V.delete_Sound(s)"), "");
    logged.take();
    ASSERT_EQ(run("s = V.Sound(" + path + ")"), "");
    EXPECT_EQ(logged.take(), "");
    EXPECT_EQ(zvtest::bufferInfo(SoundPeek::bufferOf(*sound("s"))), whole);
    EXPECT_EQ(eval("V.Sound_getSampleLength(s)"), std::to_string(bytes / 2));
    EXPECT_EQ(run("V.delete_Sound(s)"), "");
}

// The file loaders hand out new buffers and GenSource a new source, each as a cell; the sound
// goes on playing the buffer it was made with.
TEST_F(AudioRows, LoadingRowsAndGenSourceHandOutCellsTheSoundDoesNotUse) {
    ASSERT_EQ(run("s = V.Sound(tone)"), "");
    const unsigned int own = SoundPeek::bufferOf(*sound("s"));
    const struct {
        const char* call;
        BufferInfo buffer;
        const char* log;
    } loads[] = {
        {"V.Sound_loadWAV(s, tone8)", {1000, 8, 1, 11025}, ""},
        {"V.Sound_loadOGG(s, vorbis)", {1000, 16, 1, 44100}, ""},
        {"V.Sound_loadWAV(s, missing)", {0, 16, 1, 0}, "LoadWav: Could not load wav from "},
        {"V.Sound_loadOGG(s, missing)", {0, 16, 1, 0}, "Error loading OGG file!"},
    };
    for (const auto& l : loads) {
        logged.take();
        ASSERT_EQ(run(std::string("b = ") + l.call), "") << l.call;
        const unsigned int buffer = takeCell("b");
        EXPECT_NE(buffer, own) << l.call;
        const BufferInfo got = zvtest::bufferInfo(buffer);
        EXPECT_EQ(got.size, l.buffer.size) << l.call;
        if (l.buffer.size) {
            EXPECT_EQ(got, l.buffer) << l.call;
        }
        EXPECT_NE(logged.take().find(l.log), std::string::npos) << l.call;
        alDeleteBuffers(1, &buffer);
    }

    ASSERT_EQ(run("b = V.Sound_loadWAV(s, tone8); src = V.Sound_GenSource(s, b)"), "");
    const unsigned int buffer = takeCell("b");
    const unsigned int source = takeCell("src");
    EXPECT_NE(source, 0u);
    EXPECT_NE(source, sourceOf("s"));
    EXPECT_EQ(zvtest::sourceInt(source, AL_BUFFER), ALint(buffer));
    EXPECT_EQ(zvtest::sourceFloat(source, AL_GAIN), 1.0f);
    EXPECT_EQ(SoundPeek::bufferOf(*sound("s")), own);
    ASSERT_EQ(run("V.Sound_Play(s)"), "");
    EXPECT_EQ(eval("V.Sound_isPlaying(s)"), "true");
    EXPECT_EQ(SoundPeek::bufferOf(*sound("s")), own);
    EXPECT_TRUE(argumentError(run("V.Sound_GenSource(s, 1)"), 2));
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    EXPECT_EQ(run("V.delete_Sound(s)"), "");
}

// A file that does not load still makes a sound: it plays nothing and says why.
TEST_F(AudioRows, ASoundFromABadFilePlaysNothing) {
    const struct {
        const char* file;
        const char* log;
        const char* sampleLength;
    } cases[] = {
        {"tone8", "", "-1"},
        {"missing", "SOUND ERROR: LoadWav: Could not load wav from ", "0"},
        {"'step.mp3'", "SOUND ERROR: Unknown sound file type: step.mp3\n", "0"},
        {"'no extension'", "SOUND ERROR: Unknown sound file type: no extension\n", "0"},
    };
    for (const auto& c : cases) {
        logged.take();
        ASSERT_EQ(run(std::string("s = V.Sound(") + c.file + ")"), "") << c.file;
        const std::string log = logged.take();
        if (*c.log) EXPECT_EQ(log.rfind(c.log, 0), 0u) << c.file << ": " << log;
        else EXPECT_EQ(log, "") << c.file;
        EXPECT_EQ(eval("V.Sound_getSampleLength(s)"), c.sampleLength) << c.file;
        if (std::string(c.sampleLength) == "0") {
            ASSERT_EQ(run("V.Sound_Play(s)"), "");
            EXPECT_EQ(eval("V.Sound_isPlaying(s)"), "false") << c.file;
        }
        ASSERT_EQ(run("V.delete_Sound(s)"), "");
    }
    EXPECT_TRUE(argumentError(run("V.Sound(5)"), 1));
}

// The four Update rows, and the Entity row Update on the same objects, put the sound's source
// or the OpenAL listener at the entity's world position; the sound entities own one sound
// each, the same on every call, deleted once with the entity by any of its delete rows.
TEST_F(AudioRows, SoundEntityRowsPlaceTheirSoundOrTheListener) {
    const struct {
        const char* make;
        const char* update;
        const char* remove;   // its own delete_ row, or the base's
        const char* getSound; // null for a listener
    } kinds[] = {
        {"V.SceneSound(tone, 1, 100)", "V.SceneSound_Update(e)", "V.delete_SceneSound(e)",
         "V.SceneSound_getSound(e)"},
        {"V.ScreenSound(tone, 1, 100)", "V.ScreenSound_Update(e)", "V.delete_Entity(e)",
         "V.ScreenSound_getSound(e)"},
        {"V.SceneSoundListener()", "V.SceneSoundListener_Update(e)",
         "V.delete_SceneSoundListener(e)", nullptr},
        {"V.ScreenSoundListener()", "V.ScreenSoundListener_Update(e)", "V.delete_Entity(e)",
         nullptr},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.make);
        ASSERT_EQ(run(std::string("e = ") + k.make), "");
        std::function<Vec3f()> placed = [] { return listenerVector(AL_POSITION); };
        if (k.getSound) {
            ASSERT_EQ(run(std::string("snd = ") + k.getSound), "");
            EXPECT_EQ(eval(std::string("snd == ") + k.getSound), "true");
            const unsigned int src = sourceOf("snd");
            EXPECT_EQ(zvtest::sourceFloat(src, AL_MAX_DISTANCE), 100.0f);
            placed = [src] { return zvtest::sourceVector(src, AL_POSITION); };
        }
        ASSERT_EQ(
            run(std::string("V.Entity_setPosition(e, 3, 4, 5); V.Entity_updateEntityMatrix(e); ") +
                k.update),
            "");
        EXPECT_EQ(placed(), (Vec3f{3, 4, 5}));
        ASSERT_EQ(run("V.Entity_setPosition(e, -6, 7, 8); V.Entity_updateEntityMatrix(e); "
                      "V.Entity_Update(e)"),
                  "");
        EXPECT_EQ(placed(), (Vec3f{-6, 7, 8}));
        logged.take();
        ASSERT_EQ(run(k.remove), "");
        EXPECT_EQ(logged.take(), k.getSound ? "destroying sound...\n" : "");
    }
    EXPECT_TRUE(argumentError(run("V.SceneSound(tone, 1)"), 3));
}

// The sound manager rows act on the current context's listener; set-up run again changes
// nothing, and a manager a script makes opens no device while the hub's context is current.
TEST_F(AudioRows, SoundManagerRowsMoveTheListener) {
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_EQ(run("V.SoundManager_setListenerPosition(sounds, v); "
                  "V.SoundManager_setGlobalVolume(sounds, 0.5)"),
              "");
    EXPECT_EQ(listenerVector(AL_POSITION), (Vec3f{1, 2, 3}));
    EXPECT_EQ(listenerGain(), 0.5f);
    ASSERT_EQ(run("V.SoundManager_setListenerOrientation(sounds, v)"), "");
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(std::vector<float>(orientation, orientation + 6),
              (std::vector<float>{1, 2, 3, 0, 1, 0}));

    logged.take();
    ASSERT_EQ(run("V.SoundManager_initAL(sounds)"), "");
    EXPECT_EQ(logged.take(), "AL already initialized\n");
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_EQ(listenerVector(AL_POSITION), (Vec3f{1, 2, 3}));

    ASSERT_EQ(run("m = V.SoundManager(); V.SoundManager_setGlobalVolume(m, 0.25)"), "");
    EXPECT_EQ(logged.take(),
              "AL already initialized\n"
              "SoundManager: refused a second device while a context is current\n");
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_EQ(listenerGain(), 0.5f);
    ASSERT_EQ(run("V.delete_SoundManager(m); V.delete_SoundManager(null)"), "");
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_EQ(listenerGain(), 0.5f);
    EXPECT_EQ(run("V.SoundManager_setGlobalVolume(sounds, 1)"), "");
}

TEST_F(AudioRows, ErrorRowsLogAsTheSoundDoes) {
    ASSERT_EQ(run("s = V.Sound(tone)"), "");
    const struct {
        const char* call;
        const char* log;
    } cases[] = {
        {"V.Sound_soundError(s, 'boom')", "SOUND ERROR: boom\n"},
        {"V.Sound_soundCheck(s, false, 'failed')", "SOUND ERROR: failed\n"},
        {"V.Sound_soundCheck(s, true, 'failed')", ""},
        {"V.Sound_checkALError(s, 'Quiet')", ""},
        {"V.Sound_setOffset(s, -5); V.Sound_checkALError(s, 'Seeking')",
         "SOUND ERROR: Seeking: AL error: an invalid value was passed to an OpenAL function\n"},
        {"V.Sound_soundError(s, 'a\\0b')", "SOUND ERROR: a\n"},
    };
    for (const auto& c : cases) {
        logged.take();
        ASSERT_EQ(run(c.call), "") << c.call;
        EXPECT_EQ(logged.take(), c.log) << c.call;
    }
    EXPECT_TRUE(argumentError(run("V.Sound_soundCheck(s, 1, 'x')"), 2));
    EXPECT_TRUE(argumentError(run("V.Sound_checkALError(s)"), 2));
    EXPECT_EQ(run("V.delete_Sound(s)"), "");
}

// ---- Heard: a scene built by rows alone, played into the wave backend ----

TEST(AudioRowsListening, ASceneSoundLeftOfItsListener) {
    zvtest::WaveOutput output(true);
    EXPECT_TRUE(output.runChild("AudioRowsHeard.*").passed());
}

TEST(AudioRowsHeard, LeftOnlyOnceAfterTwoFramesAndDeletedOnce) {
    if (!zvtest::inTestChild()) GTEST_SKIP() << "runs in a listening child";
    constexpr size_t kToneFrames = 8820; // 0.2 s at 44.1 kHz
    constexpr size_t kFrameSlack = 1024; // the writer's block
    zvtest::TempDir dir;
    dir.write("tone.wav", zvtest::canonicalWav(1, 44100, 16, zvtest::toneBytes(0.2, 440, 0.5)));
    Vec3f afterFirst{}, afterSecond{};
    size_t between = 0; // where the recording stood between the two plays
    std::string deleted;
    const zvtest::RecordedWav w = zvtest::record([&] {
        zvtest::LogCapture logged;
        zvtest::NullRenderer renderer;
        zvtest::TestCore core; // the hub, and with it the device
        CoreServices::getInstance()->setRenderer(&renderer);
        zvtest::LuaState lua;
        lua.setPointer("hub", CoreServices::getInstance());
        ASSERT_EQ(lua.run("V = Vuzaruve; tone = '" + dir.file("tone.wav") + "'" + R"(
            s = V.Scene()
            listener = V.SceneSoundListener()
            e = V.SceneSound(tone, 1, 100); V.Entity_setPosition(e, -10, 0, 0)
            V.Scene_addEntity(s, listener); V.Scene_addEntity(s, e)
            sound = V.SceneSound_getSound(e)
            V.CoreServices_Update(hub, 16)
        )"),
                  "");
        const unsigned int src = SoundPeek::sourceOf(*static_cast<Sound*>(lua.pointer("sound")));
        afterFirst = zvtest::sourceVector(src, AL_POSITION);
        ASSERT_EQ(lua.run("V.CoreServices_Update(hub, 16)"), "");
        afterSecond = zvtest::sourceVector(src, AL_POSITION);
        for (const char* play : {"V.Sound_Play(sound)", "V.Sound_Play(sound, 1)"}) {
            ASSERT_EQ(lua.run(play), "") << play;
            EXPECT_TRUE(zvtest::waitUntil([&] {
                return lua.eval("V.Sound_isPlaying(sound)") == "false";
            })) << play
                << " still plays";
            zvtest::letPlay(0.06);
            if (!between) between = zvtest::readRecordedWav(zvtest::waveFile()).frames();
        }
        logged.take();
        ASSERT_EQ(lua.run("V.Scene_removeEntity(s, e); V.Scene_removeEntity(s, listener); "
                          "V.delete_SceneSound(e)"),
                  "");
        deleted = logged.take();
        ASSERT_EQ(lua.run("V.delete_SceneSoundListener(listener); V.delete_Scene(s)"), "");
        CoreServices::getInstance()->setRenderer(nullptr);
    });
    // The first frame's updates ran before its matrices were rebuilt.
    EXPECT_EQ(afterFirst, (Vec3f{0, 0, 0}));
    EXPECT_EQ(afterSecond, (Vec3f{-10, 0, 0}));
    EXPECT_EQ(deleted, "destroying sound...\n");
    ASSERT_TRUE(w.ok);
    ASSERT_GT(between, 0u);
    ASSERT_LT(between, w.frames());
    for (int play = 0; play < 2; play++) {
        SCOPED_TRACE(play ? "Sound_Play(sound, 1)" : "Sound_Play(sound)");
        const auto slice = [&](int channel) {
            const std::vector<double>& all = w.channel[channel];
            return play ? std::vector<double>(all.begin() + long(between), all.end())
                        : std::vector<double>(all.begin(), all.begin() + long(between));
        };
        const zvtest::Levels left = zvtest::levelsOf(slice(0), w.rate);
        const zvtest::Levels right = zvtest::levelsOf(slice(1), w.rate);
        EXPECT_NEAR(left.peak, 0.4545, 0.4545 * 0.01);
        EXPECT_NEAR(left.hz, 440, 4.4);
        EXPECT_NEAR(double(left.loudFrames()), double(kToneFrames), double(kFrameSlack));
        EXPECT_LT(right.peak, 0.001);
    }
}

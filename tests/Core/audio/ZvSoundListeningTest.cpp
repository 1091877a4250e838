// What sounds sound like, heard through OpenAL Soft's wave backend in child processes: the
// level, pitch and length of a tone at the listener, positional tones from screen and scene
// sound entities left, right and ahead of the listener (linear clamped model, reference 1,
// maximum 100), a listener entity of either kind turned around, the global volume, raw bytes
// freed at once, looping until stopped, and the writer's own files read back by the engine's
// loader.
#include "audio/ZvSceneSound.h"
#include "audio/ZvScreenSound.h"
#include "audio/ZvSound.h"
#include "audio/ZvSoundManager.h"
#include "render/ZvCoreServices.h"

#include "Support/SoundSupport.h"
#include "Support/TestSupport.h"
#include "Support/WavSupport.h"
#include "Support/WaveListening.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Zivuvuri;
using namespace zvtest;

namespace {

constexpr double kToneSeconds = 0.2;
constexpr size_t kToneFrames = 8820;        // 0.2 s at 44.1 kHz
constexpr size_t kFrameSlack = 1024;        // the writer's block
constexpr double kLevelAtListener = 0.2978; // a half-scale mono tone, centred on two channels
constexpr double kSilent = 0.001;

const std::string& toneWav() {
    static const std::string file = canonicalWav(1, 44100, 16, toneBytes(kToneSeconds, 440, 0.5));
    return file;
}

// The tone as a file in a folder that lives as long as the test.
std::string writeTone(const TempDir& dir) {
    dir.write("tone.wav", toneWav());
    return dir.file("tone.wav");
}

void expectLevel(double measured, double expected, const char* what) {
    if (expected == 0) EXPECT_LT(measured, kSilent) << what;
    else EXPECT_NEAR(measured, expected, expected * 0.01) << what;
}

void expectOneTone(const Levels& l, double peak, const char* channel) {
    SCOPED_TRACE(channel);
    expectLevel(l.peak, peak, "peak");
    EXPECT_NEAR(l.hz, 440, 4.4);
    EXPECT_NEAR(double(l.loudFrames()), double(kToneFrames), double(kFrameSlack));
}

// The tone file played once at the listener, as recorded.
RecordedWav recordToneAtListener(const std::string& tone) {
    return record([&] {
        CapturedFd err(2);
        SoundManager manager;
        Sound sound{String(tone)};
        playToEnd(sound);
    });
}

// Opening a device starts a new recording: the last one is moved to `path` first. Returns
// the new device's manager, made quietly.
std::unique_ptr<SoundManager> keepRecordingAs(const std::string& path) {
    std::rename(waveFile().c_str(), path.c_str());
    CapturedFd err(2);
    return std::make_unique<SoundManager>();
}

// Everything quiet while the services hub is made and deleted.
CoreServices* quietHub() {
    CapturedFd err(2);
    return CoreServices::getInstance();
}
void deleteQuietHub() {
    CapturedFd err(2);
    CapturedFd out(1);
    delete CoreServices::getInstance();
}

// The tone played once by a sound entity of one kind (ScreenSound or SceneSound) at
// `position`, reference 1, maximum 100; with `listenerYaw`, heard by a listener entity of the
// same kind at the origin turned that far, else by the device's own listener.
struct EntityKind {
    const char* name;
    RecordedWav (*playFrom)(const std::string& tone, const Vector3& position,
                            std::optional<Number> listenerYaw);
};

template <class SoundEntity, class Listener>
RecordedWav playFromEntity(const std::string& tone, const Vector3& position,
                           std::optional<Number> listenerYaw) {
    return record([&] {
        quietHub();
        {
            CapturedFd err(2);
            if (listenerYaw) {
                Listener listener;
                listener.setYaw(*listenerYaw);
                listener.updateEntityMatrix();
                listener.Update();
            }
            SoundEntity entity(String(tone), 1, 100);
            entity.setPosition(position);
            entity.updateEntityMatrix();
            entity.Update();
            playToEnd(*entity.getSound());
        }
        deleteQuietHub();
    });
}

const EntityKind kEntityKinds[] = {
    {"screen", &playFromEntity<ScreenSound, ScreenSoundListener>},
    {"scene", &playFromEntity<SceneSound, SceneSoundListener>},
};

// --- The parents: each child gets its own recording ---

TEST(SoundListening, Int16Recordings) {
    WaveOutput output(true);
    EXPECT_TRUE(output.runChild("SoundListeningInt16.*").passed());
}

TEST(SoundListening, FloatRecording) {
    WaveOutput output(false);
    EXPECT_TRUE(output.runChild("SoundListeningFloat.*").passed());
}

#define LISTENING_CHILD_ONLY() \
    if (!inTestChild()) GTEST_SKIP() << "runs in a listening child"

// --- 16-bit recordings ---

TEST(SoundListeningInt16, ToneAtTheListenerAndTheWritersOwnFile) {
    LISTENING_CHILD_ONLY();
    TempDir dir;
    RecordedWav w = recordToneAtListener(writeTone(dir));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.formatTag, 0xFFFEu);
    EXPECT_EQ(w.fmtSize, 40u);
    EXPECT_EQ(w.channels, 2u);
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_EQ(w.bits, 16u);
    expectOneTone(levelsOf(w.channel[0], w.rate), kLevelAtListener, "left");
    expectOneTone(levelsOf(w.channel[1], w.rate), kLevelAtListener, "right");

    // The writer's extensible PCM file loads as it is, without a line.
    auto manager = keepRecordingAs(dir.file("kept.wav"));
    std::string log;
    auto sound =
        loggedWhile(&log, [&] { return std::make_unique<Sound>(String(dir.file("kept.wav"))); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(bufferInfo(SoundPeek::bufferOf(*sound)),
              (BufferInfo{int(w.frames() * 4), 16, 2, 44100}));
    EXPECT_EQ(sound->getSampleLength(), int(w.frames() * 2));
    CapturedFd quiet(2);
    sound.reset();
}

// Sound entities of both kinds, heard from a listener at the origin facing -z.
TEST(SoundListeningInt16, PositionalTonesFollowTheLinearClampedModel) {
    LISTENING_CHILD_ONLY();
    TempDir dir;
    const std::string tone = writeTone(dir);
    const struct {
        Vector3 position;
        double left, right;
    } cases[] = {
        {{-10, 0, 0}, 0.4545, 0},
        {{10, 0, 0}, 0, 0.4545},
        {{0, 0, -10}, 0.909 * kLevelAtListener, 0.909 * kLevelAtListener},
        {{0, 0, -50}, 0.505 * kLevelAtListener, 0.505 * kLevelAtListener},
        {{0, 0, -200}, 0, 0},
    };
    for (const EntityKind& kind : kEntityKinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.name << " sound at " << c.position.x << ", "
                                            << c.position.y << ", " << c.position.z);
            RecordedWav w = kind.playFrom(tone, c.position, std::nullopt);
            ASSERT_TRUE(w.ok);
            expectLevel(levelsOf(w.channel[0], w.rate).peak, c.left, "left");
            expectLevel(levelsOf(w.channel[1], w.rate).peak, c.right, "right");
        }
    }
}

// A listener entity turned about y faces +z, so what was on its left is on its right.
TEST(SoundListeningInt16, ListenerEntityTurnedAroundSwapsSides) {
    LISTENING_CHILD_ONLY();
    TempDir dir;
    const std::string tone = writeTone(dir);
    for (const EntityKind& kind : kEntityKinds) {
        SCOPED_TRACE(kind.name);
        RecordedWav w = kind.playFrom(tone, Vector3(-10, 0, 0), 180);
        ASSERT_TRUE(w.ok);
        expectLevel(levelsOf(w.channel[0], w.rate).peak, 0, "left");
        expectLevel(levelsOf(w.channel[1], w.rate).peak, 0.4545, "right");
    }
}

// Volume 0 silences the first play; volume 1 brings the second back.
TEST(SoundListeningInt16, GlobalVolumeZeroIsSilentAndOneRestores) {
    LISTENING_CHILD_ONLY();
    TempDir dir;
    const std::string tone = writeTone(dir);
    size_t silentUntil = 0;
    RecordedWav w = record([&] {
        CapturedFd err(2);
        SoundManager manager;
        Sound sound{String(tone)};
        manager.setGlobalVolume(0);
        playToEnd(sound);
        // Roughly where the recording stands now; the second tone starts after it.
        silentUntil = size_t(readRecordedWav(waveFile()).frames());
        manager.setGlobalVolume(1);
        playToEnd(sound);
    });
    ASSERT_TRUE(w.ok);
    for (int c = 0; c < 2; ++c) {
        Levels l = levelsOf(w.channel[c], w.rate);
        expectOneTone(l, kLevelAtListener, c ? "right" : "left");
        EXPECT_GE(l.firstLoud + kFrameSlack, silentUntil)
            << "the tone played at volume 0 was heard";
    }
}

TEST(SoundListeningInt16, RawBytesFreedAtOnceStillSound) {
    LISTENING_CHILD_ONLY();
    RecordedWav w = record([&] {
        CapturedFd err(2);
        SoundManager manager;
        std::string samples = toneBytes(kToneSeconds, 440, 0.5);
        auto bytes = std::make_unique<char[]>(samples.size());
        std::copy(samples.begin(), samples.end(), bytes.get());
        Sound sound(bytes.get(), int(samples.size()), 1, 44100, 16);
        std::fill(bytes.get(), bytes.get() + samples.size(), 0);
        bytes.reset();
        playToEnd(sound);
    });
    ASSERT_TRUE(w.ok);
    expectOneTone(levelsOf(w.channel[0], w.rate), kLevelAtListener, "left");
    expectOneTone(levelsOf(w.channel[1], w.rate), kLevelAtListener, "right");
}

// Looping runs well past three lengths and ends only at Stop, leaving silence after it. The
// bounds are read off the recording itself (where it stood at Play and at Stop), not off the
// time slept: a loaded machine's mixer falls behind the clock and catches up later.
TEST(SoundListeningInt16, LoopOutlastsThreeLengthsUntilStop) {
    LISTENING_CHILD_ONLY();
    TempDir dir;
    const std::string tone = writeTone(dir);
    size_t atPlay = 0, atStop = 0;
    bool stoppedByItself = false;
    RecordedWav w = record([&] {
        CapturedFd err(2);
        SoundManager manager;
        Sound sound{String(tone)};
        atPlay = recordedFrames();
        sound.Play(true);
        EXPECT_TRUE(waitUntil([&] {
            stoppedByItself = stoppedByItself || !sound.isPlaying();
            return stoppedByItself || recordedFrames() >= atPlay + size_t(3.5 * kToneFrames);
        })) << "the recording never reached three and a half lengths";
        EXPECT_FALSE(stoppedByItself)
            << "stopped by itself after " << recordedFrames() - atPlay << " frames";
        sound.Stop();
        atStop = recordedFrames();
        EXPECT_FALSE(sound.isPlaying());
        letPlay(0.25);
    });
    ASSERT_TRUE(w.ok);
    Levels l = levelsOf(w.channel[0], w.rate);
    EXPECT_GT(l.loudFrames(), 3 * kToneFrames);
    // Nothing before Play; at most the block in the writer's hands and the one being mixed
    // after the file stood at atStop.
    EXPECT_GE(l.firstLoud, atPlay);
    EXPECT_LT(l.lastLoud, atStop + 2 * kFrameSlack) << "still sounding after Stop";
    EXPECT_LT(l.lastLoud + size_t(0.1 * 44100), w.frames()) << "no silence after Stop";
    expectLevel(l.peak, kLevelAtListener, "peak");
}

// --- The writer's default recording: 32-bit float ---

TEST(SoundListeningFloat, TheWritersFloatFileIsRefusedAsNotPcm) {
    LISTENING_CHILD_ONLY();
    TempDir dir;
    RecordedWav w = recordToneAtListener(writeTone(dir));
    EXPECT_EQ(w.formatTag, 0xFFFEu);
    EXPECT_EQ(w.bits, 32u);
    EXPECT_GT(w.dataSize, 0u);

    const std::string kept = dir.file("float.wav");
    auto manager = keepRecordingAs(kept);
    std::string log;
    auto sound = loggedWhile(&log, [&] { return std::make_unique<Sound>(String(kept)); });
    EXPECT_EQ(log,
              "SOUND ERROR: LoadWav: Wrong wav file format. This file is not a .wav file (audio "
              "format is "
              "not PCM): " +
                  kept + "\n");
    EXPECT_EQ(bufferInfo(SoundPeek::bufferOf(*sound)).size, 0);
    EXPECT_EQ(sound->getSampleLength(), 0);
    CapturedFd quiet(2);
    sound.reset();
}

} // namespace

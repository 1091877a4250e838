// The game's sounds: the WAVE and Ogg Vorbis files the build wrote from content/sounds/, read
// back through the engine's own sound readers (OpenAL Soft's null backend) at the length
// their descriptions give; the samples a description stands for (start, pitch, level, fade,
// overlapping tones); and the faults in a description that stop the build, each naming its
// line.
#include "soundtext.h"

#include "audio/ZvSound.h"
#include "audio/ZvSoundManager.h"

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Support/WavSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

soundtext::Sound described(const std::string& text) {
    soundtext::Sound sound;
    std::string error;
    EXPECT_TRUE(soundtext::parse(text, "t.txt", &sound, &error)) << error;
    return sound;
}

TEST(GameSounds, TheBuiltFilesLoadThroughTheEnginesReadersAtTheirDescribedLength) {
    zvtest::LogCapture logged;
    Zivuvuri::SoundManager manager;
    struct Built {
        const char* file;
        const char* description;
    } built[] = {{"door.wav", "door.txt"}, {"saved.ogg", "saved.txt"}};
    for (const Built& b : built) {
        SCOPED_TRACE(b.file);
        const soundtext::Sound sound =
            described(zvtest::fileBytes(std::string(ZV_SOUND_TEXTS) + "/" + b.description));
        const size_t frames = soundtext::samples(sound).size();
        ASSERT_GT(frames, size_t(sound.rate / 10));
        Zivuvuri::Sound loaded(Zivuvuri::String(std::string(ZV_SOUND_DIR) + "/" + b.file));
        EXPECT_EQ(loaded.getSampleLength(), int(frames)); // mono: one sample a frame
    }
    EXPECT_EQ(logged.take().find("ERROR"), std::string::npos);

    // The WAVE file is 16-bit mono PCM at the description's rate, whole.
    const zvtest::RecordedWav wav =
        zvtest::readRecordedWav(std::string(ZV_SOUND_DIR) + "/door.wav");
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.formatTag, 1u);
    EXPECT_EQ(wav.channels, 1u);
    EXPECT_EQ(
        wav.rate,
        uint32_t(described(zvtest::fileBytes(std::string(ZV_SOUND_TEXTS) + "/door.txt")).rate));
    EXPECT_EQ(wav.riffSize, 36 + wav.dataSize);
}

TEST(GameSounds, ToneStartsRisesToItsLevelAtItsPitchAndFadesOut) {
    struct Row {
        const char* text;
        double silentUntil; // seconds
        double hz;          // rising zero crossings a second while loud
        double peak;
        double seconds; // the whole sound
    } rows[] = {
        {"tone 0 0.5 440 0.5", 0, 440, 0.5, 0.5},
        {"rate 44100\ntone 0.25 0.5 1000 0.8", 0.25, 1000, 0.8, 0.75},
        // Two tones at once add up; past full scale the sum is clipped.
        {"tone 0 1 300 0.8\ntone 0 1 300 0.8", 0, 300, 1.0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const soundtext::Sound sound = described(r.text);
        const std::vector<float> s = soundtext::samples(sound);
        EXPECT_EQ(s.size(), size_t(std::ceil(r.seconds * sound.rate)));
        const zvtest::Levels l =
            zvtest::levelsOf(std::vector<double>(s.begin(), s.end()), uint32_t(sound.rate));
        EXPECT_NEAR(double(l.firstLoud) / sound.rate, r.silentUntil, 0.002);
        EXPECT_NEAR(l.hz, r.hz, r.hz * 0.01);
        EXPECT_NEAR(l.peak, r.peak, 0.02);
        // The fade: the last tenth is far quieter than the first half.
        auto peakOf = [&](size_t from, size_t to) {
            float p = 0;
            for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(s[i]));
            return p;
        };
        EXPECT_LT(peakOf(s.size() * 9 / 10, s.size()), r.peak * 0.2);
    }
}

TEST(GameSounds, FaultsInADescriptionNameTheirLine) {
    struct Row {
        const char* text;
        const char* error; // empty: the description is read
    } rows[] = {
        {"; a comment\n\nrate 8000\ntone 0 0.1 100 1\r\n", ""},
        {"tone 0 10 100 1", ""},
        {"", "t.txt:1: no tone"},
        {"; only a comment\n", "t.txt:1: no tone"},
        {"tone 0 0.1 100", "t.txt:1: tone takes four numbers: start, length, frequency, level"},
        {"tone 0 0.1 100 1 2", "t.txt:1: tone takes four numbers: start, length, frequency, level"},
        {"tone 0 0.1 100 loud", "t.txt:1: \"loud\" is not a number"},
        {"tone 0 0.1 nan 1", "t.txt:1: \"nan\" is not a number"},
        {"tone 0 0.1 1e999 1", "t.txt:1: \"1e999\" is not a number"},
        {"tone -0.1 0.1 100 1", "t.txt:1: a tone cannot start before 0 s"},
        {"tone 0 0 100 1", "t.txt:1: a tone's length must be above 0 s"},
        {"tone 0 0.1 0 1", "t.txt:1: a tone's frequency must be above 0 and below half the rate"},
        {"rate 8000\ntone 0 0.1 4000 1",
         "t.txt:2: a tone's frequency must be above 0 and below half the rate"},
        {"tone 0 0.1 100 1.5", "t.txt:1: a tone's level is from 0 to 1"},
        {"tone 9 1.5 100 1", "t.txt:1: a sound ends by 10 s"},
        {"rate 96000\ntone 0 0.1 100 1", "t.txt:1: a rate is a whole number from 8000 to 48000"},
        {"rate 22050.5", "t.txt:1: a rate is a whole number from 8000 to 48000"},
        {"tone 0 0.1 100 1\nrate 8000", "t.txt:2: the rate comes once, before the tones"},
        {"rate 8000\nrate 8000", "t.txt:2: the rate comes once, before the tones"},
        {"rate", "t.txt:1: rate takes one number, the samples a second"},
        {"tone 0 0.1 100 1\nbeep 0 1", "t.txt:2: neither a rate nor a tone: \"beep 0 1\""},
    };
    for (const Row& r : rows) {
        soundtext::Sound sound;
        std::string error;
        const bool ok = soundtext::parse(r.text, "t.txt", &sound, &error);
        EXPECT_EQ(ok, std::string(r.error).empty()) << r.text;
        EXPECT_EQ(ok ? "" : error, r.error) << r.text;
    }
}

TEST(GameSounds, TheToolStopsOnABadDescriptionAndWritesNothing) {
    zvtest::TempDir dir;
    dir.write("bad.txt", "rate 8000\ntone 0 0.1 100\n");
    for (const char* out : {"out.wav", "out.ogg"}) {
        const std::string command = std::string("'") + ZV_SOUND_TOOL + "' '" + dir.file("bad.txt") +
                                    "' '" + dir.file(out) + "' 2> '" + dir.file("err.txt") +
                                    "' > /dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(
            dir.read("err.txt"),
            dir.file("bad.txt") + ":2: tone takes four numbers: start, length, frequency, level\n");
        EXPECT_FALSE(std::ifstream(dir.file(out)).good());
    }
}

} // namespace

// Sounds made from sample values through the "Project" row: the value to sample conversion
// (clamped, NaN silent: the sanitizer build does not check float-to-int casts, so the table
// here does), the buffer each call makes under the null backend (the optional arguments, bits
// per sample always 16, a stereo sound of an odd value count), and in a listening child what
// the wave backend recorded at mono 16 bits 44100 Hz: the peak of the values, the clamp and the
// length.
#include "audio/ZvSound.h"
#include "bridge.h"

#include "Game/ProjectSupport.h"
#include "Support/LogCapture.h"
#include "Support/SoundSupport.h"
#include "Support/WaveListening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using zvtest::ProjectChunks;

TEST(BridgeSamples, ValuesAreClampedThenScaledAndTruncated) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int sample;
    } cases[] = {
        {1.0, 32767},   {-1.0, -32767},   {0.5, 16383},   {-0.5, -16383},
        {0.0, 0},       {0.99999, 32766}, {1e-5, 0},      {1.5, 32767},
        {-1.5, -32767}, {2.0, 32767},     {1e5, 32767},   {-1e5, -32767},
        {1e300, 32767}, {inf, 32767},     {-inf, -32767}, {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(sample_from_value(c.value), c.sample) << c.value;
}

namespace {

// `count` values of a 440 Hz sine at `amplitude` in the global NumberArray `a`.
std::string sineValues(int count, double amplitude) {
    return "a = Project.NumberArray() for i = 0, " + std::to_string(count - 1) +
           " do Project.NumberArray_push_back(a, " + std::to_string(amplitude) +
           " * math.sin(2 * math.pi * 440 * i / 44100)) end";
}

} // namespace

TEST(BridgeSounds, OptionalArgumentsAndAlwaysSixteenBits) {
    zvtest::LogCapture logged;
    ProjectChunks p;
    ASSERT_EQ(p.run(sineValues(6, 0.5)), "");
    const struct {
        const char* args;
        zvtest::BufferInfo buffer; // size, bits, channels, frequency
    } cases[] = {
        {"", {12, 16, 1, 44100}},
        {", nil, 22050", {12, 16, 1, 22050}},        // only the frequency changes
        {", 2, 22050, 8", {12, 16, 2, 22050}},       // 8 bits asked: still 16
        {", '2', '48000', '8'", {12, 16, 2, 48000}}, // numeric strings count as numbers
        {", {}, true, 'x'", {12, 16, 1, 44100}},
        {", 1, 11025, 32", {12, 16, 1, 11025}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(
            p.run(std::string("s = Project.project_bridge_soundFromValues(b, a") + c.args + ")"),
            "")
            << c.args;
        auto* sound = p.pointer<Zivuvuri::Sound>("s");
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(zvtest::bufferInfo(zvtest::SoundPeek::bufferOf(*sound)), c.buffer) << c.args;
        EXPECT_EQ(sound->getSampleLength(), 6) << c.args;
        ASSERT_EQ(p.run("Vuzaruve.delete_Sound(s)"), "");
    }
    logged.take();
    // Stereo from an odd count: the trailing half frame goes, the rest plays, nothing fails.
    ASSERT_EQ(p.run("Project.NumberArray_push_back(a, 0.25) s = "
                    "Project.project_bridge_soundFromValues(b, a, 2)"),
              "");
    auto* stereo = p.pointer<Zivuvuri::Sound>("s");
    EXPECT_EQ(zvtest::bufferInfo(zvtest::SoundPeek::bufferOf(*stereo)),
              (zvtest::BufferInfo{12, 16, 2, 44100}));
    EXPECT_EQ(logged.take().find("SOUND ERROR"), std::string::npos);
    // No values: an empty sound.
    ASSERT_EQ(
        p.run("Vuzaruve.delete_Sound(s) Project.delete_NumberArray(a) a = Project.NumberArray() "
              "s = Project.project_bridge_soundFromValues(b, a)"),
        "");
    EXPECT_EQ(
        zvtest::bufferInfo(zvtest::SoundPeek::bufferOf(*p.pointer<Zivuvuri::Sound>("s"))).size, 0);
    ASSERT_EQ(p.run("Vuzaruve.delete_Sound(s) Project.delete_NumberArray(a)"), "");
}

// ---- Listening ----------------------------------------------------------------------------

TEST(BridgeSoundListening, RecordedAtMono16Bits44100) {
    zvtest::WaveOutput output(true, "channels = mono\nfrequency = 44100\n");
    EXPECT_TRUE(output.runChild("BridgeSoundListeningChild.*").passed());
}

namespace {

constexpr int kValues = 11025; // a quarter of a second at 44100 Hz

struct Heard {
    int peak = 0;         // the largest magnitude as a 16-bit sample
    double fullScale = 0; // the part of the loud frames at the top (32766 or more)
    size_t loudFrames = 0;
};

// What the device recorded while the sound of `kValues` sine values at `amplitude`, made
// with `args`, played once.
Heard hear(double amplitude, const std::string& args) {
    zvtest::RecordedWav w = zvtest::record([&] {
        ProjectChunks p; // the world's services hub opens the device and closes it at the end
        ASSERT_EQ(p.run(sineValues(kValues, amplitude) +
                        " s = Project.project_bridge_soundFromValues(b, a" + args + ")"),
                  "");
        zvtest::playToEnd(*p.pointer<Zivuvuri::Sound>("s"));
        zvtest::CapturedFd quiet(2);
        ASSERT_EQ(p.run("Vuzaruve.delete_Sound(s) Project.delete_NumberArray(a)"), "");
    });
    Heard heard;
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.channels, 1u);
    EXPECT_EQ(w.rate, 44100u);
    if (!w.ok || w.channel.empty()) return heard;
    const zvtest::Levels levels = zvtest::levelsOf(w.channel[0], w.rate);
    heard.peak = int(std::lround(levels.peak * 32768));
    heard.loudFrames = levels.loudFrames();
    size_t full = 0;
    for (double v : w.channel[0]) full += std::lround(v * 32768) >= 32766;
    heard.fullScale = heard.loudFrames ? double(full) / double(heard.loudFrames) : 0;
    return heard;
}

#define LISTENING_CHILD_ONLY() \
    if (!zvtest::inTestChild()) GTEST_SKIP() << "runs in a listening child"

} // namespace

TEST(BridgeSoundListeningChild, PeaksClampAndLengths) {
    LISTENING_CHILD_ONLY();
    const size_t slack =
        200; // the first and last quiet frames of the sine, and the writer's blocks
    const Heard half = hear(0.5, "");
    EXPECT_EQ(half.peak, 16383);
    EXPECT_NEAR(double(half.loudFrames), kValues, slack);

    // Past full scale: flat tops at 32767 (a wrapped value would swing to the other sign). The
    // mixer's float path brings a full-scale sample out one below it.
    const Heard loud = hear(1.5, "");
    EXPECT_GE(loud.peak, 32766);
    EXPECT_LE(loud.peak, 32767);
    EXPECT_GT(loud.fullScale, 0.2);
    EXPECT_NEAR(double(loud.loudFrames), kValues, slack);

    // 8 bits asked for: the same 16-bit samples, the same length.
    EXPECT_NEAR(double(hear(0.5, ", 1, 44100, 8").loudFrames), kValues, slack);
    // Half the frequency: twice as long.
    EXPECT_NEAR(double(hear(0.5, ", 1, 22050").loudFrames), 2 * kValues, 2 * slack);
}

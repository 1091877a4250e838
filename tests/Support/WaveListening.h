// Listening tests: OpenAL Soft's wave backend records everything that plays into a WAVE file,
// in real time from the moment the device opens, and finishes the file's sizes only when the
// device closes. A parent test sets a child up through the environment alone (the backend
// by ALSOFT_DRIVERS, which wins over any config, and a private config by ALSOFT_CONF; never
// an alsoft.conf beside a binary, which every program there would read); the child opens and
// closes its device around what it plays and reads the file back. Header-only.
#pragma once

#include "audio/ZvSound.h"

#include "Support/ChildTests.h"
#include "Support/TestSupport.h"
#include "Support/Waiting.h"
#include "Support/WavSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

// A temporary folder with the config and, once a child has played, the recording.
class WaveOutput {
public:
    // The config of waveBackendConfig (Support/WavSupport.h) with these choices.
    explicit WaveOutput(bool int16 = true, const std::string& general = "") {
        dir_.write("alsoft.ini", waveBackendConfig(dir_.file("out.wav"), int16, general));
    }

    // Runs the tests matching `filter` in a child that plays into this folder's file.
    ChildTests runChild(const std::string& filter) const {
        return runTestsInChild(filter, {{"ALSOFT_DRIVERS", "wave"},
                                        {"ALSOFT_CONF", dir_.file("alsoft.ini")},
                                        {"ZVTEST_WAVE_FILE", dir_.file("out.wav")}});
    }

private:
    TempDir dir_;
};

// In the child: the file the device writes (empty outside a listening child).
inline std::string waveFile() {
    const char* path = std::getenv("ZVTEST_WAVE_FILE");
    return path ? path : "";
}

// In the child: runs `session`, which must open and close the device (a sound manager, or
// the services hub), and returns what the device recorded.
inline RecordedWav record(const std::function<void()>& session) {
    session();
    return readRecordedWav(waveFile());
}

// In the child: how far the device's recording has come, whatever its sample type: the
// frames in the file so far (the writer's last block may still be on its way) and the rate.
struct RecordingProgress {
    size_t frames = 0;
    uint32_t rate = 0;
};
inline RecordingProgress recordingProgress() {
    std::ifstream in(waveFile(), std::ios::binary | std::ios::ate);
    if (!in) return {};
    const size_t size = size_t(in.tellg());
    std::string head(std::min<size_t>(size, 256), '\0');
    in.seekg(0);
    in.read(&head[0], std::streamsize(head.size()));
    auto u16 = [&](size_t at) {
        return unsigned(uint8_t(head[at])) | unsigned(uint8_t(head[at + 1])) << 8;
    };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    RecordingProgress p;
    unsigned frameBytes = 0;
    for (size_t at = 12; at + 8 <= head.size(); at += 8 + u32(at + 4)) {
        const std::string id = head.substr(at, 4);
        if (id == "fmt " && at + 24 <= head.size()) {
            p.rate = u32(at + 12);
            frameBytes = u16(at + 20); // the block alignment: all channels of one frame
        } else if (id == "data") {
            if (frameBytes) p.frames = (size - (at + 8)) / frameBytes;
            break;
        }
    }
    return p;
}
inline size_t recordedFrames() { return recordingProgress().frames; }

// Keeps the device playing until at least `seconds` more of recording have reached the file.
// Counted in recorded frames, not in time slept: on a loaded machine the mixer may fall behind
// the clock and catch up later, and what a test reads back is the recording.
inline void letPlay(double seconds) {
    const RecordingProgress now = recordingProgress();
    const size_t want = now.frames + size_t(seconds * (now.rate ? now.rate : 44100));
    if (!waitUntil([&] { return recordedFrames() >= want; }))
        ADD_FAILURE() << "the recording did not grow by " << seconds << " s within "
                      << kPatience.count() << " s";
}

// Plays the sound once and returns after it ends and its last block has reached the file.
inline void playToEnd(Zivuvuri::Sound& sound) {
    sound.Play(false);
    if (!waitUntil([&] { return !sound.isPlaying(); }))
        ADD_FAILURE() << "a sound played once was still playing after " << kPatience.count()
                      << " s";
    letPlay(0.06);
}

} // namespace zvtest

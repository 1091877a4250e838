// Listening tests: OpenAL Soft's wave backend records everything that plays into a WAVE file,
// in real time from the moment the device opens, and finishes the file's sizes only when the
// device closes. A parent test sets a child up through the environment alone (the backend
// by ALSOFT_DRIVERS, which wins over any config, and a private config by ALSOFT_CONF; never
// an alsoft.conf beside a binary, which every program there would read); the child opens and
// closes its device around what it plays and reads the file back. Header-only.
#pragma once

#include "ZvSound.h"

#include "Support/ChildTests.h"
#include "Support/TestSupport.h"
#include "Support/WavSupport.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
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

// Keeps real time going: `seconds` more of recording.
inline void letPlay(double seconds) {
    std::this_thread::sleep_for(std::chrono::microseconds(long(seconds * 1e6)));
}

// Plays the sound once and returns after it ends and its last block has reached the file.
inline void playToEnd(Zivuvuri::Sound& sound, double atMostSeconds = 3) {
    sound.Play(false);
    for (double waited = 0; sound.isPlaying() && waited < atMostSeconds; waited += 0.005) letPlay(0.005);
    letPlay(0.06);
}

} // namespace zvtest

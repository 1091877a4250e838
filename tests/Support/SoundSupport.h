// Helpers for tests of sounds: the OpenAL names a Sound keeps to itself, what OpenAL says of
// a buffer or a source, and a fixture with a sound manager (so a current context) for each
// test. Header-only; needs zivuvuri_core and zv::openal.
#pragma once

#include "audio/ZvSound.h"
#include "audio/ZvSoundManager.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <AL/al.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>

namespace zvtest {

// Reads the protected names of any Sound (a member pointer named through a derived class
// may be applied to the base). Never constructed.
struct SoundPeek : Zivuvuri::Sound {
    static unsigned int sourceOf(const Zivuvuri::Sound& s) { return s.*(&SoundPeek::sourceId); }
    static bool positionalOf(const Zivuvuri::Sound& s) { return s.*(&SoundPeek::isPositional); }
    static unsigned int bufferOf(const Zivuvuri::Sound& s) {
        ALint buffer = -1;
        alGetSourcei(sourceOf(s), AL_BUFFER, &buffer);
        return static_cast<unsigned int>(buffer);
    }
};

// A buffer as OpenAL describes it.
struct BufferInfo {
    int size = -1;
    int bits = -1;
    int channels = -1;
    int frequency = -1;
    bool operator==(const BufferInfo& o) const {
        return size == o.size && bits == o.bits && channels == o.channels &&
               frequency == o.frequency;
    }
};

inline std::ostream& operator<<(std::ostream& os, const BufferInfo& b) {
    return os << "{size " << b.size << ", bits " << b.bits << ", channels " << b.channels << ", "
              << b.frequency << " Hz}";
}

inline BufferInfo bufferInfo(unsigned int buffer) {
    BufferInfo b;
    alGetBufferi(buffer, AL_SIZE, &b.size);
    alGetBufferi(buffer, AL_BITS, &b.bits);
    alGetBufferi(buffer, AL_CHANNELS, &b.channels);
    alGetBufferi(buffer, AL_FREQUENCY, &b.frequency);
    return b;
}

using Vec3f = std::array<ALfloat, 3>;

inline Vec3f sourceVector(unsigned int source, ALenum param) {
    Vec3f v{-99, -99, -99};
    alGetSourcefv(source, param, v.data());
    return v;
}

inline ALint sourceInt(unsigned int source, ALenum param) {
    ALint v = -99;
    alGetSourcei(source, param, &v);
    return v;
}

inline ALfloat sourceFloat(unsigned int source, ALenum param) {
    ALfloat v = -99;
    alGetSourcef(source, param, &v);
    return v;
}

// Each test gets its own sound manager on the null backend, made quietly.
class SoundManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CapturedFd err(2);
        manager = std::make_unique<Zivuvuri::SoundManager>();
        ASSERT_EQ(err.text(), "OpenAL initialized...\n");
    }
    void TearDown() override { manager.reset(); }

    std::unique_ptr<Zivuvuri::SoundManager> manager;
};

// What a sound logs while it is made (by `make`, returning the new sound).
template <class Make> auto loggedWhile(std::string* log, Make make) {
    CapturedFd err(2);
    auto made = make();
    *log = err.text();
    return made;
}

} // namespace zvtest

// SoundManager over OpenAL Soft: the null backend (every test's default) for set-up, the
// listener and release; a child process with a backend that does not exist for the manager
// without a device. Listener values are read back from OpenAL itself.
#include "audio/ZvSoundManager.h"

#include "Support/ChildTests.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <array>
#include <memory>

using Zivuvuri::SoundManager;
using Zivuvuri::Vector3;

namespace {

std::array<ALfloat, 3> listener3(ALenum param) {
    std::array<ALfloat, 3> v{-99, -99, -99};
    alGetListenerfv(param, v.data());
    return v;
}

std::array<ALfloat, 6> listenerOrientation() {
    std::array<ALfloat, 6> v{-99, -99, -99, -99, -99, -99};
    alGetListenerfv(AL_ORIENTATION, v.data());
    return v;
}

ALfloat listenerGain() {
    ALfloat g = -99;
    alGetListenerf(AL_GAIN, &g);
    return g;
}

using Orientation = std::array<ALfloat, 6>;
const Orientation kStartOrientation{0, 0, -1, 0, 1, 0};

// Builds a manager while capturing what it logs.
std::unique_ptr<SoundManager> makeManager(std::string* log) {
    zvtest::CapturedFd err(2);
    auto m = std::make_unique<SoundManager>();
    *log = err.text();
    return m;
}

} // namespace

TEST(SoundManager, OpensTheDefaultDeviceAndLogsOnlyTheSuccessLine) {
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    std::string log;
    auto m = makeManager(&log);
    EXPECT_EQ(log, "OpenAL initialized...\n");
    ALCcontext* ctx = alcGetCurrentContext();
    ASSERT_NE(ctx, nullptr);
    ALCdevice* dev = alcGetContextsDevice(ctx);
    EXPECT_NE(dev, nullptr);
}

TEST(SoundManager, SetsTheListenerUpAtTheOrigin) {
    std::string log;
    auto m = makeManager(&log);
    EXPECT_EQ(listener3(AL_POSITION), (std::array<ALfloat, 3>{0, 0, 0}));
    EXPECT_EQ(listener3(AL_VELOCITY), (std::array<ALfloat, 3>{0, 0, 0}));
    EXPECT_EQ(listenerOrientation(), kStartOrientation);
    EXPECT_EQ(listenerGain(), 1.0f);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE_CLAMPED);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(SoundManager, ListenerSettersReachOpenALInSinglePrecision) {
    std::string log;
    auto m = makeManager(&log);

    const Vector3 positions[] = {{1.5, -2, 3000}, {0.1, 1e-3, -7.25}, {0, 0, 0}};
    for (const Vector3& p : positions) {
        m->setListenerPosition(p);
        EXPECT_EQ(listener3(AL_POSITION),
                  (std::array<ALfloat, 3>{ALfloat(p.x), ALfloat(p.y), ALfloat(p.z)}))
            << p.x << " " << p.y << " " << p.z;
    }

    // The facing vector goes to OpenAL as given (not normalised); up is always +y.
    const struct {
        Vector3 facing;
        Orientation expected;
    } turns[] = {
        {{1, 0, 0}, {1, 0, 0, 0, 1, 0}},
        {{0, 0, 1}, {0, 0, 1, 0, 1, 0}},
        {{3, 0, -4}, {3, 0, -4, 0, 1, 0}},
        {{0.1, -0.2, 0.3}, {0.1f, -0.2f, 0.3f, 0, 1, 0}},
    };
    for (const auto& t : turns) {
        m->setListenerOrientation(t.facing);
        EXPECT_EQ(listenerOrientation(), t.expected) << t.facing.x << " " << t.facing.z;
    }
    // Orientation leaves the position alone.
    EXPECT_EQ(listener3(AL_POSITION), (std::array<ALfloat, 3>{0, 0, 0}));

    for (double volume : {0.0, 0.25, 0.1, 1.0, 2.5}) {
        m->setGlobalVolume(volume);
        EXPECT_EQ(listenerGain(), ALfloat(volume)) << volume;
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(SoundManager, DestructorReleasesTheContextAndTheDevice) {
    std::string log;
    auto m = makeManager(&log);
    ALCcontext* ctx = alcGetCurrentContext();
    ASSERT_NE(ctx, nullptr);
    ALCdevice* dev = alcGetContextsDevice(ctx);
    ASSERT_NE(dev, nullptr);

    m.reset();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // OpenAL Soft checks handles against its own lists, so stale ones are refused safely.
    alcGetError(nullptr);
    EXPECT_EQ(alcGetContextsDevice(ctx), nullptr);
    EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_CONTEXT);
    ALCint frequency = -1;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &frequency);
    EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_DEVICE);
    EXPECT_EQ(frequency, -1);
}

// A second manager opens no device while the first one's context is current: deleting it
// leaves that context current, and once the first has gone a new manager opens its own.
TEST(SoundManager, SecondManagerIsRefusedWhileAContextIsCurrent) {
    std::string log1, log2, log3;
    auto first = makeManager(&log1);
    ALCcontext* firstCtx = alcGetCurrentContext();
    first->setGlobalVolume(0.5);
    auto second = makeManager(&log2);
    EXPECT_EQ(log2,
              "AL already initialized\n"
              "SoundManager: refused a second device while a context is current\n");
    EXPECT_EQ(alcGetCurrentContext(), firstCtx);
    second->setGlobalVolume(0.25); // a manager without a context of its own changes nothing
    EXPECT_EQ(listenerGain(), 0.5f);
    second.reset();
    EXPECT_EQ(alcGetCurrentContext(), firstCtx);
    EXPECT_EQ(listenerGain(), 0.5f);

    first.reset();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    auto third = makeManager(&log3);
    EXPECT_EQ(log3, "OpenAL initialized...\n");
    EXPECT_NE(alcGetCurrentContext(), nullptr);
}

TEST(SoundManager, InitALAgainKeepsTheDeviceContextAndListener) {
    std::string log;
    auto m = makeManager(&log);
    ALCcontext* ctx = alcGetCurrentContext();
    m->setListenerPosition(Vector3(4, 5, 6));
    m->setGlobalVolume(0.5);

    zvtest::CapturedFd err(2);
    m->initAL();
    EXPECT_EQ(err.text(), "AL already initialized\n");
    EXPECT_EQ(alcGetCurrentContext(), ctx);
    EXPECT_EQ(listener3(AL_POSITION), (std::array<ALfloat, 3>{4, 5, 6}));
    EXPECT_EQ(listenerGain(), 0.5f);
    // Had it opened another device, LeakSanitizer would report the first one at exit.
}

// OpenAL Soft chooses its backend once per process, so the manager without a device is
// tested in a child whose only backend does not exist.
TEST(SoundManager, WithoutADeviceEveryCallIsHarmless) {
    zvtest::ChildTests child = zvtest::runTestsInChild("SoundManagerWithoutDevice.*",
                                                       {{"ALSOFT_DRIVERS", "nosuchdriver"}});
    EXPECT_TRUE(child.passed());
}

TEST(SoundManagerWithoutDevice, LogsTheFailureLineAndNoSuccess) {
    if (!zvtest::inTestChild())
        GTEST_SKIP() << "runs in the child of WithoutADeviceEveryCallIsHarmless";
    zvtest::CapturedFd err(2);
    auto m = std::make_unique<SoundManager>();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    m->setListenerPosition(Vector3(1, 2, 3));
    m->setListenerOrientation(Vector3(1, 0, 0));
    m->setGlobalVolume(0);
    m->initAL(); // tries the device again, and fails the same way
    m.reset();
    EXPECT_EQ(err.text(),
              "InitializeAL: Cannot open preferred device\n"
              "InitializeAL: Cannot open preferred device\n");
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST(SoundManagerWithoutDevice, LeavesAnotherContextAlone) {
    if (!zvtest::inTestChild())
        GTEST_SKIP() << "runs in the child of WithoutADeviceEveryCallIsHarmless";
    // A loopback device needs no backend: a context the manager must not touch.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ASSERT_NE(openLoopback, nullptr);
    ALCdevice* dev = openLoopback(nullptr);
    ASSERT_NE(dev, nullptr);
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            44100,
                            0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(ctx));

    {
        zvtest::CapturedFd err(2);
        SoundManager m;
        m.setListenerPosition(Vector3(5, 5, 5));
        m.setListenerOrientation(Vector3(1, 0, 0));
        m.setGlobalVolume(0);
        EXPECT_EQ(err.text(),
                  "AL already initialized\n"
                  "SoundManager: refused a second device while a context is current\n");
    }
    EXPECT_EQ(alcGetCurrentContext(), ctx);
    EXPECT_EQ(listener3(AL_POSITION), (std::array<ALfloat, 3>{0, 0, 0}));
    EXPECT_EQ(listenerOrientation(), kStartOrientation);
    EXPECT_EQ(listenerGain(), 1.0f);

    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx);
    alcCloseDevice(dev);
}

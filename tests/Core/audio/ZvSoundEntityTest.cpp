// The sound entities and listener entities of both kinds, 2D (ScreenSound,
// ScreenSoundListener) and 3D (SceneSound, SceneSoundListener), over OpenAL Soft's null
// backend with the services hub's sound manager: where Update puts the source and the
// listener (read back from OpenAL), from the world matrix as it stands, what it leaves alone,
// and the sound's lifetime. Every case runs for both kinds.
#include "audio/ZvSceneSound.h"
#include "audio/ZvScreenSound.h"
#include "audio/ZvSound.h"
#include "render/ZvCoreServices.h"

#include "Support/SoundSupport.h"
#include "Support/TestSupport.h"
#include "Support/WavSupport.h"

#include <gtest/gtest.h>
#include <AL/al.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

using namespace Zivuvuri;
using namespace zvtest;

namespace {

using Orientation = std::array<ALfloat, 6>;

Vec3f listener3(ALenum param) {
    Vec3f v{-99, -99, -99};
    alGetListenerfv(param, v.data());
    return v;
}

Orientation listenerOrientation() {
    Orientation v{-99, -99, -99, -99, -99, -99};
    alGetListenerfv(AL_ORIENTATION, v.data());
    return v;
}

Vec3f single(double x, double y, double z) { return {ALfloat(x), ALfloat(y), ALfloat(z)}; }

// The entity kinds of one tree: the sound entity, the listener entity, and a plain entity of
// the same base to parent them.
struct ScreenKind {
    using SoundEntity = ScreenSound;
    using Listener = ScreenSoundListener;
    using Plain = ScreenEntity;
};
struct SceneKind {
    using SoundEntity = SceneSound;
    using Listener = SceneSoundListener;
    using Plain = SceneEntity;
};

// Each test has a fresh services hub (and so the null device's context), made and deleted
// quietly, and a tone file.
template <class Kind> class SoundEntities : public ::testing::Test {
protected:
    void SetUp() override {
        CapturedFd err(2);
        CoreServices::getInstance();
        dir.write("tone.wav", canonicalWav(1, 22050, 16, sampleBytes(2000)));
        tone = dir.file("tone.wav");
    }
    void TearDown() override {
        CapturedFd err(2);
        CapturedFd out(1);
        delete CoreServices::getInstance();
    }

    using SoundEntity = typename Kind::SoundEntity;
    using Listener = typename Kind::Listener;
    using Plain = typename Kind::Plain;

    std::unique_ptr<SoundEntity> makeSound(Number ref = 1, Number max = 100) {
        CapturedFd err(2);
        return std::make_unique<SoundEntity>(String(tone), ref, max);
    }

    TempDir dir;
    std::string tone;
};

using Kinds = ::testing::Types<ScreenKind, SceneKind>;
TYPED_TEST_SUITE(SoundEntities, Kinds);

TYPED_TEST(SoundEntities, ANewSoundIsPositionalSilentAndCarriesItsDistances) {
    auto entity = this->makeSound(2.5, 40);
    Sound* sound = entity->getSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(entity->getSound(), sound);
    const unsigned int s = SoundPeek::sourceOf(*sound);
    EXPECT_TRUE(SoundPeek::positionalOf(*sound));
    EXPECT_EQ(sourceInt(s, AL_SOURCE_RELATIVE), AL_FALSE);
    EXPECT_EQ(sourceFloat(s, AL_REFERENCE_DISTANCE), 2.5f);
    EXPECT_EQ(sourceFloat(s, AL_MAX_DISTANCE), 40.0f);
    EXPECT_EQ(bufferInfo(SoundPeek::bufferOf(*sound)), (BufferInfo{2000, 16, 1, 22050}));
    EXPECT_FALSE(sound->isPlaying());
}

TYPED_TEST(SoundEntities, UpdatePlacesTheSourceAtTheWorldTransform) {
    const struct {
        Vector3 position;
        Number yaw;
        Vec3f expectedPosition;
    } cases[] = {
        {{0, 0, 0}, 0, {0, 0, 0}},
        {{300, 200, 0}, 0, {300, 200, 0}},
        {{-10, 0, -50}, 0, {-10, 0, -50}},
        {{1.5, 2.25, 0}, 90, {1.5f, 2.25f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.position.x << ", " << c.position.y << " yaw " << c.yaw);
        auto entity = this->makeSound();
        entity->setPosition(c.position);
        entity->setYaw(c.yaw);
        entity->updateEntityMatrix();
        entity->Update();
        const unsigned int s = SoundPeek::sourceOf(*entity->getSound());
        EXPECT_EQ(sourceVector(s, AL_POSITION), c.expectedPosition);
        // The facing is -z turned by the world matrix: (0, 0, -1) unturned, along x at 90.
        const Matrix4 m = entity->getConcatenatedMatrix();
        const Vec3f facing = sourceVector(s, AL_DIRECTION);
        EXPECT_EQ(facing, single(-m.m[8], -m.m[9], -m.m[10]));
        if (c.yaw == 0) {
            EXPECT_EQ(facing, (Vec3f{0, 0, -1}));
        } else {
            EXPECT_NEAR(std::fabs(facing[0]), 1.0, 1e-6);
        }
        // Update sets no velocity.
        EXPECT_EQ(sourceVector(s, AL_VELOCITY), (Vec3f{0, 0, 0}));
    }
}

// Update reads the world matrix as it stands: a move shows once the matrices are rebuilt.
TYPED_TEST(SoundEntities, AChildFollowsItsParentOnceMatricesAreRebuilt) {
    typename TestFixture::Plain parent;
    auto entity = this->makeSound();
    parent.addChild(entity.get());
    parent.setPosition(Vector3(100, 50, 0));
    entity->setPosition(Vector3(10, 20, 0));
    parent.updateEntityMatrix();
    parent.doUpdates();
    const unsigned int s = SoundPeek::sourceOf(*entity->getSound());
    EXPECT_EQ(sourceVector(s, AL_POSITION), (Vec3f{110, 70, 0}));

    entity->getSound()->setSoundVelocity(Vector3(1, 2, 3));
    parent.setPosition(Vector3(200, 50, 0));
    entity->setPosition(Vector3(30, 20, 0));
    entity->Update();
    EXPECT_EQ(sourceVector(s, AL_POSITION), (Vec3f{110, 70, 0}))
        << "a dirty matrix was rebuilt by Update";
    parent.updateEntityMatrix();
    entity->Update();
    EXPECT_EQ(sourceVector(s, AL_POSITION), (Vec3f{230, 70, 0}));
    EXPECT_EQ(sourceVector(s, AL_VELOCITY), (Vec3f{1, 2, 3})) << "Update touched the velocity";
    parent.removeChild(entity.get());
}

TYPED_TEST(SoundEntities, ListenerUpdateMovesAndTurnsTheHubsListener) {
    typename TestFixture::Listener listener;
    listener.setPosition(Vector3(5, -6, 7));
    listener.setYaw(90);
    listener.updateEntityMatrix();
    listener.Update();
    const Matrix4 m = listener.getConcatenatedMatrix();
    EXPECT_EQ(listener3(AL_POSITION), (Vec3f{5, -6, 7}));
    const Orientation o = listenerOrientation();
    EXPECT_EQ(o, (Orientation{ALfloat(-m.m[8]), ALfloat(-m.m[9]), ALfloat(-m.m[10]), 0, 1, 0}));
    EXPECT_NEAR(std::fabs(o[0]), 1.0, 1e-6) << "a 90 degree yaw faces along x";
}

// OpenAL has one listener: the entity updated last decides where it is.
TYPED_TEST(SoundEntities, TheLaterOfTwoListenersWins) {
    typename TestFixture::Listener a, b;
    a.setPosition(Vector3(1, 2, 3));
    b.setPosition(Vector3(-4, 5, -6));
    b.setYaw(180);
    a.updateEntityMatrix();
    b.updateEntityMatrix();
    a.Update();
    b.Update();
    EXPECT_EQ(listener3(AL_POSITION), (Vec3f{-4, 5, -6}));
    EXPECT_NEAR(listenerOrientation()[2], 1.0, 1e-6);
    a.Update();
    EXPECT_EQ(listener3(AL_POSITION), (Vec3f{1, 2, 3}));
    EXPECT_EQ(listenerOrientation(), (Orientation{0, 0, -1, 0, 1, 0}));
}

TYPED_TEST(SoundEntities, DestroyingTheEntityDeletesItsSoundOnce) {
    auto entity = this->makeSound();
    const unsigned int source = SoundPeek::sourceOf(*entity->getSound());
    const unsigned int buffer = SoundPeek::bufferOf(*entity->getSound());
    entity->getSound()->Play(true);
    CapturedFd err(2);
    entity.reset();
    EXPECT_EQ(err.text(), "destroying sound...\n");
    EXPECT_FALSE(alIsSource(source));
    EXPECT_FALSE(alIsBuffer(buffer));
}

TYPED_TEST(SoundEntities, AFileThatDoesNotLoadLeavesAWorkingEntity) {
    const std::string missing = this->dir.file("missing.wav");
    std::unique_ptr<typename TestFixture::SoundEntity> entity;
    {
        CapturedFd err(2);
        entity = std::make_unique<typename TestFixture::SoundEntity>(String(missing), 1, 100);
        EXPECT_EQ(err.text(), "SOUND ERROR: LoadWav: Could not load wav from " + missing + "\n");
    }
    entity->setPosition(Vector3(3, 4, 0));
    entity->updateEntityMatrix();
    entity->Update();
    EXPECT_EQ(sourceVector(SoundPeek::sourceOf(*entity->getSound()), AL_POSITION),
              (Vec3f{3, 4, 0}));
    entity->getSound()->Play(false);
    EXPECT_FALSE(entity->getSound()->isPlaying());
    CapturedFd err(2);
    entity.reset();
}

} // namespace

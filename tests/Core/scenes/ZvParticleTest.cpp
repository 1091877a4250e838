// Particle emitters, headless, on the test clock and a seeded random source: births at the
// emitter, motion, restarts and triggers, the pool's count, turning and facing the motion,
// the order of the random draws, and what scene and screen emitters delete, also when their
// scene or screen went first.
#include "scenes/ZvParticle.h"

#include "foundation/ZvPerlin.h"
#include "foundation/ZvRandom.h"
#include "render/ZvMesh.h"
#include "scenes/ZvParticleEmitter.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneMesh.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenShape.h"

#include "Support/FrameDriver.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Zivuvuri;

namespace {

// The cast comes before the division: in integers every draw below 32767 would become 0. A draw of
// 0 gives 0 and one of 32767 gives 1, so both ends of the range can occur.
Number r(int drawn) { return static_cast<Number>(drawn) / 32767; }

// Keeps what sceneEmitter makes until the test ends, so a test can hold plain pointers to several
// emitters at once.
class ParticleTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each starts from the same seed
    // whatever ran before it.
    ParticleTest() { Random::seed(4242); }
    ~ParticleTest() override {
        // The emitters go while their scenes still live, since an emitter takes its bodies out of
        // its scene as it is deleted. The clock and the log capture are members declared earlier
        // and outlast both.
        emitters.clear();
        scenes.clear();
    }

    // A scene emitter (kept, its scene too), born at the origin and then placed at
    // `position`, where its particles restart.
    SceneParticleEmitter* sceneEmitter(int count, Number lifespan, Vector3 direction,
                                       int type = ParticleEmitter::EmitContinuous,
                                       Vector3 position = Vector3(3, 4, 5)) {
        scenes.push_back(std::make_unique<Scene>(true));
        // Of the vectors only the direction is given. Without velocity jitter or a birth box each
        // particle starts exactly at the emitter and moves exactly along the direction, which lets
        // the tests compute positions instead of bounding them.
        auto* emitter = new SceneParticleEmitter("none", scenes.back().get(), 0, type, lifespan,
                                                 static_cast<unsigned>(count), direction, Vector3(),
                                                 Vector3(), Vector3());
        // The emitter is not added to its scene, only its bodies are, so this pointer is its one
        // owner.
        emitters.emplace_back(emitter);
        emitter->setPosition(position);
        return emitter;
    }

    // Runs a frame `ms` after the last and updates the emitter.
    void step(ParticleEmitter* emitter, unsigned int ms) {
        // The clock has to move first: the update takes the time since the emitter's last frame
        // from it. Tests run a plain frame before their first step because a timer's first frame
        // counts as no time.
        clock.frameAfter(ms);
        emitter->updateEmitter();
    }

    zvtest::LogCapture logged;
    zvtest::FrameDriver clock;
    // Held by pointer so that a scene keeps its address when the vector grows; the emitters hold
    // on to that address.
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
};

TEST_F(ParticleTest, AContinuousEmitterRisesItsParticlesAndRestartsThemKeepingTheOvershoot) {
    SceneParticleEmitter* emitter = sceneEmitter(10, 2, Vector3(0, 1, 0));
    ASSERT_EQ(emitter->getNumParticles(), 10u);
    for (unsigned i = 0; i < 10; i++) {
        Particle* p = emitter->getParticle(i);
        EXPECT_GE(p->life, 0);
        EXPECT_LE(p->life, 2);
        EXPECT_EQ(p->liveBody()->getPosition().y, 0); // born at the origin, not yet moved
    }
    clock.frame();
    emitter->respawnSceneParticles(); // every body restarts at (3, 4, 5)
    // The ages are random, so they are read back here and then carried forward by hand, to be
    // compared with the emitter's own after each frame.
    std::vector<Number> ages;
    for (unsigned i = 0; i < 10; i++) {
        EXPECT_EQ(emitter->getParticle(i)->liveBody()->getPosition().x, 3);
        EXPECT_EQ(emitter->getParticle(i)->liveBody()->getPosition().y, 4);
        ages.push_back(emitter->getParticle(i)->life);
    }
    // Six frames of half a second make 3 seconds against a life of 2, so every particle restarts
    // at least once, whatever its first age.
    for (int frame = 0; frame < 6; frame++) {
        std::vector<Number> heights;
        for (unsigned i = 0; i < 10; i++)
            heights.push_back(emitter->getParticle(i)->liveBody()->getPosition().y);
        step(emitter, 500);
        for (unsigned i = 0; i < 10; i++) {
            Particle* p = emitter->getParticle(i);
            const Number age = ages[i] + 0.5;
            // A particle aged 1.8 reaches 2.3, past its life of 2, and starts again with an age of
            // 0.3. Only the age keeps the overshoot: the body is put at the emitter's height of 4,
            // not 0.3 above it.
            if (age > 2) {
                EXPECT_EQ(p->liveBody()->getPosition().y, 4) << frame << " " << i;
                EXPECT_NEAR(p->life, age - 2, 1e-12);
                ages[i] = age - 2;
            } else {
                EXPECT_NEAR(p->liveBody()->getPosition().y, heights[i] + 0.5, 1e-12)
                    << frame << " " << i;
                ages[i] = age;
            }
            EXPECT_EQ(p->liveBody()->getPosition().x, 3);
        }
    }
}

TEST_F(ParticleTest, GravitySpeedAndTheTurnOfScreenAndSceneBodies) {
    SceneParticleEmitter* emitter = sceneEmitter(3, 100, Vector3(0, 1, 0));
    emitter->gravity = Vector3(0, 9.8, 0);
    emitter->speedFactor = 2;
    clock.frame();
    step(emitter, 500);
    const Particle* p = emitter->getParticle(0);
    // Gravity pulls down by 9.8 over 0.5 seconds, doubled by the speed factor: 1 - 9.8 = -8.8.
    EXPECT_NEAR(p->velVector.y, 1 - 9.8 * 0.5 * 2, 1e-12);
    // The turn is 100 degrees a second on every axis, so 50 in half a second. The speed factor of
    // 2 does not enter: the screen emitter below, which leaves its factor alone, reaches the same
    // 50.
    EXPECT_NEAR(p->liveBody()->getRoll(), 50, 1e-9);
    EXPECT_NEAR(p->liveBody()->getPitch(), 50, 1e-9);
    EXPECT_NEAR(p->liveBody()->getYaw(), 50, 1e-9);

    Screen screen;
    ScreenParticleEmitter flat("missing.png", &screen, 0, 0, 100, 4, Vector3(3, 4, 5), Vector3(),
                               Vector3(), Vector3());
    EXPECT_EQ(screen.children.size(), 1u + 4u); // the root and the bodies
    std::vector<Vector3> born;
    for (unsigned i = 0; i < 4; i++) born.push_back(flat.getParticle(i)->liveBody()->getPosition());
    // A frame of no length starts the new emitter's timer, so that the next one counts for its
    // full 500 ms.
    clock.frameAfter(0);
    clock.frameAfter(500);
    flat.Update();
    for (unsigned i = 0; i < 4; i++) {
        Entity* body = flat.getParticle(i)->liveBody();
        // The direction has a z of 5, yet a screen body keeps its depth. It moves by 3 * 0.5 = 1.5
        // and 4 * 0.5 = 2 in the plane, and turns by roll alone.
        EXPECT_EQ(body->getPosition().z, born[i].z);
        EXPECT_NEAR(body->getPosition().x, born[i].x + 1.5, 1e-12);
        EXPECT_NEAR(body->getPosition().y, born[i].y + 2, 1e-12);
        EXPECT_NEAR(body->getRoll(), 50, 1e-9);
        EXPECT_EQ(body->getPitch(), 0);
        EXPECT_EQ(body->getYaw(), 0);
    }
}

TEST_F(ParticleTest, TheCountHidesAndShowsBodiesAndGrowsThePool) {
    SceneParticleEmitter* emitter = sceneEmitter(10, 1000, Vector3(0, 1, 0));
    clock.frame();
    // The cases run in order on one emitter, so the pool carries over: 12 makes it grow from 10 to
    // 12, and the smaller counts after that hide bodies without shrinking it. A negative count
    // shows none, as 0 does.
    struct Case {
        int count;
        unsigned pool;
        int shown;
    } cases[] = {{5, 10, 5}, {12, 12, 12}, {-1, 12, 0}, {0, 12, 0}, {3, 12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        emitter->setParticleCount(c.count);
        ASSERT_EQ(emitter->getNumParticles(), c.pool);
        // Taken after the count is set, so that particles just added to the pool have an age here
        // too.
        std::vector<Number> before;
        for (unsigned i = 0; i < c.pool; i++) before.push_back(emitter->getParticle(i)->life);
        step(emitter, 100);
        for (unsigned i = 0; i < c.pool; i++) {
            const Particle* p = emitter->getParticle(i);
            const bool active = static_cast<int>(i) < c.shown;
            EXPECT_EQ(p->liveBody()->visible, active) << i;
            // A hidden particle stands still in time: its age stays as it was, while a shown one
            // gains the 0.1 seconds of the step.
            EXPECT_NEAR(p->life, before[i] + (active ? 0.1 : 0), 1e-12) << i;
        }
    }
    // Empties the capture, so that the line found below can only come from the refused count.
    logged.take();
    emitter->setParticleCount(ParticleEmitter::MaxParticles + 1);
    EXPECT_EQ(emitter->getNumParticles(), 12u);
    // A refused count changes nothing: the pool stays at 12 and the count at the 3 of the last
    // case.
    EXPECT_EQ(emitter->particleCount, 3);
    EXPECT_NE(logged.take().find("more than a pool holds"), std::string::npos);
}

// The bound is memory's: a pool past it is refused as it is made, 2^20 and the first count
// past the bound alike; a pool of the bound is made.
TEST_F(ParticleTest, APoolPastTheBoundIsRefusedWithALine) {
    logged.take();
    EXPECT_EQ(sceneEmitter(ParticleEmitter::MaxParticles, 1, Vector3(0, 1, 0))->getNumParticles(),
              262144u);
    EXPECT_EQ(logged.take().find("more than a pool holds"), std::string::npos);
    for (unsigned count : {1u << 20, 262145u}) {
        logged.take();
        SceneParticleEmitter* emitter = sceneEmitter(static_cast<int>(count), 1, Vector3(0, 1, 0));
        // A pool refused at construction is left empty, not cut down to the bound. The emitter
        // stays usable: sceneEmitter has already placed it by now.
        EXPECT_EQ(emitter->getNumParticles(), 0u) << count;
        EXPECT_EQ(emitter->particleCount, 0) << count;
        EXPECT_NE(logged.take().find("Particle emitter: " + std::to_string(count) +
                                     " particles are more than a pool holds (262144)\n"),
                  std::string::npos)
            << count;
    }
}

TEST_F(ParticleTest, TriggeredParticlesStartOnlyWhenTriggeredAndAStoppedEmitterRestartsNone) {
    SceneParticleEmitter* emitter =
        sceneEmitter(4, 1, Vector3(0, 2, 0), ParticleEmitter::EmitOnTrigger);
    clock.frame();
    // Five steps make 2.5 seconds, well past the life of 1, and no particle restarts by itself. At
    // a speed of 2 they rise 5 from their birth at the origin, which is above the emitter's height
    // of 4.
    for (int i = 0; i < 5; i++) step(emitter, 500);
    for (unsigned i = 0; i < 4; i++) {
        EXPECT_GT(emitter->getParticle(i)->life, 1);
        EXPECT_GT(emitter->getParticle(i)->liveBody()->getPosition().y, 4);
    }
    emitter->Trigger();
    for (unsigned i = 0; i < 4; i++) {
        // A trigger starts all particles together at age 0, unlike the scattered ages of a new or
        // newly enabled continuous emitter.
        EXPECT_EQ(emitter->getParticle(i)->life, 0);
        EXPECT_EQ(emitter->getParticle(i)->liveBody()->getPosition().y, 4);
    }
    emitter->enableEmitter(false);
    emitter->Trigger(); // not while stopped
    step(emitter, 500);
    // Stopping prevents restarts, not motion or ageing: the particles in flight go on from 0 to
    // 0.5.
    EXPECT_EQ(emitter->getParticle(0)->life, 0.5);

    SceneParticleEmitter* continuous = sceneEmitter(4, 1, Vector3(0, 2, 0));
    continuous->enableEmitter(false);
    for (int i = 0; i < 4; i++) step(continuous, 500);
    // The first of the four steps may count as no time, being the timer's first frame. The other
    // three still give 1.5 seconds, above the 1.4 asked for, while a restart would have brought
    // the age back under 1.
    for (unsigned i = 0; i < 4; i++) EXPECT_GT(continuous->getParticle(i)->life, 1.4);
    continuous->enableEmitter(true); // ages scattered over a life again
    for (unsigned i = 0; i < 4; i++) EXPECT_LE(continuous->getParticle(i)->life, 1);
}

TEST_F(ParticleTest, ATurnedEmitterTurnsTheDirectionButNotTheBirthBox) {
    // Placed at the origin, so that a body's position is its offset in the birth box.
    SceneParticleEmitter* emitter = sceneEmitter(20, 1, Vector3(0, 1, 0), 0, Vector3(0, 0, 0));
    emitter->setRoll(90);
    // A width of 2 spreads births from -1 to 1 along x. If the box turned with the roll, the
    // spread would show up in y instead, which must stay 0.
    emitter->setEmitterRadius(Vector3(2, 0, 0));
    // The roll and the box take effect at a birth, and the particles were born before either was
    // set.
    emitter->respawnSceneParticles();
    for (unsigned i = 0; i < 20; i++) {
        const Particle* p = emitter->getParticle(i);
        // (The engine's angles turn through a rounded degree.)
        EXPECT_NEAR(std::fabs(p->velVector.x), 1, 1e-6);
        EXPECT_NEAR(p->velVector.y, 0, 1e-6);
        EXPECT_LE(std::fabs(p->liveBody()->getPosition().x), 1);
        EXPECT_NEAR(p->liveBody()->getPosition().y, 0, 1e-12);
        EXPECT_EQ(p->brightnessDeviation, 1); // no brightness spread
    }
}

TEST_F(ParticleTest, DrawsComeInTheOrderOfTheirUses) {
    // The same seed is used twice: first to write down the draws, then to let the emitter consume
    // the identical sequence. One particle is made, so each place in the sequence has a single
    // use.
    Random::seed(99);
    std::vector<int> d;
    for (int i = 0; i < 16; i++) d.push_back(Random::draw());
    Random::seed(99);
    auto scene = std::make_unique<Scene>(true);
    SceneParticleEmitter emitter("none", scene.get(), 0, 0, 2, 1, Vector3(0, 1, 0), Vector3(),
                                 Vector3(4, 4, 4), Vector3(10, 20, 30));
    // Set after the constructor has made its births, so those used a spread of 0. Only the trigger
    // at the end draws with 0.5, giving a brightness between 1 - 0.5 and 1 + 0.5.
    emitter.brightnessDeviation = 0.5;
    // 0: the noise seed; 1-3: the particle's noise offsets; 4-6: the birth offset z, y, x;
    // 7-9: new noise offsets; 10-12: the velocity's jitter x, y, z; 13: the brightness (with
    // a spread of 0 here); 14: the age.
    const Particle* p = emitter.getParticle(0);
    EXPECT_EQ(emitter.noise->seed, d[0]);
    // Draw 7, not draw 1: the birth draws new noise offsets over those the particle was made with.
    EXPECT_EQ(p->perlinPosX, r(d[7]));
    EXPECT_EQ(p->perlinPosZ, r(d[9]));
    const Vector3 at = p->liveBody()->getPosition();
    // The box is centred on the emitter: a draw of 0 gives -5 and the largest gives 5 for a width
    // of 10. The x offset uses draw 6 because z is drawn first.
    EXPECT_NEAR(at.x, 10 * (r(d[6]) - 0.5), 1e-12);
    EXPECT_NEAR(at.y, 20 * (r(d[5]) - 0.5), 1e-12);
    EXPECT_NEAR(at.z, 30 * (r(d[4]) - 0.5), 1e-12);
    EXPECT_NEAR(p->velVector.x, 4 * (r(d[10]) - 0.5), 1e-12);
    EXPECT_NEAR(p->velVector.y, 1 + 4 * (r(d[11]) - 0.5), 1e-12);
    EXPECT_NEAR(p->velVector.z, 4 * (r(d[12]) - 0.5), 1e-12);
    EXPECT_EQ(p->life, 2 * r(d[14]));
    // Every draw lies in [0, 1], whatever the C library's range.
    for (int drawn : d) {
        EXPECT_GE(r(drawn), 0);
        EXPECT_LE(r(drawn), 1);
    }
    emitter.Trigger();
    EXPECT_GE(p->brightnessDeviation, 0.5);
    EXPECT_LE(p->brightnessDeviation, 1.5);
}

TEST_F(ParticleTest, FacingTheMotionKeepsTheLastTurnWhereTheStepGivesNone) {
    // A facing needs a step that is neither zero nor parallel to the up vector, since otherwise no
    // single rotation follows from it. In the first two cases the body must therefore keep the
    // rotation it had.
    struct Case {
        const char* what;
        Vector3 direction;
        bool turns;
    } cases[] = {{"no step", Vector3(0, 0, 0), false},
                 {"along the up vector", Vector3(3, 0, 0), false},
                 {"upwards", Vector3(0, 2, 0), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneParticleEmitter* emitter = sceneEmitter(1, 100, c.direction);
        emitter->faceMotion = true;
        clock.frame();
        emitter->updateEmitter(); // a timer's first frame: dt 0
        Entity* body = emitter->getParticle(0)->liveBody();
        const Quaternion before = body->getRotationQuat();
        step(emitter, 100);
        const Quaternion after = body->getRotationQuat();
        EXPECT_NEAR(after.Norm(), 1, 1e-6);
        const bool turned = after.w != before.w || after.x != before.x || after.y != before.y;
        EXPECT_EQ(turned, c.turns);
        // Rebuilt by hand so that the matrix shows the rotation of the last step before its rows
        // are measured.
        body->rebuildTransformMatrix();
        const Matrix4& m = body->getTransformMatrix();
        for (int axis = 0; axis < 3; axis++) {
            // A pure rotation has rows of length 1. A rotation made from a degenerate step would
            // show here as a shorter row.
            const Vector3 row(m.m[axis * 4], m.m[axis * 4 + 1], m.m[axis * 4 + 2]);
            EXPECT_NEAR(row.dot(row), 1, 1e-6) << axis; // nothing squashed
        }
    }
}

TEST_F(ParticleTest, CurvesAndANonPositiveLifespanStayFinite) {
    // An age taken as a fraction of a life of 0 is a division by zero. Curves and noise are
    // switched on so that a value that is not finite would reach the colour, the scale or the
    // position checked below.
    for (Number lifespan : {0.0, -1.0}) {
        SCOPED_TRACE(lifespan);
        SceneParticleEmitter* emitter = sceneEmitter(2, lifespan, Vector3(0, 1, 0));
        emitter->colorCurvesOn = true;
        emitter->sizeCurveOn = true;
        emitter->enablePerlin(true);
        for (BezierCurve* curve : {&emitter->redCurve, &emitter->greenCurve, &emitter->blueCurve,
                                   &emitter->alphaCurve, &emitter->sizeCurve}) {
            curve->addControlPoint2d(0, 0.25);
            curve->addControlPoint2d(1, 0.75);
        }
        clock.frame();
        for (int i = 0; i < 3; i++) {
            step(emitter, 100);
            for (unsigned k = 0; k < 2; k++) {
                const Particle* p = emitter->getParticle(k);
                EXPECT_EQ(p->life, 0); // restarted at every update
                EXPECT_TRUE(std::isfinite(p->liveBody()->getPosition().y));
                EXPECT_TRUE(std::isfinite(p->liveBody()->color.r));
                EXPECT_TRUE(std::isfinite(p->liveBody()->getScale().x));
            }
        }
    }
}

TEST_F(ParticleTest, BodiesDrawTheQuadOrTheEmittersMeshAndOwnNeither) {
    // Declared before the scenes and emitters that borrow it, so it is destroyed after them.
    Mesh shared(Mesh::MESH_TRIANGLES);
    shared.createSphere(1, 4, 4);
    // The mesh is drawn only when the kind asks for it and there is one. A mesh kind without a
    // mesh and an unknown kind such as 7 both fall back to the quad.
    struct Case {
        int kind;
        Mesh* mesh;
        bool quad;
    } cases[] = {{Particle::QuadParticle, &shared, true},
                 {Particle::MeshParticle, &shared, false},
                 {Particle::MeshParticle, nullptr, true},
                 {7, nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A scene owning its children deletes the bodies (and the emitter in it): neither the
        // shared quad nor the emitter's mesh goes with them.
        auto scene = std::make_unique<Scene>(true);
        scene->ownsChildren = true;
        auto* emitter =
            new SceneParticleEmitter("not a material", scene.get(), c.kind, 0, 1, 3,
                                     Vector3(0, 1, 0), Vector3(), Vector3(), Vector3(), c.mesh);
        scene->addEntity(emitter);
        // Three bodies, which the constructor added by itself, and the emitter added by hand.
        EXPECT_EQ(scene->getNumEntities(), 4);
        auto* body = dynamic_cast<SceneMesh*>(emitter->getParticle(0)->liveBody());
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->ownsMesh);
        EXPECT_EQ(body->getMesh(), c.quad ? Particle::billboardMesh : &shared);
        EXPECT_EQ(body->billboardMode, c.quad);
        EXPECT_EQ(body->getMaterial(), nullptr);
        clock.frameAfter(100);
        // The emitter is in the scene, so the scene's update drives it, with no call to
        // updateEmitter.
        scene->Update();
        scene.reset();
    }
    // The quad is shared by all emitters; it still has its polygon after the scenes of all four
    // cases deleted their bodies.
    EXPECT_EQ(Particle::billboardMesh->getPolygonCount(), 1u);
    EXPECT_EQ(shared.getMeshType(), Mesh::MESH_TRIANGLES);

    // Deleted while its scene lives: the bodies leave it and go.
    Scene scene(true);
    auto* emitter = new SceneParticleEmitter("none", &scene, 1, 0, 1, 3, Vector3(0, 1, 0),
                                             Vector3(), Vector3(), Vector3(), &shared);
    // The bodies alone: this emitter was never added to the scene, so the test deletes it.
    EXPECT_EQ(scene.getNumEntities(), 3);
    delete emitter;
    EXPECT_EQ(scene.getNumEntities(), 0);

    // Deleted after its scene went (not owning them, the scene left the bodies behind).
    auto gone = std::make_unique<Scene>(true);
    auto* late = new SceneParticleEmitter("none", gone.get(), 0, 0, 1, 2, Vector3(0, 1, 0),
                                          Vector3(), Vector3(), Vector3());
    gone->ownsChildren = true;
    gone.reset();
    delete late;
}

TEST_F(ParticleTest, AScreenEmitterTakesItsBodiesOffAndSurvivesItsScreen) {
    auto screen = std::make_unique<Screen>();
    auto* emitter = new ScreenParticleEmitter("missing.png", screen.get(), 0, 0, 1, 5,
                                              Vector3(0, 1, 0), Vector3(), Vector3(), Vector3());
    screen->addChild(emitter);
    // The root, five bodies and the emitter itself. Deleting the emitter takes off all but the
    // root, its own entry included.
    EXPECT_EQ(screen->children.size(), 7u);
    delete emitter;
    ASSERT_EQ(screen->children.size(), 1u);
    EXPECT_EQ(screen->children[0], screen->rootEntity);

    // A screen deleted first, owning its entities (emitter and bodies among them: the
    // emitter takes its bodies off as it goes), or not (the emitter deletes the bodies the
    // screen left behind).
    for (bool owns : {true, false}) {
        screen = std::make_unique<Screen>();
        screen->ownsChildren = owns;
        emitter = new ScreenParticleEmitter("missing.png", screen.get(), 0, 0, 1, 3,
                                            Vector3(0, 1, 0), Vector3(), Vector3(), Vector3());
        // Just one side may delete the emitter: the screen when it owns its children, or the test
        // below when it does not. Adding it only in the owning case keeps the two apart.
        if (owns) screen->addChild(emitter);
        screen.reset();
        if (!owns) delete emitter;
    }
}

} // namespace

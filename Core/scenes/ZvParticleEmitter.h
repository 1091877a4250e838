// ParticleEmitter and its two front-ends: a fixed pool of particles whose bodies the emitter
// moves itself every frame (velocity, gravity, optional Perlin noise, spin or a turn towards
// the motion, colour and size curves over the life), restarting them at the emitter's world
// position continuously or when triggered. SceneParticleEmitter puts the bodies into a Scene,
// ScreenParticleEmitter onto a Screen; neither makes them its children. Random values come
// from the engine's random source, draw / 32767, in the order the operations give.
// The emitter owns its particle records, its timer and its noise; a front-end deletes the
// bodies, taking them out of their scene or screen first while that lives. A scene or screen
// may go first: the emitter never touches it again, nor the bodies it deleted (owning its
// children). The body mesh, material and texture are borrowed and may go first too: the
// emitter then makes its new bodies as it does without one, and the bodies it has draw as
// without one.
#pragma once

#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"
#include "scenes/ZvSceneEntity.h"
#include "screens/ZvScreenEntity.h"

#include <functional>
#include <vector>

namespace Zivuvuri {

class Entity;
class Material;
class Mesh;
class Particle;
class Perlin;
class Scene;
class SceneMesh;
class Screen;
class ScreenMesh;
class Texture;
class Timer;

class ParticleEmitter {
public:
    enum { EmitContinuous = 0, EmitOnTrigger = 1 };
    // The most particles one pool may hold: a bound set by memory, as a script's stray count
    // must not exhaust it. A screen particle takes about 3 kB and a scene particle about
    // 1.7 kB (body, record and what the renderer keeps for it), so a full pool is some 780 MB
    // at most. How long a frame of them takes is the GPU's and their placement's affair.
    static constexpr int MaxParticles = 1 << 18;

    // Stores the arguments, makes the timer (trigger mode, 1 ms) and then the noise (3
    // octaves, frequency 5, amplitude 1, seeded with a draw). No particles yet: the
    // front-ends call createParticles once set up.
    ParticleEmitter(const String& surfaceName, Mesh* bodyMesh, int particleKind, int emitterType,
                    Number lifespan, unsigned int particleCount, Vector3 dirVector, Vector3 gravity,
                    Vector3 deviation, Vector3 emitterRadius);
    // Deletes the particle records, the timer and the noise (the bodies are the front-end's).
    virtual ~ParticleEmitter();

    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    virtual void dispatchTriggerCompleteEvent() = 0;
    // Puts a new body where it is drawn; nothing here.
    virtual void addParticleBody(Entity* body) {}
    // Where particles are born: the front-end's world matrix.
    virtual Matrix4 getBaseMatrix() = 0;

    // The body material (scene) or texture (screen), then particleCount particles spread
    // over a life, then one update. A count above MaxParticles, or one that cannot be
    // allocated, is refused with a log line and leaves the pool empty.
    void createParticles();
    // A start or restart at the birth point, with new random offsets, velocity and brightness.
    void resetParticle(Particle* particle);
    // One frame's step for every active particle (see the source for the order).
    void updateEmitter();
    // While emitting, restarts every active particle at once.
    void Trigger();
    // Grows the pool to n when it holds fewer (new ones are not restarted), makes n active
    // and shows only the active bodies; a negative n hides all and updates none. Growing past
    // MaxParticles is refused with a log line.
    void setParticleCount(int n);

    // Emitting on scatters the active particles' ages over a life.
    void enableEmitter(bool on);
    bool emitterEnabled() const { return emitting; }
    // Every particle's age: 0 with v, else scattered over a life.
    void setAllAtOnce(bool v);
    void setEmitterRadius(Vector3 radius) { emitterRadius = radius; }
    void setRotationSpeed(Number speed) { rotationSpeed = speed; }
    void enablePerlin(bool on) { perlinOn = on; }
    void setPerlinModSize(Number size) { perlinModSize = size; }
    // Each sets the flag on every body of the pool.
    void setParticleVisibility(bool flag);
    void setAlphaTest(bool flag);
    void setDepthWrite(bool flag);
    void setDepthTest(bool flag);
    void setBillboardMode(bool flag);
    void setParticleBlendingMode(int mode);

    unsigned int getNumParticles() const { return static_cast<unsigned int>(particles.size()); }
    Particle* getParticle(unsigned int index) const;

    // --- Fields, in declaration order ---
    Number speedFactor = 1;
    Number brightnessDeviation = 0;
    Vector3 deviation;
    Vector3 dirVector;
    Vector3 gravity;
    Number lifespan;
    bool faceMotion = false;
    BezierCurve sizeCurve;
    BezierCurve redCurve, greenCurve, blueCurve, alphaCurve;
    bool colorCurvesOn = false;
    bool sizeCurveOn = false;
    bool forScreen = false;
    Watched<Mesh> bodyMesh; // borrowed; the bodies of mesh particles draw it
    bool allAtOnce = false;
    int emitterType;
    int particleKind;
    Watched<Material> bodyMaterial; // borrowed from the resource manager
    Watched<Texture> bodyTexture;   // borrowed from the material manager
    String surfaceName;
    bool emitting = true;
    Vector3 emitterRadius;
    Number perlinModSize = 0.002;
    Perlin* noise = nullptr; // owned
    bool perlinOn = false;
    Number rotationSpeed = 100;       // degrees a second
    Number particleCount;             // active particles, a whole number
    std::vector<Particle*> particles; // owned records
    Timer* timer = nullptr;           // owned

protected:
    // Deletes every body that still exists, first taking it out of where it was put through
    // `takeOut` (when given).
    void deleteBodies(const std::function<void(Entity*)>& takeOut);

private:
    // `set` on every body of the pool that still exists.
    void forEachBody(const std::function<void(Entity*)>& set);
    // One new particle as createParticles makes it, before its start.
    Particle* newParticle();
    // Appends `count` new particles, each aged by a draw; false (logged) past the limit or
    // when the memory is not there.
    bool addParticles(long long count, bool start);
    // The body's turn for one frame's step.
    void turnBody(Entity* body, const Vector3& step, Number dt);
    // For the step of particle i: the records, their bodies' alive flags and the bodies are
    // heap blocks of their own, which a pool of thousands has out of the caches by the next
    // frame, each miss stalling the step. So each is asked for some particles ahead, once
    // what leads to it (the record, the flag) has arrived (ZvPrefetch.h).
    void prefetchAhead(size_t i) const;
};

class SceneParticleEmitter : public SceneEntity, public ParticleEmitter {
public:
    // The entity part, then the emitter part; stores the scene and makes the particles,
    // whose bodies go into the scene. The source mesh is taken for the callers' sake and
    // never read, so nothing of it is kept: not even its address, which a watch would read
    // through at once.
    SceneParticleEmitter(const String& materialName, Scene* bodyScene, int particleKind,
                         int emitterType, Number lifespan, unsigned int particleCount,
                         Vector3 dirVector, Vector3 gravity, Vector3 deviation,
                         Vector3 emitterRadius, Mesh* bodyMesh = nullptr,
                         SceneMesh* /*sourceMesh*/ = nullptr);
    // Deletes every body the scene has not deleted, taking it out of the scene first while
    // that lives.
    ~SceneParticleEmitter() override;

    // updateEmitter (not the base Update).
    void Update() override;
    void addParticleBody(Entity* body) override;
    Matrix4 getBaseMatrix() override;
    // Dispatches a new event of code 0 under code 0; the emitter never calls it itself.
    void dispatchTriggerCompleteEvent() override;
    // Every body leaves the scene and comes back, restarted and aged by a draw; then one
    // update.
    void respawnSceneParticles();
    ParticleEmitter* getEmitter() { return this; }

protected:
    Watched<Scene> particleScene; // borrowed; may go before the emitter
};

class ScreenParticleEmitter : public ScreenEntity, public ParticleEmitter {
public:
    // As the scene front-end, on a screen: the image file's texture, rectangles as bodies;
    // the source mesh is not kept either.
    ScreenParticleEmitter(const String& imageFile, Screen* bodyScreen, int particleKind,
                          int emitterType, Number lifespan, unsigned int particleCount,
                          Vector3 dirVector, Vector3 gravity, Vector3 deviation,
                          Vector3 emitterRadius, Mesh* bodyMesh = nullptr,
                          ScreenMesh* /*sourceMesh*/ = nullptr);
    // While its screen lives, leaves it; deletes every body the screen has not deleted,
    // taking it off the screen first while that lives.
    ~ScreenParticleEmitter() override;

    void Update() override;
    void addParticleBody(Entity* body) override;
    Matrix4 getBaseMatrix() override;
    void dispatchTriggerCompleteEvent() override;
    ParticleEmitter* getEmitter() { return this; }

protected:
    Watched<Screen> bodyScreen; // borrowed; may go before the emitter
};

} // namespace Zivuvuri

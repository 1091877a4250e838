// ParticleEmitter: the pool, starts and restarts, the per-frame step; and its scene and
// screen front-ends with the bodies they put into their scene or onto their screen.
#include "scenes/ZvParticleEmitter.h"

#include "foundation/ZvEvent.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvPerlin.h"
#include "foundation/ZvPrefetch.h"
#include "foundation/ZvRandom.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "foundation/ZvTimer.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvTexture.h"
#include "scenes/ZvParticle.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneMesh.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenMesh.h"

#include <cmath>
#include <new>

namespace Zivuvuri {

namespace {

// r = draw / 32767, in [0, 1].
Number draw() { return static_cast<Number>(Random::draw()) / Random::MaxDraw; }

// The normalised life; 1 for a lifespan that is not positive (such particles restart at
// every update).
Number normalisedLife(const Particle* p) { return p->lifespan > 0 ? p->life / p->lifespan : 1; }

} // namespace

// ---- ParticleEmitter ---------------------------------------------------------------------------

ParticleEmitter::ParticleEmitter(const String& surfaceName, Mesh* bodyMesh, int particleKind,
                                 int emitterType, Number lifespan, unsigned int particleCount,
                                 Vector3 dirVector, Vector3 gravity, Vector3 deviation,
                                 Vector3 emitterRadius)
    : deviation(deviation),
      dirVector(dirVector),
      gravity(gravity),
      lifespan(lifespan),
      bodyMesh(bodyMesh),
      emitterType(emitterType),
      particleKind(particleKind),
      surfaceName(surfaceName),
      emitterRadius(emitterRadius),
      particleCount(static_cast<Number>(particleCount)) {
    // The pool is not filled here: that needs addParticleBody and getBaseMatrix of the derived
    // class, which a base constructor cannot reach. The derived constructors call createParticles
    // themselves.
    timer = new Timer(true, 1);
    noise = new Perlin(3, 5.0, 1.0, Random::draw());
}

ParticleEmitter::~ParticleEmitter() {
    // Deletes the records only. The derived destructors have deleted the bodies by now, as they
    // alone know the scene or screen to take them out of.
    for (Particle* p : particles) delete p;
    delete timer;
    delete noise;
}

void ParticleEmitter::deleteBodies(const std::function<void(Entity*)>& takeOut) {
    for (Particle* p : particles) {
        Entity* body = p->liveBody();
        if (!body) continue;
        // Taken out before the delete, so the scene or screen is not left with a pointer to a
        // deleted body. An empty function means there is no such owner any more.
        if (takeOut) takeOut(body);
        delete body;
        p->body = Watched<Entity>();
    }
}

// Covers the whole pool, including hidden particles beyond particleCount.
Particle* ParticleEmitter::getParticle(unsigned int index) const {
    return index < particles.size() ? particles[index] : nullptr;
}

Particle* ParticleEmitter::newParticle() {
    Particle* p = new Particle(particleKind, forScreen, bodyMaterial.get(), bodyTexture.get(),
                               bodyMesh.get());
    // The plain direction, without random deviation or the emitter's rotation; resetParticle adds
    // those. Particles added with start false keep it until their first restart.
    p->velVector = dirVector;
    p->dirVector = dirVector;
    p->deviation = deviation;
    p->lifespan = lifespan;
    return p;
}

bool ParticleEmitter::addParticles(long long count, bool start) {
    // Nothing to add counts as success, since the pool does not shrink: setParticleCount(4) on a
    // pool of 10 asks for -6 and must still go on to hide the surplus.
    if (count <= 0) return true;
    // Checked in long long and before the first particle is made, so the sum cannot wrap and a
    // refused request leaves the pool as it was.
    if (static_cast<long long>(particles.size()) + count > MaxParticles) {
        Logger::log("Particle emitter: %lld particles are more than a pool holds (%d)\n",
                    static_cast<long long>(particles.size()) + count, MaxParticles);
        return false;
    }
    try {
        // Reserved in one go, so push_back below does not have to reallocate.
        particles.reserve(particles.size() + static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        Logger::log("Particle emitter: no memory for %lld particles\n", count);
        return false;
    }
    for (long long i = 0; i < count; i++) {
        Particle* p = newParticle();
        particles.push_back(p);
        addParticleBody(p->liveBody());
        if (start) resetParticle(p);
        // Replaces the life that a start has just set. Random ages spread the later restarts over
        // time instead of bunching them: a lifespan of 2 and a draw of 0.25 give an age of 0.5.
        p->life = p->lifespan * draw();
    }
    return true;
}

void ParticleEmitter::createParticles() {
    CoreServices* services = CoreServices::getInstance();
    // surfaceName is an image file for a screen emitter and a material name for a scene emitter.
    // It is resolved before addParticles, because newParticle hands the result to each body.
    if (forScreen) {
        bodyTexture = Watched<Texture>(
            services->getMaterialManager()->createTextureFromFile(surfaceName, false, true));
    } else {
        bodyMaterial = Watched<Material>(dynamic_cast<Material*>(
            services->getResourceManager()->getResource(Resource::RESOURCE_MATERIAL, surfaceName)));
    }
    // With a count of 0 the update and Trigger return early, so a refused pool leaves an idle
    // emitter.
    if (!addParticles(static_cast<long long>(particleCount), true)) particleCount = 0;
    updateEmitter();
}

void ParticleEmitter::setParticleCount(int n) {
    if (!addParticles(static_cast<long long>(n) - static_cast<long long>(particles.size()), false))
        return;
    particleCount = n;
    // Surplus bodies are hidden, not deleted, and come back when the count rises. With a pool of
    // 10 and n = 4, particles 0 to 3 show and are stepped, 4 to 9 stand still. An n of 0 or less
    // hides all of them.
    for (size_t i = 0; i < particles.size(); i++)
        if (Entity* body = particles[i]->liveBody()) body->visible = static_cast<long long>(i) < n;
}

void ParticleEmitter::resetParticle(Particle* p) {
    // Set before Reset, which measures the overshoot against it.
    p->lifespan = lifespan;
    const Matrix4 base = getBaseMatrix();
    p->dirVector = dirVector;
    // Named variables fix the order of the draws, which C++ leaves open for function arguments;
    // the same random sequence thus gives the same particles.
    const Number rz = draw(), ry = draw(), rx = draw();
    // emitterRadius is the full width of the birth box, not half of it: an x of 4 places particles
    // from -2 to 2 around the emitter.
    const Vector3 offset(emitterRadius.x * (rx - 0.5), emitterRadius.y * (ry - 0.5),
                         emitterRadius.z * (rz - 0.5));
    // A triggered particle starts at age 0, however long ago its last life ended; the other types
    // carry their overshoot along.
    p->Reset(emitterType != EmitOnTrigger);
    p->velVector = p->dirVector;
    const Number jx = draw(), jy = draw(), jz = draw();
    p->velVector = p->velVector + Vector3(deviation.x * (jx - 0.5), deviation.y * (jy - 0.5),
                                          deviation.z * (jz - 0.5));
    // Spreads the factor evenly around 1: with a deviation of 0.2, a draw of 0 gives 1.2, 0.5
    // gives 1 and 1 gives 0.8.
    p->brightnessDeviation = 1 - (draw() * 2 * brightnessDeviation - brightnessDeviation);
    // The emitter's rotation and scale turn the velocity; the birth box is not turned.
    p->velVector = base.rotateVector(p->velVector);

    Entity* body = p->liveBody();
    if (!body) return;
    // The emitter's concatenated matrix is copied into the body, so particles already in flight do
    // not follow when the emitter moves later.
    body->setTransformByMatrix(base);
    body->Translate(offset);
    body->rebuildTransformMatrix();
    // The curves are applied at their start here because updateEmitter restarts a particle after
    // setting its curve values; the body would otherwise show the end of its old life for a frame.
    if (sizeCurveOn) {
        const Number s = sizeCurve.getHeightAt(0);
        body->setScale(s, s, s);
    }
    if (colorCurvesOn)
        body->setColor(redCurve.getHeightAt(0), greenCurve.getHeightAt(0), blueCurve.getHeightAt(0),
                       alphaCurve.getHeightAt(0));
}

void ParticleEmitter::turnBody(Entity* body, const Vector3& step, Number dt) {
    // Facing the motion replaces the spin; rotationSpeed has no effect while it is on.
    if (faceMotion) {
        // The up vector is (1, 0, 0): a step too short to give a direction, or one along
        // it, has no orientation to face, and the body keeps the one it has.
        const Vector3 up(1, 0, 0);
        const Number length = std::sqrt(step.dot(step));
        // The cross product has the length of the step times the sine of its angle to up, so the
        // second test catches steps within about a millionth of a radian of the x axis. A step of
        // (0.01, 0, 0) gives 0 and is skipped.
        if (length <= 1e-8 || step.crossProduct(up).length() <= 1e-6 * length) return;
        body->lookAt(body->getPosition() + step, up);
        return;
    }
    const Number angle = dt * rotationSpeed;
    if (forScreen) {
        body->Roll(angle);
        return;
    }
    // Roll, Pitch and Yaw each rebuild the rotation from all three angles, so one rebuild
    // after the three turns gives what the three give, at a third of the cost.
    body->roll += angle;
    body->pitch += angle;
    body->yaw += angle;
    body->rebuildRotation();
    // The angles were written straight to the fields, so the matrix has to be marked stale by
    // hand.
    body->matrixDirty = true;
}

void ParticleEmitter::updateEmitter() {
    // Read before the early return, so time spent with no particles is used up and does not arrive
    // later as one huge step.
    const Number dt = timer->getElapsedf();
    if (!(particleCount > 0)) return;
    for (size_t i = 0; static_cast<Number>(i) < particleCount && i < particles.size(); i++) {
        prefetchAhead(i);
        Particle* p = particles[i];
        Entity* body = p->liveBody();
        // Taken before the life advances: the curves show the age at the start of the step, while
        // the noise below uses the age at its end. It can exceed 1 for a particle that has
        // outlived its lifespan.
        const Number t = normalisedLife(p);
        p->life += dt;
        // Gravity is subtracted, so a positive y pulls down, and the velocity changes before the
        // step uses it. With dt 0.1, speedFactor 1, gravity y 10 and a particle at rest, the
        // velocity becomes -1 and the step -0.1. speedFactor scales motion only, not ageing or
        // spin.
        p->velVector = p->velVector - gravity * (dt * speedFactor);
        Vector3 step = p->velVector * (dt * speedFactor);
        if (perlinOn) {
            const Number at = normalisedLife(p);
            const Number offsets[3] = {p->perlinPosX, p->perlinPosY, p->perlinPosZ};
            Number moved[3];
            for (int a = 0; a < 3; a++) {
                // Each axis samples the noise at its own offset, so the three wander
                // independently. The result goes into this step and not into the velocity, so it
                // does not build up.
                Number point[2] = {at, offsets[a]};
                moved[a] = noise->perlin_noise_2D(point) * perlinModSize * dt * speedFactor;
            }
            step = step + Vector3(moved[0], moved[1], moved[2]);
        }
        if (forScreen) step.z = 0;
        // A particle whose body was deleted elsewhere still ages and restarts, only without
        // anything to move.
        if (body) {
            body->Translate(step);
            turnBody(body, step, dt);
            const Number bright = p->brightnessDeviation;
            if (colorCurvesOn)
                body->setColor(redCurve.getHeightAt(t) * bright, greenCurve.getHeightAt(t) * bright,
                               blueCurve.getHeightAt(t) * bright,
                               alphaCurve.getHeightAt(t) * bright);
            if (sizeCurveOn) {
                const Number s = sizeCurve.getHeightAt(t);
                body->setScale(s, s, s);
            }
        }
        // Comes last, so a restarted body is next drawn at its birth place and not one step away.
        // With emission off, or for a triggered emitter, the particle moves on past its lifespan.
        if (p->life > p->lifespan && emitting && emitterType == EmitContinuous) resetParticle(p);
    }
}

// Each stage needs what the one before it loaded: the record 16 places ahead, its body's watch
// flag at 8, the body itself at 4. Particle 16 is thus touched at i = 0, 8 and 12 before its turn.
// This affects speed only, not results.
void ParticleEmitter::prefetchAhead(size_t i) const {
    const size_t n = particles.size();
    if (i + 16 < n) prefetchBlock(particles[i + 16], sizeof(Particle));
    if (i + 8 < n) particles[i + 8]->body.prefetchFlag();
    if (i + 4 < n)
        if (const Entity* body = particles[i + 4]->liveBody()) body->prefetchFrameFields();
}

void ParticleEmitter::Trigger() {
    // Trigger restarts the active particles whatever the emitter type, but does nothing while
    // emission is off.
    if (!emitting || !(particleCount > 0)) return;
    for (size_t i = 0; static_cast<Number>(i) < particleCount && i < particles.size(); i++)
        resetParticle(particles[i]);
}

void ParticleEmitter::enableEmitter(bool on) {
    emitting = on;
    if (!on) return;
    // Switching on spreads the ages anew, even if emission was already on; positions and
    // velocities stay.
    for (size_t i = 0; static_cast<Number>(i) < particleCount && i < particles.size(); i++)
        particles[i]->life = particles[i]->lifespan * draw();
}

void ParticleEmitter::setAllAtOnce(bool v) {
    allAtOnce = v;
    // With equal ages the particles expire in the same update and restart as a burst; switching
    // off scatters the ages again. Hidden particles are included, so they fit in when the count
    // rises.
    for (Particle* p : particles) p->life = v ? 0 : p->lifespan * draw();
}

// Reaches the bodies that exist now, hidden ones too. The setters below store nothing in the
// emitter, so bodies added later start with the values their creation gives them.
void ParticleEmitter::forEachBody(const std::function<void(Entity*)>& set) {
    for (Particle* p : particles)
        if (Entity* body = p->liveBody()) set(body);
}

void ParticleEmitter::setParticleVisibility(bool flag) {
    forEachBody([flag](Entity* b) { b->visible = flag; });
}

void ParticleEmitter::setAlphaTest(bool flag) {
    forEachBody([flag](Entity* b) { b->alphaTest = flag; });
}

void ParticleEmitter::setDepthWrite(bool flag) {
    forEachBody([flag](Entity* b) { b->depthWrite = flag; });
}

void ParticleEmitter::setDepthTest(bool flag) {
    forEachBody([flag](Entity* b) { b->depthTest = flag; });
}

void ParticleEmitter::setBillboardMode(bool flag) {
    forEachBody([flag](Entity* b) { b->billboardMode = flag; });
}

void ParticleEmitter::setParticleBlendingMode(int mode) {
    forEachBody([mode](Entity* b) { b->setBlendingMode(mode); });
}

// ---- SceneParticleEmitter ----------------------------------------------------------------------

SceneParticleEmitter::SceneParticleEmitter(const String& materialName, Scene* bodyScene,
                                           int particleKind, int emitterType, Number lifespan,
                                           unsigned int particleCount, Vector3 dirVector,
                                           Vector3 gravity, Vector3 deviation,
                                           Vector3 emitterRadius, Mesh* bodyMesh,
                                           SceneMesh* /*sourceMesh*/)
    : ParticleEmitter(materialName, bodyMesh, particleKind, emitterType, lifespan, particleCount,
                      dirVector, gravity, deviation, emitterRadius),
      particleScene(bodyScene) {
    // Must precede createParticles, which picks the kind of surface and body by it.
    forScreen = false;
    createParticles();
}

SceneParticleEmitter::~SceneParticleEmitter() {
    Scene* scene = particleScene.get();
    // Without its scene there is nothing to take the bodies out of; those still alive are just
    // deleted.
    if (!scene) {
        deleteBodies(nullptr);
        return;
    }
    deleteBodies([scene](Entity* body) {
        if (auto* entity = dynamic_cast<SceneEntity*>(body)) scene->removeEntity(entity);
    });
}

void SceneParticleEmitter::Update() { updateEmitter(); }

void SceneParticleEmitter::addParticleBody(Entity* body) {
    // If the scene is gone the body stays outside any scene, but the emitter still holds and
    // deletes it.
    if (Scene* scene = particleScene.get()) scene->addEntity(dynamic_cast<SceneEntity*>(body));
}

Matrix4 SceneParticleEmitter::getBaseMatrix() {
    // Rebuilt without asking whether it is dirty, so a restart uses the emitter's latest position
    // even if it moved since the last frame.
    rebuildTransformMatrix();
    return getConcatenatedMatrix();
}

void SceneParticleEmitter::dispatchTriggerCompleteEvent() { dispatchEvent(new Event(0), 0); }

void SceneParticleEmitter::respawnSceneParticles() {
    Scene* scene = particleScene.get();
    for (Particle* p : particles) {
        Entity* body = p->liveBody();
        // Removed before being added again, so the scene does not list the body twice.
        if (scene && body) scene->removeEntity(dynamic_cast<SceneEntity*>(body));
        addParticleBody(body);
        resetParticle(p);
        // Overrides the age resetParticle set, so the respawned particles do not all expire
        // together.
        p->life = p->lifespan * draw();
    }
    updateEmitter();
}

// ---- ScreenParticleEmitter ---------------------------------------------------------------------

ScreenParticleEmitter::ScreenParticleEmitter(const String& imageFile, Screen* bodyScreen,
                                             int particleKind, int emitterType, Number lifespan,
                                             unsigned int particleCount, Vector3 dirVector,
                                             Vector3 gravity, Vector3 deviation,
                                             Vector3 emitterRadius, Mesh* bodyMesh,
                                             ScreenMesh* /*sourceMesh*/)
    : ParticleEmitter(imageFile, bodyMesh, particleKind, emitterType, lifespan, particleCount,
                      dirVector, gravity, deviation, emitterRadius),
      bodyScreen(bodyScreen) {
    forScreen = true;
    createParticles();
}

ScreenParticleEmitter::~ScreenParticleEmitter() {
    Screen* screen = bodyScreen.get();
    if (!screen) {
        deleteBodies(nullptr);
        return;
    }
    // The emitter takes itself off the screen as well as its bodies, so the screen keeps no
    // pointer to it.
    screen->removeChild(this);
    deleteBodies([screen](Entity* body) {
        if (auto* entity = dynamic_cast<ScreenEntity*>(body)) screen->removeChild(entity);
    });
}

void ScreenParticleEmitter::Update() { updateEmitter(); }

void ScreenParticleEmitter::addParticleBody(Entity* body) {
    // Bodies become children of the screen and not of the emitter, which is why resetParticle has
    // to give them the emitter's full matrix.
    if (Screen* screen = bodyScreen.get()) screen->addChild(dynamic_cast<ScreenEntity*>(body));
}

Matrix4 ScreenParticleEmitter::getBaseMatrix() {
    rebuildTransformMatrix();
    return getConcatenatedMatrix();
}

void ScreenParticleEmitter::dispatchTriggerCompleteEvent() { dispatchEvent(new Event(0), 0); }

} // namespace Zivuvuri

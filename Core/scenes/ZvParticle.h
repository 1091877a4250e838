// Particle: one particle of an emitter's pool, a body entity the emitter moves every frame
// with the particle's velocity, age and noise offsets. Scene bodies are scene meshes on the
// emitter's mesh or on the one quad that every quad particle of the process shares (drawn as
// a billboard); screen bodies are small textured rectangles. The record neither owns nor
// deletes its body (the emitter does); no body owns the mesh it draws.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

namespace Zivuvuri {

class Entity;
class Material;
class Mesh;
class Texture;

class Particle {
public:
    // Particle kinds of scene emitters; screen emitters ignore the kind.
    enum { QuadParticle = 0, MeshParticle = 1 };

    // Zero vectors and life; a screen body when `onScreen`, else a scene body; then the three
    // noise offsets drawn (x, y, z). The emitter sets the lifespan.
    Particle(int particleKind, bool onScreen, Material* material, Texture* texture, Mesh* mesh);
    // Releases nothing but the record: the body stays.
    ~Particle();
    // Whoever borrows bytes of a deleted particle (a tween its vectors) lets go of them
    // first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    // A 10 x 10 rectangle with the texture; the other arguments are not used.
    void createScreenParticle(int particleKind, Texture* texture, Mesh* mesh);
    // A mesh particle with a mesh: a scene mesh on it (moved into a vertex buffer when it is
    // a triangle mesh) with the material. Any other kind, and a mesh particle without a mesh,
    // gets a quad: a scene mesh on the shared quad with the material, facing the viewer with
    // its roll, without depth writes or back-face culling.
    void createSceneParticle(int particleKind, Material* material, Mesh* mesh);
    // A new life: with keepOvershoot and a positive lifespan that the life has passed, the
    // life goes on by what it overshot, otherwise it starts at 0; then new noise offsets.
    void Reset(bool keepOvershoot);
    // The body, or null once it is deleted (by a scene or screen that owned it, say).
    Entity* liveBody() const { return body.get(); }

    // The fields up to brightnessDeviation are the ones the emitter's step reads every
    // frame, kept together in the record's first two cache lines.
    Watched<Entity> body; // borrowed by the record; the emitter deletes it
    Vector3 velVector;    // units a second
    Number life = 0;      // s
    Number lifespan = 0;  // s
    Number brightnessDeviation = 1;
    Vector3 dirVector; // the emitter's direction at the last start
    Vector3 deviation; // the emitter's deviation
    Number perlinPosX = 0, perlinPosY = 0, perlinPosZ = 0; // 0 ... 1

    // The quad of every quad particle: made on first use, never freed.
    static Mesh* billboardMesh;
};

} // namespace Zivuvuri

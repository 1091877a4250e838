// Particle: bodies, the shared quad and a particle's restart.
#include "scenes/ZvParticle.h"

#include "foundation/ZvRandom.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "scenes/ZvSceneMesh.h"
#include "screens/ZvScreenShape.h"

namespace Zivuvuri {

// Null until sharedQuad makes the mesh for the first quad particle. All quad bodies point to this
// one mesh, so a change to it shows in each of them.
Mesh* Particle::billboardMesh = nullptr;

namespace {

// The cast comes before the division, so the quotient keeps its fraction.
Number draw() { return static_cast<Number>(Random::draw()) / Random::MaxDraw; }

Mesh* sharedQuad() {
    if (!Particle::billboardMesh) {
        Mesh* quad = new Mesh(Mesh::MESH_QUADS);
        Polygon* face = new Polygon();
        // A unit square centred on the origin: a body scaled by s is s wide and turns about its
        // middle. v runs downwards, so the top left corner has texture coordinates (0, 0).
        face->addVertex(-0.5, 0.5, 0, 0, 0);
        face->addVertex(0.5, 0.5, 0, 1, 0);
        face->addVertex(0.5, -0.5, 0, 1, 1);
        face->addVertex(-0.5, -0.5, 0, 0, 1);
        quad->addPolygon(face);
        quad->calculateNormals(true, 90);
        quad->setAttributesDirty();
        Particle::billboardMesh = quad;
    }
    return Particle::billboardMesh;
}

} // namespace

Particle::Particle(int particleKind, bool onScreen, Material* material, Texture* texture,
                   Mesh* mesh) {
    if (onScreen) createScreenParticle(particleKind, texture, mesh);
    else createSceneParticle(particleKind, material, mesh);
    perlinPosX = draw();
    perlinPosY = draw();
    perlinPosZ = draw();
}

Particle::~Particle() = default;

void Particle::createScreenParticle(int, Texture* texture, Mesh*) {
    ScreenShape* shape = new ScreenShape(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10);
    shape->setTexture(texture);
    body = Watched<Entity>(shape);
}

void Particle::createSceneParticle(int particleKind, Material* material, Mesh* mesh) {
    SceneMesh* sceneMesh;
    if (particleKind == MeshParticle && mesh) {
        sceneMesh = new SceneMesh(mesh);
        sceneMesh->ownsMesh = false; // the emitter's mesh, shared by all its bodies
        if (mesh->getMeshType() == Mesh::MESH_TRIANGLES) sceneMesh->cacheToVertexBuffer(true);
        sceneMesh->setMaterial(material);
    } else {
        sceneMesh = new SceneMesh(sharedQuad());
        // Otherwise deleting one body would take the quad away from all the others.
        sceneMesh->ownsMesh = false;
        sceneMesh->setMaterial(material);
        sceneMesh->billboardMode = true;
        sceneMesh->billboardRoll = true;
        // Overlapping quads would otherwise hide one another through the depth buffer.
        sceneMesh->depthWrite = false;
        sceneMesh->backfaceCulled = false;
    }
    body = Watched<Entity>(sceneMesh);
}

void Particle::Reset(bool keepOvershoot) {
    // With a lifespan of 2, a life of 2.3 goes on at 0.3, so a late frame does not delay the
    // rhythm of restarts. Only one lifespan is taken off: a life of 5 becomes 3, which is still
    // past the end.
    if (keepOvershoot && lifespan > 0 && life > lifespan) life -= lifespan;
    else life = 0;
    perlinPosX = draw();
    perlinPosY = draw();
    perlinPosZ = draw();
}

} // namespace Zivuvuri

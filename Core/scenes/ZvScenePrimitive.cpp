// ScenePrimitive: the kinds' builders, their counts and their bounding boxes.
#include "scenes/ZvScenePrimitive.h"

#include "foundation/ZvLogger.h"
#include "render/ZvMesh.h"

#include <climits>

namespace Zivuvuri {

// The plain conversion of a value outside int (or of NaN) is undefined, and GCC makes INT_MIN
// of it without a word.
int ScenePrimitive::countOf(Number value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<Number>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<Number>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

ScenePrimitive::ScenePrimitive(int type, Number value1, Number value2, Number value3, Number value4,
                               Number)
    : SceneMesh(Mesh::MESH_QUADS) {
    const int count3 = countOf(value3);
    long long faces = 0;
    // Asked here as well as in the builder, so that a refused kind keeps its empty box and
    // logs the primitive's own line, once.
    switch (type) {
    case TYPE_SPHERE: faces = Mesh::sphereFaces(countOf(value2), count3); break;
    case TYPE_CYLINDER: faces = Mesh::cylinderFaces(count3); break;
    case TYPE_CONE: faces = Mesh::coneFaces(count3); break;
    case TYPE_TORUS: faces = Mesh::torusFaces(count3, countOf(value4)); break;
    default: break;
    }
    if (faces > Mesh::MaxPrimitiveFaces) {
        Logger::log("Error: primitive of type %d refused: %lld faces, %lld at most\n", type, faces,
                    Mesh::MaxPrimitiveFaces);
        return;
    }

    Mesh* mesh = this->mesh.get();
    switch (type) {
    case TYPE_BOX:
        mesh->createBox(value1, value2, value3);
        bBox.set(value1, value2, value3);
        break;
    case TYPE_PLANE:
        mesh->createPlane(value1, value2);
        bBox.set(value1, 0, value2);
        break;
    case TYPE_SPHERE:
        mesh->createSphere(value1, countOf(value2), count3);
        bBox.set(2 * value1, 2 * value1, 2 * value1);
        break;
    case TYPE_CYLINDER:
        mesh->createCylinder(value1, value2, count3);
        bBox.set(2 * value2, value1, 2 * value2);
        break;
    case TYPE_CONE:
        mesh->createCone(value1, value2, count3);
        bBox.set(2 * value2, value1, 2 * value2);
        break;
    case TYPE_VPLANE:
        mesh->createVPlane(value1, value2);
        bBox.set(value1, value2, 0);
        break;
    case TYPE_TORUS:
        mesh->createTorus(value1, value2, count3, countOf(value4));
        bBox.set(2 * value1, value2, 2 * value1);
        break;
    default: break;
    }
}

ScenePrimitive::~ScenePrimitive() = default;

} // namespace Zivuvuri

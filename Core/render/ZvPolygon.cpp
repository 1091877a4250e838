// Polygon vertices, face normal and tangent, 2D bounds.
#include "render/ZvPolygon.h"

#include "foundation/ZvLogger.h"
#include "render/ZvVertex.h"

namespace Zivuvuri {

Polygon::Polygon() = default;

Polygon::~Polygon() {
    for (Vertex* v : vertices) delete v;
}

Vertex* Polygon::addVertex(Number x, Number y, Number z) {
    Vertex* v = new Vertex(x, y, z);
    vertices.push_back(v);
    return v;
}

Vertex* Polygon::addVertex(Number x, Number y, Number z, Number u, Number v) {
    Vertex* vertex = new Vertex(x, y, z, u, v);
    vertices.push_back(vertex);
    return vertex;
}

void Polygon::addVertex(Vertex* vertex) { vertices.push_back(vertex); }

void Polygon::removeVertex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= vertices.size()) {
        Logger::log("Error: vertex %d out of range (%zu vertices)\n", index, vertices.size());
        return;
    }
    // The delete must come first, since erase drops only the pointer. The stored face normal and
    // tangent are not recomputed.
    delete vertices[index];
    vertices.erase(vertices.begin() + index);
}

// A negative int passed here converts to a very large unsigned value, so it fails the same range
// test.
Vertex* Polygon::getVertex(unsigned int index) const {
    if (index >= vertices.size()) {
        Logger::log("Error: vertex %u out of range (%zu vertices)\n", index, vertices.size());
        return nullptr;
    }
    return vertices[index];
}

// For (0,0,0), (1,0,0), (1,1,0) the result is (-1,0,0) x (0,-1,0) = (0,0,1). It overwrites any
// smoothed vertex normals, and corners after the third have no influence.
void Polygon::calculateNormal() {
    if (vertices.size() < 3) return;
    const Vector3& p0 = *vertices[0];
    const Vector3& p1 = *vertices[1];
    const Vector3& p2 = *vertices[2];
    faceNormal = (p0 - p1).crossProduct(p1 - p2);
    faceNormal.Normalize();
    for (Vertex* v : vertices) v->normal = faceNormal;
}

// The weights cancel the change in v along the tangent and in u along the binormal. For (0,0,0),
// (1,0,0), (1,1,0) with matching texture coordinates, the raw tangent is (-1,0,0) and the
// handedness test turns it to (1,0,0), the way u grows.
void Polygon::calculateTangent() {
    if (vertices.size() < 3) return;
    const Vertex& v0 = *vertices[0];
    const Vertex& v1 = *vertices[1];
    const Vertex& v2 = *vertices[2];

    Vector3 side0 = v0 - v1;
    Vector3 side1 = v2 - v0;
    // A local normal for the handedness test only; the stored face normal may be stale.
    Vector3 n = side1.crossProduct(side0);
    n.Normalize();

    Number dw0 = v0.texCoord.y - v1.texCoord.y;
    Number dw1 = v2.texCoord.y - v0.texCoord.y;
    Vector3 tangent = side0 * dw1 - side1 * dw0;
    tangent.Normalize();

    Number du0 = v0.texCoord.x - v1.texCoord.x;
    Number du1 = v2.texCoord.x - v0.texCoord.x;
    Vector3 binormal = side0 * du1 - side1 * du0;
    binormal.Normalize();

    // A mirrored texture mapping flips the tangent so normal maps shade the right way.
    if (tangent.crossProduct(binormal).dot(n) < 0) tangent = tangent * -1;

    faceTangent = tangent;
    for (Vertex* v : vertices) v->tangent = faceTangent;
}

// Sizes need a second pass because they are measured from the final minimum: x values 3, 1, 5 give
// x = 1 and w = 4. z is ignored.
Rectangle Polygon::getBounds2D() const {
    Rectangle r;
    r.x = 1000000000;
    r.y = 1000000000;
    for (const Vertex* v : vertices) {
        if (v->x < r.x) r.x = v->x;
        if (v->y < r.y) r.y = v->y;
    }
    for (const Vertex* v : vertices) {
        if (v->x - r.x > r.w) r.w = v->x - r.x;
        if (v->y - r.y > r.h) r.h = v->y - r.y;
    }
    return r;
}

// Flipping twice restores the mapping, apart from rounding. Tangents are left alone: they follow
// growing u at constant v, which this does not alter.
void Polygon::flipUVY() {
    for (Vertex* v : vertices) v->texCoord.y = 1 - v->texCoord.y;
}

} // namespace Zivuvuri

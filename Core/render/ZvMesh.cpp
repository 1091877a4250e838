// Mesh: polygons, render-array flags, bounds and the normal passes. The file record is in
// ZvMeshFile.cpp, the primitive builders in ZvMeshShapes.cpp.
#include "render/ZvMesh.h"

#include "foundation/ZvLogger.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvVertex.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace Zivuvuri {

Mesh::Mesh(int meshType) : meshType(meshType) {
    for (int i = 0; i < RENDER_ARRAY_SLOTS; i++) {
        renderArrayDirty[i] = false;
        renderArrays[i] = nullptr;
    }
}

Mesh::Mesh(const String& fileName) : Mesh(MESH_TRIANGLES) { loadMesh(fileName); }

Mesh::~Mesh() {
    alive.clear();
    clearMesh();
}

void Mesh::clearMesh() {
    for (Polygon* p : polygons) delete p;
    polygons.clear();
    delete vertexBuffer;
    vertexBuffer = nullptr;
    for (int i = 0; i < RENDER_ARRAY_SLOTS; i++) {
        delete renderArrays[i]; // frees its float block too
        renderArrays[i] = nullptr;
    }
    vertexBufferLinked = false;
    useVertexColors = false;
}

void Mesh::setAttributesDirty() {
    for (int i = RenderDataArray::VERTEX_DATA_ARRAY; i <= RenderDataArray::TANGENT_DATA_ARRAY; i++)
        renderArrayDirty[i] = true;
}

void Mesh::addPolygon(Polygon* polygon) {
    polygons.push_back(polygon);
    setAttributesDirty();
}

Polygon* Mesh::getPolygon(unsigned int index) const {
    if (index >= polygons.size()) {
        Logger::log("Error: polygon %u out of range (%zu polygons)\n", index, polygons.size());
        return nullptr;
    }
    return polygons[index];
}

unsigned int Mesh::getVertexCount() const {
    unsigned int n = 0;
    for (const Polygon* p : polygons) n += p->getVertexCount();
    return n;
}

void Mesh::useVertexNormals(bool flag) {
    for (Polygon* p : polygons) p->useVertexNormals = flag;
    renderArrayDirty[RenderDataArray::NORMAL_DATA_ARRAY] = true;
}

void Mesh::calculateTangents() {
    for (Polygon* p : polygons) p->calculateTangent();
    renderArrayDirty[RenderDataArray::TANGENT_DATA_ARRAY] = true;
}

Vector3 Mesh::calculateBBox() const {
    Vector3 m;
    for (const Polygon* p : polygons) {
        for (const Vertex* v : p->vertices) {
            if (std::fabs(v->x) > m.x) m.x = std::fabs(v->x);
            if (std::fabs(v->y) > m.y) m.y = std::fabs(v->y);
            if (std::fabs(v->z) > m.z) m.z = std::fabs(v->z);
        }
    }
    return m * 2;
}

void Mesh::setVertexBuffer(VertexBuffer* buffer) {
    vertexBuffer = buffer;
    vertexBufferLinked = true;
}

// ---- Normals, radius, centring ----

namespace {

// Exact-position key of a vertex. +0.0 folds -0.0 into 0.0 so the key agrees with ==.
struct PositionKey {
    uint64_t x, y, z;
    bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

uint64_t bitsOf(Number n) {
    n += 0.0;
    uint64_t b;
    std::memcpy(&b, &n, sizeof b);
    return b;
}

struct PositionKeyHash {
    size_t operator()(const PositionKey& k) const {
        uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
        h ^= k.y + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= k.z + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

bool hasNaN(const Vertex* v) { return std::isnan(v->x) || std::isnan(v->y) || std::isnan(v->z); }

// The smoothed normal from the faces that share a position, summed in mesh order.
Vector3 meanNormal(const std::vector<Polygon*>& faces) {
    Vector3 sum;
    if (faces.empty()) return sum; // only a vertex at a NaN position shares with no face
    for (const Polygon* f : faces) sum = sum + f->getFaceNormal();
    sum = sum * (1.0 / static_cast<Number>(faces.size()));
    sum.Normalize();
    return sum;
}

} // namespace

std::vector<Polygon*> Mesh::getConnectedFaces(Vertex* vertex) const {
    std::vector<Polygon*> faces;
    for (Polygon* p : polygons) {
        for (const Vertex* v : p->vertices) {
            if (v->x == vertex->x && v->y == vertex->y && v->z == vertex->z) {
                faces.push_back(p);
                break;
            }
        }
    }
    return faces;
}

void Mesh::calculateNormals(bool smooth, Number angle) {
    for (Polygon* p : polygons) p->calculateNormal();

    if (smooth && !polygons.empty()) {
        // The faces sharing each exact position, grouped in one pass instead of one scan of
        // the mesh per vertex: the lists hold the same faces in the same order as
        // getConnectedFaces gives, so the normals are identical to the bit, in linear time.
        std::unordered_map<PositionKey, std::vector<Polygon*>, PositionKeyHash> shared;
        for (Polygon* p : polygons) {
            for (const Vertex* v : p->vertices) {
                if (hasNaN(v)) continue;
                std::vector<Polygon*>& faces =
                    shared[PositionKey{bitsOf(v->x), bitsOf(v->y), bitsOf(v->z)}];
                if (faces.empty() || faces.back() != p) faces.push_back(p);
            }
        }
        for (Polygon* p : polygons) {
            for (Vertex* v : p->vertices) {
                // NaN equals nothing, itself included: leave such a vertex to the plain scan.
                Vector3 n =
                    hasNaN(v)
                        ? meanNormal(getConnectedFaces(v))
                        : meanNormal(shared[PositionKey{bitsOf(v->x), bitsOf(v->y), bitsOf(v->z)}]);
                v->setNormal(n.x, n.y, n.z);
            }
        }
    }
    renderArrayDirty[RenderDataArray::NORMAL_DATA_ARRAY] = true;
}

Number Mesh::getRadius() const {
    Number r = 0;
    for (const Polygon* p : polygons) {
        for (const Vertex* v : p->vertices) {
            Number len = v->length();
            if (len > r) r = len;
        }
    }
    return r;
}

Vector3 Mesh::recenterMesh() {
    Vector3 hi, lo;
    for (const Polygon* p : polygons) {
        for (const Vertex* v : p->vertices) {
            if (v->x > hi.x) hi.x = v->x;
            if (v->y > hi.y) hi.y = v->y;
            if (v->z > hi.z) hi.z = v->z;
            if (v->x < lo.x) lo.x = v->x;
            if (v->y < lo.y) lo.y = v->y;
            if (v->z < lo.z) lo.z = v->z;
        }
    }
    Vector3 offset((hi.x + lo.x) * 0.5, (hi.y + lo.y) * 0.5, (hi.z + lo.z) * 0.5);

    // A vertex object is moved once even if some caller made two polygons hold it.
    std::unordered_set<Vertex*> moved;
    for (Polygon* p : polygons) {
        for (Vertex* v : p->vertices) {
            if (!moved.insert(v).second) continue;
            v->x -= offset.x;
            v->y -= offset.y;
            v->z -= offset.z;
        }
    }
    renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = true;
    return offset;
}

} // namespace Zivuvuri

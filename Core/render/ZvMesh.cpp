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

// The positions of a mesh numbered in the order they first appear. An open-addressing table
// (linear probing, kept at most half full) of small slots, each a number and a part of its
// key's hash, finds a key's number; the keys themselves are kept by number. A lookup reads a
// slot or its next neighbours and one key, never a list of nodes, and the table stays a
// quarter of the size a table of whole keys would be.
class PositionNumbers {
public:
    // Sized for the corners of a builder's shape, where about six corners share a position;
    // a mesh with more positions grows the table.
    explicit PositionNumbers(size_t corners) {
        size_t size = 16;
        while (size < corners / 3) size *= 2;
        resize(size);
    }

    // The key's number: a new one, count() before the call, for a key not seen before.
    uint32_t numberOf(const PositionKey& key) {
        const uint64_t h = hashOf(key);
        const uint32_t tag = static_cast<uint32_t>(h);
        for (size_t i = h >> shift;; i = (i + 1) & (slots.size() - 1)) {
            Slot& slot = slots[i];
            if (slot.numberPlusOne == 0) {
                const uint32_t number = count();
                keys.push_back(key);
                slot = Slot{number + 1, tag};
                if (2 * keys.size() > slots.size()) resize(2 * slots.size());
                return number;
            }
            if (slot.tag == tag && keys[slot.numberPlusOne - 1] == key)
                return slot.numberPlusOne - 1;
        }
    }
    uint32_t count() const { return static_cast<uint32_t>(keys.size()); }

private:
    struct Slot {
        uint32_t numberPlusOne; // 0 for an empty slot
        uint32_t tag;           // the hash's low bits, which the slot's index does not use
    };

    // The slot's index is the top bits of the product, which every bit of the key reaches.
    static uint64_t hashOf(const PositionKey& k) {
        uint64_t h =
            k.x * 0x9E3779B97F4A7C15ull ^ k.y * 0xC2B2AE3D27D4EB4Full ^ k.z * 0x165667B19E3779F9ull;
        h ^= h >> 32;
        return h * 0xD6E8FEB86659FD93ull;
    }
    void resize(size_t size) {
        slots.assign(size, Slot{0, 0});
        shift = 64;
        for (size_t n = size; n > 1; n /= 2) shift--;
        for (uint32_t number = 0; number < count(); number++) {
            const uint64_t h = hashOf(keys[number]);
            size_t i = h >> shift;
            while (slots[i].numberPlusOne != 0) i = (i + 1) & (slots.size() - 1);
            slots[i] = Slot{number + 1, static_cast<uint32_t>(h)};
        }
    }

    std::vector<Slot> slots;       // a power of two of them
    std::vector<PositionKey> keys; // by number
    int shift = 64;                // 64 less the bits of a slot's index
};

bool hasNaN(const Vertex* v) { return std::isnan(v->x) || std::isnan(v->y) || std::isnan(v->z); }

// The faces that have a vertex at one exact position: their face normals summed in mesh
// order, each face once however many of its corners lie there, as getConnectedFaces lists
// them; then, once every face is in, their normalised mean.
struct SharedPosition {
    Vector3 normal;
    size_t faces = 0;
    const Polygon* last = nullptr; // borrowed: the face summed last
};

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
        // One pass groups the corners by exact position and sums each position's face normals
        // as it goes; the mean is then taken once a position and handed to every vertex there.
        // Each sum adds the same faces in the same order as a scan of getConnectedFaces per
        // vertex would, so the normals are that scan's to the bit, in time linear in the
        // corners however many faces share a position (a cone's apex, a sphere's pole).
        const size_t corners = getVertexCount();
        PositionNumbers positionIndex(corners);
        std::vector<SharedPosition> shared; // by position number
        // Each corner's position number, in mesh order; NoPosition at a NaN position.
        const uint32_t NoPosition = UINT32_MAX;
        std::vector<uint32_t> cornerAt;
        cornerAt.reserve(corners);
        for (const Polygon* p : polygons) {
            for (const Vertex* v : p->vertices) {
                // NaN equals nothing, itself included: such a vertex shares no face, not even
                // its own, and keeps the mean of no face, zero.
                if (hasNaN(v)) {
                    cornerAt.push_back(NoPosition);
                    continue;
                }
                const uint32_t number =
                    positionIndex.numberOf(PositionKey{bitsOf(v->x), bitsOf(v->y), bitsOf(v->z)});
                if (number == shared.size()) shared.emplace_back();
                SharedPosition& at = shared[number];
                if (at.last != p) {
                    at.normal = at.normal + p->getFaceNormal();
                    at.faces++;
                    at.last = p;
                }
                cornerAt.push_back(number);
            }
        }
        for (SharedPosition& at : shared) {
            at.normal = at.normal * (1.0 / static_cast<Number>(at.faces));
            at.normal.Normalize();
        }
        size_t corner = 0;
        for (Polygon* p : polygons) {
            for (Vertex* v : p->vertices) {
                const uint32_t number = cornerAt[corner++];
                const Vector3 n = number == NoPosition ? Vector3() : shared[number].normal;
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

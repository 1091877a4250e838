// Mesh: polygons, render-array flags, bounds, the primitive builders and the normal passes.
#include "render/ZvMesh.h"

#include "foundation/OSBasics.h"
#include "foundation/ZvBinaryReader.h"
#include "foundation/ZvLogger.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvVertex.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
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

// ---- The mesh record ----

namespace {

const size_t kVertexBytes = 52; // without the bone pairs
const size_t kBonePairBytes = 8;

int verticesPerFace(int meshType) {
    return meshType == Mesh::MESH_QUADS ? 4 : meshType == Mesh::MESH_TRIANGLES ? 3 : 1;
}

// Little-endian fields, assembled byte by byte so the format does not depend on the host.
void putU32(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 24));
}

void putF32(std::vector<unsigned char>& out, Number v) {
    float f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    putU32(out, bits);
}

// Reads one vertex record into a new vertex; null, with the reader's failure set, when the
// file ends inside it or its bone count is more than the file holds.
std::unique_ptr<Vertex> readVertex(BinaryReader& in) {
    Number f[12]; // position, normal, colour, texture coordinate
    uint32_t bones;
    if (!in.readF32s(f, 12) || !in.readU32(bones)) {
        in.fail("the file ends inside a vertex");
        return nullptr;
    }
    std::unique_ptr<Vertex> v(new Vertex(f[0], f[1], f[2]));
    v->normal.set(f[3], f[4], f[5]);
    v->restNormal = v->normal;
    v->vertexColor.setColor(f[6], f[7], f[8], f[9]);
    v->texCoord.set(f[10], f[11]);

    if (!in.holds(uint64_t(bones) * kBonePairBytes)) {
        in.fail("a vertex claims more bone assignments than the file holds");
        return nullptr;
    }
    for (uint32_t i = 0; i < bones; i++) {
        uint32_t boneID;
        Number weight;
        if (!in.readU32(boneID) || !in.readF32(weight)) {
            in.fail("the file ends inside the bone assignments");
            return nullptr;
        }
        v->addBoneAssignment(boneID, weight);
    }
    if (bones > 0) {
        Number sum = 0;
        for (const BoneAssignment* a : v->boneAssignments) sum += a->weight;
        // Clamped weights that sum to 0 stay 0 rather than becoming 0 / 0.
        if (sum > 0)
            for (BoneAssignment* a : v->boneAssignments) a->weight /= sum;
    }
    return v;
}

} // namespace

bool Mesh::readRecord(OSFILE* file, const String& source) {
    auto fail = [&source](const char* why) {
        Logger::log("Error reading mesh %s: %s\n", source.c_str(), why);
        return false;
    };
    if (!file) return fail("no file");

    BinaryReader in(file);
    uint32_t typeField, faceCount;
    if (!in.readU32(typeField) || !in.readU32(faceCount))
        return fail("the file ends inside the header");
    int type = static_cast<int32_t>(typeField);
    int perFace = verticesPerFace(type);

    // Every vertex takes at least its fixed part: a count the file cannot hold is refused
    // before anything is allocated for it.
    if (!in.holds(uint64_t(faceCount) * perFace * kVertexBytes))
        return fail("the face count is more than the file holds");

    // Faces are gathered apart and handed over only when the whole record has read.
    std::vector<std::unique_ptr<Polygon>> faces;
    if (in.knowsLength()) faces.reserve(faceCount);
    for (uint32_t f = 0; f < faceCount; f++) {
        std::unique_ptr<Polygon> poly(new Polygon());
        for (int i = 0; i < perFace; i++) {
            std::unique_ptr<Vertex> v = readVertex(in);
            if (!v) return fail(in.failure());
            poly->addVertex(v.release());
        }
        faces.push_back(std::move(poly));
    }

    meshType = type;
    for (std::unique_ptr<Polygon>& p : faces) addPolygon(p.release());
    calculateTangents();
    setAttributesDirty();
    return true;
}

bool Mesh::loadFromFile(OSFILE* file) { return readRecord(file, "record"); }

bool Mesh::loadMesh(const String& fileName) {
    OSFILE* file = OSBasics::open(fileName, "rb");
    if (!file) {
        Logger::log("Error opening mesh file %s", fileName.c_str());
        return false;
    }
    bool ok = readRecord(file, "file " + fileName);
    OSBasics::close(file);
    return ok;
}

bool Mesh::encodeRecord(std::vector<unsigned char>& out) const {
    int perFace = verticesPerFace(meshType);
    bool oneVertexFaces = perFace == 1;
    if (!oneVertexFaces) {
        for (size_t i = 0; i < polygons.size(); i++) {
            if (polygons[i]->getVertexCount() != static_cast<unsigned int>(perFace)) {
                Logger::log(
                    "Error saving mesh: face %zu has %u vertices, a mesh of type %d "
                    "stores %d\n",
                    i, polygons[i]->getVertexCount(), meshType, perFace);
                return false;
            }
        }
    }

    // Types that store one vertex per face write every vertex as a face, so that the record
    // reads back into the same vertices in the same drawing order.
    uint32_t faceCount = oneVertexFaces ? getVertexCount() : getPolygonCount();
    out.clear();
    putU32(out, static_cast<uint32_t>(meshType));
    putU32(out, faceCount);
    for (const Polygon* p : polygons) {
        for (const Vertex* v : p->vertices) {
            putF32(out, v->x);
            putF32(out, v->y);
            putF32(out, v->z);
            putF32(out, v->normal.x);
            putF32(out, v->normal.y);
            putF32(out, v->normal.z);
            putF32(out, v->vertexColor.r);
            putF32(out, v->vertexColor.g);
            putF32(out, v->vertexColor.b);
            putF32(out, v->vertexColor.a);
            putF32(out, v->texCoord.x);
            putF32(out, v->texCoord.y);
            putU32(out, static_cast<uint32_t>(v->boneAssignments.size()));
            for (const BoneAssignment* b : v->boneAssignments) {
                putU32(out, b->boneID);
                putF32(out, b->weight);
            }
        }
    }
    return true;
}

bool Mesh::saveToFile(OSFILE* file) const {
    std::vector<unsigned char> bytes;
    if (!encodeRecord(bytes)) return false;
    if (OSBasics::write(bytes.data(), bytes.size(), 1, file) != 1) {
        Logger::log("Error writing mesh record\n");
        return false;
    }
    return true;
}

bool Mesh::saveToFile(const String& fileName) const {
    std::vector<unsigned char> bytes;
    if (!encodeRecord(bytes)) return false;
    OSFILE* file = OSBasics::open(fileName, "wb");
    if (!file) {
        Logger::log("Error opening mesh file for saving: %s", fileName.c_str());
        return false;
    }
    bool written = OSBasics::write(bytes.data(), bytes.size(), 1, file) == 1;
    // A disk file's last bytes reach the disk only at its close, which may fail too.
    bool closed = OSBasics::close(file) == 0;
    if (!written || !closed) {
        Logger::log("Error writing mesh file %s\n", fileName.c_str());
        return false;
    }
    return true;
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

// ---- Primitive builders ----

namespace {

// One corner of a generated face: position and texture coordinate.
struct Corner {
    Number x, y, z, u, v;
};

Corner at(const Vector3& p, Number u, Number v) { return Corner{p.x, p.y, p.z, u, v}; }

// A new face with a vertex of its own for every corner.
Polygon* face(std::initializer_list<Corner> corners) {
    Polygon* p = new Polygon();
    for (const Corner& c : corners) p->addVertex(c.x, c.y, c.z, c.u, c.v);
    return p;
}

} // namespace

void Mesh::translateVertices(Number dx, Number dy, Number dz) {
    for (Polygon* p : polygons) {
        for (Vertex* v : p->vertices) {
            v->x += dx;
            v->y += dy;
            v->z += dz;
        }
    }
}

long long Mesh::coneFaces(long long segments) { return segments > 0 ? 2 * segments : 0; }

long long Mesh::cylinderFaces(long long segments) { return segments > 0 ? 4 * segments : 0; }

long long Mesh::sphereFaces(long long rings, long long segments) {
    return rings > 1 && segments > 0 ? 2 * (rings - 1) * segments : 0;
}

long long Mesh::torusFaces(long long rings, long long tubeSegments) {
    return rings > 0 && tubeSegments > 0 ? 2 * rings * tubeSegments : 0;
}

bool Mesh::primitiveFits(const char* kind, long long faces) {
    if (faces <= MaxPrimitiveFaces) return true;
    Logger::log("Error: %s of %lld faces refused, %lld at most\n", kind, faces, MaxPrimitiveFaces);
    return false;
}

void Mesh::finishPrimitive() {
    calculateNormals(true, 90);
    calculateTangents();
    setAttributesDirty();
}

// Every corner order below makes the face normal (P0 - P1) x (P1 - P2) point outwards.

void Mesh::createPlane(Number width, Number depth) {
    addPolygon(
        face({{0, 0, depth, 0, 0}, {width, 0, depth, 1, 0}, {width, 0, 0, 1, 1}, {0, 0, 0, 0, 1}}));
    translateVertices(width * -0.5, 0, depth * -0.5);
    finishPrimitive();
}

void Mesh::createVPlane(Number width, Number height) {
    addPolygon(face(
        {{0, height, 0, 1, 1}, {width, height, 0, 0, 1}, {width, 0, 0, 0, 0}, {0, 0, 0, 1, 0}}));
    translateVertices(width * -0.5, height * -0.5, 0);
    finishPrimitive();
}

void Mesh::createBox(Number w, Number h, Number d) {
    addPolygon(
        face({{w, 0, d, 1, 1}, {0, 0, d, 1, 0}, {0, 0, 0, 0, 0}, {w, 0, 0, 0, 1}})); // bottom
    addPolygon(face({{w, h, d, 1, 1}, {w, h, 0, 1, 0}, {0, h, 0, 0, 0}, {0, h, d, 0, 1}})); // top
    addPolygon(face({{0, h, 0, 0, 1}, {w, h, 0, 1, 1}, {w, 0, 0, 1, 0}, {0, 0, 0, 0, 0}})); // back
    addPolygon(face({{0, 0, d, 0, 0}, {w, 0, d, 1, 0}, {w, h, d, 1, 1}, {0, h, d, 0, 1}})); // front
    addPolygon(face({{0, 0, d, 0, 1}, {0, h, d, 1, 1}, {0, h, 0, 1, 0}, {0, 0, 0, 0, 0}})); // left
    addPolygon(face({{w, 0, d, 0, 1}, {w, 0, 0, 1, 1}, {w, h, 0, 1, 0}, {w, h, d, 0, 0}})); // right
    translateVertices(-w / 2, -h / 2, -d / 2);
    finishPrimitive();
}

void Mesh::createCone(Number height, Number radius, int segments) {
    if (!primitiveFits("cone", coneFaces(segments))) return;
    meshType = MESH_TRIANGLES;

    // The rim is computed in single precision; with the inexact full turn the last rim
    // point is not the first, so the smooth pass leaves that seam alone.
    Vector3 last;
    for (int i = 0; i <= segments; i++) {
        float angle = static_cast<float>((6.2831853 / segments) * i);
        Vector3 rim(radius * static_cast<Number>(std::sin(angle)), 0,
                    radius * static_cast<Number>(std::cos(angle)));
        if (i > 0) {
            addPolygon(face({at(last, 0, 0), at(rim, 1, 0), {0, height, 0, 1, 1}})); // side
            addPolygon(face({at(rim, 1, 1), at(last, 1, 1), {0, 0, 0, 0, 0}}));      // base
        }
        last = rim;
    }

    translateVertices(0, height * -0.5, 0);
    finishPrimitive();
}

void Mesh::createCylinder(Number height, Number radius, int segments) {
    if (!primitiveFits("cylinder", cylinderFaces(segments))) return;
    meshType = MESH_TRIANGLES;

    // Cap texture coordinates map the rim onto the circle of radius 0.5 around (0.5, 0.5);
    // a zero radius puts every rim point on the centre, so it maps there too.
    auto cap = [radius](const Vector3& p, Number y) {
        if (radius == 0) return Corner{p.x, y, p.z, 0.5, 0.5};
        return Corner{p.x, y, p.z, p.z / radius * 0.5 + 0.5, p.x / radius * 0.5 + 0.5};
    };

    Vector3 last;
    Number lastU = 0;
    for (int i = 0; i <= segments; i++) {
        Number angle = (6.2831853 / segments) * i;
        Vector3 rim(radius * std::sin(angle), 0, radius * std::cos(angle));
        Number u = static_cast<Number>(i) / segments;
        if (i > 0) {
            Vector3 rimTop(rim.x, height, rim.z);
            Vector3 lastTop(last.x, height, last.z);
            addPolygon(face({at(last, lastU, 0), at(rim, u, 0), at(rimTop, u, 1)}));
            addPolygon(face({at(rimTop, u, 1), at(lastTop, lastU, 1), at(last, lastU, 0)}));
            addPolygon(face({cap(last, height), cap(rim, height), {0, height, 0, 0.5, 0.5}}));
            addPolygon(face({cap(last, 0), {0, 0, 0, 0.5, 0.5}, cap(rim, 0)}));
        }
        last = rim;
        lastU = u;
    }

    translateVertices(0, height * -0.5, 0);
    finishPrimitive();
}

void Mesh::createSphere(Number radius, int rings, int segments) {
    if (!primitiveFits("sphere", sphereFaces(rings, segments))) return;
    meshType = MESH_TRIANGLES;
    const Number pi = 3.14159265;
    if (rings <= 1 || segments <= 0) {
        finishPrimitive();
        return;
    }

    // Rows 0 (south pole) to rings (north pole), columns 0 to segments - 1.
    std::vector<Vector3> grid(static_cast<size_t>(rings + 1) * segments);
    auto point = [&grid, segments](int row, int col) -> Vector3& {
        return grid[static_cast<size_t>(row) * segments + col];
    };
    for (int j = 0; j < segments; j++) {
        point(0, j).set(0, -radius, 0);
        point(rings, j).set(0, radius, 0);
    }
    for (int i = 1; i < rings; i++) {
        Number a = (static_cast<Number>(i) / rings) * pi;
        Number y = std::cos(a) * (-radius);
        Number q = std::sin(a) * radius;
        for (int j = 0; j < segments; j++) {
            Number b = (2.0 * j / segments) * pi;
            point(i, j).set(q * std::cos(b), y, q * std::sin(b));
        }
    }

    // The pole bands get one triangle per column, every other band two.
    for (int i = 1; i <= rings; i++) {
        for (int m = 0; m < segments; m++) {
            int w = (segments - 1 + m) % segments; // previous column, wrapping
            int c = m == 0 ? segments : m;         // the seam column takes u = 1
            Number u1 = static_cast<Number>(c) / segments;
            Number u0 = static_cast<Number>(c - 1) / segments;
            Number t1 = static_cast<Number>(i) / rings;
            Number t0 = static_cast<Number>(i - 1) / rings;
            if (i < rings)
                addPolygon(face({at(point(i - 1, w), u0, t0), at(point(i, w), u0, t1),
                                 at(point(i, m), u1, t1)}));
            if (i > 1)
                addPolygon(face({at(point(i - 1, m), u1, t0), at(point(i - 1, w), u0, t0),
                                 at(point(i, m), u1, t1)}));
        }
    }

    finishPrimitive();
}

void Mesh::createTorus(Number radius, Number tubeRadius, int rings, int tubeSegments) {
    if (!primitiveFits("torus", torusFaces(rings, tubeSegments))) return;
    meshType = MESH_TRIANGLES;
    const Number pi = 3.14159265;
    if (rings <= 0 || tubeSegments <= 0) {
        finishPrimitive();
        return;
    }

    std::vector<Vector3> grid(static_cast<size_t>(rings) * tubeSegments);
    auto point = [&grid, tubeSegments](int row, int col) -> Vector3& {
        return grid[static_cast<size_t>(row) * tubeSegments + col];
    };
    for (int i = 0; i < rings; i++) {
        Number a = (static_cast<Number>(i) / rings) * 2 * pi;
        for (int j = 0; j < tubeSegments; j++) {
            Number b = (static_cast<Number>(j) / tubeSegments) * 2 * pi;
            Number d = std::cos(b) * tubeRadius + radius;
            point(i, j).set(d * std::cos(a), std::sin(b) * tubeRadius, d * std::sin(a));
        }
    }

    for (int i = 1; i <= rings; i++) {
        int prev = i - 1;
        int cur = i % rings;
        Number s0 = static_cast<Number>(i - 1) / rings;
        Number s1 = static_cast<Number>(i) / rings;
        for (int h = 0; h < tubeSegments; h++) {
            int k = (h + 1) % tubeSegments;
            Number t0 = static_cast<Number>(h) / tubeSegments;
            Number t1 = static_cast<Number>(h + 1) / tubeSegments;
            Corner A = at(point(prev, h), s0, t0);
            Corner B = at(point(cur, h), s1, t0);
            Corner C = at(point(prev, k), s0, t1);
            Corner D = at(point(cur, k), s1, t1);
            addPolygon(face({C, B, A}));
            addPolygon(face({B, C, D}));
        }
    }

    finishPrimitive();
}

} // namespace Zivuvuri

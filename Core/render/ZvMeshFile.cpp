// Mesh's file record: the binary mesh format read and written.
#include "foundation/OSBasics.h"
#include "foundation/ZvBinaryReader.h"
#include "foundation/ZvLogger.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Zivuvuri {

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

} // namespace Zivuvuri

// Scene: the scene file, read whole and checked before anything changes, and written through
// a replacement that keeps the old file when a save fails.
#include "foundation/OSBasics.h"
#include "foundation/ZvBinaryReader.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneMesh.h"

#include <cstring>
#include <memory>

namespace Zivuvuri {

namespace {

// Turns a scene file into live entities and writes them back in the same layout. loadScene reads
// the header, then has readRecord fill one SceneRecord for each object. Only when the reader
// reports no failure does a second loop build entities from those records. saveScene streams the
// header, the static meshes and the custom entities through writeEntityMatrix, writeU32,
// writeDouble, writeString and writeProps. The readers and writers share no description of the
// format, so a change to the order or width of a field has to be made on both sides.
enum { MeshRecord = 0, CameraRecord = 2, CustomRecord = 3 };
// Seven doubles and one 32-bit type: 7 x 8 + 4 = 60. A record may be longer but never shorter, so
// this is the lower bound loadScene tests the object count against.
const uint64_t kRecordBytes = 60; // placement and type

// One object record as read, before the scene changes.
struct SceneRecord {
    Number position[3];
    Number rotation[4]; // w, x, y, z
    uint32_t type = 0;
    // Stays 0 when the file's lightmap flag is off, as the record then holds no index.
    uint32_t lightmapIndex = 0;
    String materialName;
    Number color[4];
    // Held here until an entity takes it, so a load that fails halfway frees the meshes already
    // read.
    std::unique_ptr<Mesh> mesh;
    String customType;
    std::vector<EntityProp> props;
};

bool readProps(BinaryReader& in, std::vector<EntityProp>& props) {
    uint32_t count;
    if (!in.readU32(count)) return in.fail("the file ends inside a property count");
    // A property is two strings, each with at least a 4-byte length, so 8 bytes is the least it
    // can take. The product is made in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in
    // 32 bits and pass.
    if (!in.holds(uint64_t(count) * 8))
        return in.fail("a property count is more than the file holds");
    for (uint32_t i = 0; i < count; i++) {
        EntityProp prop;
        if (!in.readString(prop.propName) || !in.readString(prop.propValue))
            return in.fail("the file ends inside a property");
        props.push_back(prop);
    }
    return true;
}

bool readRecord(BinaryReader& in, bool lightmaps, SceneRecord& r) {
    if (!in.readF64s(r.position, 3) || !in.readF64s(r.rotation, 4) || !in.readU32(r.type))
        return in.fail("the file ends inside an object record");
    switch (r.type) {
    case MeshRecord:
        // The index is read only if the header's flag was set; reading it otherwise would shift
        // every later field by four bytes.
        if ((lightmaps && !in.readU32(r.lightmapIndex)) || !in.readString(r.materialName) ||
            !in.readF64s(r.color, 4))
            return in.fail("the file ends inside a mesh record");
        r.mesh.reset(new Mesh(Mesh::MESH_TRIANGLES));
        if (!r.mesh->loadFromFile(in.getFile())) return in.fail("a mesh record is damaged");
        // The mesh was read straight from the underlying file and not through this reader, which
        // therefore measures again before the properties are read.
        in.remeasure();
        return readProps(in, r.props);
    case CameraRecord: return readProps(in, r.props);
    case CustomRecord:
        if (!in.readString(r.customType)) return in.fail("the file ends inside a custom entity");
        return readProps(in, r.props);
    // An unknown type is no error: its 60 bytes are consumed, and loadScene later skips the record
    // because no entity is made for it.
    default: return true; // nothing follows the type
    }
}

// Face normals from each polygon's first three positions, as Polygon::calculateNormal makes
// them, leaving the vertex normals the file gave.
void setFaceNormals(Mesh* mesh) {
    for (Polygon* polygon : mesh->polygons) {
        if (polygon->getVertexCount() < 3) continue;
        const Vector3 p0 = *polygon->getVertex(0), p1 = *polygon->getVertex(1),
                      p2 = *polygon->getVertex(2);
        // For (0,0,0), (1,0,0), (0,1,0) the differences are (-1,0,0) and (1,-1,0), and their cross
        // product is (0,0,1): the normal follows the winding order, so reversed vertices flip it.
        Vector3 normal = (p0 - p1).crossProduct(p1 - p2);
        normal.Normalize();
        polygon->setNormal(normal);
    }
}

// A disk FILE seen through the file layer, for writers that take an OSFILE; closing stays
// with the FILE's owner.
class BorrowedFile {
public:
    explicit BorrowedFile(FILE* f) {
        handle.fileType = 0;
        handle.diskFile = f;
    }
    // Runs before the handle member is destroyed, so by then the handle no longer refers to the
    // FILE.
    ~BorrowedFile() { handle.diskFile = nullptr; }
    OSFILE* get() { return &handle; }

private:
    OSFILE handle;
};

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
bool writeU32(uint32_t v, OSFILE* file) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return OSBasics::write(b, sizeof b, 1, file) == 1;
}

// Eight bytes in the file whatever the width of Number, low half first: 1.0 ends in the bytes F0
// 3F.
bool writeDouble(Number value, OSFILE* file) {
    double d = value;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return writeU32(static_cast<uint32_t>(bits), file) &&
           writeU32(static_cast<uint32_t>(bits >> 32), file);
}

// The result covers only the count; a string that fails to write is caught by saveScene's check of
// the stream.
bool writeProps(const Entity* entity, OSFILE* file) {
    if (!writeU32(static_cast<uint32_t>(entity->entityProps.size()), file)) return false;
    for (const EntityProp& prop : entity->entityProps) {
        Scene::writeString(prop.propName, file);
        Scene::writeString(prop.propValue, file);
    }
    return true;
}

} // namespace

String Scene::readString(OSFILE* file) {
    String text;
    if (!file) return text;
    BinaryReader in(file);
    // A failed read gives an empty string, which the caller can't tell from an empty string in the
    // file.
    if (!in.readString(text)) return String();
    return text;
}

// The length counts bytes, not characters: "abc" becomes 03 00 00 00 and then the three bytes. An
// empty string is the length alone.
void Scene::writeString(const String& text, OSFILE* file) {
    const std::string& bytes = text.getSTLString();
    writeU32(static_cast<uint32_t>(bytes.size()), file);
    if (!bytes.empty()) OSBasics::write(bytes.data(), bytes.size(), 1, file);
}

// The rotation goes out w first, the order SceneRecord::rotation is read in.
void Scene::writeEntityMatrix(SceneEntity* entity, OSFILE* file) {
    const Vector3 position = entity->getPosition();
    const Quaternion rotation = entity->getRotationQuat();
    for (Number v :
         {position.x, position.y, position.z, rotation.w, rotation.x, rotation.y, rotation.z})
        writeDouble(v, file);
}

// Adds to what the scene already lists; nothing is removed first.
void Scene::loadScene(const String& fileName) {
    OSFILE* file = OSBasics::open(fileName, "rb");
    if (!file) {
        Logger::log("Error opening scene file\n");
        return;
    }
    BinaryReader in(file);
    Number clear[3], ambient[3];
    uint8_t lightmapFlag = 0;
    uint32_t count = 0;
    std::vector<SceneRecord> records;
    if (!in.readF64s(clear, 3) || !in.readF64s(ambient, 3) || !in.readU8(lightmapFlag) ||
        !in.readU32(count)) {
        in.fail("the file ends inside the header");
    } else if (!in.holds(uint64_t(count) * kRecordBytes)) {
        in.fail("the object count is more than the file holds");
    } else {
        for (uint32_t i = 0; i < count; i++) {
            // The record is filled in place; one left half read is dropped with the rest, as the
            // failure check returns before any is used.
            records.emplace_back();
            if (!readRecord(in, lightmapFlag == 1, records.back())) break;
        }
    }
    OSBasics::close(file);
    if (in.failure()) {
        Logger::log("Error reading scene file %s: %s\n", fileName.c_str(), in.failure());
        return;
    }

    clearColor.setColor(clear[0], clear[1], clear[2], 1);
    ambientColor.setColor(ambient[0], ambient[1], ambient[2], 1);
    hasLightmaps = lightmapFlag == 1;
    Logger::log("Loading scene (%d objects)\n", static_cast<int>(count));
    CoreServices* services = CoreServices::getInstance();
    for (SceneRecord& r : records) {
        SceneEntity* entity = nullptr;
        SceneMesh* sceneMesh = nullptr;
        if (r.type == CameraRecord) {
            // No camera is created: the record places the scene's default one. With several camera
            // records the last placement wins, while their properties accumulate.
            entity = getDefaultCamera();
        } else if (r.type == CustomRecord) {
            Logger::log("loading entity\n");
            entity = new SceneEntity();
            entity->custEntityType = r.customType;
            addToSideList(customEntities, entity);
        } else if (r.type == MeshRecord) {
            Logger::log("adding mesh (texture: %s)\n", r.materialName.c_str());
            // Null when the name finds nothing or a resource of another class; the mesh is then
            // added without a material.
            Material* material =
                dynamic_cast<Material*>(services->getResourceManager()->getResource(
                    Resource::RESOURCE_MATERIAL, r.materialName));
            // Ownership leaves the record here, so destroying the records does not delete a mesh
            // in use.
            sceneMesh = new SceneMesh(r.mesh.release());
            sceneMesh->setColor(r.color[0], r.color[1], r.color[2], r.color[3]);
            sceneMesh->lightmapIndex = r.lightmapIndex;
            sceneMesh->setRenderer(services->getRenderer());
            entities.push_back(sceneMesh);
            addToSideList(staticGeometry, sceneMesh);
            if (material) sceneMesh->setMaterial(material);
            entity = sceneMesh;
        }
        if (!entity) continue;
        // Must precede the getEntityProp tests below, which look for these same properties on the
        // entity.
        entity->entityProps.insert(entity->entityProps.end(), r.props.begin(), r.props.end());
        if (sceneMesh) {
            if (sceneMesh->getEntityProp("vertexnormals") == "false") {
                // The file's faces carry no normals of their own: drawn with face normals,
                // they would be lit as zero.
                setFaceNormals(sceneMesh->getMesh());
                sceneMesh->getMesh()->useVertexNormals(false);
            }
            if (sceneMesh->getEntityProp("collision") == "mesh")
                loadCollisionChild(sceneMesh, false, 3);
        }
        entity->setPosition(r.position[0], r.position[1], r.position[2]);
        entity->setRotationQuat(r.rotation[0], r.rotation[1], r.rotation[2], r.rotation[3]);
        entity->rebuildTransformMatrix();
    }
}

void Scene::saveScene(const String& fileName) {
    auto writer = [this](FILE* f) {
        BorrowedFile borrowed(f);
        OSFILE* file = borrowed.get();
        bool ok = true;
        for (Number v : {clearColor.r, clearColor.g, clearColor.b, ambientColor.r, ambientColor.g,
                         ambientColor.b})
            ok = ok && writeDouble(v, file);
        const unsigned char flag = hasLightmaps ? 1 : 0;
        ok = ok && OSBasics::write(&flag, 1, 1, file) == 1;
        // Must equal the number of records the two loops write, since loadScene reads exactly that
        // many.
        ok = ok &&
             writeU32(static_cast<uint32_t>(staticGeometry.size() + customEntities.size()), file);
        for (SceneEntity* listed : staticGeometry) {
            if (!ok) break;
            // The cast is unchecked, so staticGeometry must hold nothing but SceneMesh objects.
            SceneMesh* mesh = static_cast<SceneMesh*>(listed);
            writeEntityMatrix(mesh, file);
            // Plain assignment loses no earlier failure, because the loop has already stopped if
            // ok was false.
            ok = writeU32(MeshRecord, file);
            if (hasLightmaps) ok = ok && writeU32(mesh->lightmapIndex, file);
            // A mesh without a material writes no name, which reads back as none.
            writeString(mesh->getMaterial() ? mesh->getMaterial()->getName() : String(), file);
            for (Number v : {mesh->color.r, mesh->color.g, mesh->color.b, mesh->color.a})
                ok = ok && writeDouble(v, file);
            // An entity without a mesh fails the whole save, as its record would otherwise end
            // early and misalign all that follows.
            ok = ok && mesh->getMesh() && mesh->getMesh()->saveToFile(file) &&
                 writeProps(mesh, file);
        }
        for (SceneEntity* entity : customEntities) {
            if (!ok) break;
            writeEntityMatrix(entity, file);
            ok = writeU32(CustomRecord, file);
            writeString(entity->custEntityType, file);
            ok = ok && writeProps(entity, file);
        }
        // Writes that failed along the way show in the stream's error flag as well.
        return ok && !std::ferror(f);
    };
    if (!OSBasics::replaceFile(fileName, writer))
        Logger::log("Error opening scene file for writing\n");
}

} // namespace Zivuvuri

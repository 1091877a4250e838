// The scene file, headless: a fixture written byte by byte (a skipped record type, a custom
// entity, a mesh whose vertex normals are switched off, the default camera), read from the
// disk and a mounted zip; save and load again keeping every double bit for bit; damaged files
// refused whole; a save that fails keeping the old file.
#include "foundation/OSBasics.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvMaterial.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvShader.h"
#include "render/ZvVertex.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneMesh.h"

#include "Support/ArchiveSupport.h"
#include "Support/ByteWriter.h"
#include "Support/LogCapture.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::ByteWriter;

namespace {

// The bits are copied with memcpy because reading a double through a uint64_t pointer breaks the
// aliasing rules. Comparing them is stricter than ==, which takes 0.0 and -0.0 as equal.
uint64_t bitsOf(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// A scene that records its collision hook and hands out its file lists.
class FileScene : public Scene {
public:
    FileScene() : Scene(true) {}
    ~FileScene() override {
        // Taken out before it goes: one the scene file made leaves the list by itself as well.
        while (!customEntities.empty()) {
            // The list shrinks by one on every pass, which ends the loop. An entity left in it
            // after the delete would come back from back() as a dangling pointer and be deleted
            // twice.
            SceneEntity* entity = customEntities.back();
            customEntities.removeAll(entity);
            delete entity;
        }
    }
    // Called by loadScene through the virtual table. It builds no collision shape, only notes the
    // arguments in call order, so a test can check what the loader asked for.
    void loadCollisionChild(SceneEntity* entity, bool autoCollide, int type) override {
        collisions.push_back({entity, autoCollide, type});
    }
    // A mesh needs both lists: the entity list is what getNumEntities counts, and staticGeometry
    // is what saveScene writes. A mesh given to addEntity alone is left out of the file.
    void addStatic(SceneMesh* mesh) {
        addEntity(mesh);
        addToSideList(staticGeometry, mesh);
    }
    // Goes to the side list only, so getNumEntities does not count it, yet saveScene still writes
    // it. The destructor above deletes it, whatever ownsChildren says.
    void addCustom(SceneEntity* entity) { addToSideList(customEntities, entity); }
    size_t customCount() const { return customEntities.size(); }

    struct Collision {
        SceneEntity* entity;
        bool autoCollide;
        int type;
    };
    std::vector<Collision> collisions;
};

// A shader whose bindings need nothing, so materials made with it can be set on meshes.
class PlainShader : public Shader {
public:
    PlainShader() : Shader(MODULE_SHADER) {}
    ShaderBinding* createBinding() override { return new ShaderBinding(this); }
};

// The placement every record starts with: position, then the quaternion w, x, y, z.
ByteWriter& placement(ByteWriter& w, double x, double y, double z, double qw, double qx, double qy,
                      double qz, uint32_t type) {
    // Seven doubles and the type make 60 bytes. The tests use type 0 for a mesh, 1 for the skipped
    // record, 2 for the default camera and 3 for a custom entity. The writer is returned so that
    // the caller can chain the record's body.
    return w.f64(x).f64(y).f64(z).f64(qw).f64(qx).f64(qy).f64(qz).u32(type);
}

// One triangle in the mesh record format with the vertex normals (0, 0, 1).
std::string triangleRecord() {
    ByteWriter w;
    // The mesh type, then the face count. Each corner below adds twelve floats and a u32, 52
    // bytes, so the whole record is 8 + 3 * 52 = 164 bytes.
    w.u32(1).u32(1);
    // Counter-clockwise seen from +z: the edges (2, 0) and (0, 2) have a cross product of (0, 0,
    // 4), so a computed face normal is (0, 0, 1) as well.
    const float corners[3][2] = {{0, 0}, {2, 0}, {0, 2}};
    for (const auto& c : corners) {
        w.f32(c[0]).f32(c[1]).f32(0).f32(0).f32(0).f32(1);
        w.f32(1).f32(1).f32(1).f32(1).f32(0).f32(0).u32(0);
    }
    return w.s;
}

// The fixture: flag 2 (no lightmaps), a type-1 record, a custom "spawn", a mesh, the camera.
std::string fixtureBytes() {
    ByteWriter w;
    // Clear colour and ambient colour as three doubles each, without alpha, then the lightmap flag
    // and the record count. The flag 2 is neither of the values saveScene writes, 0 and 1, and has
    // to load as no lightmaps.
    w.f64(0.25).f64(0.5).f64(0.75).f64(0.1).f64(0.2).f64(0.3).u8(2).u32(4);
    // This record has no body after its placement. The loader must still consume its 60 bytes, or
    // each record behind it would be read from the wrong offset.
    placement(w, 9, 9, 9, 1, 0, 0, 0, 1);
    // After the type name comes the property count, then name and value pairs. The name "team"
    // appears twice on purpose, to show that both are kept and which one a lookup finds.
    placement(w, 1, 2, 3, 1, 0, 0, 0, 3).str("spawn").u32(2);
    w.str("team").str("red").str("team").str("blue");
    // Four halves make a unit quaternion, 4 * 0.25 = 1. The material name and the colour as r, g,
    // b, a follow, then the mesh record and the properties.
    placement(w, -1, 0.5, 4, 0.5, 0.5, 0.5, 0.5, 0)
        .str("stone")
        .f64(1)
        .f64(0.5)
        .f64(0.25)
        .f64(0.75);
    w.raw(triangleRecord()).u32(3);
    w.str("vertexnormals").str("false").str("collision").str("mesh");
    // The explicit length 8 keeps the bytes behind the zero, which a plain char pointer would
    // lose. The loader has to step over all eight though it keeps only "cut", or the value "x"
    // would be misread.
    w.str(std::string("cut\0here", 8)).str("x");
    placement(w, 0, 0, 10, 1, 0, 0, 0, 2).u32(1).str("lens").str("wide");
    return w.s;
}

class SceneFileTest : public ::testing::Test {
protected:
    // The members are complete before this body runs, so the hub's resource manager already
    // exists. The default argument lets TEST_F construct the fixture without arguments.
    explicit SceneFileTest(bool stoneHasShader = true) {
        stone = new Material("stone");
        if (stoneHasShader) stone->addShader(&shader, nullptr);
        stone->setResourceName("stone");
        CoreServices::getInstance()->getResourceManager()->addResource(stone);
        // Drops what the setup logged, so that a test's first take() holds only its own lines.
        logged.take();
    }

    std::string put(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return dir.file(name);
    }

    zvtest::LogCapture logged;
    PlainShader shader; // outlives the hub's materials
    // Members are destroyed in reverse order: the hub goes before the shader its materials point
    // to, and the log capture outlives both.
    zvtest::TestCore core;
    zvtest::TempDir dir;
    Material* stone; // the resource manager's
};

TEST_F(SceneFileTest, TheFixtureGivesColoursCustomEntitiesAMeshAndTheCamera) {
    const std::string bytes = fixtureBytes();
    // The folder "zip" is what gets packed, so the entry's name inside the archive is
    // scenes/room.scene, the relative path loaded below.
    zvtest::writeFile(dir.file("zip/scenes/room.scene"), bytes);
    ASSERT_TRUE(zvtest::makeZip(dir.file("zip"), dir.file("room.zip")));
    const std::string onDisk = put("room.scene", bytes);

    for (bool fromZip : {false, true}) {
        SCOPED_TRACE(fromZip ? "zip" : "disk");
        zvtest::Mounts mounts;
        if (fromZip) mounts.add({dir.file("room.zip")});
        logged.take();
        FileScene scene;
        // Switched off first, so the check after loading shows that a clear colour in the file
        // does not turn clearing on.
        scene.useClearColor = false;
        scene.loadScene(fromZip ? std::string("scenes/room.scene") : onDisk);
        // The logged count is the file's record count, 4, including the skipped record and the
        // camera, though just one entity ends up in the scene's list.
        EXPECT_EQ(logged.take(),
                  "Loading scene (4 objects)\nloading entity\n"
                  "adding mesh (texture: stone)\nrequested stone\n");
        EXPECT_EQ(scene.clearColor.r, 0.25);
        EXPECT_EQ(scene.clearColor.b, 0.75);
        EXPECT_EQ(scene.clearColor.a, 1);
        EXPECT_FALSE(scene.useClearColor);
        EXPECT_EQ(scene.ambientColor.g, 0.2);
        EXPECT_EQ(scene.ambientColor.a, 1);
        EXPECT_FALSE(scene.hasLightmaps);

        // The custom entity: found by its type, not drawn, its properties in file order.
        ASSERT_EQ(scene.customCount(), 1u);
        SceneEntity* spawn = scene.getCustomEntityByType("spawn");
        ASSERT_NE(spawn, nullptr);
        ASSERT_EQ(spawn->entityProps.size(), 2u);
        EXPECT_EQ(spawn->entityProps[1].propValue, "blue");
        // With a repeated name the first property in file order wins: "red", not the "blue" at
        // index 1.
        EXPECT_EQ(spawn->getEntityProp("team"), "red");
        EXPECT_EQ(spawn->getPosition().z, 3);
        EXPECT_EQ(spawn->renderer, nullptr);

        // The mesh: the only entity, static geometry, no lightmap index read (flag 2).
        ASSERT_EQ(scene.getNumEntities(), 1);
        ASSERT_EQ(scene.getNumStaticGeometry(), 1);
        SceneMesh* mesh = scene.getStaticGeometry(0);
        EXPECT_EQ(scene.getEntity(0), mesh);
        EXPECT_EQ(mesh->lightmapIndex, 0u);
        EXPECT_EQ(mesh->getMaterial(), stone);
        EXPECT_EQ(mesh->color.g, 0.5);
        EXPECT_EQ(mesh->color.a, 0.75);
        EXPECT_EQ(mesh->getPosition().x, -1);
        EXPECT_EQ(mesh->getRotationQuat().w, 0.5);
        EXPECT_FALSE(mesh->matrixDirty);
        // A name that no property has gives the text "null", not an empty string, so callers
        // cannot tell it from a property whose value is "null".
        EXPECT_EQ(mesh->getEntityProp(""), "null");
        ASSERT_EQ(mesh->entityProps.size(), 3u);
        EXPECT_EQ(mesh->entityProps[2].propName, "cut"); // cut at its zero byte
        Polygon* face = mesh->getMesh()->getPolygon(0);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->useVertexNormals);
        // Face normals for the faces the renderer now lights by; the file's vertex normals stay.
        EXPECT_EQ(face->getFaceNormal().z, 1);
        EXPECT_EQ(face->getVertex(1)->normal.z, 1);
        ASSERT_EQ(scene.collisions.size(), 1u);
        EXPECT_EQ(scene.collisions[0].entity, mesh);
        EXPECT_FALSE(scene.collisions[0].autoCollide);
        // The property "collision" with the value "mesh" reaches the hook as type 3, once for the
        // mesh.
        EXPECT_EQ(scene.collisions[0].type, 3);

        // The default camera moved, with its property; loading again adds it once more.
        Camera* camera = scene.getDefaultCamera();
        EXPECT_EQ(camera->getPosition().z, 10);
        EXPECT_EQ(camera->getEntityProp("lens"), "wide");
        // Loading adds to the scene and clears nothing: the camera's properties go from 1 to 2 and
        // the static meshes from 1 to 2.
        scene.loadScene(fromZip ? std::string("scenes/room.scene") : onDisk);
        EXPECT_EQ(camera->entityProps.size(), 2u);
        EXPECT_EQ(scene.getNumStaticGeometry(), 2);
        // Lets the scene delete the meshes of both loads when it goes at the end of this pass.
        scene.ownsChildren = true;
    }
}

TEST_F(SceneFileTest, SavedAndLoadedAgainEverythingComesBackBitForBit) {
    for (bool lightmaps : {true, false}) {
        SCOPED_TRACE(lightmaps ? "lightmaps" : "none");
        FileScene saved;
        saved.ownsChildren = true;
        // 0.1 and 1/3 have no exact binary form and 2e-300 is far below the range of a float, so a
        // trip through float or text with few digits would change the bits.
        saved.clearColor.setColor(0.1, 1.0 / 3, 2e-300, 1);
        saved.ambientColor.setColor(0.7, 0.8, 0.9, 1);
        saved.hasLightmaps = lightmaps;

        // A quad mesh with weights and a material, and a triangle mesh without one.
        Mesh* quads = new Mesh(Mesh::MESH_QUADS);
        quads->createBox(1, 2, 3);
        quads->getPolygon(0)->getVertex(0)->addBoneAssignment(2, 0.25);
        quads->getPolygon(0)->getVertex(0)->addBoneAssignment(5, 0.75);
        SceneMesh* first = new SceneMesh(quads);
        first->setMaterial(stone);
        first->lightmapIndex = 7;
        first->setPosition(0.1, -1e-9, 12345.678);
        // Not a unit quaternion: 0.81 + 0.01 + 0.04 + 0.09 = 0.95. Its z must come back as exactly
        // 0.3, so neither saving nor loading may normalise it.
        first->setRotationQuat(0.9, 0.1, 0.2, 0.3);
        first->setColor(0.3, 1.0 / 7, 0.5, 0.9);
        first->entityProps.push_back({"kind", "wall"});
        Mesh* triangles = new Mesh(Mesh::MESH_TRIANGLES);
        Polygon* p = new Polygon();
        p->addVertex(1, 2, 3, 0.5, 0.25);
        p->addVertex(4, 5, 6);
        p->addVertex(7, 8, 9.5);
        triangles->addPolygon(p);
        SceneMesh* second = new SceneMesh(triangles);
        second->lightmapIndex = 3;
        saved.addStatic(first);
        saved.addStatic(second);
        SceneEntity* marker = new SceneEntity();
        marker->custEntityType = "marker";
        marker->setPosition(1.0 / 9, 2, 3);
        marker->entityProps.push_back({"id", "m1"});
        saved.addCustom(marker);
        saved.addEntity(new SceneEntity()); // entities added by hand are not saved

        const std::string path = dir.file("saved.scene");
        logged.take();
        saved.saveScene(path);
        EXPECT_EQ(logged.take(), "");
        const std::string bytes = dir.read("saved.scene");
        // Byte 48 is the lightmap flag, right behind the six colour doubles, 6 * 8.
        EXPECT_EQ(bytes[48], lightmaps ? 1 : 0);

        FileScene loaded;
        loaded.ownsChildren = true;
        loaded.loadScene(path);
        EXPECT_EQ(bitsOf(loaded.clearColor.g), bitsOf(1.0 / 3));
        EXPECT_EQ(bitsOf(loaded.clearColor.b), bitsOf(2e-300));
        EXPECT_EQ(loaded.ambientColor.b, 0.9);
        EXPECT_EQ(loaded.hasLightmaps, lightmaps);
        ASSERT_EQ(loaded.getNumStaticGeometry(), 2);
        SceneMesh* a = loaded.getStaticGeometry(0);
        SceneMesh* b = loaded.getStaticGeometry(1);
        // Without lightmaps the indices are not in the file, so the 7 and the 3 set above come
        // back as 0.
        EXPECT_EQ(a->lightmapIndex, lightmaps ? 7u : 0u);
        EXPECT_EQ(b->lightmapIndex, lightmaps ? 3u : 0u);
        EXPECT_EQ(a->getMaterial(), stone);
        EXPECT_EQ(b->getMaterial(), nullptr); // saved with an empty name
        EXPECT_EQ(bitsOf(a->getPosition().x), bitsOf(0.1));
        EXPECT_EQ(bitsOf(a->getPosition().y), bitsOf(-1e-9));
        EXPECT_EQ(bitsOf(a->getPosition().z), bitsOf(12345.678));
        EXPECT_EQ(bitsOf(a->getRotationQuat().z), bitsOf(0.3));
        EXPECT_EQ(bitsOf(a->color.g), bitsOf(1.0 / 7));
        EXPECT_EQ(a->getEntityProp("kind"), "wall");
        ASSERT_EQ(a->getMesh()->getPolygonCount(), quads->getPolygonCount());
        EXPECT_EQ(a->getMesh()->getMeshType(), Mesh::MESH_QUADS);
        const Vertex* v = a->getMesh()->getPolygon(0)->getVertex(0);
        // Mesh coordinates are stored as floats, unlike the placement's doubles, so the expected
        // value is narrowed first. The 9.5 checked below is exact in a float and needs no cast.
        EXPECT_EQ(v->x, static_cast<float>(quads->getPolygon(0)->getVertex(0)->x));
        ASSERT_EQ(v->boneAssignments.size(), 2u);
        EXPECT_EQ(v->boneAssignments[1]->boneID, 5u);
        EXPECT_EQ(b->getMesh()->getPolygon(0)->getVertex(2)->z, 9.5);
        SceneEntity* back = loaded.getCustomEntityByType("marker");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(bitsOf(back->getPosition().x), bitsOf(1.0 / 9));
        EXPECT_EQ(back->getEntityProp("id"), "m1");
        EXPECT_EQ(loaded.customCount(), 1u);

        // Saving what was loaded gives the same bytes.
        loaded.saveScene(dir.file("again.scene"));
        EXPECT_EQ(dir.read("again.scene"), bytes);
        logged.take();

        // A static mesh deleted first leaves the list, and the save, by itself.
        delete a;
        ASSERT_EQ(loaded.getNumStaticGeometry(), 1);
        EXPECT_EQ(loaded.getStaticGeometry(0), b);
        delete back;
        EXPECT_EQ(loaded.getCustomEntityByType("marker"), nullptr);
        loaded.saveScene(dir.file("less.scene"));
        FileScene less;
        less.ownsChildren = true;
        less.loadScene(dir.file("less.scene"));
        ASSERT_EQ(less.getNumStaticGeometry(), 1);
        EXPECT_EQ(less.getStaticGeometry(0)->lightmapIndex, lightmaps ? 3u : 0u);
        EXPECT_EQ(less.customCount(), 0u);
        logged.take();
    }
}

// A material file whose shaders could not be made still registers its material: one without
// a shader 0.
class SceneFileBareStoneTest : public SceneFileTest {
protected:
    SceneFileBareStoneTest() : SceneFileTest(false) {}
};

TEST_F(SceneFileBareStoneTest, AMaterialWithoutAShaderKeepsItsNameWhenTheSceneIsSavedAgain) {
    ByteWriter w;
    // The flag is 0 here, not the fixture's 2, because saveScene writes 0 for no lightmaps and the
    // bytes are compared with the saved file at the end.
    w.f64(0.25).f64(0.5).f64(0.75).f64(0.1).f64(0.2).f64(0.3).u8(0).u32(1);
    placement(w, 1, 2, 3, 1, 0, 0, 0, 0).str("stone").f64(1).f64(0.5).f64(0.25).f64(0.75);
    w.u32(Mesh::MESH_TRIANGLES).u32(0).u32(0); // a mesh without faces, no properties
    // 53 for the header, 60 for the placement, 9 for the name with its length, 32 for the colour
    // and 12 for the three counts: 166.
    ASSERT_EQ(w.s.size(), 166u);
    FileScene scene;
    scene.ownsChildren = true;
    scene.loadScene(put("bare.scene", w.s));
    ASSERT_EQ(scene.getNumStaticGeometry(), 1);
    EXPECT_EQ(scene.getStaticGeometry(0)->getMaterial(), stone);
    // Without a shader 0 there is nothing to make a local binding for, so the options stay null
    // while the material itself is set.
    EXPECT_EQ(scene.getStaticGeometry(0)->getLocalShaderOptions(), nullptr);
    scene.saveScene(dir.file("again.scene"));
    EXPECT_EQ(dir.read("again.scene"), w.s);
}

TEST_F(SceneFileTest, AFailedSaveKeepsTheOldFileAndLogsThatTheFileCouldNotBeWritten) {
    FileScene scene;
    scene.ownsChildren = true;
    Mesh* big = new Mesh(Mesh::MESH_QUADS);
    // At 52 bytes a vertex and four vertices a quad, fewer than 20 faces fit into the 4096 bytes
    // allowed below, so the save must fail part of the way through.
    big->createSphere(1, 20, 20);
    scene.addStatic(new SceneMesh(big));
    const std::string path = put("keep.scene", "the old scene");
    {
        zvtest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        scene.saveScene(path);
    }
    // Writing straight into keep.scene would have truncated it before the limit was reached. The
    // old text survives only if the new file is complete before it replaces the old one.
    EXPECT_EQ(dir.read("keep.scene"), "the old scene");
    const std::string log = logged.take();
    EXPECT_NE(log.find("Error saving file " + path), std::string::npos) << log;
    EXPECT_NE(log.find("Error opening scene file for writing\n"), std::string::npos) << log;

    scene.saveScene(dir.file("no/such/folder.scene"));
    EXPECT_NE(logged.take().find("Error opening scene file for writing\n"), std::string::npos);
    scene.loadScene(dir.file("missing.scene"));
    EXPECT_EQ(logged.take(), "Error opening scene file\n");
}

TEST_F(SceneFileTest, DamagedFilesLogOneLineAndLeaveTheSceneAsItWas) {
    const std::string good = fixtureBytes();
    ByteWriter header;
    // 49 bytes, all but the record count. Each case copies this writer and appends its own count,
    // so the cases do not affect each other.
    header.f64(0).f64(0).f64(0).f64(0).f64(0).f64(0).u8(0);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"short header", good.substr(0, 30), "the file ends inside the header"},
        {"huge count", ByteWriter(header).u32(0xFFFFFFFF).s,
         "the object count is more than the file holds"},
        {"long string",
         [&] {
             ByteWriter w(header);
             w.u32(1);
             placement(w, 0, 0, 0, 1, 0, 0, 0, 3).u32(5000).raw("abc");
             return w.s;
         }(),
         "the file ends inside a custom entity"},
        {"huge properties",
         [&] {
             ByteWriter w(header);
             w.u32(1);
             // A property takes at least 8 bytes, its two string lengths, and 0x10000000 * 8 is
             // 0x80000000, more than a signed 32-bit size can hold.
             placement(w, 0, 0, 0, 1, 0, 0, 0, 2).u32(0x10000000);
             return w.s;
         }(),
         "a property count is more than the file holds"},
        {"huge face count",
         [&] {
             ByteWriter w(header);
             w.u32(1);
             placement(w, 0, 0, 0, 1, 0, 0, 0, 0).str("").f64(1).f64(1).f64(1).f64(1);
             // The 200 zero bytes hold one triangle of 156 bytes but not two, so there is data to
             // start on and the face count has to be checked against what remains.
             w.u32(1).u32(0x7FFFFFFF).raw(std::string(200, '\0'));
             return w.s;
         }(),
         "a mesh record is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = put("bad.scene", c.bytes);
        FileScene scene;
        scene.loadScene(path);
        EXPECT_EQ(scene.getNumEntities(), 0);
        EXPECT_EQ(scene.customCount(), 0u);
        // The scene's own default, a float widened to Number, which differs from the double 0.13.
        // The headers hold 0 or 0.25 here, so a colour taken over before the damage was found
        // would show.
        EXPECT_EQ(scene.clearColor.r, Number(0.13f));
        const std::string log = logged.take();
        const std::string line = "Error reading scene file " + path + ": " + c.reason + "\n";
        // Only the end of the log is compared, as other lines may come first. The min keeps the
        // unsigned subtraction from wrapping when the log is shorter than the expected line.
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), line.size())), line) << log;
    }
    // Cut anywhere: refused whole.
    for (size_t cut = 0; cut < good.size(); cut++) {
        FileScene scene;
        scene.loadScene(put("cut.scene", good.substr(0, cut)));
        EXPECT_EQ(scene.getNumEntities(), 0) << cut;
        EXPECT_EQ(scene.customCount(), 0u) << cut;
        // The camera exists before loading and its record is the last one, so this shows that
        // properties are not handed over until the whole file has been read.
        EXPECT_EQ(scene.getDefaultCamera()->entityProps.size(), 0u) << cut;
        EXPECT_EQ(scene.ambientColor.r, 1) << cut;
        EXPECT_NE(logged.take().find("Error reading scene file"), std::string::npos) << cut;
    }
}

TEST_F(SceneFileTest, TheStaticHelpersWriteAndReadStrings) {
    const std::string path = dir.file("strings.bin");
    OSFILE* out = OSBasics::open(path, "wb");
    ASSERT_NE(out, nullptr);
    Scene::writeString("hello", out);
    // The length written is 1502. The file keeps the zero byte and the "x" behind it, while
    // readString returns the 1500 characters in front of the zero.
    Scene::writeString(String(std::string(1500, 'z') + std::string("\0x", 2)), out);
    SceneEntity entity;
    entity.setPosition(1, 2, 3);
    // Four different values, so a component written out of the order w, x, y, z shows in the
    // bytes.
    entity.setRotationQuat(0.5, 0.25, 0.125, 1);
    Scene::writeEntityMatrix(&entity, out);
    // Closed before reading, so that buffered bytes have reached the file.
    OSBasics::close(out);
    const std::string bytes = dir.read("strings.bin");
    ByteWriter want;
    want.str("hello").str(std::string(1500, 'z') + std::string("\0x", 2));
    want.f64(1).f64(2).f64(3).f64(0.5).f64(0.25).f64(0.125).f64(1);
    EXPECT_EQ(bytes, want.s);

    OSFILE* in = OSBasics::open(path, "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(Scene::readString(in), "hello");
    EXPECT_EQ(Scene::readString(in), std::string(1500, 'z'));
    OSBasics::close(in);
}

} // namespace

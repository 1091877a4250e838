// Scene meshes, headless: skinning over bones and their rest and final matrices, the drawing
// branches as the renderer sees them (Support/MeshRecordingRenderer.h), vertex buffers that
// are not there, materials with and without a shader and their bindings, skeletons bound by
// id, and what a scene mesh deletes.
#include "scenes/ZvSceneMesh.h"

#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvShader.h"
#include "render/ZvVertex.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvSkeleton.h"

#include "Support/LogCapture.h"
#include "Support/MathSupport.h"
#include "Support/MeshRecordingRenderer.h"
#include "Support/TestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

using Lines = std::vector<std::string>;

// A skeleton whose bones the test hands it (deleted with it, as loaded bones are).
class TestSkeleton : public Skeleton {
public:
    explicit TestSkeleton(int* deletions = nullptr) : deletions(deletions) {}
    ~TestSkeleton() override {
        if (deletions) ++*deletions;
    }
    Bone* add(const Matrix4& boneMatrix, const Matrix4& restMatrix, Bone* parent = nullptr) {
        Bone* bone = new Bone(String("b") + String::IntToString(getNumBones()));
        bone->setBoneMatrix(boneMatrix);
        bone->setRestMatrix(restMatrix);
        bone->setParentBone(parent);
        bones.push_back(bone);
        return bone;
    }
    int* deletions;
};

// A mesh that counts its deletions.
class CountedMesh : public Mesh {
public:
    CountedMesh(int* deletions) : Mesh(MESH_QUADS), deletions(deletions) { createBox(2, 2, 2); }
    ~CountedMesh() override { ++*deletions; }
    int* deletions;
};

// A binding that logs what is done to its textures and counts the live ones.
class LoggedBinding : public ShaderBinding {
public:
    LoggedBinding(Shader* shader, int* live) : ShaderBinding(shader), live(live) { ++*live; }
    ~LoggedBinding() override { --*live; }
    void clearTexture(const String& name) override { calls.push_back("clear " + name.contents); }
    void addTexture(const String& name, Texture* texture) override {
        calls.push_back("add " + name.contents);
        textures.push_back(texture);
    }
    int* live;
    Lines calls;
    std::vector<Texture*> textures;
};

class LoggedShader : public Shader {
public:
    LoggedShader() : Shader(MODULE_SHADER) {}
    ShaderBinding* createBinding() override { return new LoggedBinding(this, &liveBindings); }
    int liveBindings = 0;
};

using zvtest::translation;
using zvtest::turnZ;

void expectNear(const Vector3& got, const Vector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-12) << what;
    EXPECT_NEAR(got.y, want.y, 1e-12) << what;
    EXPECT_NEAR(got.z, want.z, 1e-12) << what;
}

class SceneMeshTest : public ::testing::Test {
protected:
    void SetUp() override { CoreServices::getInstance()->setRenderer(&renderer); }
    void TearDown() override { CoreServices::getInstance()->setRenderer(nullptr); }

    // A texture made by the recording renderer (it deletes it), for identity checks only.
    Texture* someTexture() {
        Texture* texture = nullptr;
        renderer.createRenderTextures(&texture, nullptr, 4, 4, false);
        return texture;
    }

    // A point mesh of one vertex at rest at `rest` with the rest normal `normal`, placed
    // elsewhere so that a skipped skinning shows.
    static Mesh* oneVertex(Vector3 rest, Vector3 normal) {
        Mesh* mesh = new Mesh(Mesh::MESH_POINTS);
        Polygon* polygon = new Polygon();
        Vertex* v = polygon->addVertex(9, 9, 9);
        v->restPosition = rest;
        v->restNormal = normal;
        v->normal = Vector3(7, 7, 7);
        mesh->addPolygon(polygon);
        return mesh;
    }
    static Vertex* vertexOf(SceneMesh& sceneMesh) {
        return sceneMesh.getMesh()->getPolygon(0)->getVertex(0);
    }

    zvtest::LogCapture logged;
    zvtest::MeshRecordingRenderer renderer; // outlives the hub, which the test core deletes
    zvtest::TestCore core;
};

TEST_F(SceneMeshTest, SkinningSumsEachBonesRestThenFinalTransformByStoredWeight) {
    struct Assignment {
        unsigned int bone;
        Number weight;
    };
    struct Case {
        const char* what;
        Vector3 rest, restNormal;
        std::vector<Assignment> assignments;
        Vector3 position, normal;
    };
    // Bones: 0 and 1 roots translating by (+1, 0, 0) and (-1, 0, 0); 2 a root turned 90
    // degrees about z; 3 its child translating by (0, 1, 0); 4 a root with identity matrices;
    // 5 a root turned 90 degrees whose rest matrix translates by (1, 0, 0); 6 a root
    // translating by (4, 0, 0).
    const std::vector<Case> cases = {
        {"one identity bone: the rest pose, normal normalised",
         {1, 2, 3},
         {0, 0, 2},
         {{4, 1}},
         {1, 2, 3},
         {0, 0, 1}},
        {"halves pulled both ways",
         {1, 2, 3},
         {0, 1, 0},
         {{0, 0.5}, {1, 0.5}},
         {1, 2, 3},
         {0, 1, 0}},
        {"own transform first, then the parent's",
         {0, 0, 0},
         {1, 0, 0},
         {{3, 1}},
         {-1, 0, 0},
         {0, 1, 0}},
        {"rest matrix before the final one", {0, 0, 0}, {1, 0, 0}, {{5, 1}}, {0, 1, 0}, {0, 1, 0}},
        {"weights as stored", {0, 0, 0}, {0, 0, 3}, {{6, 0.25}}, {1, 0, 0}, {0, 0, 1}},
        {"a zero normal stays zero", {1, 0, 0}, {0, 0, 0}, {{4, 1}}, {1, 0, 0}, {0, 0, 0}},
        {"a bone id past the bones adds nothing",
         {1, 2, 3},
         {0, 1, 0},
         {{7, 1}},
         {0, 0, 0},
         {0, 0, 0}},
        {"no assignment: the origin", {1, 2, 3}, {0, 1, 0}, {}, {0, 0, 0}, {0, 0, 0}},
    };
    TestSkeleton skeleton;
    skeleton.add(translation(1, 0, 0), Matrix4());
    skeleton.add(translation(-1, 0, 0), Matrix4());
    Bone* turned = skeleton.add(turnZ(90), Matrix4());
    skeleton.add(translation(0, 1, 0), Matrix4(), turned);
    skeleton.add(Matrix4(), Matrix4());
    skeleton.add(turnZ(90), translation(1, 0, 0));
    skeleton.add(translation(4, 0, 0), Matrix4());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneMesh sceneMesh(oneVertex(c.rest, c.restNormal));
        for (const Assignment& a : c.assignments)
            vertexOf(sceneMesh)->addBoneAssignment(a.bone, a.weight);
        sceneMesh.setSkeleton(&skeleton);
        sceneMesh.setRenderer(&renderer);
        for (int pass = 0; pass < 2; pass++) { // from the rest pose again each time
            Mesh* mesh = sceneMesh.getMesh();
            for (bool& dirty : mesh->renderArrayDirty) dirty = false;
            renderer.log.clear();
            const int built = renderer.createArrayCalls;
            sceneMesh.renderMeshLocally();
            // Once made, only the position, normal and tangent arrays are made again.
            if (pass == 1) {
                EXPECT_EQ(renderer.createArrayCalls - built, 3);
            }
            expectNear(*vertexOf(sceneMesh), c.position, "position");
            expectNear(vertexOf(sceneMesh)->normal, c.normal, "normal");
            EXPECT_EQ(renderer.log,
                      (Lines{"push(0)", "push(2)", "push(4)", "push(3)", "drawArrays(5)"}));
            // Rebuilt for the renderer, so the skinned pose is what was pushed.
            ASSERT_EQ(renderer.draws.back().positions.size(), 3u);
            EXPECT_NEAR(renderer.draws.back().positions[0], c.position.x, 1e-6);
            EXPECT_NEAR(renderer.draws.back().positions[1], c.position.y, 1e-6);
        }
    }
}

TEST_F(SceneMeshTest, WithoutASkeletonTheVerticesStayWhereTheyAre) {
    TestSkeleton skeleton;
    skeleton.add(translation(1, 0, 0), Matrix4());
    SceneMesh sceneMesh(oneVertex(Vector3(1, 2, 3), Vector3(0, 1, 0)));
    vertexOf(sceneMesh)->addBoneAssignment(0, 1);
    sceneMesh.setSkeleton(&skeleton);
    sceneMesh.setSkeleton(nullptr); // the assignment keeps its bone, but nothing skins
    EXPECT_EQ(vertexOf(sceneMesh)->getBoneAssignment(0)->bone.get(), skeleton.getBone(0));
    EXPECT_FALSE(sceneMesh.ownsSkeleton);
    sceneMesh.getMesh()->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = false;
    sceneMesh.renderMeshLocally(); // no renderer: skinning only, which is off
    expectNear(*vertexOf(sceneMesh), Vector3(9, 9, 9), "position");
    EXPECT_FALSE(sceneMesh.getMesh()->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY]);

    // Bound once: a bone added afterwards is not picked up by an id that was past the end.
    SceneMesh late(oneVertex(Vector3(1, 2, 3), Vector3(0, 1, 0)));
    vertexOf(late)->addBoneAssignment(1, 1);
    late.setSkeleton(&skeleton);
    skeleton.add(Matrix4(), Matrix4());
    late.renderMeshLocally();
    EXPECT_EQ(vertexOf(late)->getBoneAssignment(0)->bone.get(), nullptr);
    expectNear(*vertexOf(late), Vector3(0, 0, 0), "position");
}

TEST_F(SceneMeshTest, RenderDrawsThroughTheMaterialOrTheTextureAndTheBufferWhileThereIsOne) {
    LoggedShader shader;
    Material material("lit");
    material.addShader(&shader, nullptr);
    Texture* texture = someTexture();

    struct Case {
        const char* what;
        bool withMaterial, buffer, clearMesh, normals, colours;
        Lines expected;
    };
    const Lines cpu = {"push(0)", "push(2)", "push(4)", "push(3)", "drawArrays(0)"};
    auto join = [](Lines a, const Lines& b, Lines c = {}) {
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        return a;
    };
    const std::vector<Case> cases = {
        {"texture", false, false, false, false, false, join({"setTexture"}, cpu)},
        {"texture, vertex colours", false, false, false, false, true,
         join({"setTexture", "push(1)"}, cpu)},
        {"material, normals shown", true, false, false, true, false,
         join({"applyMaterial(0)"}, cpu, {"clearShader", "setTexture"})},
        {"material, buffer, vertex colours",
         true,
         true,
         false,
         false,
         true,
         {"applyMaterial(0)", "drawVertexBuffer(1)", "clearShader"}},
        {"texture, buffer, normals shown",
         false,
         true,
         false,
         true,
         false,
         {"setTexture", "drawVertexBuffer(0)", "setTexture"}},
        {"material, buffer gone with the cleared mesh", true, true, true, false, false,
         join({"applyMaterial(0)"}, cpu, {"clearShader"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh* mesh = new Mesh(Mesh::MESH_QUADS);
        mesh->createBox(1, 1, 1);
        SceneMesh sceneMesh(mesh);
        sceneMesh.setRenderer(&renderer);
        sceneMesh.setTexture(texture);
        if (c.withMaterial) sceneMesh.setMaterial(&material);
        mesh->useVertexColors = c.colours;
        sceneMesh.showVertexNormals = c.normals;
        if (c.buffer) sceneMesh.cacheToVertexBuffer(true);
        if (c.clearMesh) mesh->clearMesh();
        renderer.log.clear();
        renderer.applied.clear();
        sceneMesh.Render();
        EXPECT_EQ(renderer.log, c.expected);
        if (c.withMaterial) {
            ASSERT_EQ(renderer.applied.size(), 1u);
            EXPECT_EQ(renderer.applied[0].material, &material);
            EXPECT_EQ(renderer.applied[0].binding, sceneMesh.getLocalShaderOptions());
        } else if (!c.normals) {
            EXPECT_EQ(renderer.currentTexture, texture);
        }
    }
}

TEST_F(SceneMeshTest, TheVertexBufferIsBuiltOnceAndSkippedWhereNoneCanBeMade) {
    Mesh* mesh = new Mesh(Mesh::MESH_QUADS);
    mesh->createBox(1, 1, 1);
    SceneMesh sceneMesh(mesh);
    sceneMesh.setRenderer(&renderer);
    sceneMesh.cacheToVertexBuffer(true);
    sceneMesh.cacheToVertexBuffer(true);
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "createVertexBufferForMesh"), 1);
    ASSERT_TRUE(mesh->hasVertexBuffer());

    sceneMesh.cacheToVertexBuffer(false);
    renderer.log.clear();
    sceneMesh.Render();
    EXPECT_EQ(renderer.log.back(), "drawArrays(0)");
    EXPECT_TRUE(mesh->hasVertexBuffer()); // kept for the next time

    // A driver without buffer objects links none: the flag alone must not lose the mesh.
    renderer.noBuffers = true;
    SceneMesh other(new Mesh(Mesh::MESH_TRIANGLES));
    other.setRenderer(&renderer);
    other.cacheToVertexBuffer(true);
    EXPECT_TRUE(other.usesVertexBuffer());
    renderer.log.clear();
    other.Render();
    EXPECT_EQ(renderer.log.back(), "drawArrays(1)");
}

TEST_F(SceneMeshTest, MaterialsMakeOneBindingWithTheTextureAndNoneWithoutAShader) {
    LoggedShader shader;
    Material lit("lit"), empty("empty");
    lit.addShader(&shader, nullptr);
    Texture* first = someTexture();
    Texture* second = someTexture();

    SceneMesh sceneMesh(Mesh::MESH_QUADS);
    sceneMesh.setRenderer(&renderer);
    sceneMesh.setTexture(first);
    sceneMesh.setMaterial(&lit);
    auto* binding = static_cast<LoggedBinding*>(sceneMesh.getLocalShaderOptions());
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->calls, (Lines{"clear diffuse", "add diffuse"}));
    EXPECT_EQ(binding->textures, std::vector<Texture*>{first});

    // A later texture is stored only: the binding shows the first until the next material.
    sceneMesh.setTexture(second);
    EXPECT_EQ(binding->textures, std::vector<Texture*>{first});
    sceneMesh.setMaterial(&lit);
    EXPECT_EQ(shader.liveBindings, 1); // the replaced binding went
    binding = static_cast<LoggedBinding*>(sceneMesh.getLocalShaderOptions());
    EXPECT_EQ(binding->textures, std::vector<Texture*>{second});

    // No shader to bind, or no material at all: no binding, drawn with the texture. The
    // material without a shader is kept (a scene saves its name).
    for (Material* none : {&empty, static_cast<Material*>(nullptr)}) {
        sceneMesh.setMaterial(&lit);
        sceneMesh.setMaterial(none);
        EXPECT_EQ(sceneMesh.getMaterial(), none);
        EXPECT_EQ(sceneMesh.getLocalShaderOptions(), nullptr);
        EXPECT_EQ(shader.liveBindings, 0);
        renderer.log.clear();
        sceneMesh.Render();
        EXPECT_EQ(renderer.log.front(), "setTexture");
        EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "clearShader"), 0);
        EXPECT_EQ(renderer.currentTexture, second);
    }

    // By name: a registered material is set; an unknown name changes nothing.
    auto* named = new Material("named");
    named->addShader(&shader, nullptr);
    named->setResourceName("named");
    CoreServices::getInstance()->getResourceManager()->addResource(named);
    sceneMesh.setMaterialByName("nothing here");
    EXPECT_EQ(sceneMesh.getMaterial(), nullptr);
    sceneMesh.setMaterialByName("named");
    EXPECT_EQ(sceneMesh.getMaterial(), named);
    sceneMesh.setMaterialByName("nothing here");
    EXPECT_EQ(sceneMesh.getMaterial(), named);
    sceneMesh.setMaterial(nullptr); // the binding goes before the shader does
}

TEST_F(SceneMeshTest, BoundsComeFromTheMeshAndAMissingFileGivesAnEmptyOne) {
    SceneMesh empty(Mesh::MESH_TRIANGLES);
    EXPECT_EQ(empty.getMesh()->getMeshType(), Mesh::MESH_TRIANGLES);
    EXPECT_EQ(empty.bBoxRadius, 0);
    expectNear(empty.bBox, Vector3(0, 0, 0), "bBox");

    Mesh* box = new Mesh(Mesh::MESH_QUADS);
    box->createBox(2, 4, 6);
    std::unique_ptr<Mesh> replaced(empty.getMesh()); // not deleted by setMesh
    empty.setMesh(box);
    EXPECT_NEAR(empty.bBoxRadius, std::sqrt(1.0 + 4 + 9), 1e-6);
    expectNear(empty.bBox, Vector3(2, 4, 6), "bBox");

    logged.take();
    SceneMesh missing(String("missing.mesh"));
    EXPECT_EQ(missing.getMesh()->getPolygonCount(), 0u);
    EXPECT_NE(logged.take().find("Error opening mesh file missing.mesh"), std::string::npos);

    // Without a mesh there is nothing to draw, and nothing breaks.
    SceneMesh none(static_cast<Mesh*>(nullptr));
    none.setRenderer(&renderer);
    renderer.log.clear();
    none.Render();
    EXPECT_EQ(renderer.log, Lines{"setTexture"});
}

TEST_F(SceneMeshTest, ItDeletesItsMeshAndOnlyTheSkeletonItOwns) {
    int meshes = 0, skeletons = 0;
    {
        SceneMesh sceneMesh(new CountedMesh(&meshes));
        TestSkeleton borrowed(&skeletons);
        sceneMesh.setSkeleton(&borrowed);
        EXPECT_FALSE(sceneMesh.ownsSkeleton);
    }
    EXPECT_EQ(meshes, 1);
    EXPECT_EQ(skeletons, 1); // the test's own, at the end of its scope

    {
        SceneMesh sceneMesh(new CountedMesh(&meshes));
        sceneMesh.setSkeleton(new TestSkeleton(&skeletons));
        sceneMesh.ownsSkeleton = true; // set by hand: the mesh deletes whatever it holds
    }
    EXPECT_EQ(meshes, 2);
    EXPECT_EQ(skeletons, 2);

    // A loaded skeleton is a child and owned; a new mesh drops the ownership (and the old
    // mesh is not deleted either).
    SceneMesh sceneMesh(new CountedMesh(&meshes));
    sceneMesh.getMesh()->getPolygon(0)->getVertex(0)->addBoneAssignment(0, 1);
    sceneMesh.loadSkeleton("missing.skeleton");
    Skeleton* loaded = sceneMesh.getSkeleton();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(sceneMesh.ownsSkeleton);
    EXPECT_EQ(sceneMesh.getNumChildren(), 1u);
    EXPECT_EQ(sceneMesh.getChildAtIndex(0), loaded);
    EXPECT_EQ(loaded->getNumBones(), 0);
    EXPECT_EQ(sceneMesh.getMesh()->getPolygon(0)->getVertex(0)->getBoneAssignment(0)->bone.get(),
              nullptr);

    std::unique_ptr<Mesh> old(sceneMesh.getMesh());
    sceneMesh.showVertexNormals = true;
    sceneMesh.cacheToVertexBuffer(true);
    sceneMesh.setMesh(new Mesh(Mesh::MESH_QUADS));
    EXPECT_FALSE(sceneMesh.ownsSkeleton);
    EXPECT_FALSE(sceneMesh.showVertexNormals);
    EXPECT_FALSE(sceneMesh.usesVertexBuffer());
    EXPECT_EQ(sceneMesh.getSkeleton(), loaded);
    old.reset();
    EXPECT_EQ(meshes, 3);
    sceneMesh.removeChild(loaded);
    delete loaded;
}

} // namespace

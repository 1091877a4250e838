/*
 * Checks the chain of vertices, polygons and meshes at the level of values and ownership: a
 * polygon takes over the vertices added to it, and a mesh takes polygons, a linked vertex buffer
 * and cached render arrays. Bad indexes are expected to give null or no change plus an exact line
 * on stderr, which is captured and compared. Edits to a mesh are followed through its dirty flags,
 * one per render array slot, which tell the renderer what to rebuild. Flags must be cleared after
 * the set-up polygon is added, since adding one sets flags itself. Deletion is observed through a
 * counter that outlives the objects under test.
 */
#include "render/ZvMesh.h"

#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvVertex.h"

#include "Support/MathSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Zivuvuri::BoneAssignment;
using Zivuvuri::Mesh;
using Zivuvuri::Polygon;
using Zivuvuri::Rectangle;
using Zivuvuri::RenderDataArray;
using Zivuvuri::Vector3;
using Zivuvuri::Vertex;
using Zivuvuri::VertexBuffer;

namespace {

// Counts its own destruction, to see who deletes a linked buffer and how often.
class CountingBuffer : public VertexBuffer {
public:
    // The counter belongs to the caller and has to outlive the buffer, because the destructor
    // writes through this pointer.
    explicit CountingBuffer(int* deaths) : deaths(deaths) {}
    ~CountingBuffer() override { (*deaths)++; }
    int* deaths;
};

// Returns a heap polygon that the caller must hand on, either to a mesh through addPolygon or to a
// unique_ptr. The order of a, b and c is the winding, so it decides which way the face normal
// points.
Polygon* triangle(Vector3 a, Vector3 b, Vector3 c) {
    Polygon* p = new Polygon();
    p->addVertex(a.x, a.y, a.z);
    p->addVertex(b.x, b.y, b.z);
    p->addVertex(c.x, c.y, c.z);
    return p;
}

// Gives a test a clean start, so that flags seen later come from the operation being tested and
// not from building the mesh.
void clearFlags(Mesh& m) {
    for (bool& f : m.renderArrayDirty) f = false;
}

// The indexes of the set flags, e.g. "0 1 2 3 4".
std::string setFlags(const Mesh& m) {
    std::string s;
    // The separator goes in front of each index but the first, so a mesh with no flags set gives
    // an empty string and the result can be compared exactly.
    for (int i = 0; i < Mesh::RENDER_ARRAY_SLOTS; i++)
        if (m.renderArrayDirty[i]) s += (s.empty() ? "" : " ") + std::to_string(i);
    return s;
}

} // namespace

// The loop holds what the five constructors share: the rest position copies the position, while
// the rest normal stays zero even for d and e, which are given a normal.
TEST(Vertex, ConstructorsFillPositionRestPoseNormalAndTexCoord) {
    Vertex a;
    Vertex b(1, 2, 3);
    // The number of trailing values picks their meaning: two are a texture coordinate, three are a
    // normal, and five are a normal followed by a texture coordinate.
    Vertex c(1, 2, 3, 0.25, 0.75);
    Vertex d(1, 2, 3, 0, 0, 1);
    Vertex e(1, 2, 3, 0, 1, 0, 0.5, 0.125);
    for (const Vertex* v : {&a, &b, &c, &d, &e}) {
        EXPECT_TRUE(zvtest::vecNear(v->restPosition, *v, 0));
        EXPECT_TRUE(zvtest::vecNear(v->restNormal, Vector3(), 0));
        EXPECT_TRUE(zvtest::vecNear(v->tangent, Vector3(), 0));
        EXPECT_EQ(v->vertexColor.r, 1);
        EXPECT_EQ(v->vertexColor.a, 1);
        EXPECT_FALSE(v->useVertexColor);
        EXPECT_EQ(v->getNumBoneAssignments(), 0);
    }
    EXPECT_TRUE(zvtest::vecNear(b, Vector3(1, 2, 3), 0));
    EXPECT_TRUE(zvtest::vecNear(b.normal, Vector3(), 0));
    EXPECT_EQ(c.getTexCoord().x, 0.25);
    EXPECT_EQ(c.getTexCoord().y, 0.75);
    EXPECT_TRUE(zvtest::vecNear(d.normal, Vector3(0, 0, 1), 0));
    EXPECT_EQ(d.texCoord.x, 0);
    EXPECT_TRUE(zvtest::vecNear(e.normal, Vector3(0, 1, 0), 0));
    EXPECT_EQ(e.texCoord.y, 0.125);

    // The setter changes the current normal alone; the rest normal must remain zero.
    e.setNormal(1, 0, 0);
    e.setTexCoord(0.5, 0.5);
    EXPECT_TRUE(zvtest::vecNear(e.normal, Vector3(1, 0, 0), 0));
    EXPECT_TRUE(zvtest::vecNear(e.restNormal, Vector3(), 0));
    EXPECT_EQ(e.texCoord.y, 0.5);
}

// Weights are limited to 0..1 when they are added, and normalizeWeights later divides them by
// their sum. For 0.25 and 0.25 the sum is 0.5, so each becomes 0.5. For 1.5 and -0.2 clamping
// already gives 1 and 0, which sum to 1 and stay as they are.
TEST(Vertex, BoneWeightsAreClampedAndNormalised) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> in;
        std::vector<double> clamped;
        std::vector<double> normalised;
    } cases[] = {
        {{1.5, -0.2}, {1, 0}, {1, 0}},
        {{0.25, 0.25}, {0.25, 0.25}, {0.5, 0.5}},
        {{0.2, 0.3, 0.5}, {0.2, 0.3, 0.5}, {0.2 * (1 / 1.0), 0.3 * (1 / 1.0), 0.5}},
        // Weights summing to 0 are not divided: they stay 0 instead of becoming NaN.
        {{0, 0}, {0, 0}, {0, 0}},
        {{-3}, {0}, {0}},
        // A NaN weight counts as 0.
        {{nan, 0.5}, {0, 0.5}, {0, 1}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        Vertex v;
        // Bone ids start at 10 so that an id can't be mistaken for the index of its assignment.
        for (size_t i = 0; i < c.in.size(); i++)
            v.addBoneAssignment(static_cast<unsigned>(i + 10), c.in[i]);
        ASSERT_EQ(v.getNumBoneAssignments(), static_cast<int>(c.in.size()));
        // The clamped values are read before normalizeWeights overwrites them. They are compared
        // exactly, whereas the normalised ones get EXPECT_DOUBLE_EQ because the division may
        // round.
        for (size_t i = 0; i < c.in.size(); i++) {
            BoneAssignment* b = v.getBoneAssignment(static_cast<unsigned>(i));
            EXPECT_EQ(b->boneID, i + 10);
            EXPECT_EQ(b->bone.get(), nullptr);
            EXPECT_EQ(b->weight, c.clamped[i]) << i;
        }
        v.normalizeWeights();
        for (size_t i = 0; i < c.in.size(); i++)
            EXPECT_DOUBLE_EQ(v.getBoneAssignment(static_cast<unsigned>(i))->weight,
                             c.normalised[i]);
    }
}

TEST(Vertex, OutOfRangeBoneAssignmentIsNullAndLogged) {
    Vertex v;
    v.addBoneAssignment(1, 1);
    // Descriptor 2 is stderr. The capture has to start before the failing call, or the message
    // would be missed. Index 1 is the first invalid one when there is a single assignment.
    zvtest::CapturedFd err(2);
    EXPECT_EQ(v.getBoneAssignment(1), nullptr);
    EXPECT_EQ(err.text(), "Error: bone assignment 1 out of range (1 assignments)\n");
}

TEST(Polygon, VerticesAreOwnedAndRemovable) {
    Polygon p;
    EXPECT_TRUE(p.useVertexNormals);
    // addVertex returns the stored vertex itself, so the pointers can be used to check order after
    // a removal. Once removeVertex(0) has run, a dangles and must not be used.
    Vertex* a = p.addVertex(1, 2, 3);
    Vertex* b = p.addVertex(4, 5, 6, 0.5, 0.25);
    p.addVertex(new Vertex(7, 8, 9));
    ASSERT_EQ(p.getVertexCount(), 3u);
    EXPECT_EQ(p.getVertex(0), a);
    EXPECT_EQ(b->texCoord.y, 0.25);
    EXPECT_TRUE(zvtest::vecNear(b->restPosition, Vector3(4, 5, 6), 0));

    p.removeVertex(0); // deleted (ASan would see a leak otherwise); later ones move down
    ASSERT_EQ(p.getVertexCount(), 2u);
    EXPECT_EQ(p.getVertex(0), b);
    EXPECT_EQ(p.getVertex(1)->x, 7);

    // Both ends of the range are tried: 2 is one past the last vertex and -1 lies below the first.
    // A refused removal leaves the count at 2, and the messages come in the order of the calls.
    zvtest::CapturedFd err(2);
    p.removeVertex(2);
    p.removeVertex(-1);
    EXPECT_EQ(p.getVertex(5), nullptr);
    EXPECT_EQ(p.getVertexCount(), 2u);
    EXPECT_EQ(err.text(),
              "Error: vertex 2 out of range (2 vertices)\n"
              "Error: vertex -1 out of range (2 vertices)\n"
              "Error: vertex 5 out of range (2 vertices)\n");
}

// The normal comes from the first three vertices: edges (1,0,0) and (0,1,0) have the cross product
// (0,0,1). It is then written to each vertex, including the fourth, but not to the rest normals.
TEST(Polygon, FaceNormal) {
    std::unique_ptr<Polygon> p(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    p->addVertex(5, 5, 5); // a fourth vertex plays no part
    p->calculateNormal();
    EXPECT_TRUE(zvtest::vecNear(p->getFaceNormal(), Vector3(0, 0, 1), 0));
    for (Vertex* v : p->vertices) {
        EXPECT_TRUE(zvtest::vecNear(v->normal, Vector3(0, 0, 1), 0));
        EXPECT_TRUE(zvtest::vecNear(v->restNormal, Vector3(), 0));
    }

    // Fewer than three vertices: nothing changes.
    Polygon two;
    // The preset values are distinct and non-zero where a calculation would write, so an overwrite
    // by either call would show. The face tangent was never set and therefore stays zero.
    two.addVertex(0, 0, 0)->setNormal(0, 1, 0);
    two.addVertex(1, 0, 0)->tangent.set(1, 2, 3);
    two.setNormal(Vector3(9, 9, 9));
    two.calculateNormal();
    two.calculateTangent();
    EXPECT_TRUE(zvtest::vecNear(two.getFaceNormal(), Vector3(9, 9, 9), 0));
    EXPECT_TRUE(zvtest::vecNear(two.getFaceTangent(), Vector3(), 0));
    EXPECT_TRUE(zvtest::vecNear(two.getVertex(0)->normal, Vector3(0, 1, 0), 0));
    EXPECT_TRUE(zvtest::vecNear(two.getVertex(1)->tangent, Vector3(1, 2, 3), 0));
}

TEST(Polygon, TangentFollowsTheTextureAndFlipsWhenMirrored) {
    // Each row gives the u and v of the three corners in order. In the mirrored row u falls from 1
    // at the origin to 0 at x = 1, so it grows towards -x and the expected tangent is (-1,0,0).
    struct Case {
        const char* what;
        double u[3], v[3];
        Vector3 tangent;
    } cases[] = {
        // Triangle (0,0,0), (1,0,0), (0,1,0) with u along +x: the tangent follows u.
        {"u along +x", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        // The same with u mirrored: the handedness test flips the tangent.
        {"u mirrored", {1, 0, 1}, {0, 0, 1}, {-1, 0, 0}},
        // v mirrored keeps it along u.
        {"v mirrored", {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Polygon p;
        p.addVertex(0, 0, 0, c.u[0], c.v[0]);
        p.addVertex(1, 0, 0, c.u[1], c.v[1]);
        p.addVertex(0, 1, 0, c.u[2], c.v[2]);
        // A marker that the calculation could not produce by itself; finding it unchanged
        // afterwards shows that calculateTangent leaves the face normal alone.
        p.setNormal(Vector3(3, 3, 3));
        p.calculateTangent();
        EXPECT_TRUE(zvtest::vecNear(p.getFaceTangent(), c.tangent, 1e-12)) << c.what;
        for (Vertex* v : p.vertices)
            EXPECT_TRUE(zvtest::vecNear(v->tangent, c.tangent, 1e-12)) << c.what;
        EXPECT_TRUE(zvtest::vecNear(p.getFaceNormal(), Vector3(3, 3, 3), 0)) << c.what;
    }
}

TEST(Polygon, Bounds2DAndFlip) {
    Polygon empty;
    // With no vertices the corner keeps its huge starting value and the size is 0, so a caller has
    // to treat an empty polygon separately.
    Rectangle e = empty.getBounds2D();
    EXPECT_EQ(e.x, 1000000000);
    EXPECT_EQ(e.y, 1000000000);
    EXPECT_EQ(e.w, 0);
    EXPECT_EQ(e.h, 0);

    Polygon p;
    // x runs from -2 to 3 and y from -1 to 4, which gives a width and height of 5. The z of 7 on
    // the second vertex must have no effect.
    p.addVertex(3, -1, 0, 0.25, 0.25);
    p.addVertex(-2, 4, 7, 1, 0);
    p.addVertex(1, 1, 0, 0, 1);
    Rectangle r = p.getBounds2D();
    EXPECT_EQ(r.x, -2);
    EXPECT_EQ(r.y, -1);
    EXPECT_EQ(r.w, 5);
    EXPECT_EQ(r.h, 5);

    // Each texture y becomes 1 - y, so 0.25 turns into 0.75 and 0 and 1 change places, while x is
    // kept.
    p.flipUVY();
    EXPECT_EQ(p.getVertex(0)->texCoord.y, 0.75);
    EXPECT_EQ(p.getVertex(1)->texCoord.y, 1);
    EXPECT_EQ(p.getVertex(2)->texCoord.y, 0);
    EXPECT_EQ(p.getVertex(1)->texCoord.x, 1);
}

TEST(Mesh, ConstructionAndPolygons) {
    Mesh m(Mesh::MESH_QUADS);
    EXPECT_EQ(m.getMeshType(), 0);
    EXPECT_EQ(m.getPolygonCount(), 0u);
    EXPECT_EQ(m.getVertexCount(), 0u);
    EXPECT_FALSE(m.useVertexColors);
    EXPECT_FALSE(m.hasVertexBuffer());
    EXPECT_EQ(m.getVertexBuffer(), nullptr);
    EXPECT_EQ(setFlags(m), "");
    for (RenderDataArray* a : m.renderArrays) EXPECT_EQ(a, nullptr);

    // The mesh stores the pointer it is given, not a copy, which is why getPolygon(0) returns p.
    // The empty polygon added next raises the polygon count to 2 but leaves the vertex count at 3.
    Polygon* p = triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    m.addPolygon(p);
    m.addPolygon(new Polygon());
    EXPECT_EQ(m.getPolygonCount(), 2u);
    EXPECT_EQ(m.getVertexCount(), 3u);
    EXPECT_EQ(m.getPolygon(0), p);

    zvtest::CapturedFd err(2);
    EXPECT_EQ(m.getPolygon(2), nullptr);
    EXPECT_EQ(err.text(), "Error: polygon 2 out of range (2 polygons)\n");

    m.setMeshType(7);
    EXPECT_EQ(m.getMeshType(), 7);
}

TEST(Mesh, DirtyFlagsPerOperation) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything and reach
        // the mesh only through their argument.
        void (*op)(Mesh&);
        // The complete set of flags expected afterwards, so a flag too many fails as well as one
        // too few. Indexes are slots of renderArrays.
        const char* flags;
    } cases[] = {
        {"addPolygon", [](Mesh& m) { m.addPolygon(new Polygon()); }, "0 1 2 3 4"},
        {"useVertexNormals", [](Mesh& m) { m.useVertexNormals(false); }, "2"},
        {"calculateTangents", [](Mesh& m) { m.calculateTangents(); }, "4"},
        {"calculateNormals", [](Mesh& m) { m.calculateNormals(false, 90); }, "2"},
        {"recenterMesh", [](Mesh& m) { m.recenterMesh(); }, "0"},
        {"setMeshType", [](Mesh& m) { m.setMeshType(3); }, ""},
        {"setVertexBuffer", [](Mesh& m) { m.setVertexBuffer(nullptr); }, ""},
        {"clearMesh", [](Mesh& m) { m.clearMesh(); }, ""},
    };
    for (const Case& c : cases) {
        Mesh m(Mesh::MESH_TRIANGLES);
        m.addPolygon(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        // Adding the triangle has just set flags 0 to 4; without this step they would hide what
        // the operation does.
        clearFlags(m);
        c.op(m);
        EXPECT_EQ(setFlags(m), c.flags) << c.what;
    }

    // clearMesh keeps the flags as they were.
    Mesh m(Mesh::MESH_TRIANGLES);
    m.addPolygon(new Polygon());
    // Slot 9 is not touched by addPolygon, so a flag set here by hand shows that clearMesh neither
    // clears nor sets any.
    m.renderArrayDirty[9] = true;
    m.clearMesh();
    EXPECT_EQ(setFlags(m), "0 1 2 3 4 9");
}

TEST(Mesh, UseVertexNormalsAndTangentsReachEveryPolygon) {
    Mesh m(Mesh::MESH_TRIANGLES);
    // u runs along +x on the first face and along +z on the second.
    Polygon* a = new Polygon();
    a->addVertex(0, 0, 0, 0, 0);
    a->addVertex(1, 0, 0, 1, 0);
    a->addVertex(0, 1, 0, 0, 1);
    Polygon* b = new Polygon();
    b->addVertex(0, 0, 0, 0, 0);
    b->addVertex(0, 0, 1, 1, 0);
    b->addVertex(0, 1, 0, 0, 1);
    m.addPolygon(a);
    m.addPolygon(b);
    m.useVertexNormals(false);
    EXPECT_FALSE(a->useVertexNormals);
    EXPECT_FALSE(b->useVertexNormals);
    m.calculateTangents();
    // The two faces expect different tangents, so a result computed once and shared by both would
    // fail. On the second face u goes from 0 to 1 along (0,0,1), hence +z.
    EXPECT_TRUE(zvtest::vecNear(a->getVertex(0)->tangent, Vector3(1, 0, 0), 1e-12));
    EXPECT_TRUE(zvtest::vecNear(b->getVertex(2)->tangent, Vector3(0, 0, 1), 1e-12));
}

TEST(Mesh, BoundingBoxIsTwiceTheLargestExtent) {
    Mesh empty(Mesh::MESH_TRIANGLES);
    EXPECT_TRUE(zvtest::vecNear(empty.calculateBBox(), Vector3(), 0));

    Mesh m(Mesh::MESH_TRIANGLES);
    // For each axis the largest absolute coordinate is doubled: 3 gives 6, |-5| gives 10 and
    // |-0.5| gives 1. The box is thus centred on the origin and can exceed the real span, which is
    // only 6 in y.
    m.addPolygon(triangle({1, 0, 0}, {3, -5, 0}, {2, 1, -0.5}));
    EXPECT_TRUE(zvtest::vecNear(m.calculateBBox(), Vector3(6, 10, 1), 0));
}

TEST(Mesh, ClearMeshAndDestructorDeleteTheBufferOnce) {
    // Declared outside the block so that it still exists when the mesh destructor deletes a
    // buffer.
    int deaths = 0;
    {
        Mesh m(Mesh::MESH_TRIANGLES);
        m.addPolygon(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        m.useVertexColors = true;
        m.setVertexBuffer(new CountingBuffer(&deaths));
        // Slot 3 is filled by hand, since no renderer is present to build it. It gives clearMesh a
        // render array to drop.
        RenderDataArray* a = new RenderDataArray();
        a->arrayPtr = static_cast<float*>(std::malloc(12));
        m.renderArrays[3] = a;
        EXPECT_TRUE(m.hasVertexBuffer());

        // Clearing drops the contents, the buffer and the vertex colour switch but keeps the mesh
        // type, so the mesh can be filled again.
        m.clearMesh();
        EXPECT_EQ(deaths, 1);
        EXPECT_FALSE(m.hasVertexBuffer());
        EXPECT_EQ(m.getVertexBuffer(), nullptr);
        EXPECT_EQ(m.renderArrays[3], nullptr);
        EXPECT_FALSE(m.useVertexColors);
        EXPECT_EQ(m.getPolygonCount(), 0u);
        EXPECT_EQ(m.getMeshType(), Mesh::MESH_TRIANGLES);

        m.setVertexBuffer(new CountingBuffer(&deaths));
    }
    EXPECT_EQ(deaths, 2); // the destructor deleted the second one

    // Linking a second buffer does not delete the first: its owner still has to.
    CountingBuffer* first = new CountingBuffer(&deaths);
    {
        Mesh m(Mesh::MESH_TRIANGLES);
        m.setVertexBuffer(first);
        m.setVertexBuffer(new CountingBuffer(&deaths));
        EXPECT_EQ(deaths, 2);
    }
    // Only the buffer linked last went with the mesh, taking the count from 2 to 3. The first is
    // still alive, so deleting it here is its one deletion.
    EXPECT_EQ(deaths, 3);
    delete first;
}

/*
 * Exercises the shapes a Mesh can build for itself, along with its normals, radius, connected
 * faces and centring. Corner lists and outward-facing checks cover the geometry, while smooth
 * normals are tested twice: against a plain recomputation from getConnectedFaces and against
 * recorded digests of their bits. Many comparisons are exact, since a different order of additions
 * can alter the last bits of a normal. Builders append to what the mesh holds and centre it by
 * moving positions while rest positions stay, so several calls on one mesh affect each other.
 */
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"

#include "Support/MathSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

using Zivuvuri::Mesh;
using Zivuvuri::Polygon;
using Zivuvuri::Vector3;
using Zivuvuri::Vertex;

namespace {

// Position, then texture coordinates: {1, 0, -2, 1, 1} is the point (1, 0, -2) with uv (1, 1).
struct Corner {
    double x, y, z, u, v;
};

::testing::AssertionResult corners(const Polygon* p, std::vector<Corner> want) {
    // The count is settled first because the loop indexes the polygon by the wanted list. The
    // result is returned, not reported here, so a failure appears at the caller's line with the
    // corner that was off.
    if (p->getVertexCount() != want.size())
        return ::testing::AssertionFailure() << p->getVertexCount() << " vertices";
    for (size_t i = 0; i < want.size(); i++) {
        const Vertex* v = p->vertices[i];
        const Corner& c = want[i];
        // Positions may differ by rounding up to 1e-12, but texture coordinates must be equal to
        // the last bit, so a wanted fraction has to round as the builder's does.
        if (std::fabs(v->x - c.x) > 1e-12 || std::fabs(v->y - c.y) > 1e-12 ||
            std::fabs(v->z - c.z) > 1e-12 || v->texCoord.x != c.u || v->texCoord.y != c.v)
            return ::testing::AssertionFailure()
                   << "corner " << i << ": (" << v->x << ", " << v->y << ", " << v->z << ") uv ("
                   << v->texCoord.x << ", " << v->texCoord.y << ")";
    }
    return ::testing::AssertionSuccess();
}

// Averages the corners. The polygon needs at least one, since the sum is divided by their count.
// Corners (0, 0, 0), (3, 0, 0) and (0, 3, 0) give (1, 1, 0).
Vector3 centroid(const Polygon* p) {
    Vector3 c;
    for (const Vertex* v : p->vertices) c = c + *v;
    return c * (1.0 / p->getVertexCount());
}

// Every face normal points away from `inside(centroid)`, the nearest point of the body's
// core (its centre, its axis or, for a torus, the tube's centre line).
void expectOutward(const Mesh& m, const std::function<Vector3(Vector3)>& inside, const char* what) {
    for (unsigned i = 0; i < m.getPolygonCount(); i++) {
        const Polygon* p = m.polygons[i];
        Vector3 c = centroid(p);
        Vector3 out = c - inside(c);
        // Only the sign counts, so neither vector needs unit length. The comparison is strict: a
        // face with a zero normal gives 0 and fails like one turned inwards.
        EXPECT_GT(p->getFaceNormal().dot(out), 0) << what << " face " << i;
    }
}

// The smooth pass as a plain scan of getConnectedFaces for every vertex.
std::vector<Vector3> referenceSmoothNormals(const Mesh& m) {
    std::vector<Vector3> out;
    for (const Polygon* p : m.polygons) {
        for (Vertex* v : p->vertices) {
            // The vertex's own face is in the list, so it is not empty and the division below is
            // defined.
            std::vector<Polygon*> faces = m.getConnectedFaces(v);
            Vector3 sum;
            // The faces are added in the order they are listed. The last bits of a floating-point
            // sum depend on that order, and the callers compare exactly.
            for (const Polygon* f : faces) sum = sum + f->getFaceNormal();
            // Scaling before normalising keeps the direction but can change the rounding, so the
            // step is not redundant.
            sum = sum * (1.0 / static_cast<double>(faces.size()));
            sum.Normalize();
            // One entry for each polygon corner in mesh order; callers walk the mesh the same way
            // and count along.
            out.push_back(sum);
        }
    }
    return out;
}

} // namespace

TEST(MeshPrimitives, Planes) {
    Mesh m(Mesh::MESH_QUADS);
    // Width 2 runs along x and depth 4 along z. The first corner is built at (0, 0, 4), as its
    // rest position shows, and centring takes off (1, 0, 2), which puts it at (-1, 0, 2).
    m.createPlane(2, 4);
    EXPECT_EQ(m.getMeshType(), Mesh::MESH_QUADS);
    ASSERT_EQ(m.getPolygonCount(), 1u);
    EXPECT_TRUE(corners(m.polygons[0],
                        {{-1, 0, 2, 0, 0}, {1, 0, 2, 1, 0}, {1, 0, -2, 1, 1}, {-1, 0, -2, 0, 1}}));
    for (const Vertex* v : m.polygons[0]->vertices)
        EXPECT_TRUE(zvtest::vecNear(v->normal, Vector3(0, 1, 0), 0));
    // The centring moves positions only.
    EXPECT_TRUE(zvtest::vecNear(m.polygons[0]->vertices[0]->restPosition, Vector3(0, 0, 4), 0));

    Mesh v(Mesh::MESH_QUADS);
    // The upright plane faces -z. A viewer on that side has -x to the right, and u grows that way:
    // 0 at x = 1 and 1 at x = -1.
    v.createVPlane(2, 2);
    ASSERT_EQ(v.getPolygonCount(), 1u);
    EXPECT_TRUE(corners(v.polygons[0],
                        {{-1, 1, 0, 1, 1}, {1, 1, 0, 0, 1}, {1, -1, 0, 0, 0}, {-1, -1, 0, 1, 0}}));
    EXPECT_TRUE(zvtest::vecNear(v.polygons[0]->getFaceNormal(), Vector3(0, 0, -1), 0));
    for (const Vertex* p : v.polygons[0]->vertices)
        EXPECT_TRUE(zvtest::vecNear(p->normal, Vector3(0, 0, -1), 0));
}

TEST(MeshPrimitives, BoxIsShadedAsARoundedBody) {
    Mesh m(Mesh::MESH_QUADS);
    m.createBox(2, 2, 2);
    EXPECT_EQ(m.getMeshType(), Mesh::MESH_QUADS);
    ASSERT_EQ(m.getPolygonCount(), 6u);
    // Faces are built in the order -y, +y, -z, +z, -x, +x. Their own normals stay flat; smoothing
    // affects the vertex normals.
    const Vector3 faceNormals[6] = {{0, -1, 0}, {0, 1, 0},  {0, 0, -1},
                                    {0, 0, 1},  {-1, 0, 0}, {1, 0, 0}};
    // A corner's normal averages the three perpendicular faces that meet there. At (1, -1, 1) they
    // sum to (1, -1, 1), whose length is the square root of 3, so each component is scaled by s,
    // about 0.577.
    const double s = 1 / std::sqrt(3.0);
    for (int f = 0; f < 6; f++) {
        const Polygon* p = m.polygons[f];
        EXPECT_TRUE(zvtest::vecNear(p->getFaceNormal(), faceNormals[f], 0)) << f;
        for (const Vertex* v : p->vertices) {
            EXPECT_EQ(std::fabs(v->x), 1);
            EXPECT_EQ(std::fabs(v->y), 1);
            EXPECT_EQ(std::fabs(v->z), 1);
            EXPECT_TRUE(zvtest::vecNear(v->normal, Vector3(v->x * s, v->y * s, v->z * s), 1e-6));
        }
    }
    EXPECT_TRUE(
        corners(m.polygons[0],
                {{1, -1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}, {1, -1, -1, 0, 1}}));
    // A box corner is shared by three faces; every flag is set for the renderer.
    EXPECT_EQ(m.getConnectedFaces(m.polygons[0]->vertices[0]).size(), 3u);
    for (int i = 0; i < 5; i++) EXPECT_TRUE(m.renderArrayDirty[i]);
}

TEST(MeshPrimitives, BuildersAppendAndCentreTheWholeMesh) {
    Mesh m(Mesh::MESH_QUADS);
    // createBox leaves its first corner at (1, -1, 1). The plane's centring then takes (1, 0, 1),
    // half its own width and depth, off the whole mesh and brings that corner to (0, -1, 0). Code
    // that adds a shape to a filled mesh has to expect the earlier parts to move.
    m.createBox(2, 2, 2);
    m.createPlane(2, 2);
    ASSERT_EQ(m.getPolygonCount(), 7u);
    // The plane's centring moved the box by (-1, 0, -1) too; its rest pose stayed.
    const Vertex* v = m.polygons[0]->vertices[0];
    EXPECT_TRUE(zvtest::vecNear(*v, Vector3(0, -1, 0), 0));
    EXPECT_TRUE(zvtest::vecNear(v->restPosition, Vector3(2, 0, 2), 0));
}

TEST(MeshPrimitives, ConeAndCylinder) {
    Mesh cone(Mesh::MESH_QUADS);
    // Height 2, radius 3 and 16 segments. A segment gives one side face and one base face, hence
    // 32, and the centred cone reaches from y = -1 up to the apex at y = 1.
    cone.createCone(2, 3, 16);
    EXPECT_EQ(cone.getMeshType(), Mesh::MESH_TRIANGLES);
    ASSERT_EQ(cone.getPolygonCount(), 32u);
    for (const Polygon* p : cone.polygons) {
        for (const Vertex* v : p->vertices) {
            // Compared exactly: the apex must sit on the axis and the base must be level, with no
            // rounding left over from the centring.
            bool apex = v->x == 0 && v->z == 0 && v->y == 1;
            bool base = v->y == -1;
            EXPECT_TRUE(apex || base) << v->x << " " << v->y << " " << v->z;
        }
    }
    EXPECT_TRUE(zvtest::vecNear(*cone.polygons[0]->vertices[2], Vector3(0, 1, 0), 0));
    // The first rim point is computed in single precision: exactly (0, 3) after widening.
    EXPECT_TRUE(corners(cone.polygons[0], {{0, -1, 3, 0, 0},
                                           {3 * double(std::sin(float(6.2831853 / 16))), -1,
                                            3 * double(std::cos(float(6.2831853 / 16))), 1, 0},
                                           {0, 1, 0, 1, 1}}));
    // The origin lies inside the centred cone, so one inner point serves the side and the base
    // alike.
    expectOutward(
        cone, [](Vector3) { return Vector3(); }, "cone");

    Mesh cyl(Mesh::MESH_QUADS);
    cyl.createCylinder(2, 1, 8);
    EXPECT_EQ(cyl.getMeshType(), Mesh::MESH_TRIANGLES);
    ASSERT_EQ(cyl.getPolygonCount(), 32u);
    // A cylinder segment takes four faces in a row, two for the side, then the top and the bottom
    // cap. So 8 segments make 32 faces, and index 4 starts the second segment.
    const Polygon* top = cyl.polygons[2];
    const Polygon* bottom = cyl.polygons[3];
    EXPECT_TRUE(zvtest::vecNear(*top->vertices[2], Vector3(0, 1, 0), 0));
    // Cap texture coordinates are centred on (0.5, 0.5), where the axis falls.
    EXPECT_EQ(top->vertices[2]->texCoord.x, 0.5);
    EXPECT_EQ(top->vertices[2]->texCoord.y, 0.5);
    EXPECT_TRUE(zvtest::vecNear(*bottom->vertices[1], Vector3(0, -1, 0), 0));
    // The side's u advances in real steps of 1 / segments.
    EXPECT_EQ(cyl.polygons[4]->vertices[0]->texCoord.x, 1.0 / 8);
    EXPECT_EQ(cyl.polygons[4]->vertices[1]->texCoord.x, 2.0 / 8);
    for (const Polygon* p : cyl.polygons)
        for (const Vertex* v : p->vertices) EXPECT_EQ(std::fabs(v->y), 1);
    expectOutward(
        cyl, [](Vector3) { return Vector3(); }, "cylinder");

    // The last rim point (angle 6.2831853) is not exactly the first, so the seam keeps two
    // different rim normals.
    const Vertex* firstRim = cyl.polygons[0]->vertices[0];
    // Four from the end is the first side face of the last segment, and its vertex 1 is the
    // closing rim point. Smoothing joins corners of equal position, so this point and the first
    // are averaged over different faces; snapping them together would change the normals along the
    // seam.
    const Vertex* lastRim = cyl.polygons[cyl.getPolygonCount() - 4]->vertices[1];
    EXPECT_NE(firstRim->x, lastRim->x);
    EXPECT_NE(firstRim->normal.x, lastRim->normal.x);
    const Vertex* coneFirst = cone.polygons[0]->vertices[0];
    // A cone segment has two faces, so the last one starts two from the end.
    const Vertex* coneLast = cone.polygons[cone.getPolygonCount() - 2]->vertices[1];
    EXPECT_NE(coneFirst->x, coneLast->x);
    EXPECT_NE(coneFirst->normal.x, coneLast->normal.x);
}

TEST(MeshPrimitives, CylinderOfRadiusZeroHasFiniteCapCoordinates) {
    Mesh m(Mesh::MESH_QUADS);
    // A cap coordinate found by dividing by the radius would be 0 / 0 here, which is NaN.
    m.createCylinder(1, 0, 4);
    for (const Polygon* p : m.polygons) {
        for (const Vertex* v : p->vertices) {
            EXPECT_TRUE(std::isfinite(v->texCoord.x));
            EXPECT_TRUE(std::isfinite(v->texCoord.y));
        }
    }
    // Polygon 2 is the first segment's top cap. With no radius its rim falls on the axis and takes
    // the u of the cap's centre.
    EXPECT_EQ(m.polygons[2]->vertices[0]->texCoord.x, 0.5);
}

// For the sphere's first face, vertices 1 and 2 are compared with their own positions, so the
// check covers just their texture coordinates. That face lies in the last column, which runs from
// u = 5/6 to 1 and not back to 0.
TEST(MeshPrimitives, SphereAndTorus) {
    Mesh s(Mesh::MESH_QUADS);
    // Radius 1, 4 rings and 6 segments. A ring at a pole has one triangle per segment and the two
    // rings between have two, so 6 + 12 + 12 + 6 = 36 faces, listed from the bottom pole to the
    // top.
    s.createSphere(1, 4, 6);
    EXPECT_EQ(s.getMeshType(), Mesh::MESH_TRIANGLES);
    ASSERT_EQ(s.getPolygonCount(), 36u);
    // Compares exactly, because a pole is smoothed as one point only if the faces that meet there
    // hold equal positions.
    auto touches = [](const Polygon* p, Vector3 q) {
        for (const Vertex* v : p->vertices)
            if (v->x == q.x && v->y == q.y && v->z == q.z) return true;
        return false;
    };
    for (int i = 0; i < 6; i++) EXPECT_TRUE(touches(s.polygons[i], Vector3(0, -1, 0))) << i;
    for (int i = 30; i < 36; i++) EXPECT_TRUE(touches(s.polygons[i], Vector3(0, 1, 0))) << i;
    // Texture coordinates are real fractions: the seam column takes u = 1.
    EXPECT_TRUE(
        corners(s.polygons[0], {{0, -1, 0, 5.0 / 6, 0},
                                {s.polygons[0]->vertices[1]->x, s.polygons[0]->vertices[1]->y,
                                 s.polygons[0]->vertices[1]->z, 5.0 / 6, 0.25},
                                {s.polygons[0]->vertices[2]->x, s.polygons[0]->vertices[2]->y,
                                 s.polygons[0]->vertices[2]->z, 1, 0.25}}));
    expectOutward(
        s, [](Vector3) { return Vector3(); }, "sphere");
    EXPECT_NEAR(s.getRadius(), 1, 1e-6);

    Mesh t(Mesh::MESH_QUADS);
    // Ring radius 2, tube radius 0.5, 8 steps round the ring and 6 round the tube, with two
    // triangles to a cell: 8 * 6 * 2 = 96.
    t.createTorus(2, 0.5, 8, 6);
    EXPECT_EQ(t.getMeshType(), Mesh::MESH_TRIANGLES);
    ASSERT_EQ(t.getPolygonCount(), 96u);
    // The origin will not do as the inner point of a torus, whose inner faces point towards the
    // axis. This drops the height and scales the rest to the ring radius 2: a centroid of (1.5,
    // 0.2, 2) has len 2.5 and gives (1.2, 0, 1.6).
    auto tubeCentre = [](Vector3 c) {
        double len = std::sqrt(c.x * c.x + c.z * c.z);
        return Vector3(c.x / len * 2, 0, c.z / len * 2);
    };
    expectOutward(t, tubeCentre, "torus");
    // A step round the tube advances v by 1/6 and a step round the ring advances u by 1/8; integer
    // division would make both 0.
    EXPECT_EQ(t.polygons[0]->vertices[0]->texCoord.y, 1.0 / 6);
    EXPECT_EQ(t.polygons[0]->vertices[1]->texCoord.x, 1.0 / 8);

    // Other argument sets keep every face outward.
    Mesh s2(Mesh::MESH_TRIANGLES);
    s2.createSphere(3, 9, 13);
    expectOutward(
        s2, [](Vector3) { return Vector3(); }, "sphere 9x13");
    Mesh t2(Mesh::MESH_TRIANGLES);
    t2.createTorus(1, 0.25, 5, 11);
    expectOutward(
        t2,
        [](Vector3 c) {
            // The ring radius is 1 here, so the unit direction is already the point on the tube's
            // centre line.
            double len = std::sqrt(c.x * c.x + c.z * c.z);
            return Vector3(c.x / len, 0, c.z / len);
        },
        "torus 5x11");
}

TEST(MeshPrimitives, DegenerateCountsAddNoFace) {
    struct Case {
        const char* what;
        // A plain function pointer will do, because none of these lambdas captures anything.
        void (*build)(Mesh&);
    } cases[] = {
        {"sphere rings 1", [](Mesh& m) { m.createSphere(1, 1, 6); }},
        {"sphere rings 0", [](Mesh& m) { m.createSphere(1, 0, 6); }},
        {"sphere segments 0", [](Mesh& m) { m.createSphere(1, 4, 0); }},
        {"torus tube 0", [](Mesh& m) { m.createTorus(2, 0.5, 8, 0); }},
        {"torus rings 0", [](Mesh& m) { m.createTorus(2, 0.5, 0, 6); }},
        {"torus rings -2", [](Mesh& m) { m.createTorus(2, 0.5, -2, 6); }},
        {"cone 0", [](Mesh& m) { m.createCone(1, 1, 0); }},
        {"cone -1", [](Mesh& m) { m.createCone(1, 1, -1); }},
        {"cylinder -3", [](Mesh& m) { m.createCylinder(1, 1, -3); }},
    };
    for (const Case& c : cases) {
        // Starting from quads, the triangle type at the end shows that these builders set the type
        // even when they add nothing. Negative counts must act like 0 and not wrap to a huge
        // unsigned number.
        Mesh m(Mesh::MESH_QUADS);
        c.build(m);
        EXPECT_EQ(m.getPolygonCount(), 0u) << c.what;
        EXPECT_EQ(m.getMeshType(), Mesh::MESH_TRIANGLES) << c.what;
    }
}

TEST(MeshPrimitives, SmoothNormalsMatchThePlainScanBitForBit) {
    Mesh s(Mesh::MESH_TRIANGLES);
    s.createSphere(1.5, 7, 9);
    Mesh t(Mesh::MESH_TRIANGLES);
    t.createTorus(2, 0.5, 8, 6);
    Mesh box(Mesh::MESH_QUADS);
    box.createBox(1, 2, 3);
    // Triangles on a coarse grid, sharing positions at random and mostly not: far more
    // positions than a builder's shape of as many corners has.
    Mesh scattered(Mesh::MESH_TRIANGLES);
    // A fixed seed makes the sequence repeatable, and the unsigned arithmetic below wraps by
    // definition.
    unsigned seed = 12345;
    auto coordinate = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Gives 40 values from -2.5 to 2.375 in steps of 1/8. They are exact in binary, so equal
        // draws compare equal. Three coordinates allow 64000 positions for the 4500 corners.
        return static_cast<double>((seed >> 16) % 40) / 8 - 2.5;
    };
    for (int i = 0; i < 1500; i++) {
        Polygon* p = new Polygon();
        // The order in which the three arguments are evaluated is left to the compiler, so the
        // triangles can differ between builds. The test holds for either, as its reference comes
        // from the same mesh.
        for (int k = 0; k < 3; k++) p->addVertex(coordinate(), coordinate(), coordinate());
        scattered.addPolygon(p);
    }
    // The builders have smoothed their own meshes already; polygons added by hand need the pass to
    // be called.
    scattered.calculateNormals(true, 90);
    for (const Mesh* m : {&s, &t, &box, &scattered}) {
        std::vector<Vector3> want = referenceSmoothNormals(*m);
        // Runs on across polygons, in step with the order in which want was filled.
        size_t i = 0;
        for (const Polygon* p : m->polygons) {
            for (const Vertex* v : p->vertices) {
                EXPECT_EQ(v->normal.x, want[i].x) << i;
                EXPECT_EQ(v->normal.y, want[i].y) << i;
                EXPECT_EQ(v->normal.z, want[i].z) << i;
                i++;
            }
        }
    }

    // -0 and +0 are one position, as == says.
    Mesh z(Mesh::MESH_TRIANGLES);
    Polygon* a = new Polygon();
    a->addVertex(0, 0, 0);
    a->addVertex(1, 0, 0);
    a->addVertex(0, 1, 0);
    Polygon* b = new Polygon();
    // -0.0 equals 0.0 but has another sign bit, so a lookup keyed on raw bits would separate this
    // corner from the one in a.
    b->addVertex(-0.0, 0, 0);
    b->addVertex(0, 1, 0);
    b->addVertex(0, 0, 1);
    z.addPolygon(a);
    z.addPolygon(b);
    z.calculateNormals(true, 90);
    EXPECT_EQ(z.getConnectedFaces(b->vertices[0]).size(), 2u);
    std::vector<Vector3> want = referenceSmoothNormals(z);
    // Face a points along +z and b along +x, so both corners at the origin get (1, 0, 1) scaled to
    // unit length, about 0.707 in x and z. Kept apart, the x of a's corner would be 0 and that of
    // b's 1. Index 3 is b's first corner, after the three of a.
    EXPECT_EQ(a->vertices[0]->normal.x, want[0].x);
    EXPECT_EQ(b->vertices[0]->normal.x, want[3].x);
    EXPECT_EQ(b->vertices[0]->normal.z, want[3].z);
}

// Every vertex normal of every builder's shapes, as the smooth pass has always given them:
// a 64-bit FNV-1a digest of the bits of each normal's x, y and z, in mesh order, with the
// vertex count. The shapes include the ones whose positions many faces share (an apex, cap
// centres, poles of a thousand segments), a radius or height of zero, NaN and infinite sizes,
// and builders appended to one mesh. A changed pass that sums a position's face normals in
// another order, or drops a face, changes the digest.
TEST(MeshPrimitives, SmoothNormalsKeepTheirBitsOnEveryBuilder) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        const char* what;
        // A std::function, because the cases with NaN or infinite sizes capture the value.
        std::function<void(Mesh&)> build;
        // The type the mesh is created with, before the builder runs.
        int type;
        // A recorded result. One changed bit in one normal gives another value, so a failure says
        // that something moved but not by how much.
        uint64_t digest;
    } cases[] = {
        {"plane", [](Mesh& m) { m.createPlane(2, 3); }, Mesh::MESH_QUADS, 0xcf361b4ccd71d301ull},
        {"upright plane", [](Mesh& m) { m.createVPlane(2, 3); }, Mesh::MESH_QUADS,
         0x34e035bc283f6701ull},
        {"box", [](Mesh& m) { m.createBox(1, 2, 3); }, Mesh::MESH_QUADS, 0xca60449fe4e7074dull},
        {"box of zero size", [](Mesh& m) { m.createBox(0, 0, 0); }, Mesh::MESH_QUADS,
         0x81833d024af2d9ddull},
        {"cone 1", [](Mesh& m) { m.createCone(1, 1, 1); }, Mesh::MESH_TRIANGLES,
         0xa3332908af87534bull},
        {"cone 7", [](Mesh& m) { m.createCone(2, 0.5, 7); }, Mesh::MESH_TRIANGLES,
         0x28c7b5809a476144ull},
        {"cone 64", [](Mesh& m) { m.createCone(1, 1, 64); }, Mesh::MESH_TRIANGLES,
         0xd42ba51a2642aa5eull},
        {"cone 1000", [](Mesh& m) { m.createCone(1, 1, 1000); }, Mesh::MESH_TRIANGLES,
         0x1e2b148ba3695738ull},
        {"cone of radius 0", [](Mesh& m) { m.createCone(1, 0, 16); }, Mesh::MESH_TRIANGLES,
         0x62703d63b4a831e5ull},
        {"cone of height 0", [](Mesh& m) { m.createCone(0, 1, 16); }, Mesh::MESH_TRIANGLES,
         0x62703d63b4a831e5ull},
        {"cone of NaN radius", [nan](Mesh& m) { m.createCone(1, nan, 8); }, Mesh::MESH_TRIANGLES,
         0x7334d4b703065135ull},
        {"cylinder 1", [](Mesh& m) { m.createCylinder(1, 1, 1); }, Mesh::MESH_TRIANGLES,
         0x9272908abe6f2aa5ull},
        {"cylinder 7", [](Mesh& m) { m.createCylinder(2, 0.5, 7); }, Mesh::MESH_TRIANGLES,
         0x6763b5ec833b9cb9ull},
        {"cylinder 64", [](Mesh& m) { m.createCylinder(1, 1, 64); }, Mesh::MESH_TRIANGLES,
         0x26163e0fcde040e5ull},
        {"cylinder 1000", [](Mesh& m) { m.createCylinder(1, 1, 1000); }, Mesh::MESH_TRIANGLES,
         0x1f4b7e9bf7324b08ull},
        {"cylinder of radius 0", [](Mesh& m) { m.createCylinder(1, 0, 16); }, Mesh::MESH_TRIANGLES,
         0x8dc9a2b9962b3a85ull},
        {"cylinder of height 0", [](Mesh& m) { m.createCylinder(0, 1, 16); }, Mesh::MESH_TRIANGLES,
         0x6141a7df15699bc5ull},
        {"cylinder of infinite height", [inf](Mesh& m) { m.createCylinder(inf, 1, 8); },
         Mesh::MESH_TRIANGLES, 0xf3af1ba1278f3041ull},
        {"sphere 2 x 3", [](Mesh& m) { m.createSphere(1, 2, 3); }, Mesh::MESH_TRIANGLES,
         0x3548f61a7268ee49ull},
        {"sphere 7 x 9", [](Mesh& m) { m.createSphere(1.5, 7, 9); }, Mesh::MESH_TRIANGLES,
         0xfc4cac62202d0f03ull},
        {"sphere 32 x 48", [](Mesh& m) { m.createSphere(1, 32, 48); }, Mesh::MESH_TRIANGLES,
         0xbe7ee4a68cb94671ull},
        {"sphere 2 x 1000", [](Mesh& m) { m.createSphere(1, 2, 1000); }, Mesh::MESH_TRIANGLES,
         0x97d055d9fe70e1c0ull},
        {"sphere 100 x 7", [](Mesh& m) { m.createSphere(1, 100, 7); }, Mesh::MESH_TRIANGLES,
         0xee41d3de272bbcd2ull},
        {"sphere of radius 0", [](Mesh& m) { m.createSphere(0, 4, 4); }, Mesh::MESH_TRIANGLES,
         0x322aa60eb2231a0dull},
        {"sphere of NaN radius", [nan](Mesh& m) { m.createSphere(nan, 4, 6); },
         Mesh::MESH_TRIANGLES, 0x23fd68bb57b990e9ull},
        {"sphere of infinite radius", [inf](Mesh& m) { m.createSphere(inf, 4, 6); },
         Mesh::MESH_TRIANGLES, 0xe77348cd5312bf49ull},
        {"torus 1 x 1", [](Mesh& m) { m.createTorus(2, 0.5, 1, 1); }, Mesh::MESH_TRIANGLES,
         0x460c0cebcb6818c3ull},
        {"torus 5 x 11", [](Mesh& m) { m.createTorus(2, 0.5, 5, 11); }, Mesh::MESH_TRIANGLES,
         0x5b3f748d8891d590ull},
        {"torus 40 x 30", [](Mesh& m) { m.createTorus(2, 0.5, 40, 30); }, Mesh::MESH_TRIANGLES,
         0x3523d2456ee2339ull},
        {"torus 3 x 1000", [](Mesh& m) { m.createTorus(2, 0.5, 3, 1000); }, Mesh::MESH_TRIANGLES,
         0x49be4ae5759778cfull},
        {"torus closed at the centre", [](Mesh& m) { m.createTorus(1, 1, 8, 6); },
         Mesh::MESH_TRIANGLES, 0x15d6fd55a0ab1d5aull},
        {"box, sphere and cone in one mesh",
         [](Mesh& m) {
             // The later calls find the earlier shapes in the mesh, and normals are hashed in mesh
             // order, so the digest depends on the order of these three calls.
             m.createBox(1, 1, 1);
             m.createSphere(0.5, 5, 8);
             m.createCone(1, 0.5, 8);
         },
         Mesh::MESH_QUADS, 0xea909a2278ec994eull},
    };
    for (const Case& c : cases) {
        Mesh m(c.type);
        c.build(m);
        // The FNV offset basis, set afresh for each case; the multiplier in mix is the FNV prime.
        uint64_t h = 14695981039346656037ull;
        auto mix = [&h](uint64_t word) {
            for (int i = 0; i < 8; i++) {
                // XOR before the multiplication is what makes this FNV-1a. Shifting takes bytes
                // from the low end on any host, and the product wraps modulo 2^64.
                h ^= (word >> (8 * i)) & 0xff;
                h *= 1099511628211ull;
            }
        };
        uint64_t vertices = 0;
        for (const Polygon* p : m.polygons) {
            for (const Vertex* v : p->vertices) {
                for (double n : {v->normal.x, v->normal.y, v->normal.z}) {
                    uint64_t bits;
                    // Hashing bits tells apart what == cannot: 0.0 and -0.0 differ in the sign
                    // bit, and a NaN, unequal even to itself, still has bits to compare.
                    std::memcpy(&bits, &n, sizeof bits);
                    mix(bits);
                }
                vertices++;
            }
        }
        mix(vertices);
        // On a mismatch the message shows the digest obtained in hex, the form the table uses.
        EXPECT_EQ(h, c.digest) << c.what << ": 0x" << std::hex << h;
    }
}

TEST(MeshPrimitives, FlatNormalsConnectedFacesRadiusAndRecentre) {
    Mesh m(Mesh::MESH_QUADS);
    m.createBox(1, 1, 1);
    // createBox left smoothed normals, and passing false must replace them: a vertex takes the
    // normal of its own face, so the three copies of a box corner end up with three different
    // ones.
    m.calculateNormals(false, 90);
    for (const Polygon* p : m.polygons)
        for (const Vertex* v : p->vertices)
            EXPECT_TRUE(zvtest::vecNear(v->normal, p->getFaceNormal(), 0));
    // Single precision length of (0.5, 0.5, 0.5).
    EXPECT_EQ(m.getRadius(), double(std::sqrt(0.75f)));
    // An empty mesh has no vertex to measure, and its radius is 0.
    EXPECT_EQ(Mesh(Mesh::MESH_QUADS).getRadius(), 0);

    // A vertex no other face shares lists only its own face.
    Mesh lone(Mesh::MESH_TRIANGLES);
    Polygon* p = new Polygon();
    p->addVertex(0, 0, 0);
    p->addVertex(1, 0, 0);
    p->addVertex(0, 1, 0);
    Polygon* q = new Polygon();
    // q meets p at (1, 0, 0) and nowhere else.
    q->addVertex(5, 0, 0);
    q->addVertex(1, 0, 0);
    q->addVertex(5, 1, 0);
    lone.addPolygon(p);
    lone.addPolygon(q);
    EXPECT_EQ(lone.getConnectedFaces(p->vertices[0]), std::vector<Polygon*>{p});
    // Order is part of the check, since referenceSmoothNormals adds the face normals as they are
    // listed.
    EXPECT_EQ(lone.getConnectedFaces(p->vertices[1]), (std::vector<Polygon*>{p, q}));

    struct Case {
        double lo, hi, offset;
    } cases[] = {{2, 4, 2}, {-1, 3, 1}, {-5, -3, -2.5}};
    // The expected offsets follow from bounds that take in the origin: 2..4 counts as 0..4 with
    // its centre at 2, and -5..-3 as -5..0 with its centre at -2.5. The range -1..3 already spans
    // 0, so its offset is its own centre, 1.
    for (const Case& c : cases) {
        Mesh r(Mesh::MESH_LINES);
        Polygon* line = new Polygon();
        line->addVertex(c.lo, 0, 0);
        line->addVertex(c.hi, 0, 0);
        r.addPolygon(line);
        // The returned vector is what was subtracted from the positions, so adding it to a vertex
        // gives the old place back.
        Vector3 off = r.recenterMesh();
        EXPECT_TRUE(zvtest::vecNear(off, Vector3(c.offset, 0, 0), 0)) << c.lo;
        EXPECT_EQ(line->vertices[0]->x, c.lo - c.offset);
        EXPECT_EQ(line->vertices[1]->x, c.hi - c.offset);
        EXPECT_EQ(line->vertices[0]->restPosition.x, c.lo);
    }
}

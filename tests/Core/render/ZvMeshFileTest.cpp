/*
 * Checks how a Mesh is written to and read from its binary record, with bytes put together by
 * hand, round trips and input that must be refused. A record is a type word, a face count and then
 * the vertices; the type decides how many vertices make up a face. Bytes builds records without
 * going through the writer, sampleMesh supplies meshes to save, and pipeFile gives a stream that
 * has no length. Where a load should fail, standard error is captured beforehand and the mesh must
 * be left as it was.
 */
#include "foundation/OSBasics.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using Zivuvuri::Mesh;
using Zivuvuri::Polygon;
using Zivuvuri::Vertex;

namespace {

// Record bytes written by hand, independently of the code under test.
struct Bytes {
    std::string s;
    Bytes& u32(uint32_t v) {
        // Shifting takes the low byte first whatever the host's byte order, so 0x3f800000 comes
        // out as 00 00 80 3f.
        for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return *this;
    }
    Bytes& f32(float f) {
        uint32_t bits;
        // Copies the bits of the float; a cast to uint32_t would convert the value and turn 0.5f
        // into 0.
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    // One vertex record: position, normal, colour, uv, then the bone pairs.
    Bytes& vertex(float x, float y, float z, std::vector<std::pair<uint32_t, float>> bones = {}) {
        // Twelve floats take 48 bytes and the bone count 4, so a vertex is 52 bytes long, plus 8
        // for each bone pair. The malformed records below are cut and patched at these offsets.
        f32(x).f32(y).f32(z);
        f32(0).f32(0).f32(1);
        f32(0.5f).f32(0.25f).f32(1).f32(0.75f);
        f32(x * 0.5f).f32(y * 0.5f);
        // Written even when there are no bones, since the reader needs it to find where the next
        // vertex begins.
        u32(static_cast<uint32_t>(bones.size()));
        for (auto& b : bones) u32(b.first).f32(b.second);
        return *this;
    }
};

// A vertex with every field distinct, so a swapped field shows.
Vertex* richVertex(int i) {
    // Vertex 2 lands at (2.1, 3.7, -1.3). Such fractions have no exact float, so a comparison
    // after loading has to narrow the original first.
    Vertex* v = new Vertex(i + 0.1, i * 2 - 0.3, -i + 0.7);
    v->setNormal(0.1 * i, 1 - 0.1 * i, 0.3);
    v->vertexColor.setColor(0.1 + 0.01 * i, 0.2, 0.3 + 0.02 * i, 0.9);
    v->setTexCoord(0.125 * i, 1 - 0.0625 * i);
    return v;
}

// The counter n carries on from one polygon to the next, so 3 quads use richVertex(0) to
// richVertex(11) and a vertex read into the wrong face shows.
std::unique_ptr<Mesh> sampleMesh(int type, int faces, int perFace, bool bones) {
    std::unique_ptr<Mesh> m(new Mesh(type));
    int n = 0;
    for (int f = 0; f < faces; f++) {
        Polygon* p = new Polygon();
        for (int i = 0; i < perFace; i++, n++) {
            Vertex* v = richVertex(n);
            if (bones && n % 2 == 0) {
                // The two weights are exact in float and add up to 1, so normalising on load
                // leaves them alone and they can be compared directly. 70000 does not fit in 16
                // bits, so a bone ID narrowed on the way would show.
                v->addBoneAssignment(3, 0.25);
                v->addBoneAssignment(70000, 0.75);
            }
            p->addVertex(v);
        }
        m->addPolygon(p);
    }
    return m;
}

OSFILE* openFile(const std::string& path, const char* mode) {
    return OSBasics::open(path.c_str(), mode);
}

// Narrows a value as the record does. f(0.1) widened back to double is not 0.1, so expectations on
// loaded values read double(f(v)).
float f(double v) { return static_cast<float>(v); }

} // namespace

// Pins the layout to literal bytes, which a round trip cannot do: a writer and a reader that both
// swapped the same two fields would still agree with each other.
TEST(MeshFile, ByteExactTriangle) {
    zvtest::TempDir dir;
    Mesh m(Mesh::MESH_TRIANGLES);
    Polygon* p = new Polygon();
    // addVertex returns the new vertex, so its normal can be set at once. The second vertex gets
    // nothing but a position, and its bytes show the defaults: a zero normal, four ones for the
    // colour and uv (0, 0).
    p->addVertex(1, 2, 3, 0.5, 1)->setNormal(0, 0, 1);
    p->addVertex(-1, 0, 0.25);
    Vertex* v = p->addVertex(0, 1e-3, 4);
    v->vertexColor.setColor(0.1, 0.2, 0.3, 0.4);
    v->addBoneAssignment(7, 0.5);
    m.addPolygon(p);
    ASSERT_TRUE(m.saveToFile(dir.file("tri.mesh")));

    Bytes want;
    want.u32(1).u32(1);
    want.f32(1).f32(2).f32(3).f32(0).f32(0).f32(1).f32(1).f32(1).f32(1).f32(1).f32(0.5f).f32(1).u32(
        0);
    want.f32(-1)
        .f32(0)
        .f32(0.25f)
        .f32(0)
        .f32(0)
        .f32(0)
        .f32(1)
        .f32(1)
        .f32(1)
        .f32(1)
        .f32(0)
        .f32(0)
        .u32(0);
    want.f32(0).f32(f(1e-3)).f32(4).f32(0).f32(0).f32(0).f32(f(0.1)).f32(f(0.2)).f32(f(0.3)).f32(
        f(0.4));
    // uv (0, 0), then one bone pair. The weight is stored as it was set, 0.5; saving does not
    // normalise.
    want.f32(0).f32(0).u32(1).u32(7).f32(0.5f);
    std::string got = dir.read("tri.mesh");
    // 8 bytes of header, three vertices of 52 and one bone pair of 8 make 172.
    EXPECT_EQ(got.size(), 8u + 3 * 52 + 8);
    EXPECT_EQ(got, want.s);
    // Little-endian: the type, the count and 1.0f as their bytes on disk.
    EXPECT_EQ(got.substr(0, 12), std::string("\x01\0\0\0\x01\0\0\0\0\0\x80\x3f", 12));

    // The same bytes read back into the same triangle.
    Mesh back(Mesh::MESH_QUADS);
    // The target starts as a quad mesh, so the type check below passes only if the type came from
    // the record.
    ASSERT_TRUE(back.loadMesh(dir.file("tri.mesh").c_str()));
    ASSERT_EQ(back.getPolygonCount(), 1u);
    ASSERT_EQ(back.getMeshType(), Mesh::MESH_TRIANGLES);
    const Vertex* r = back.polygons[0]->vertices[2];
    EXPECT_EQ(r->y, double(f(1e-3)));
    // The record holds no rest position; loading sets it equal to the position.
    EXPECT_EQ(r->restPosition.y, r->y);
    EXPECT_EQ(r->vertexColor.a, double(f(0.4)));
    ASSERT_EQ(r->boneAssignments.size(), 1u);
    EXPECT_EQ(r->boneAssignments[0]->boneID, 7u);
    // The lone weight is divided by its own sum, 0.5 / 0.5 = 1.
    EXPECT_EQ(r->boneAssignments[0]->weight, 1); // normalised
    EXPECT_EQ(back.polygons[0]->vertices[0]->texCoord.x, 0.5);
}

TEST(MeshFile, RoundTripsKeepEveryFieldAndTheBytes) {
    struct Case {
        const char* what;
        int type, faces, perFace;
        // Faces expected after loading. Types other than quads and triangles are read as one
        // vertex per face, so two lines of two vertices come back as 4 faces and three vertices
        // under type -7 as 3.
        unsigned wantFaces;
    } cases[] = {
        {"quads", Mesh::MESH_QUADS, 3, 4, 3},
        {"triangles", Mesh::MESH_TRIANGLES, 4, 3, 4},
        {"points", Mesh::MESH_POINTS, 5, 1, 5},
        // A fan of one polygon is stored one vertex per face, the reader's shape.
        {"fan", Mesh::MESH_TRIANGLE_FAN, 1, 6, 6},
        {"lines", Mesh::MESH_LINES, 2, 2, 4},
        {"unknown type", -7, 1, 3, 3},
        {"empty", Mesh::MESH_TRIANGLES, 0, 3, 0},
    };
    for (const Case& c : cases) {
        zvtest::TempDir dir;
        std::unique_ptr<Mesh> m = sampleMesh(c.type, c.faces, c.perFace, true);
        ASSERT_TRUE(m->saveToFile(dir.file("m.mesh"))) << c.what;

        Mesh back(dir.file("m.mesh").c_str());
        EXPECT_EQ(back.getMeshType(), c.type) << c.what;
        ASSERT_EQ(back.getPolygonCount(), c.wantFaces) << c.what;
        // Has to stop the test on a mismatch, because the loop below indexes both vertex lists up
        // to the size of a.
        ASSERT_EQ(back.getVertexCount(), m->getVertexCount()) << c.what;

        // Vertex by vertex in drawing order, at float precision.
        std::vector<const Vertex*> a, b;
        // Both meshes are flattened because their faces need not line up: the fan's one polygon of
        // 6 vertices returns as 6 polygons of 1.
        for (const Polygon* p : m->polygons)
            a.insert(a.end(), p->vertices.begin(), p->vertices.end());
        for (const Polygon* p : back.polygons) {
            b.insert(b.end(), p->vertices.begin(), p->vertices.end());
            EXPECT_EQ(p->getFaceNormal().x, 0);
            EXPECT_EQ(p->getFaceNormal().z, 0);
        }
        for (size_t i = 0; i < a.size(); i++) {
            // A loaded double is the stored float widened, so equality is exact once the original
            // has gone through f.
            EXPECT_EQ(b[i]->x, double(f(a[i]->x))) << c.what << i;
            EXPECT_EQ(b[i]->z, double(f(a[i]->z))) << c.what << i;
            EXPECT_EQ(b[i]->restPosition.y, b[i]->y);
            EXPECT_EQ(b[i]->normal.y, double(f(a[i]->normal.y)));
            EXPECT_EQ(b[i]->restNormal.y, b[i]->normal.y);
            EXPECT_EQ(b[i]->vertexColor.b, double(f(a[i]->vertexColor.b)));
            EXPECT_EQ(b[i]->texCoord.y, double(f(a[i]->texCoord.y)));
            ASSERT_EQ(b[i]->boneAssignments.size(), a[i]->boneAssignments.size());
            for (size_t k = 0; k < a[i]->boneAssignments.size(); k++) {
                EXPECT_EQ(b[i]->boneAssignments[k]->boneID, a[i]->boneAssignments[k]->boneID);
                EXPECT_EQ(b[i]->boneAssignments[k]->weight, a[i]->boneAssignments[k]->weight);
            }
        }

        // Tangents are computed afresh, as calculateTangent gives on the stored geometry.
        if (c.perFace >= 3 && c.faces > 0 && (c.type == 0 || c.type == 1)) {
            // The reference polygon is built from the loaded positions and uv, already rounded to
            // float, so both computations start from the same numbers and can be compared exactly.
            Polygon check;
            for (const Vertex* v : back.polygons[0]->vertices)
                check.addVertex(v->x, v->y, v->z, v->texCoord.x, v->texCoord.y);
            check.calculateTangent();
            EXPECT_EQ(back.polygons[0]->vertices[0]->tangent.x, check.getFaceTangent().x) << c.what;
            EXPECT_EQ(back.polygons[0]->vertices[0]->tangent.y, check.getFaceTangent().y) << c.what;
            // Rules out that the two checks above agreed on a zero tangent.
            EXPECT_NE(check.getFaceTangent().length(), 0) << c.what;
        }

        // Saving what was read gives the same bytes again.
        ASSERT_TRUE(back.saveToFile(dir.file("again.mesh"))) << c.what;
        // This holds for the fan too: its first save already wrote a face count of 6, the same as
        // the six loaded polygons write.
        EXPECT_EQ(dir.read("again.mesh"), dir.read("m.mesh")) << c.what;
    }
}

TEST(MeshFile, LoadingSetsTheFlagsAppendsAndReplacesTheType) {
    zvtest::TempDir dir;
    Bytes rec;
    // Type 5 is points, so two faces mean two vertices.
    rec.u32(5).u32(2).vertex(1, 2, 3).vertex(4, 5, 6);
    dir.write("p.mesh", rec.s);

    Mesh m(Mesh::MESH_QUADS);
    m.addPolygon(new Polygon());
    // Cleared after addPolygon, so a flag found set further down was set by the load.
    for (bool& flag : m.renderArrayDirty) flag = false;
    ASSERT_TRUE(m.loadMesh(dir.file("p.mesh").c_str()));
    EXPECT_EQ(m.getMeshType(), Mesh::MESH_POINTS);
    EXPECT_EQ(m.getPolygonCount(), 3u); // the old polygon stays first
    EXPECT_EQ(m.polygons[0]->getVertexCount(), 0u);
    EXPECT_EQ(m.polygons[2]->vertices[0]->x, 4);
    for (int i = 0; i < Mesh::RENDER_ARRAY_SLOTS; i++) EXPECT_EQ(m.renderArrayDirty[i], i < 5) << i;
}

TEST(MeshFile, WeightsAreClampedAndNormalisedWithoutDividingByZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Weights are clamped to 0..1 and then divided by their sum. 1.5 and -0.2 become 1 and 0; 0.25
    // twice has the sum 0.5 and gives 0.5 each. For 0 and -4 the sum is 0, and the weights stay 0
    // instead of turning into NaN. A stored NaN counts as 0, which leaves the other weight to
    // become 1.
    struct Case {
        std::vector<std::pair<uint32_t, float>> stored;
        std::vector<double> loaded;
    } cases[] = {
        {{{1, 1.5f}, {2, -0.2f}}, {1, 0}},
        {{{1, 0.25f}, {2, 0.25f}}, {0.5, 0.5}},
        {{{1, 0}, {2, -4}}, {0, 0}},
        {{{1, nan}, {2, 0.5f}}, {0, 1}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        zvtest::TempDir dir;
        Bytes rec;
        rec.u32(5).u32(1).vertex(0, 0, 0, c.stored);
        dir.write("w.mesh", rec.s);
        Mesh m(dir.file("w.mesh").c_str());
        ASSERT_EQ(m.getPolygonCount(), 1u);
        const Vertex* v = m.polygons[0]->vertices[0];
        ASSERT_EQ(v->boneAssignments.size(), c.loaded.size());
        for (size_t i = 0; i < c.loaded.size(); i++) {
            EXPECT_EQ(v->boneAssignments[i]->weight, c.loaded[i]) << i;
            // A pair whose weight fell to 0 is kept with its bone ID, in stored order.
            EXPECT_EQ(v->boneAssignments[i]->boneID, c.stored[i].first);
        }
    }
}

TEST(MeshFile, MalformedRecordsAreRefusedWholeWithOneLogLine) {
    // A valid record with bones, a quad face and a second face: cut at every byte it holds.
    Bytes good;
    // Type 0 is quads, so two faces need eight vertices. 8 + 8 * 52 bytes and three bone pairs of
    // 8 make 448, hence 448 cuts.
    good.u32(0).u32(2);
    good.vertex(0, 0, 0, {{1, 0.5f}, {2, 0.5f}})
        .vertex(1, 0, 0)
        .vertex(1, 1, 0)
        .vertex(0, 1, 0, {{3, 1}});
    good.vertex(0, 0, 1).vertex(1, 0, 1).vertex(1, 1, 1).vertex(0, 1, 1);

    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Stops short of the full size, as the whole record is valid; n = 0 is an empty file.
    for (size_t n = 0; n < good.s.size(); n++)
        cases.push_back({"cut at " + std::to_string(n), good.s.substr(0, n)});
    // A reader that reserved room by this count before checking it would ask for an enormous
    // amount of memory.
    cases.push_back({"billions of faces, header only", Bytes().u32(1).u32(0xFFFFFFFFu).s});
    cases.push_back(
        {"billions of faces, one vertex", Bytes().u32(3).u32(0xFFFFFFFFu).vertex(1, 1, 1).s});
    // 56 is the header plus the vertex's 48 bytes of floats. The cut removes the bone count of 0,
    // and four 0xff bytes take its place with a single pair after them.
    cases.push_back({"billions of bones", Bytes().u32(5).u32(1).vertex(0, 0, 0).s.substr(0, 56) +
                                              std::string("\xff\xff\xff\xff", 4) +
                                              Bytes().u32(1).f32(1).s});
    {
        // The bone count of the last vertex says 2 where 1 pair follows.
        Bytes b;
        b.u32(5).u32(1).vertex(0, 0, 0, {{1, 1}});
        // Offset 8 + 48 is the low byte of the bone count, so this turns 1 into 2.
        b.s[48 + 8] = 2;
        cases.push_back({"one bone pair short", b.s});
    }
    // Data laid out for triangles under a quad type: the second face runs off the end.
    cases.push_back({"triangle data under the quad type", Bytes()
                                                              .u32(0)
                                                              .u32(2)
                                                              .vertex(0, 0, 0)
                                                              .vertex(1, 0, 0)
                                                              .vertex(0, 1, 0)
                                                              .vertex(0, 0, 1)
                                                              .vertex(1, 0, 1)
                                                              .vertex(0, 1, 1)
                                                              .s});
    // Three triangles need nine vertices and four are stored.
    cases.push_back(
        {"quad data under the triangle type, count too high",
         Bytes().u32(1).u32(3).vertex(0, 0, 0).vertex(1, 0, 0).vertex(1, 1, 0).vertex(0, 1, 0).s});

    zvtest::TempDir dir;
    for (const Case& c : cases) {
        dir.write("bad.mesh", c.bytes);
        Mesh m(Mesh::MESH_LINES);
        // The pointer is kept so that the end of the loop can tell this very polygon from an equal
        // replacement.
        Polygon* old = new Polygon();
        old->addVertex(9, 9, 9);
        m.addPolygon(old);
        for (bool& flag : m.renderArrayDirty) flag = false;

        // Descriptor 2 is standard error. The capture has to begin before the load that writes to
        // it.
        zvtest::CapturedFd err(2);
        EXPECT_FALSE(m.loadMesh(dir.file("bad.mesh").c_str())) << c.what;
        std::string log = err.text();
        // Searching back from position 0 can match only at the start, so this asks whether the log
        // begins with the prefix.
        EXPECT_EQ(log.rfind("Error reading mesh file " + dir.file("bad.mesh") + ": ", 0), 0u)
            << c.what << ": " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;

        // Nothing of the record reached the mesh.
        EXPECT_EQ(m.getMeshType(), Mesh::MESH_LINES) << c.what;
        ASSERT_EQ(m.getPolygonCount(), 1u) << c.what;
        EXPECT_EQ(m.polygons[0], old);
        for (bool flag : m.renderArrayDirty) EXPECT_FALSE(flag) << c.what;
    }
}

TEST(MeshFile, RecordsEmbeddedInALargerFile) {
    // As a scene file holds them: the reader starts at the position it is given, counts what
    // is left from there and stops right after its record.
    zvtest::TempDir dir;
    Bytes rec;
    rec.u32(1).u32(1).vertex(0, 0, 0).vertex(1, 0, 0).vertex(0, 1, 0);
    std::string prefix = "HEAD";
    dir.write("scene.bin", prefix + rec.s + "TAIL");

    OSFILE* in = openFile(dir.file("scene.bin"), "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(OSBasics::seek(in, 4, SEEK_SET), 0);
    Mesh m(Mesh::MESH_QUADS);
    EXPECT_TRUE(m.loadFromFile(in));
    // 4 + 8 + 3 * 52 = 168, the first byte of TAIL; a reader that ran on to the end of the file
    // would stand at 172.
    EXPECT_EQ(OSBasics::tell(in), static_cast<long>(4 + rec.s.size()));
    EXPECT_EQ(m.getPolygonCount(), 1u);
    OSBasics::close(in);

    // Written at a position, the record lands there between the other bytes.
    OSFILE* out = openFile(dir.file("out.bin"), "wb");
    ASSERT_NE(out, nullptr);
    OSBasics::write("HEAD", 4, 1, out);
    // The file must be neither rewound nor closed by this call, because TAIL goes out through it
    // next.
    EXPECT_TRUE(m.saveToFile(out));
    OSBasics::write("TAIL", 4, 1, out);
    OSBasics::close(out);
    EXPECT_EQ(dir.read("out.bin"), dir.read("scene.bin"));

    // A record cut short by the end of the file is refused even though bytes precede it.
    dir.write("cut.bin", prefix + rec.s.substr(0, rec.s.size() - 1));
    // With its prefix this file has 167 bytes, more than the 164 of a whole record, so a check
    // against the full length would let it pass. From position 4 there are 163: 155 after the
    // header, where three vertices need at least 156.
    OSFILE* cut = openFile(dir.file("cut.bin"), "rb");
    OSBasics::seek(cut, 4, SEEK_SET);
    Mesh c(Mesh::MESH_QUADS);
    zvtest::CapturedFd err(2);
    EXPECT_FALSE(c.loadFromFile(cut));
    EXPECT_EQ(err.text(),
              "Error reading mesh record: the face count is more than the file holds\n");
    EXPECT_EQ(c.getPolygonCount(), 0u);
    OSBasics::close(cut);
}

TEST(MeshFile, OpenFailuresAndRefusedShapes) {
    zvtest::TempDir dir;
    std::string missing = dir.file("missing.mesh");
    {
        // The capture comes first because the constructor itself tries to open the file and logs
        // the failure.
        zvtest::CapturedFd err(2);
        Mesh m(missing.c_str());
        EXPECT_EQ(err.text(), "Error opening mesh file " + missing);
        EXPECT_EQ(m.getMeshType(), Mesh::MESH_TRIANGLES);
        EXPECT_EQ(m.getPolygonCount(), 0u);
    }
    {
        Mesh m(Mesh::MESH_QUADS);
        m.addPolygon(new Polygon());
        zvtest::CapturedFd err(2);
        EXPECT_FALSE(m.loadMesh(missing.c_str()));
        EXPECT_EQ(err.text(), "Error opening mesh file " + missing);
        // Here there is content to lose: the polygon and the type must outlast the failed open.
        EXPECT_EQ(m.getPolygonCount(), 1u);
        EXPECT_EQ(m.getMeshType(), Mesh::MESH_QUADS);
    }
    {
        std::string noFolder = dir.file("no/such/folder.mesh");
        std::unique_ptr<Mesh> m = sampleMesh(Mesh::MESH_TRIANGLES, 1, 3, false);
        zvtest::CapturedFd err(2);
        EXPECT_FALSE(m->saveToFile(noFolder.c_str()));
        EXPECT_EQ(err.text(), "Error opening mesh file for saving: " + noFolder);
    }
    {
        // A triangle mesh holding a quad cannot be stored: refused before the file opens.
        dir.write("keep.mesh", "old bytes");
        std::unique_ptr<Mesh> m = sampleMesh(Mesh::MESH_TRIANGLES, 2, 3, false);
        // Faces are numbered from 0, so this gives face 1 of the message its fourth vertex.
        m->polygons[1]->addVertex(5, 5, 5);
        zvtest::CapturedFd err(2);
        EXPECT_FALSE(m->saveToFile(dir.file("keep.mesh").c_str()));
        EXPECT_EQ(err.text(),
                  "Error saving mesh: face 1 has 4 vertices, a mesh of type 1 stores 3\n");
        // Opening the file for writing would already have emptied it.
        EXPECT_EQ(dir.read("keep.mesh"), "old bytes");
    }
    {
        zvtest::CapturedFd err(2);
        Mesh m(Mesh::MESH_QUADS);
        EXPECT_FALSE(m.loadFromFile(nullptr));
        // The cast selects the overload for an open file over the one that takes a path.
        EXPECT_FALSE(m.saveToFile(static_cast<OSFILE*>(nullptr)));
        EXPECT_EQ(err.text(), "Error reading mesh record: no file\nError writing mesh record\n");
    }
}

namespace {

// An open file over a pipe already holding `bytes`: it cannot tell its length or seek.
OSFILE* pipeFile(const std::string& bytes) {
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    // Nothing is reading yet, so the bytes must fit in the pipe's own buffer or this write would
    // block. The records used here have at most 164.
    if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return nullptr;
    // With the writing end closed, the reader meets the end of the data after the last byte; left
    // open, a read past it would wait for ever.
    close(fds[1]);
    OSFILE* f = new OSFILE();
    f->fileType = 0;
    f->diskFile = fdopen(fds[0], "rb");
    return f;
}

} // namespace

TEST(MeshFile, StreamsWithoutALengthAreBoundedByTheirReads) {
    // With no length to compare a count against, the reader learns that it is too high when a read
    // comes up short. Both bad records claim 0xFFFFFFFF items and supply one.
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"good", Bytes().u32(1).u32(1).vertex(0, 0, 0).vertex(1, 0, 0).vertex(0, 1, 0).s, true},
        {"billions of faces", Bytes().u32(1).u32(0xFFFFFFFFu).vertex(0, 0, 0).s, false},
        {"billions of bones",
         Bytes().u32(5).u32(1).vertex(0, 0, 0).s.substr(0, 56) +
             std::string("\xff\xff\xff\xff", 4) + Bytes().u32(1).f32(1).s,
         false},
    };
    for (const Case& c : cases) {
        OSFILE* f = pipeFile(c.bytes);
        ASSERT_NE(f, nullptr);
        // If the stream could tell its position, a length check might catch the bad counts and the
        // case under test would not be reached.
        ASSERT_EQ(OSBasics::tell(f), -1) << "a pipe should not tell its position";
        Mesh m(Mesh::MESH_QUADS);
        zvtest::CapturedFd err(2);
        EXPECT_EQ(m.loadFromFile(f), c.ok) << c.what;
        // A refused stream must log something and a good one must stay silent.
        EXPECT_EQ(err.text().empty(), c.ok) << c.what;
        EXPECT_EQ(m.getPolygonCount(), c.ok ? 1u : 0u) << c.what;
        OSBasics::close(f);
    }
}

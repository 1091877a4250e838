// The stage's reed: the mesh, skeleton and animation files the build wrote from
// content/models/reed.txt, read back through the engine's own readers (the skeleton and
// animation files have no writer in the engine, so this is where their bytes are held to
// the reader); skinned by its skeleton, the reed stands as it was built and bends as its
// animation turns the bones; and the faults in a description that stop the build.
#include "modeltext.h"

#include "foundation/ZvBezierCurve.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvBoneTrack.h"
#include "scenes/ZvSceneMesh.h"
#include "scenes/ZvSkeleton.h"

#include "Support/FrameDriver.h"
#include "Support/LogCapture.h"
#include "Support/MathSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>

using namespace Zivuvuri;

namespace {

const std::string Built = ZV_REED; // the files without their extensions

class ReedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can rely on a parsed
        // `model`.
        std::string error;
        ASSERT_TRUE(modeltext::parse(zvtest::fileBytes(ZV_REED_TEXT), "reed.txt", &model, &error))
            << error;
        logged.take(); // the hub's start-up lines
    }
    // The engine's turn about a model axis, as the description means it.
    static Matrix4 turn(int axis, double degrees) {
        // The comparisons become the parts of the axis: axis 2 gives (0, 0, 1), which is z.
        return zvtest::axisAngle(axis == 0, axis == 1, axis == 2, degrees).createMatrix();
    }

    // Members are constructed in the order of their declaration, so the capture already runs while
    // `clock` is constructed, and SetUp can take those lines away before a test looks for errors.
    zvtest::LogCapture logged;
    zvtest::FrameDriver clock;
    modeltext::Model model;
};

TEST_F(ReedFiles, TheBuiltFilesLoadBackAsTheDescriptionSays) {
    Mesh mesh(Mesh::MESH_QUADS);
    ASSERT_TRUE(mesh.loadMesh(String(Built + ".mesh")));
    // This mesh is built in memory from the same description, so comparing it with the loaded one
    // shows what writing and reading did to the places and normals.
    const std::unique_ptr<Mesh> made = modeltext::mesh(model);
    EXPECT_EQ(mesh.getMeshType(), Mesh::MESH_QUADS);
    // Each pair of neighbouring rings is joined by one band of quads, one a side: 4 rings of 8
    // sides make 3 * 8 = 24 faces.
    ASSERT_EQ(mesh.getPolygonCount(), unsigned((model.rings.size() - 1) * model.sides));
    ASSERT_EQ(made->getPolygonCount(), mesh.getPolygonCount());
    for (unsigned p = 0; p < mesh.getPolygonCount(); ++p) {
        Polygon* read = mesh.getPolygon(p);
        Polygon* wrote = made->getPolygon(p);
        ASSERT_EQ(read->getVertexCount(), 4u);
        // Faces run band by band from the bottom, so p / sides is the band's lower ring. Corners 0
        // and 1 lie on that ring, corners 2 and 3 on the next: with 8 sides, corner 2 of face 19
        // belongs to ring 19 / 8 + 1 = 3.
        for (unsigned v = 0; v < 4; ++v) {
            Vertex* a = read->getVertex(v);
            Vertex* b = wrote->getVertex(v);
            EXPECT_TRUE(zvtest::vecNear(*a, *b, 1e-5)) << "face " << p << " corner " << v;
            EXPECT_TRUE(zvtest::vecNear(a->normal, b->normal, 1e-5))
                << "face " << p << " corner " << v;
            EXPECT_NEAR(a->normal.length(), 1, 1e-5);
            // The weights of the vertex's ring, made to add up to 1 by the reader.
            const modeltext::Ring& ring = model.rings[p / model.sides + (v >= 2 ? 1 : 0)];
            // A description's weights need only be above 0, so they are divided by their sum
            // before comparing: 1 and 3 become 0.25 and 0.75.
            double total = 0;
            for (const auto& w : ring.weights) total += w.second;
            // The count has to match before the loop uses one index for both lists, whose order
            // must be the same as well.
            ASSERT_EQ(a->getNumBoneAssignments(), int(ring.weights.size()));
            for (int i = 0; i < a->getNumBoneAssignments(); ++i) {
                EXPECT_EQ(a->getBoneAssignment(i)->boneID, unsigned(ring.weights[i].first));
                EXPECT_NEAR(a->getBoneAssignment(i)->weight, ring.weights[i].second / total, 1e-6);
            }
        }
    }

    Skeleton skeleton(String(Built + ".skeleton"));
    ASSERT_EQ(skeleton.getNumBones(), int(model.bones.size()));
    for (int i = 0; i < skeleton.getNumBones(); ++i) {
        const modeltext::Bone& bone = model.bones[i];
        EXPECT_EQ(std::string(skeleton.getBone(i)->getName().c_str()), bone.name);
        // A negative parent marks a root, which has no parent bone. Others are compared by
        // pointer, so the parent must be this skeleton's own bone object.
        EXPECT_EQ(skeleton.getBone(i)->getParentBone(),
                  bone.parent < 0 ? nullptr : skeleton.getBone(bone.parent));
    }
    skeleton.addAnimation("sway", String(Built + ".anim"));
    SkeletonAnimation* sway = skeleton.getAnimation("sway");
    ASSERT_NE(sway, nullptr);
    EXPECT_FLOAT_EQ(float(sway->getDuration()), float(model.seconds));
    ASSERT_EQ(sway->getNumBoneTracks(), unsigned(model.turns.size()));
    for (unsigned t = 0; t < model.turns.size(); ++t) {
        const modeltext::Turn& turn = model.turns[t];
        BoneTrack* track = sway->getBoneTrack(t);
        // Tracks keep the order of the turn lines, and each must point at the bone object of the
        // skeleton the animation was added to.
        EXPECT_EQ(track->getBone(), skeleton.getBone(turn.bone));
        for (size_t k = 0; k < turn.degrees.size(); ++k) {
            const Quaternion q =
                zvtest::axisAngle(turn.axis == 0, turn.axis == 1, turn.axis == 2, turn.degrees[k]);
            // The order is that of the track's curves from QuatW on, so `part` indexes both. A
            // turn of 90 degrees about z should give about 0.707 in w and z, and 0 in x and y.
            const double parts[4] = {q.w, q.x, q.y, q.z};
            for (int part = 0; part < 4; ++part) {
                BezierCurve* curve = track->getCurve(BoneTrack::QuatW + part);
                ASSERT_NE(curve, nullptr);
                // Each curve has one control point a key, whose p2 holds the time in x and the
                // quaternion part in y.
                ASSERT_EQ(curve->getNumControlPoints(), unsigned(turn.degrees.size()));
                EXPECT_NEAR(curve->getControlPoint(unsigned(k))->p2.y, parts[part], 1e-6)
                    << "key " << k;
                // Keys are spread evenly from 0 to the end: 5 keys over 2 s fall at 0, 0.5, 1, 1.5
                // and 2 s. The parser demands at least 2 keys, so the divisor is never 0.
                EXPECT_NEAR(curve->getControlPoint(unsigned(k))->p2.x,
                            model.seconds * double(k) / double(turn.degrees.size() - 1), 1e-6);
            }
        }
    }
    // Only what was logged since SetUp is searched here.
    EXPECT_EQ(logged.take().find("Error"), std::string::npos);
}

TEST_F(ReedFiles, SkinnedByItsSkeletonTheReedStandsAsBuiltAndBendsAsItsBonesTurn) {
    SceneMesh reed{String(Built + ".mesh")};
    reed.loadSkeleton(String(Built + ".skeleton"));
    Skeleton* skeleton = reed.getSkeleton();
    ASSERT_NE(skeleton, nullptr);
    Mesh* mesh = reed.getMesh();
    auto eachVertex = [&](const std::function<void(Vertex*)>& f) {
        for (unsigned p = 0; p < mesh->getPolygonCount(); ++p)
            for (unsigned v = 0; v < mesh->getPolygon(p)->getVertexCount(); ++v)
                f(mesh->getPolygon(p)->getVertex(v));
    };
    // At the base pose every bone's rest transform undoes its place: each vertex stays put.
    reed.renderMeshLocally();
    // The vertex itself holds the skinned place, while restPosition holds the place it was built
    // at.
    eachVertex([&](Vertex* v) { EXPECT_TRUE(zvtest::vecNear(*v, v->restPosition, 1e-5)); });

    // Two keys into the sway (a quarter of it), each bone is turned by its second key: the
    // reed's point, on the top bone alone, is where those turns take the top of the column.
    skeleton->addAnimation("sway", String(Built + ".anim"));
    skeleton->playAnimation("sway");
    clock.frame();
    // The key count of the first turn stands for all of them: the other turns must have as many
    // keys, or their key 2 would fall at another time.
    const size_t key = 2, keys = model.turns[0].degrees.size();
    // With 9 keys over 4 s, key 2 is reached after 1000 * 4 * 2 / 8 = 1000 ms.
    clock.frameAfter(unsigned(std::lround(1000 * model.seconds * key / (keys - 1))));
    clock.frameAfter(2); // a tween step writes the value of the time reached before it
    // The order matters: the clock moves the time on, Update follows it, and only then are the
    // vertices skinned again, so that they show the turned bones.
    skeleton->Update();
    reed.renderMeshLocally();

    const modeltext::Ring& top = model.rings.back();
    // With radius 0 the top ring is a single point on the column's axis, and with one weight it
    // follows one chain of bones, so no blending enters the expected place.
    ASSERT_EQ(top.radius, 0);
    ASSERT_EQ(top.weights.size(), 1u);
    Vector3 expected(0, top.height, 0);
    // A bone's place is given relative to its parent, so the sum up to the root is its place in
    // the model. Bones at heights 0, 1 and 1 put the third at 2, and a point at height 3 then
    // starts 1 above it.
    double placeOfBone[3] = {0, 0, 0};
    for (int b = top.weights[0].first; b >= 0; b = model.bones[b].parent)
        for (int i = 0; i < 3; ++i) placeOfBone[i] += model.bones[b].at[i];
    expected = expected - Vector3(placeOfBone[0], placeOfBone[1], placeOfBone[2]);
    // From the top bone down to the root, each step turns the point about the bone and then adds
    // the bone's place, which leaves it relative to the parent. For a bone at (0, 1, 0), a point
    // at (0, 1, 0) turned by 180 degrees about z becomes (0, -1, 0) and ends at (0, 0, 0).
    for (int b = top.weights[0].first; b >= 0; b = model.bones[b].parent) {
        // A bone without a turn line keeps 0 degrees, for which the axis makes no difference. The
        // parser refuses a second turn of the same bone, so at most one line matches.
        double degrees = 0;
        int axis = 2;
        for (const modeltext::Turn& t : model.turns)
            if (t.bone == b) degrees = t.degrees[key], axis = t.axis;
        const modeltext::Bone& bone = model.bones[b];
        expected = turn(axis, degrees) * expected + Vector3(bone.at[0], bone.at[1], bone.at[2]);
    }
    // An upright reed would have x = 0, and then the comparison below could hold without any bone
    // turning.
    ASSERT_GT(std::fabs(expected.x), 1.0); // it bends
    // The last face belongs to the top band, and its corner 2 lies on the upper ring, which is the
    // point.
    const Vertex* point = mesh->getPolygon(mesh->getPolygonCount() - 1)->getVertex(2);
    EXPECT_TRUE(zvtest::vecNear(*point, expected, 0.02));
}

TEST(ReedDescription, FaultsNameTheirLine) {
    const std::string good =
        "bone a - 0 0 0\nbone b a 0 1 0\nring 0 1 a 1\nring 1 0.5 a 1 b 1\nring 2 0 b 1\n"
        "animation 2\nturn b z 0 10 0\n";
    struct Row {
        std::string text;
        // What is lacking as a whole is reported at the last line, in the order bone, rings,
        // animation: "animation 1" alone has neither bone nor rings, and the error is "no bone".
        const char* error; // empty: the description is read
    } rows[] = {
        {good, ""},
        {"; a comment\r\n\r\nsides 3\n" + good, ""},
        {"sides 2\n" + good, "t.txt:1: a column has 3 to 64 sides"},
        {"sides 65\n" + good, "t.txt:1: a column has 3 to 64 sides"},
        {"sides 8.5\n" + good, "t.txt:1: a column has 3 to 64 sides"},
        {good + "sides 8\n", "t.txt:8: the sides come before the rings"},
        {"bone a - 0 0\n" + good, "t.txt:1: bone takes a name, a parent (or -) and three numbers"},
        {"bone a - 0 0 x\n", "t.txt:1: bone takes a name, a parent (or -) and three numbers"},
        {good + "bone a - 0 0 0\n", "t.txt:8: bone \"a\" again"},
        {"bone b a 0 1 0\n" + good, "t.txt:1: the parent \"a\" is no earlier bone"},
        {"bone a - 0 0 0\nring 0 1 a\n",
         "t.txt:2: ring takes a height, a radius and pairs of a bone and a weight"},
        {"bone a - 0 0 0\nring 0 1 a 1 a\n",
         "t.txt:2: ring takes a height, a radius and pairs of a bone and a weight"},
        {"bone a - 0 0 0\nring 0 x a 1\n", "t.txt:2: a ring's height and radius are numbers"},
        {"bone a - 0 0 0\nring 1 1 a 1\nring 1 1 a 1\n",
         "t.txt:3: each ring is higher than the one below it"},
        {"bone a - 0 0 0\nring 0 -1 a 1\n", "t.txt:2: a ring's radius cannot be negative"},
        {"bone a - 0 0 0\nring 0 1 c 1\n", "t.txt:2: \"c\" is no bone named before"},
        {"bone a - 0 0 0\nring 0 1 a 0\n", "t.txt:2: a weight is a number above 0"},
        {"animation 0\n", "t.txt:1: an animation lasts more than 0 s"},
        {"animation 1\nanimation 1\n", "t.txt:2: one animation a model"},
        {"bone a - 0 0 0\nturn a z 0 1\n", "t.txt:2: turns come after the animation line"},
        {good + "turn b z 0 1\n", "t.txt:8: bone \"b\" is turned already"},
        {good + "turn c z 0 1\n", "t.txt:8: \"c\" is no bone named before"},
        {good + "turn a w 0 1\n", "t.txt:8: an axis is x, y or z, not \"w\""},
        {good + "turn a z 0\n", "t.txt:8: turn takes a bone, an axis and at least 2 keys"},
        {good + "turn a z 0 inf\n", "t.txt:8: a turn's keys are numbers of degrees"},
        {good + "bend a 1\n",
         "t.txt:8: neither sides, a bone, a ring, the animation nor a turn: \"bend a 1\""},
        {"ring 0 1 a 1\n", "t.txt:1: \"a\" is no bone named before"},
        {"animation 1\n", "t.txt:1: no bone"},
        {"bone a - 0 0 0\nring 0 1 a 1\nanimation 1\n", "t.txt:3: a column needs 2 rings at least"},
        {"bone a - 0 0 0\nring 0 1 a 1\nring 1 0 a 1\n", "t.txt:3: no animation"},
    };
    for (const Row& r : rows) {
        // Each case gets its own model and error, so nothing is left over from the one before.
        modeltext::Model model;
        std::string error;
        const bool ok = modeltext::parse(r.text, "t.txt", &model, &error);
        EXPECT_EQ(ok, std::string(r.error).empty()) << r.text;
        // After a success the error text is not looked at; an empty string is compared instead.
        EXPECT_EQ(ok ? "" : error, r.error) << r.text;
    }
}

TEST(ReedDescription, TheToolStopsOnABadDescriptionAndWritesNothing) {
    zvtest::TempDir dir;
    // A second ring and an animation are both lacking here, and the rings are reported first.
    dir.write("bad.txt", "bone a - 0 0 0\nring 0 1 a 1\n");
    // The tool takes one output path without an extension.
    const std::string command = std::string("'") + ZV_MODEL_TOOL + "' '" + dir.file("bad.txt") +
                                "' '" + dir.file("out") + "' 2> '" + dir.file("err.txt") +
                                "' > /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(dir.read("err.txt"), dir.file("bad.txt") + ":2: a column needs 2 rings at least\n");
    // None of the three files may exist, since the fault is found in the description they would
    // all come from.
    for (const char* ending : {".mesh", ".skeleton", ".anim"})
        EXPECT_FALSE(std::ifstream(dir.file(std::string("out") + ending)).good()) << ending;
}

} // namespace

#include "render/ZvRenderer.h"

#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"

#include "Support/MathSupport.h"
#include "Support/NullRenderer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Zivuvuri::Color;
using Zivuvuri::LightInfo;
using Zivuvuri::Matrix4;
using Zivuvuri::Mesh;
using Zivuvuri::Polygon;
using Zivuvuri::RenderDataArray;
using Zivuvuri::Renderer;
using Zivuvuri::Vector3;
using zvtest::NullRenderer;

namespace {

// A light of the given type and importance at a position; everything else default.
void addLightAt(Renderer& r, int importance, int type, Vector3 pos, Matrix4* tm = nullptr) {
    // The numbers 1 to 6 and the colour parts all differ within their groups, so two arguments
    // stored in each other's fields would be noticed.
    r.addLight(importance, pos, Vector3(0, 0, -1), type, Color(1.0, 0.5, 0.25, 0.125),
               Color(0.1, 0.2, 0.3, 0.4), 1, 2, 3, 4, 5, 6, true, tm, nullptr);
}

} // namespace

TEST(Renderer, DefaultsOfTheSharedState) {
    NullRenderer r;
    EXPECT_EQ(r.ambientColor.r, 0);
    EXPECT_EQ(r.ambientColor.a, 1);
    // The clear grey is the float 0.2 widened, not the double 0.2.
    EXPECT_EQ(r.clearColor.r, static_cast<double>(0.2f));
    EXPECT_EQ(r.clearColor.g, static_cast<double>(0.2f));
    EXPECT_EQ(r.clearColor.b, static_cast<double>(0.2f));
    EXPECT_EQ(r.clearColor.a, 0);
    EXPECT_EQ(r.exposureLevel, 1);
    EXPECT_EQ(r.fov, 45);
    EXPECT_EQ(r.textureFilteringMode, Renderer::TEX_FILTERING_LINEAR);
    EXPECT_EQ(r.getRenderMode(), Renderer::RENDER_MODE_NORMAL);
    EXPECT_TRUE(r.shadersEnabled);
    EXPECT_FALSE(r.orthoMode);
    EXPECT_EQ(r.getNumLights() + r.getNumAreaLights() + r.getNumSpotLights(), 0);
    EXPECT_EQ(r.currentTexture, nullptr);
    EXPECT_EQ(r.currentShaderModule, nullptr);
}

TEST(Renderer, ValueCodesMatchTheInterface) {
    // The codes are compared with literal numbers, so renumbering or reordering the constants
    // fails here even if the renderer itself still agrees with them.
    EXPECT_EQ(Renderer::BLENDING_ALPHA, 0);
    EXPECT_EQ(Renderer::BLENDING_ADDITIVE, 1);
    EXPECT_EQ(Renderer::BLENDING_SATURATE, 2);
    EXPECT_EQ(Renderer::DEPTH_FUNCTION_GREATER, 0);
    EXPECT_EQ(Renderer::DEPTH_FUNCTION_LEQUAL, 1);
    EXPECT_EQ(Renderer::FOG_LINEAR, 0);
    EXPECT_EQ(Renderer::FOG_EXP, 1);
    EXPECT_EQ(Renderer::FOG_EXP2, 2);
    EXPECT_EQ(Renderer::AREA_LIGHT, 0);
    EXPECT_EQ(Renderer::SPOT_LIGHT, 1);
    EXPECT_EQ(Renderer::TEX_FILTERING_NEAREST, 0);
    EXPECT_EQ(Renderer::RENDER_MODE_WIREFRAME, 1);
    // Indexed by array type, from 0 to 6. Types 5 and 6 give 0, and so does the negative type
    // below, so 0 has to be handled by whoever multiplies by this size.
    const int sizes[] = {3, 4, 3, 2, 3, 0, 0};
    for (int t = 0; t < 7; t++) EXPECT_EQ(RenderDataArray::sizeForType(t), sizes[t]) << t;
    EXPECT_EQ(RenderDataArray::sizeForType(-1), 0);
}

TEST(Renderer, ColoursFovAndViewport) {
    NullRenderer r;
    // The alpha of 0.5 does not come through: clearColor ends with an alpha of 1, and
    // windowClearColor keeps its alpha of 0.
    r.setClearColor(Color(1.0, 0.0, 0.0, 0.5)); // the Color form goes through the virtual one
    EXPECT_EQ(r.clearColor.r, 1);
    EXPECT_EQ(r.clearColor.a, 1);
    EXPECT_EQ(r.windowClearColor.a, 0);
    r.setAmbientColor(0.1, 0.2, 0.3);
    EXPECT_EQ(r.ambientColor.r, 0.1);
    EXPECT_EQ(r.ambientColor.g, 0.2);
    EXPECT_EQ(r.ambientColor.b, 0.3);
    EXPECT_EQ(r.ambientColor.a, 1);

    // Each of the three setters resets the viewport once. The combined setter counts as one reset,
    // not two, so the total at the end is 3.
    r.setFOV(60);
    EXPECT_EQ(r.fov, 60);
    EXPECT_EQ(r.resetViewportCalls, 1);
    r.setViewportSize(320, 200);
    EXPECT_EQ(r.getViewportWidth(), 320);
    EXPECT_EQ(r.getViewportHeight(), 200);
    r.setViewportSizeAndFOV(64, 32, 30);
    EXPECT_EQ(r.getViewportWidth(), 64);
    EXPECT_EQ(r.fov, 30);
    EXPECT_EQ(r.resetViewportCalls, 3);
}

TEST(Renderer, LightListsAndCounts) {
    NullRenderer r;
    Matrix4 shadow;
    // The translation puts 7 into m[12], the element read back further down to tell a copy from a
    // reference.
    shadow.setPosition(7, 8, 9);
    addLightAt(r, 2, Renderer::AREA_LIGHT, Vector3(1, 2, 3));
    addLightAt(r, 0, Renderer::SPOT_LIGHT, Vector3(4, 5, 6), &shadow);
    addLightAt(r, 0, 2, Vector3(0, 0, 0)); // an unknown type is listed in `lights` only

    EXPECT_EQ(r.getNumLights(), 3);
    EXPECT_EQ(r.getNumAreaLights(), 1);
    EXPECT_EQ(r.getNumSpotLights(), 1);
    ASSERT_EQ(r.lights.size(), 3u);
    ASSERT_EQ(r.areaLights.size(), 1u);
    ASSERT_EQ(r.spotLights.size(), 1u);
    // The general list keeps lights in the order of the calls, so the unknown type is its third
    // entry.
    EXPECT_EQ(r.lights[2].type, 2);

    // The record takes every argument into its own field; colour drops its alpha.
    const LightInfo& a = r.areaLights[0];
    EXPECT_EQ(a.lightImportance, 2);
    EXPECT_TRUE(zvtest::vecNear(a.position, Vector3(1, 2, 3), 0));
    EXPECT_TRUE(zvtest::vecNear(a.dir, Vector3(0, 0, -1), 0));
    EXPECT_TRUE(zvtest::vecNear(a.color, Vector3(1, 0.5, 0.25), 0));
    EXPECT_EQ(a.specularColor.a, 0.4);
    EXPECT_EQ(a.constantAttenuation, 1);
    EXPECT_EQ(a.linearAttenuation, 2);
    EXPECT_EQ(a.quadraticAttenuation, 3);
    EXPECT_EQ(a.intensity, 4);
    EXPECT_EQ(a.spotlightCutoff, 5);
    EXPECT_EQ(a.spotlightExponent, 6);
    EXPECT_TRUE(a.shadowsEnabled);
    // A null texture matrix is stored as the identity; a given one is copied.
    EXPECT_EQ(a.textureMatrix.m[12], 0);
    EXPECT_EQ(a.textureMatrix.m[0], 1);
    // Changed after the light was added: the stored matrix must still hold 7, so a caller may
    // reuse or destroy its own matrix afterwards.
    shadow.setPosition(0, 0, 0);
    EXPECT_EQ(r.spotLights[0].textureMatrix.m[12], 7);

    // Counts and lists are checked separately, because a count left behind by an emptied list
    // would send a loop past its end.
    r.clearLights();
    EXPECT_EQ(r.getNumLights(), 0);
    EXPECT_EQ(r.getNumAreaLights(), 0);
    EXPECT_EQ(r.getNumSpotLights(), 0);
    EXPECT_TRUE(r.lights.empty());
    EXPECT_TRUE(r.areaLights.empty());
    EXPECT_TRUE(r.spotLights.empty());
}

TEST(Renderer, SortPutsImportanceFirstThenEyeSpaceDistance) {
    NullRenderer r;
    // The camera sits at (0, 0, 10): world positions reach eye space through its inverse.
    Matrix4 camera;
    camera.setPosition(0, 0, 10);
    r.setCameraMatrix(camera);
    // The drawn object's origin lies at eye (0, 0, -10), the world origin.
    r.modelview.setPosition(0, 0, -10);

    // Distances alone would put this light first, at 1 against 50 for the next one. The higher
    // importance has to win over that.
    addLightAt(r, 0, Renderer::AREA_LIGHT, Vector3(0, 0, 1));  // near, unimportant
    addLightAt(r, 1, Renderer::AREA_LIGHT, Vector3(0, 50, 0)); // far, important
    addLightAt(r, 0, Renderer::SPOT_LIGHT, Vector3(5, 0, 0));  // distance 5
    addLightAt(r, 0, Renderer::SPOT_LIGHT, Vector3(0, 3, 0));  // distance 3
    // In eye space this light is at (0,0,-14) and the object at (0,0,-10), so they are 4 apart.
    // The spot lights are added as 5, 3, 4 and must come out as 3, 4, 5.
    addLightAt(r, 0, Renderer::SPOT_LIGHT, Vector3(0, 0, -4)); // distance 4
    r.sortLights();

    EXPECT_EQ(r.areaLights[0].lightImportance, 1);
    EXPECT_EQ(r.areaLights[1].lightImportance, 0);
    EXPECT_TRUE(zvtest::vecNear(r.spotLights[0].position, Vector3(0, 3, 0), 0));
    EXPECT_TRUE(zvtest::vecNear(r.spotLights[1].position, Vector3(0, 0, -4), 0));
    EXPECT_TRUE(zvtest::vecNear(r.spotLights[2].position, Vector3(5, 0, 0), 0));
    EXPECT_TRUE(zvtest::vecNear(r.sorter.objectPosition, Vector3(0, 0, -10), 0));
    // The view matrix is the inverse of the camera matrix, so the camera's z of +10 appears here
    // as -10.
    EXPECT_EQ(r.sorter.viewMatrix.m[14], -10);
    // `lights` keeps call order and the counts stay.
    EXPECT_EQ(r.lights[0].position.z, 1);
    EXPECT_EQ(r.getNumSpotLights(), 3);
}

TEST(Renderer, SortStaysOrderedWithNonFiniteDistances) {
    // NaN distances sort as infinitely far, so the comparison stays a strict weak order.
    NullRenderer r;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every third light has a NaN position, and the rest are added with falling y from 39 to 2,
    // against the wanted order. Importance alternates, so both groups contain NaN lights.
    for (int i = 0; i < 40; i++) {
        Vector3 p = i % 3 == 0 ? Vector3(nan, 0, 0) : Vector3(0, 40 - i, 0);
        addLightAt(r, i % 2, Renderer::SPOT_LIGHT, p);
    }
    r.sortLights();
    ASSERT_EQ(r.spotLights.size(), 40u);
    // The sorter is copied with the matrices that sortLights gave it, so the check uses the same
    // distances as the sort.
    Zivuvuri::LightSorter cmp = r.sorter;
    // Asks for each neighbouring pair whether the later light should come before the earlier one.
    // Equal lights, such as two NaN ones of the same importance, pass because neither comes before
    // the other.
    for (size_t i = 1; i < r.spotLights.size(); i++)
        EXPECT_FALSE(cmp(r.spotLights[i], r.spotLights[i - 1])) << i;
    EXPECT_EQ(r.spotLights.front().lightImportance, 1);
    // The last place goes to a light of importance 0 at NaN distance, since NaN counts as farthest
    // within its group.
    EXPECT_TRUE(std::isnan(r.spotLights.back().position.x));

    // A singular camera matrix makes every distance NaN: still no crash and a full list.
    Matrix4 flat;
    flat.m[0] = flat.m[5] = flat.m[10] = 0;
    r.setCameraMatrix(flat);
    // No order is checked after this call, only that no light is lost.
    r.sortLights();
    EXPECT_EQ(r.spotLights.size(), 40u);
}

// A triangle is hit from one side only. In the first row (0,1,0) x (1,0,0) is (0,0,-1), which
// points along the ray, and the ray hits. Swapping b and c turns it to (0,0,1), against the ray,
// and the same ray misses. The degenerate row has a zero cross product and therefore no plane to
// meet.
TEST(Renderer, RayTriangleTable) {
    NullRenderer r;
    const Vector3 down(0, 0, -1);
    struct Case {
        const char* what;
        Vector3 origin, dir, a, b, c;
        bool hit;
        // Used only when a hit is expected. For the rows just outside the triangle it is the true
        // point on the plane, such as y = 1.0005, not one pulled back to the edge.
        Vector3 point;
    } cases[] = {
        {"clockwise from the origin",
         {0.25, 0.25, 1},
         down,
         {0, 0, 0},
         {0, 1, 0},
         {1, 0, 0},
         true,
         {0.25, 0.25, 0}},
        {"facing the origin", {0.25, 0.25, 1}, down, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false, {}},
        {"parallel ray", {0.25, 0.25, 1}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, {}},
        {"triangle behind", {0.25, 0.25, -1}, down, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, {}},
        {"degenerate", {0.25, 0.25, 1}, down, {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, false, {}},
        // u runs along b - a (+y), v along c - a (+x): 0.0005 outside the triangle is within
        // the tolerance, 0.002 is not.
        {"u = 1.0005", {0, 1.0005, 1}, down, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, {0, 1.0005, 0}},
        {"u = 1.002", {0, 1.002, 1}, down, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, {}},
        {"v = -0.0005",
         {-0.0005, 0.5, 1},
         down,
         {0, 0, 0},
         {0, 1, 0},
         {1, 0, 0},
         true,
         {-0.0005, 0.5, 0}},
        {"v = -0.002", {-0.002, 0.5, 1}, down, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, {}},
        {"u + v = 1.0008",
         {0.5004, 0.5004, 1},
         down,
         {0, 0, 0},
         {0, 1, 0},
         {1, 0, 0},
         true,
         {0.5004, 0.5004, 0}},
        {"u + v = 1.003", {0.5015, 0.5015, 1}, down, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, {}},
        {"NaN origin", {std::nan(""), 0, 1}, down, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        // Filled with a value that no row produces, because a miss must leave the output argument
        // untouched.
        Vector3 hit(-7, -7, -7);
        EXPECT_EQ(r.rayTriangleIntersect(c.origin, c.dir, c.a, c.b, c.c, &hit), c.hit) << c.what;
        if (c.hit) EXPECT_TRUE(zvtest::vecNear(hit, c.point, 1e-12)) << c.what;
        else EXPECT_TRUE(zvtest::vecNear(hit, Vector3(-7, -7, -7), 0)) << c.what;
    }
}

TEST(Renderer, BillboardsAndCameraPosition) {
    NullRenderer r;
    // The rotation fills off-diagonal elements, so the billboard call has something to remove.
    Matrix4 m = zvtest::axisAngle(0, 1, 0, 30).createMatrix();
    m.setPosition(4, 5, 6);
    // Marks an element outside the rotation part, to show that the billboard call does not reset
    // the whole matrix.
    m.m[3] = 0.5;
    r.modelview = m;
    r.billboardMatrix();
    // Elements 0, 5 and 10 are the diagonal of the 4x4 matrix and the ones divisible by 5. Index 3
    // holds the marker and is checked on its own below; the translation starts at 12 and is read
    // through getPosition.
    for (int i = 0; i < 12; i++) {
        if (i == 3) continue;
        EXPECT_EQ(r.modelview.m[i], (i % 5 == 0) ? 1 : 0) << i;
    }
    EXPECT_EQ(r.modelview.m[3], 0.5);
    EXPECT_TRUE(zvtest::vecNear(r.modelview.getPosition(), Vector3(4, 5, 6), 0));

    // The call above has replaced the rotation, so the rotated matrix is put back first. The scale
    // then becomes the diagonal itself instead of being multiplied into the old rotation.
    r.modelview = m;
    r.billboardMatrixWithScale(Vector3(2, 3, 4));
    EXPECT_EQ(r.modelview.m[0], 2);
    EXPECT_EQ(r.modelview.m[5], 3);
    EXPECT_EQ(r.modelview.m[10], 4);
    EXPECT_EQ(r.modelview.m[1], 0);
    EXPECT_EQ(r.modelview.m[8], 0);
    EXPECT_TRUE(zvtest::vecNear(r.modelview.getPosition(), Vector3(4, 5, 6), 0));

    // Starting from the identity makes the resulting translation exactly the negated camera
    // position.
    r.modelview.identity();
    r.setCameraPosition(Vector3(1, 2, 3));
    EXPECT_TRUE(zvtest::vecNear(r.cameraPosition, Vector3(1, 2, 3), 0));
    EXPECT_TRUE(zvtest::vecNear(r.modelview.getPosition(), Vector3(-1, -2, -3), 0));
}

TEST(Renderer, PushDataArrayBuildsOnceAndRebuildsWhenDirty) {
    NullRenderer r;
    Mesh mesh(Mesh::MESH_TRIANGLES);
    Polygon* p = new Polygon();
    p->addVertex(1, 2, 3);
    p->addVertex(4, 5, 6);
    p->addVertex(7, 8, 9);
    mesh.addPolygon(p);

    // Dirty after addPolygon: built, flag cleared, pushed.
    r.pushDataArrayForMesh(&mesh, RenderDataArray::VERTEX_DATA_ARRAY);
    ASSERT_EQ(r.createArrayCalls, 1);
    RenderDataArray* first = mesh.renderArrays[0];
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(mesh.renderArrayDirty[0]);
    EXPECT_EQ(first->count, 3);
    // Three vertices of three floats each are laid out one after another, so index 8 is the z of
    // the third vertex.
    EXPECT_EQ(first->arrayPtr[8], 9.0f);
    ASSERT_EQ(r.pushed.size(), 1u);
    EXPECT_EQ(r.pushed[0], first);

    // Clean: pushed again without building.
    r.pushDataArrayForMesh(&mesh, 0);
    EXPECT_EQ(r.createArrayCalls, 1);
    EXPECT_EQ(r.pushed.size(), 2u);

    // Dirty again: the old array is freed (ASan would report a leak otherwise) and rebuilt.
    p->getVertex(2)->x = 70;
    // Writing to a vertex directly does not mark the mesh, so the flag is set by hand; without it
    // the old array would be pushed again.
    mesh.renderArrayDirty[0] = true;
    r.pushDataArrayForMesh(&mesh, 0);
    EXPECT_EQ(r.createArrayCalls, 2);
    // Index 6 is the x of the third vertex. The array is reached through the mesh because the
    // rebuild freed the one that first and the earlier entries of pushed point to.
    EXPECT_EQ(mesh.renderArrays[0]->arrayPtr[6], 70.0f);

    // A clean but empty slot is built too; an unused slot holds an empty array.
    mesh.renderArrayDirty[9] = false;
    // A missing array is enough to cause a build, even with the flag clear, so nothing null is
    // pushed.
    r.pushDataArrayForMesh(&mesh, 9);
    EXPECT_EQ(r.createArrayCalls, 3);
    ASSERT_NE(mesh.renderArrays[9], nullptr);
    EXPECT_EQ(mesh.renderArrays[9]->size, 0);
}

TEST(Renderer, PushDataArrayRefusesTypesOutsideTheSlots) {
    NullRenderer r;
    Mesh mesh(Mesh::MESH_TRIANGLES);
    // -1 lies just below the first slot, and the smallest int is included because negating it
    // would overflow.
    for (int bad : {-1, 16, 1000, std::numeric_limits<int>::min()}) {
        // A new capture in each round keeps the text to this value's message, so an earlier error
        // can't satisfy the check.
        zvtest::CapturedFd err(2);
        r.pushDataArrayForMesh(&mesh, bad);
        EXPECT_NE(err.text().find("Error: cannot push render array"), std::string::npos) << bad;
    }
    {
        zvtest::CapturedFd err(2);
        r.pushDataArrayForMesh(nullptr, 0);
        EXPECT_NE(err.text().find("Error"), std::string::npos);
    }
    // The refusal has to come before any work: no array was built and nothing was pushed for the
    // bad types or the null mesh.
    EXPECT_EQ(r.createArrayCalls, 0);
    EXPECT_TRUE(r.pushed.empty());
}

// Mesh's primitive builders: planes, boxes, cones, cylinders, spheres and tori, each held
// to one face bound.
#include "foundation/ZvLogger.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace Zivuvuri {

// ---- Primitive builders ----

namespace {

// One corner of a generated face: position and texture coordinate.
struct Corner {
    Number x, y, z, u, v;
};

Corner at(const Vector3& p, Number u, Number v) { return Corner{p.x, p.y, p.z, u, v}; }

// A new face with a vertex of its own for every corner.
Polygon* face(std::initializer_list<Corner> corners) {
    // Corners are never shared between faces, so each face can carry its own texture coordinates
    // and normals; the polygon deletes these vertices itself.
    Polygon* p = new Polygon();
    for (const Corner& c : corners) p->addVertex(c.x, c.y, c.z, c.u, c.v);
    return p;
}

} // namespace

// Visits each vertex once only because no two polygons share one. It sets no dirty flag, so the
// builders call it before finishPrimitive.
void Mesh::translateVertices(Number dx, Number dy, Number dz) {
    for (Polygon* p : polygons) {
        for (Vertex* v : p->vertices) {
            v->x += dx;
            v->y += dy;
            v->z += dz;
        }
    }
}

// One side and one base triangle per segment. The count is long long so that doubling a large int
// cannot overflow before primitiveFits sees it.
long long Mesh::coneFaces(long long segments) { return segments > 0 ? 2 * segments : 0; }

long long Mesh::cylinderFaces(long long segments) { return segments > 0 ? 4 * segments : 0; }

// Each pole band has one triangle per segment and each of the rings - 2 bands between has two: 4
// rings and 8 segments give 8 + 32 + 8 = 48.
long long Mesh::sphereFaces(long long rings, long long segments) {
    return rings > 1 && segments > 0 ? 2 * (rings - 1) * segments : 0;
}

long long Mesh::torusFaces(long long rings, long long tubeSegments) {
    return rings > 0 && tubeSegments > 0 ? 2 * rings * tubeSegments : 0;
}

// Asked before a builder changes anything, so a refused shape leaves the mesh as it was. A count
// equal to the bound passes.
bool Mesh::primitiveFits(const char* kind, long long faces) {
    if (faces <= MaxPrimitiveFaces) return true;
    Logger::log("Error: %s of %lld faces refused, %lld at most\n", kind, faces, MaxPrimitiveFaces);
    return false;
}

// Must run after the last face is added, because normals and tangents are computed from the
// finished corners.
void Mesh::finishPrimitive() {
    calculateNormals(true, 90);
    calculateTangents();
    setAttributesDirty();
}

// Every corner order below makes the face normal (P0 - P1) x (P1 - P2) point outwards.

void Mesh::createPlane(Number width, Number depth) {
    // The normal is (-width, 0, 0) x (0, 0, depth) = (0, width * depth, 0), so the plane faces up
    // for positive sizes.
    addPolygon(
        face({{0, 0, depth, 0, 0}, {width, 0, depth, 1, 0}, {width, 0, 0, 1, 1}, {0, 0, 0, 0, 1}}));
    translateVertices(width * -0.5, 0, depth * -0.5);
    finishPrimitive();
}

// Faces -z for positive sizes. u falls as x grows, so the texture reads unmirrored from that side.
void Mesh::createVPlane(Number width, Number height) {
    addPolygon(face(
        {{0, height, 0, 1, 1}, {width, height, 0, 0, 1}, {width, 0, 0, 0, 0}, {0, 0, 0, 1, 0}}));
    translateVertices(width * -0.5, height * -0.5, 0);
    finishPrimitive();
}

// Like the planes, the box adds four-corner faces and leaves meshType alone, while the round
// shapes set MESH_TRIANGLES.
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

// A segment count of zero or less passes the bound as 0 faces; the loop then adds none and only
// the finishing steps run.
void Mesh::createCone(Number height, Number radius, int segments) {
    if (!primitiveFits("cone", coneFaces(segments))) return;
    meshType = MESH_TRIANGLES;

    // The rim is computed in single precision; with the inexact full turn the last rim
    // point is not the first, so the smooth pass leaves that seam alone.
    Vector3 last;
    // Runs segments + 1 times: i = 0 only seeds last, and i = segments closes the ring.
    for (int i = 0; i <= segments; i++) {
        float angle = static_cast<float>((6.2831853 / segments) * i);
        Vector3 rim(radius * static_cast<Number>(std::sin(angle)), 0,
                    radius * static_cast<Number>(std::cos(angle)));
        if (i > 0) {
            // Every side triangle repeats the same texture corners. The base lists the rim points
            // in the opposite order so that its normal points down.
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
        // With radius 2, the first rim point (0, 0, 2) maps to (2 / 2 * 0.5 + 0.5, 0 / 2 * 0.5 +
        // 0.5) = (1, 0.5).
        if (radius == 0) return Corner{p.x, y, p.z, 0.5, 0.5};
        return Corner{p.x, y, p.z, p.z / radius * 0.5 + 0.5, p.x / radius * 0.5 + 0.5};
    };

    Vector3 last;
    Number lastU = 0;
    for (int i = 0; i <= segments; i++) {
        Number angle = (6.2831853 / segments) * i;
        Vector3 rim(radius * std::sin(angle), 0, radius * std::cos(angle));
        // The cast prevents integer division, which would give 0 for every i below segments. The
        // closing point gets u = 1, not 0, so the last strip does not run the texture backwards.
        Number u = static_cast<Number>(i) / segments;
        if (i > 0) {
            Vector3 rimTop(rim.x, height, rim.z);
            Vector3 lastTop(last.x, height, last.z);
            // The two side triangles share the diagonal from last to rimTop.
            addPolygon(face({at(last, lastU, 0), at(rim, u, 0), at(rimTop, u, 1)}));
            addPolygon(face({at(rimTop, u, 1), at(lastTop, lastU, 1), at(last, lastU, 0)}));
            addPolygon(face({cap(last, height), cap(rim, height), {0, height, 0, 0.5, 0.5}}));
            // The centre comes second here, unlike in the top cap, which turns the normal
            // downwards.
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
    // sphereFaces counts these inputs as 0, so they pass the bound. They must leave here, before a
    // negative count is converted to a huge size_t for the grid.
    if (rings <= 1 || segments <= 0) {
        finishPrimitive();
        return;
    }

    // Rows 0 (south pole) to rings (north pole), columns 0 to segments - 1.
    std::vector<Vector3> grid(static_cast<size_t>(rings + 1) * segments);
    // Row-major index: with 8 segments, row 2, column 3 is element 19. The size_t cast keeps the
    // product out of int.
    auto point = [&grid, segments](int row, int col) -> Vector3& {
        return grid[static_cast<size_t>(row) * segments + col];
    };
    // The pole is stored once per column so that the band loop can index the pole rows like any
    // other.
    for (int j = 0; j < segments; j++) {
        point(0, j).set(0, -radius, 0);
        point(rings, j).set(0, radius, 0);
    }
    for (int i = 1; i < rings; i++) {
        // The angle is measured from the south pole: with 4 rings, row 1 has a = pi / 4, so y is
        // about -0.707 * radius and the ring radius q about 0.707 * radius.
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
            // Adding segments - 1 avoids the negative remainder of m - 1 at m = 0: with 8
            // segments, column 0 gives 7 and column 3 gives 2.
            int w = (segments - 1 + m) % segments; // previous column, wrapping
            // With 8 segments, column 0 spans u from 7/8 to 1 and column 1 from 0 to 1/8.
            int c = m == 0 ? segments : m;         // the seam column takes u = 1
            Number u1 = static_cast<Number>(c) / segments;
            Number u0 = static_cast<Number>(c - 1) / segments;
            Number t1 = static_cast<Number>(i) / rings;
            Number t0 = static_cast<Number>(i - 1) / rings;
            // Skipped in the last band, where both row i corners are the north pole and the
            // triangle would have no area; the next test does the same for the south pole.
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
            // Distance from the y axis: radius 3 and tubeRadius 1 give 4 on the outer side (b = 0)
            // and 2 on the inner. The shape is already centred, so no translation follows.
            Number d = std::cos(b) * tubeRadius + radius;
            point(i, j).set(d * std::cos(a), std::sin(b) * tubeRadius, d * std::sin(a));
        }
    }

    // The last pass joins row rings - 1 to row 0: with 8 rings, i = 8 gives prev 7 and cur 0,
    // while s1 is 1 rather than 0.
    for (int i = 1; i <= rings; i++) {
        int prev = i - 1;
        int cur = i % rings;
        Number s0 = static_cast<Number>(i - 1) / rings;
        Number s1 = static_cast<Number>(i) / rings;
        for (int h = 0; h < tubeSegments; h++) {
            // Only the grid index wraps; t1 comes from h + 1, so it reaches 1 at the seam.
            int k = (h + 1) % tubeSegments;
            Number t0 = static_cast<Number>(h) / tubeSegments;
            Number t1 = static_cast<Number>(h + 1) / tubeSegments;
            Corner A = at(point(prev, h), s0, t0);
            Corner B = at(point(cur, h), s1, t0);
            Corner C = at(point(prev, k), s0, t1);
            Corner D = at(point(cur, k), s1, t1);
            // Both triangles share the edge between B and C and take it in opposite directions, so
            // their normals agree.
            addPolygon(face({C, B, A}));
            addPolygon(face({B, C, D}));
        }
    }

    finishPrimitive();
}

} // namespace Zivuvuri

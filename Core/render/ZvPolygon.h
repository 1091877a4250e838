// Polygon: one face of a Mesh, an ordered list of owned vertices with a face normal and a
// face tangent, and the face's normal, tangent and 2D-bounds computations.
// A polygon does not know its mesh: changing it sets no render-array flag (callers do).
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvRectangle.h"
#include "foundation/ZvVector3.h"

#include <vector>

namespace Zivuvuri {

class Vertex;

class Polygon {
public:
    // No vertices, vertex normals used, zero face normal and tangent.
    Polygon();
    // Deletes every vertex.
    virtual ~Polygon();

    Polygon(const Polygon&) = delete;
    Polygon& operator=(const Polygon&) = delete;

    // Make a vertex with the matching Vertex constructor, append it and return it.
    Vertex* addVertex(Number x, Number y, Number z);
    Vertex* addVertex(Number x, Number y, Number z, Number u, Number v);
    // Appends an existing vertex; it then belongs to this polygon (and to no other: a vertex
    // held by two polygons would be deleted twice).
    void addVertex(Vertex* vertex);

    // Removes the vertex at index (later ones move down) and deletes it. An index not below
    // the count is logged and changes nothing.
    void removeVertex(int index);

    unsigned int getVertexCount() const { return static_cast<unsigned int>(vertices.size()); }
    // Null (logged) when index is not below the count.
    Vertex* getVertex(unsigned int index) const;

    Vector3 getFaceNormal() const { return faceNormal; }
    Vector3 getFaceTangent() const { return faceTangent; }
    // Sets the face normal only (the vertices keep theirs).
    void setNormal(const Vector3& normal) { faceNormal = normal; }

    // From the first three positions P0, P1, P2: the normalised (P0 - P1) x (P1 - P2), also
    // copied into every vertex's `normal`. Fewer than 3 vertices: nothing changes.
    void calculateNormal();
    // The face tangent from the first three positions and texture coordinates, its sign set
    // by the texture's handedness, copied into every vertex's `tangent`. Fewer than 3
    // vertices: nothing changes. The face normal is neither read nor changed.
    void calculateTangent();

    // Corner at the smallest vertex x and y, size up to the largest; x and y start at
    // 1000000000, so a polygon without vertices gives (1000000000, 1000000000, 0, 0).
    Rectangle getBounds2D() const;

    // Every texture coordinate (u, v) becomes (u, 1 - v). The caller sets the mesh's
    // texture-coordinate flag.
    void flipUVY();

    bool useVertexNormals = true;  // false: normal arrays take the face normal for every vertex
    std::vector<Vertex*> vertices; // owned, in drawing order
    Vector3 faceNormal;            // zero until calculateNormal or setNormal
    Vector3 faceTangent;           // zero until calculateTangent
};

} // namespace Zivuvuri

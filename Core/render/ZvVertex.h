// Vertex, one corner of a mesh face (a position with its rest pose, normal, tangent, colour,
// texture coordinate and bone weights), and BoneAssignment, one bone weight of a vertex.
// A vertex owns its bone assignments; it never points at its polygon or mesh, and it never
// reads or fills the `bone` link of an assignment (the skeleton code does).
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvVector2.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

#include <vector>

namespace Zivuvuri {

class Bone;

// Made only by Vertex::addBoneAssignment; freed with its vertex.
class BoneAssignment {
public:
    unsigned int boneID = 0; // the bone's index in the skeleton
    Number weight = 0;       // 0 to 1
    // Borrowed: null until a skeleton binds it, and once that bone is deleted (a mesh may
    // outlive the skeleton that bound it, under a scene mesh that never bound it again).
    Watched<Bone> bone;
};

// The base Vector3 is the current position.
class Vertex : public Vector3 {
public:
    // Every constructor copies the position into restPosition; normal and texCoord come
    // from the arguments given (zero otherwise); restNormal and tangent stay zero, the colour
    // opaque white, useVertexColor false, no bone assignments.
    Vertex();
    Vertex(Number x, Number y, Number z);
    Vertex(Number x, Number y, Number z, Number u, Number v);
    Vertex(Number x, Number y, Number z, Number nx, Number ny, Number nz);
    Vertex(Number x, Number y, Number z, Number nx, Number ny, Number nz, Number u, Number v);
    virtual ~Vertex();

    Vertex(const Vertex&) = delete;
    Vertex& operator=(const Vertex&) = delete;

    // Sets `normal` only.
    void setNormal(Number x, Number y, Number z);

    Vector2 getTexCoord() const { return texCoord; }
    void setTexCoord(Number u, Number v) { texCoord.set(u, v); }

    // Appends a record with a null bone. The weight is clamped to 0..1; a NaN weight counts
    // as 0, so a damaged file cannot poison the skinning.
    void addBoneAssignment(unsigned int boneID, Number weight);
    int getNumBoneAssignments() const { return static_cast<int>(boneAssignments.size()); }
    // Null (logged) when index is not below getNumBoneAssignments().
    BoneAssignment* getBoneAssignment(unsigned int index);

    // Multiplies every weight by 1 / (sum of the weights). Weights whose sum is not above 0
    // are left as they are rather than divided by zero.
    void normalizeWeights();

    Vector3 restNormal;   // normal of the unskinned pose; the mesh reader fills it
    Vector3 restPosition; // position of the unskinned pose
    Vector3 normal;
    Vector3 tangent;   // zero until Polygon::calculateTangent
    Color vertexColor; // opaque white
    Vector2 texCoord;  // (u, v); v = 0 is an image's bottom row
    bool useVertexColor = false;

    std::vector<BoneAssignment*> boneAssignments; // owned, in the order added
};

} // namespace Zivuvuri

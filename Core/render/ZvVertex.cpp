// Vertex construction and bone weights.
#include "render/ZvVertex.h"

#include "foundation/ZvLogger.h"

namespace Zivuvuri {

// Builds mesh corners and keeps their skinning weights. Weights are clamped one by one as they are
// appended; normalizeWeights rescales the whole set, so it belongs after the last append.
Vertex::Vertex() : Vertex(0, 0, 0) {}

Vertex::Vertex(Number x, Number y, Number z) : Vector3(x, y, z), restPosition(x, y, z) {}

Vertex::Vertex(Number x, Number y, Number z, Number u, Number v)
    : Vector3(x, y, z), restPosition(x, y, z), texCoord(u, v) {}

Vertex::Vertex(Number x, Number y, Number z, Number nx, Number ny, Number nz)
    : Vector3(x, y, z), restPosition(x, y, z), normal(nx, ny, nz) {}

Vertex::Vertex(Number x, Number y, Number z, Number nx, Number ny, Number nz, Number u, Number v)
    : Vector3(x, y, z), restPosition(x, y, z), normal(nx, ny, nz), texCoord(u, v) {}

Vertex::~Vertex() {
    // The vector holds plain pointers, so clearing it alone would leak the records.
    for (BoneAssignment* b : boneAssignments) delete b;
}

void Vertex::setNormal(Number x, Number y, Number z) { normal.set(x, y, z); }

void Vertex::addBoneAssignment(unsigned int boneID, Number weight) {
    // Clamping comes before any normalizing, so weights of 2 and 1 are both stored as 1 and later
    // become 0.5 each.
    if (weight > 1) weight = 1;
    // Written so that NaN, which fails every comparison, lands on 0 with the negatives.
    if (!(weight >= 0)) weight = 0;
    BoneAssignment* b = new BoneAssignment();
    b->boneID = boneID;
    b->weight = weight;
    boneAssignments.push_back(b);
}

BoneAssignment* Vertex::getBoneAssignment(unsigned int index) {
    // A negative index converts to a huge unsigned value and is refused here too.
    if (index >= boneAssignments.size()) {
        Logger::log("Error: bone assignment %u out of range (%zu assignments)\n", index,
                    boneAssignments.size());
        return nullptr;
    }
    return boneAssignments[index];
}

void Vertex::normalizeWeights() {
    if (boneAssignments.empty()) return;
    Number sum = 0;
    for (const BoneAssignment* b : boneAssignments) sum += b->weight;
    // All-zero weights stay zero: 1 / 0 would turn every one of them into NaN.
    if (!(sum > 0)) return;
    // Weights 1, 1 and 0.5 sum to 2.5, so inv is 0.4 and they become 0.4, 0.4 and 0.2.
    Number inv = 1.0 / sum;
    for (BoneAssignment* b : boneAssignments) b->weight *= inv;
}

} // namespace Zivuvuri

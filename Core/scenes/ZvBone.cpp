// Bone: the parent chain of the combined matrices, the refused cycles and the levels their
// check keeps, the debug box and the name labels.
#include "scenes/ZvBone.h"

#include "foundation/ZvChainFold.h"
#include "foundation/ZvLogger.h"
#include "render/ZvMesh.h"
#include "render/ZvRenderer.h"
#include "scenes/ZvSceneLabel.h"
#include "scenes/ZvScenePrimitive.h"

namespace Zivuvuri {

Bone::Bone(const String& boneName) : name(boneName), debugMesh(new Mesh(Mesh::MESH_QUADS)) {
    depthTest = false;
    debugMesh->createBox(0.2, 0.2, 0.2);
}

Bone::~Bone() {
    for (SceneLabel* label : labels) {
        removeChild(label);
        delete label;
    }
    delete debugMesh;
    if (Bone* parent = parentBone.get()) parent->namedAsParent--;
    // The bones that name this one as parent become roots, and those below them rise with
    // them.
    if (namedAsParent > 0) ++levelEpoch;
}

void Bone::setParentBone(Bone* bone) {
    if (bone && parentsReach(bone, this)) {
        Logger::log("Bone %s cannot take %s as its parent: its parents would lead back to it\n",
                    name.c_str(), bone->name.c_str());
        return;
    }
    const int level = bone ? levelOf(bone) + 1 : 0;
    // The bones below this one move with it, unless it stays at its level (a link made
    // again).
    if (namedAsParent > 0 && (levelAt != levelEpoch || keptLevel != level)) ++levelEpoch;
    if (Bone* old = parentBone.get()) old->namedAsParent--;
    parentBone = Watched<Bone>(bone);
    if (bone) bone->namedAsParent++;
    keptLevel = level;
    levelAt = levelEpoch;
}

// --- The loop check ---

std::uint64_t Bone::levelEpoch = 1;

bool Bone::parentsReach(const Bone* from, const Bone* to) {
    if (from == to) return true;
    if (to->namedAsParent == 0) return false;
    const Bone* b = from;
    for (int links = levelOf(from) - levelOf(to); links > 0; --links) b = b->getParentBone();
    return b == to;
}

// Folded from the nearest bone kept (or the root) down, as the matrices are, keeping each
// level on the way: a chain may be longer than the call stack is deep.
int Bone::levelOf(const Bone* bone) {
    const auto kept = [](const Bone* b) { return b->levelAt == levelEpoch; };
    const auto keep = [](const Bone* b, int level) {
        b->keptLevel = level;
        b->levelAt = levelEpoch;
        return level;
    };
    return foldUpChain(
        bone, [&](const Bone* b) { return kept(b) ? nullptr : b->getParentBone(); },
        [&](const Bone* top) { return kept(top) ? top->keptLevel : keep(top, 0); },
        [&](const Bone* b, int above) { return keep(b, above + 1); });
}

Bone* Bone::getChildBone(unsigned int index) const {
    const size_t count = childBones.size();
    if (count == 0) return nullptr;
    return childBones[index < count ? index : count - 1];
}

// Folded from the top of the chain (ZvChainFold.h): a script may link bones into a chain
// longer than the call stack is deep.
Matrix4 Bone::foldUp(Matrix4 Bone::*own) const {
    return foldUpChain(
        this, [](const Bone* b) { return b->getParentBone(); },
        [&](const Bone* b) { return b->*own; },
        [&](const Bone* b, const Matrix4& above) { return (b->*own) * above; });
}

Matrix4 Bone::getBoneMatrix() const { return foldUp(&Bone::boneMatrix); }

// The bone's own transform first, then its parent's final matrix, so a point goes up the
// chain to the root.
Matrix4 Bone::getFinalMatrix() const { return foldUp(&Bone::boneMatrix); }

Matrix4 Bone::getFullBaseMatrix() const { return foldUp(&Bone::baseMatrix); }

Matrix4 Bone::getFullRestMatrix() const { return foldUp(&Bone::restMatrix); }

Matrix4 Bone::getParentRestMatrix() const {
    const Bone* parent = parentBone.get();
    return parent ? parent->getFullRestMatrix() : Matrix4();
}

void Bone::Render() {
    if (!renderer) return;
    renderer->setTexture(nullptr);
    renderer->pushDataArrayForMesh(debugMesh, RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(debugMesh, RenderDataArray::TEXCOORD_DATA_ARRAY);
    renderer->pushDataArrayForMesh(debugMesh, RenderDataArray::NORMAL_DATA_ARRAY);
    renderer->drawArrays(debugMesh->getMeshType());
}

void Bone::enableBoneLabel(const String& fontName, Number size, Number scale, Color colour) {
    SceneLabel* label = new SceneLabel(fontName, name, ScenePrimitive::countOf(size), scale, 0);
    label->setColor(colour);
    label->billboardMode = true;
    label->depthTest = false;
    addEntity(label);
    labels.push_back(label);
}

} // namespace Zivuvuri

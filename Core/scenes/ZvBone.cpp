// Bone: the parent chain of the combined matrices, the refused cycles, the debug box and the
// name labels.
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
}

void Bone::setParentBone(Bone* bone) {
    for (const Bone* link = bone; link; link = link->parentBone.get()) {
        if (link == this) {
            Logger::log("Bone %s cannot take %s as its parent: its parents would lead back to it\n",
                        name.c_str(), bone->name.c_str());
            return;
        }
    }
    parentBone = Watched<Bone>(bone);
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

// SceneMesh: installing meshes and their bounds, materials with their bindings, binding a
// skeleton, and the two drawing paths (vertex buffer, or CPU with skinning).
#include "scenes/ZvSceneMesh.h"

#include "foundation/ZvMatrix4.h"
#include "foundation/ZvPrefetch.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvSkeleton.h"

namespace Zivuvuri {

namespace {

const String kDiffuse("diffuse");

} // namespace

SceneMesh::SceneMesh(Mesh* mesh) : mesh(mesh) { takeBoundsFromMesh(); }

SceneMesh::SceneMesh(int meshType) : mesh(new Mesh(meshType)) { takeBoundsFromMesh(); }

SceneMesh::SceneMesh(const String& fileName) : mesh(new Mesh(fileName)) { takeBoundsFromMesh(); }

SceneMesh::~SceneMesh() {
    if (skeleton) {
        skeleton->removeBoundMesh(this);
        if (ownsSkeleton) {
            removeChild(skeleton);
            delete skeleton;
        }
    }
    if (ownsMesh) delete mesh.get();
    delete localShaderOptions;
}

void SceneMesh::takeBoundsFromMesh() {
    const Mesh* m = mesh.get();
    bBoxRadius = m ? m->getRadius() : 0;
    bBox = m ? m->calculateBBox() : Vector3();
}

void SceneMesh::setMesh(Mesh* newMesh) {
    mesh = Watched<Mesh>(newMesh);
    takeBoundsFromMesh();
    showVertexNormals = false;
    ownsSkeleton = false;
    useVertexBuffer = false;
}

void SceneMesh::setTexture(Texture* newTexture) { texture = Watched<Texture>(newTexture); }

void SceneMesh::loadTexture(const String& fileName, bool clamp) {
    setTexture(CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(
        fileName, clamp, true));
}

void SceneMesh::setMaterial(Material* newMaterial) {
    // The binding belongs to the shader of the material it was made for: it goes with it.
    delete localShaderOptions;
    localShaderOptions = nullptr;
    // A material without a shader 0 (a material file whose shaders could not be made) is
    // kept, so its name is still there to be saved, but has nothing to make a binding from.
    material = Watched<Material>(newMaterial);
    Shader* shader = newMaterial ? newMaterial->getShader(0) : nullptr;
    if (!shader) return;
    localShaderOptions = shader->createBinding();
    if (Texture* diffuse = texture.get(); diffuse && localShaderOptions) {
        localShaderOptions->clearTexture(kDiffuse);
        localShaderOptions->addTexture(kDiffuse, diffuse);
    }
}

void SceneMesh::setMaterialByName(const String& name) {
    ResourceManager* resources = CoreServices::getInstance()->getResourceManager();
    Material* found =
        dynamic_cast<Material*>(resources->getResource(Resource::RESOURCE_MATERIAL, name));
    if (found) setMaterial(found);
}

void SceneMesh::setSkeleton(Skeleton* newSkeleton) {
    if (skeleton && skeleton != newSkeleton) skeleton->removeBoundMesh(this);
    skeleton = newSkeleton;
    ownsSkeleton = false;
    if (!skeleton) return;
    skeleton->addBoundMesh(this);
    bindAssignments();
}

void SceneMesh::skeletonGone(Skeleton* gone) {
    if (skeleton != gone) return;
    skeleton = nullptr;
    ownsSkeleton = false;
    bindAssignments();
}

void SceneMesh::bindAssignments() {
    Mesh* mesh = this->mesh.get();
    if (!mesh) return;
    const unsigned int boneCount =
        skeleton ? static_cast<unsigned int>(skeleton->getNumBones()) : 0;
    for (Polygon* polygon : mesh->polygons) {
        if (!polygon) continue;
        for (Vertex* vertex : polygon->vertices) {
            if (!vertex) continue;
            for (BoneAssignment* assignment : vertex->boneAssignments) {
                assignment->bone =
                    Watched<Bone>(assignment->boneID < boneCount
                                      ? skeleton->getBone(static_cast<int>(assignment->boneID))
                                      : nullptr);
            }
        }
    }
}

void SceneMesh::loadSkeleton(const String& fileName) {
    Skeleton* loaded = new Skeleton(fileName);
    addEntity(loaded);
    setSkeleton(loaded);
    ownsSkeleton = true;
}

void SceneMesh::cacheToVertexBuffer(bool cache) {
    Mesh* mesh = this->mesh.get();
    if (cache && mesh && !mesh->hasVertexBuffer()) {
        if (Renderer* hub = CoreServices::getInstance()->getRenderer())
            hub->createVertexBufferForMesh(mesh);
    }
    useVertexBuffer = cache;
}

void SceneMesh::Render() {
    if (!renderer) return;
    // A material without a pass to apply draws as no material: with the texture.
    Material* drawn = material.get();
    const bool withMaterial = drawn && drawn->getShader(0);
    if (withMaterial) renderer->applyMaterial(drawn, localShaderOptions, 0);
    else renderer->setTexture(texture.get());

    // The flag outlives the buffer (a cleared or replaced mesh, a driver without buffer
    // objects): without one the CPU path draws instead of nothing.
    Mesh* mesh = this->mesh.get();
    if (useVertexBuffer && mesh && mesh->hasVertexBuffer())
        renderer->drawVertexBuffer(mesh->getVertexBuffer(), mesh->useVertexColors);
    else renderMeshLocally();

    if (withMaterial) renderer->clearShader();
    if (showVertexNormals) renderer->setTexture(nullptr);
}

void SceneMesh::prefetchDrawData(int stage) const {
    if (stage == 0) {
        SceneEntity::prefetchDrawData(0);
        const char* start = reinterpret_cast<const char*>(&lightmapIndex);
        prefetchBlock(start, reinterpret_cast<const char*>(&useVertexBuffer + 1) - start);
        return;
    }
    if (stage != 1) return;
    // A binding's first lines hold its type and, in a module's binding, the texture list a
    // material reads.
    constexpr std::size_t BindingBytes = 192;
    prefetchBlock(localShaderOptions, BindingBytes);
    const Mesh* mesh = this->mesh.get();
    if (!mesh) return;
    mesh->prefetchDrawFields();
    // A renderer's buffer keeps its buffer names just after the base fields.
    if (useVertexBuffer) prefetchBlock(mesh->getVertexBuffer(), 64);
}

void SceneMesh::skinMesh() {
    Mesh* mesh = this->mesh.get();
    for (Polygon* polygon : mesh->polygons) {
        if (!polygon) continue;
        for (Vertex* vertex : polygon->vertices) {
            if (!vertex) continue;
            Vector3 position, normal;
            for (const BoneAssignment* assignment : vertex->boneAssignments) {
                const Bone* bone = assignment->bone.get();
                if (!bone) continue;
                // The bone's own rest matrix, not its parents', then the posed chain.
                const Matrix4 rest = bone->getRestMatrix();
                const Matrix4 final = bone->getFinalMatrix();
                const Number w = assignment->weight;
                position = position + (final * (rest * vertex->restPosition)) * w;
                normal = normal + final.rotateVector(rest.rotateVector(vertex->restNormal)) * w;
            }
            vertex->set(position.x, position.y, position.z);
            normal.Normalize();
            vertex->normal = normal;
        }
    }
    mesh->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = true;
    mesh->renderArrayDirty[RenderDataArray::NORMAL_DATA_ARRAY] = true;
    mesh->renderArrayDirty[RenderDataArray::TANGENT_DATA_ARRAY] = true;
}

void SceneMesh::renderMeshLocally() {
    Mesh* mesh = this->mesh.get();
    if (!mesh) return;
    if (skeleton) skinMesh();
    if (!renderer) return;
    if (mesh->useVertexColors)
        renderer->pushDataArrayForMesh(mesh, RenderDataArray::COLOR_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::NORMAL_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::TANGENT_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::TEXCOORD_DATA_ARRAY);
    renderer->drawArrays(mesh->getMeshType());
}

} // namespace Zivuvuri

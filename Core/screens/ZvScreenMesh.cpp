// ScreenMesh: drawing one mesh through the renderer and taking textures from the material
// manager.
#include "screens/ZvScreenMesh.h"

#include "foundation/ZvPrefetch.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvRenderer.h"

namespace Zivuvuri {

ScreenMesh::ScreenMesh(int meshType) : mesh(new Mesh(meshType)) {}

ScreenMesh::ScreenMesh(const String& fileName) : mesh(new Mesh(fileName)) {}

// The mesh is made here and handed to nobody, so it goes with the entity; leaving it would
// lose every mesh of every screen a room ever built.
ScreenMesh::~ScreenMesh() { delete mesh; }

void ScreenMesh::Render() {
    if (!renderer) return;
    renderer->setTexture(texture);
    if (mesh->useVertexColors)
        renderer->pushDataArrayForMesh(mesh, RenderDataArray::COLOR_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::TEXCOORD_DATA_ARRAY);
    renderer->drawArrays(mesh->getMeshType());
}

void ScreenMesh::prefetchDrawData() const {
    prefetchBlock(mesh, sizeof(Mesh));
    // The texture's name sits just after its base fields.
    prefetchBlock(texture, 64);
}

Texture* ScreenMesh::loadTexture(const String& fileName) {
    texture = CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(fileName,
                                                                                       true, false);
    return texture;
}

Texture* ScreenMesh::loadTexture(Image* image) {
    texture = CoreServices::getInstance()->getMaterialManager()->createTextureFromImage(image, true,
                                                                                        false);
    return texture;
}

} // namespace Zivuvuri

// ScreenMesh: drawing one mesh through the renderer and taking textures from the material
// manager.
#include "screens/ZvScreenMesh.h"

#include "foundation/ZvPrefetch.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"

namespace Zivuvuri {

ScreenMesh::ScreenMesh(int meshType) : mesh(new Mesh(meshType)) {}

ScreenMesh::ScreenMesh(const String& fileName) : mesh(new Mesh(fileName)) {}

// The mesh is made here and handed to nobody, so it goes with the entity; leaving it would
// lose every mesh of every screen a room ever built.
ScreenMesh::~ScreenMesh() { delete mesh; }

Polygon* ScreenMesh::firstPolygon(unsigned int vertices) const {
    if (mesh->getPolygonCount() == 0) return nullptr;
    Polygon* poly = mesh->polygons[0];
    return poly && poly->getVertexCount() >= vertices ? poly : nullptr;
}

void ScreenMesh::Render() {
    if (!renderer) return;
    renderer->setTexture(texture.get());
    if (mesh->useVertexColors)
        renderer->pushDataArrayForMesh(mesh, RenderDataArray::COLOR_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::TEXCOORD_DATA_ARRAY);
    renderer->drawArrays(mesh->getMeshType());
}

void ScreenMesh::prefetchDrawData(int stage) const {
    switch (stage) {
    case 0:
        ScreenEntity::prefetchDrawData(0);
        // The screen entity's last fields, the mesh and texture after them and a kind's
        // first ones (a shape's outline switch): one line or two.
        prefetchBlock(&hasFocus, 64);
        break;
    case 1:
        mesh->prefetchDrawFields();
        // The texture's name sits just after its base fields.
        prefetchBlock(texture.get(), 64);
        break;
    }
}

void ScreenMesh::setTexture(Texture* newTexture) { texture = Watched<Texture>(newTexture); }

Texture* ScreenMesh::loadTexture(const String& fileName) {
    setTexture(CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(
        fileName, true, false));
    return texture.get();
}

Texture* ScreenMesh::loadTexture(Image* image) {
    setTexture(CoreServices::getInstance()->getMaterialManager()->createTextureFromImage(
        image, true, false));
    return texture.get();
}

} // namespace Zivuvuri

// SceneLine: the segment's mesh and its draw.
#include "scenes/ZvSceneLine.h"

#include "foundation/ZvMatrix4.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvVertex.h"

namespace Zivuvuri {

SceneLine::SceneLine(SceneEntity* first, SceneEntity* second)
    : firstEntity(first), secondEntity(second) {
    makeMesh();
}

SceneLine::SceneLine(Vector3 start, Vector3 end) : start(start), end(end) { makeMesh(); }

SceneLine::~SceneLine() { delete mesh; }

void SceneLine::makeMesh() {
    mesh = new Mesh(Mesh::MESH_LINES);
    Polygon* segment = new Polygon();
    segment->addVertex(0, 0, 0);
    segment->addVertex(0, 0, 0);
    mesh->addPolygon(segment);
    // The points are world positions: the entity pass then draws this line under the inverse
    // of its parent's world matrix, undoing the tree above it.
    ignoreParentMatrix = true;
}

void SceneLine::Render() {
    if (!renderer) return;
    Vector3 from = start, to = end;
    SceneEntity* first = firstEntity.get();
    SceneEntity* second = secondEntity.get();
    if (first && second) {
        from = first->getConcatenatedMatrix().getPosition();
        to = second->getConcatenatedMatrix().getPosition();
    }
    Polygon* segment = mesh->getPolygon(0);
    segment->getVertex(0)->set(from.x, from.y, from.z);
    segment->getVertex(1)->set(to.x, to.y, to.z);
    mesh->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = true;

    renderer->setTexture(nullptr);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::TEXCOORD_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::NORMAL_DATA_ARRAY);
    renderer->drawArrays(mesh->getMeshType());
}

} // namespace Zivuvuri

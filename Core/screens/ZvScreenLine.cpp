// ScreenLine: the two-vertex line mesh and its following of two entities.
#include "screens/ZvScreenLine.h"

#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "screens/ZvScreenEntity.h"
#include "foundation/ZvVector2.h"
#include "render/ZvVertex.h"

namespace Zivuvuri {

ScreenLine::ScreenLine(ScreenEntity* target1, ScreenEntity* target2)
    : ScreenMesh(Mesh::MESH_LINES), target1(target1), target2(target2) {
    buildLine();
}

ScreenLine::ScreenLine(Vector2* start, Vector2* end) : ScreenMesh(Mesh::MESH_LINES) {
    buildLine();
    if (start) startVertex->set(start->x, start->y, 0);
    if (end) endVertex->set(end->x, end->y, 0);
    mesh->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = true;
}

ScreenLine::~ScreenLine() = default;

void ScreenLine::buildLine() {
    Polygon* poly = new Polygon();
    startVertex = poly->addVertex(0, 0, 0, 0, 0);
    endVertex = poly->addVertex(0, 0, 0, 1, 0);
    // addPolygon marks every array, the vertex, colour and texture-coordinate ones among them.
    mesh->addPolygon(poly);
}

void ScreenLine::Update() {
    const ScreenEntity* first = target1.get();
    const ScreenEntity* second = target2.get();
    if (!first || !second) return;
    const Vector3 a = first->getPosition(), b = second->getPosition();
    setPosition(a.x, a.y);
    endVertex->x = b.x - a.x;
    endVertex->y = b.y - a.y;
    mesh->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = true;
}

void ScreenLine::Render() {
    if (!renderer) return;
    renderer->setLineSize(lineWidth);
    ScreenMesh::Render();
}

} // namespace Zivuvuri

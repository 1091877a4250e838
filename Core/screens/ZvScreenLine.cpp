// ScreenLine: the two-vertex line mesh and its following of two entities.
#include "screens/ZvScreenLine.h"

#include "foundation/ZvVector2.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvVertex.h"
#include "screens/ZvScreenEntity.h"

namespace Zivuvuri {

ScreenLine::ScreenLine(ScreenEntity* target1, ScreenEntity* target2)
    : ScreenMesh(Mesh::MESH_LINES), target1(target1), target2(target2) {
    // Both vertices still sit at the origin here, so the line has no length until an Update finds
    // both targets alive.
    buildLine();
}

ScreenLine::ScreenLine(Vector2* start, Vector2* end) : ScreenMesh(Mesh::MESH_LINES) {
    Polygon* poly = buildLine();
    if (start) poly->getVertex(0)->set(start->x, start->y, 0);
    if (end) poly->getVertex(1)->set(end->x, end->y, 0);
    // The end points were written after buildLine added the polygon, so the vertex array is marked
    // again for the new positions.
    mesh->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = true;
}

ScreenLine::~ScreenLine() = default;

Polygon* ScreenLine::buildLine() {
    Polygon* poly = new Polygon();
    poly->addVertex(0, 0, 0, 0, 0);
    poly->addVertex(0, 0, 0, 1, 0);
    // addPolygon marks every array, the vertex, colour and texture-coordinate ones among them.
    mesh->addPolygon(poly);
    return poly;
}

Vertex* ScreenLine::endVertex() const {
    Polygon* poly = firstPolygon(2);
    return poly ? poly->getVertex(1) : nullptr;
}

void ScreenLine::Update() {
    const ScreenEntity* first = target1.get();
    const ScreenEntity* second = target2.get();
    // Leaving before anything is written keeps the position and the end vertex a matching pair
    // from the last full update.
    if (!first || !second) return;
    const Vector3 a = first->getPosition(), b = second->getPosition();
    setPosition(a.x, a.y);
    Vertex* end = endVertex();
    if (!end) return;
    // The first vertex stays at the local origin, so the end is stored as a difference: targets at
    // (10, 20) and (40, 60) put the line at (10, 20) and its end at (30, 40). A rotation or scale
    // set on the line would also apply to this offset.
    end->x = b.x - a.x;
    end->y = b.y - a.y;
    mesh->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = true;
}

void ScreenLine::Render() {
    if (!renderer) return;
    renderer->setLineSize(lineWidth);
    ScreenMesh::Render();
}

} // namespace Zivuvuri

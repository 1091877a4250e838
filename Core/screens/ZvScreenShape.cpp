// ScreenShape: the rectangle, ellipse and polygon builders, resizing, gradients and the
// outline pass.
#include "screens/ZvScreenShape.h"

#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvVertex.h"

#include <cmath>

namespace Zivuvuri {

namespace {

// Degrees to radians with pi taken as 3.14159, which the rim positions have always used.
constexpr Number RimRadiansPerDegree = 3.14159 / 180.0;

// The ellipse's step in whole degrees. Any step above 360 gives the same one rim vertex, so
// the quotient is held to 1 ... 361 before it becomes an int (an infinite or tiny segment
// count would otherwise overflow the conversion or loop for ever on a step of 0).
int ellipseStep(Number segments) {
    if (!(segments > 0)) return 1;
    Number step = std::ceil(360.0 / segments);
    if (!(step >= 1)) return 1;
    if (step > 361) return 361;
    return static_cast<int>(step);
}

} // namespace

ScreenShape::ScreenShape(int shapeType, Number option1, Number option2, Number option3,
                         Number option4)
    : ScreenMesh(Mesh::MESH_QUADS),
      shapeType(shapeType),
      option1(option1),
      option2(option2),
      option3(option3),
      option4(option4) {
    width = hitWidth = option1;
    height = hitHeight = option2;
    const Number w = option1, h = option2;

    switch (shapeType) {
    case SHAPE_TYPE_RECTANGLE: {
        mesh->setMeshType(Mesh::MESH_QUADS);
        Polygon* poly = new Polygon();
        poly->vertices.reserve(4);
        poly->addVertex(-w / 2, -h / 2, 0, 0, 1);
        poly->addVertex(w / 2, -h / 2, 0, 1, 1);
        poly->addVertex(w / 2, h / 2, 0, 1, 0);
        poly->addVertex(-w / 2, h / 2, 0, 0, 0);
        mesh->addPolygon(poly);
        break;
    }
    case SHAPE_TYPE_ELLIPSE: {
        mesh->setMeshType(Mesh::MESH_TRIANGLE_FAN);
        const int step = ellipseStep(option3);
        Polygon* poly = new Polygon();
        poly->addVertex(0, 0, 0, 0.5, 0.5);
        for (int a = 0; a <= 360; a += step) {
            const Number r = a * RimRadiansPerDegree;
            poly->addVertex(std::cos(r) * w / 2, std::sin(r) * h / 2, 0, std::cos(r) * 0.5 + 0.5,
                            std::sin(r) * 0.5 + 0.5);
        }
        mesh->addPolygon(poly);
        break;
    }
    case SHAPE_TYPE_POLYGON:
        mesh->setMeshType(Mesh::MESH_TRIANGLE_FAN);
        mesh->addPolygon(new Polygon());
        break;
    default: break;
    }
    positionMode = POSITION_MODE_CENTRE;
}

void ScreenShape::Render() {
    ScreenMesh::Render();
    if (!strokeEnabled || !renderer) return;
    if (lineSmooth) renderer->setLineSmooth(true);
    renderer->setLineSize(strokeWidth);
    renderer->setVertexColor(strokeColor.r, strokeColor.g, strokeColor.b, strokeColor.a);
    const int previousMode = renderer->getRenderMode();
    renderer->setRenderMode(Renderer::RENDER_MODE_WIREFRAME);
    // The fill's texture would otherwise stay on and tint the outline by one texel.
    renderer->setTexture(nullptr);
    renderer->pushDataArrayForMesh(mesh, RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->drawArrays(mesh->getMeshType());
    renderer->setRenderMode(previousMode);
    renderer->setLineSize(1);
    renderer->setLineSmooth(false);
}

void ScreenShape::setGradient(Number r1, Number g1, Number b1, Number a1, Number r2, Number g2,
                              Number b2, Number a2) {
    mesh->useVertexColors = true;
    // The colour array is built once and reused, so it is marked for every change.
    mesh->renderArrayDirty[RenderDataArray::COLOR_DATA_ARRAY] = true;
    Polygon* poly = firstPolygon(0);
    if (!poly) return;
    const Color a(r1, g1, b1, a1), b(r2, g2, b2, a2);
    for (unsigned int i = 0; i < poly->getVertexCount(); i++) {
        Vertex* v = poly->vertices[i];
        v->useVertexColor = true;
        if (shapeType == SHAPE_TYPE_RECTANGLE) v->vertexColor = i < 2 ? a : b;
        else if (shapeType == SHAPE_TYPE_ELLIPSE) v->vertexColor = i == 0 ? a : b;
    }
}

void ScreenShape::clearGradient() {
    mesh->useVertexColors = false;
    mesh->renderArrayDirty[RenderDataArray::COLOR_DATA_ARRAY] = true;
    Polygon* poly = firstPolygon(0);
    if (!poly) return;
    for (Vertex* v : poly->vertices) v->useVertexColor = false;
}

void ScreenShape::addShapePoint(Number x, Number y) {
    // The polygon is looked up each time: a script may have cleared the mesh under it.
    Polygon* poly = shapeType == SHAPE_TYPE_POLYGON ? firstPolygon(0) : nullptr;
    if (!poly) return;
    poly->addVertex(x, y, 0, 0, 0);
    // Every array gains a vertex: rebuilding only some would leave them of unequal length.
    mesh->setAttributesDirty();
}

void ScreenShape::setShapeSize(Number newWidth, Number newHeight) {
    width = hitWidth = newWidth;
    height = hitHeight = newHeight;
    if (shapeType == SHAPE_TYPE_RECTANGLE) {
        if (Polygon* poly = firstPolygon(4)) {
            const Number hw = std::floor(newWidth * 0.5), hh = std::floor(newHeight * 0.5);
            poly->vertices[0]->set(-hw, -hh, 0);
            poly->vertices[1]->set(newWidth - hw, -hh, 0);
            poly->vertices[2]->set(newWidth - hw, newHeight - hh, 0);
            poly->vertices[3]->set(-hw, newHeight - hh, 0);
        }
    }
    mesh->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = true;
    rebuildTransformMatrix();
    matrixDirty = true;
}

} // namespace Zivuvuri

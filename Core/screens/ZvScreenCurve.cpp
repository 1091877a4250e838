// ScreenCurve: sampling the curve into the shape's mesh.
#include "screens/ZvScreenCurve.h"

#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvLogger.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"

namespace Zivuvuri {

ScreenCurve::ScreenCurve(BezierCurve* curve, int numVertices)
    : ScreenShape(SHAPE_TYPE_POLYGON, 0, 0, 0, 0), curve(curve), numVertices(numVertices) {
    mesh->setMeshType(Mesh::MESH_TRIANGLE_FAN);
    Polygon* poly = new Polygon();
    if (numVertices > MaxVertices) {
        Logger::log("Error: a curve of %d vertices refused, %d at most\n", numVertices,
                    MaxVertices);
    } else if (curve && numVertices > 0) {
        // The step is subtracted each time, as the samples have always been placed.
        const Number step = 1.0 / numVertices;
        Number t = 1;
        for (int i = 0; i < numVertices; i++) {
            const Vector3 p = curve->getPointAt(t);
            poly->addVertex(p.x, p.y, 0, 0, 0);
            t -= step;
        }
    }
    mesh->addPolygon(poly);
}

ScreenCurve::~ScreenCurve() = default;

} // namespace Zivuvuri

// ScreenShape: a ScreenMesh built as a rectangle, an ellipse or a polygon given point by
// point, centred on the entity's position, with an optional outline and a two-colour
// gradient. The mesh (and its polygons) is the ScreenMesh's; no graphics-library call here.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "screens/ZvScreenMesh.h"

namespace Zivuvuri {

class ScreenShape : public ScreenMesh {
public:
    static constexpr int SHAPE_TYPE_RECTANGLE = 1;
    static constexpr int SHAPE_TYPE_ELLIPSE = 2;
    static constexpr int SHAPE_TYPE_POLYGON = 4; // 3 and any other type build no polygon

    // option1 and option2 are the width and height (also the hit size); option3 is the
    // ellipse's segment count (0: one rim vertex per degree); option4 is kept and not used.
    // (Callers that name the options after the size call option3 "option1".)
    // A rectangle is one quad from (-w/2, -h/2) to (w/2, h/2) whose top edge carries v = 1;
    // an ellipse is a fan from the centre over rim vertices every ceil(360 / option3) whole
    // degrees while the angle is at most 360; a polygon starts as one empty fan.
    ScreenShape(int shapeType, Number option1 = 0, Number option2 = 0, Number option3 = 0,
                Number option4 = 0);

    // The fill as ScreenMesh draws it, then, when strokeEnabled, the outline: the vertices as
    // line loops (render mode 1) of strokeWidth pixels in strokeColor, untextured and not
    // tinted by the entity's colour. The render mode, line size 1 and smoothing off are
    // restored afterwards.
    void Render() override;

    void setStrokeWidth(Number width) { strokeWidth = width; }
    void setStrokeColor(Number r, Number g, Number b, Number a) {
        strokeColor.setColor(r, g, b, a);
    }
    // Vertex colours on: a rectangle's top edge takes the first colour and its bottom edge
    // the second; an ellipse's centre the first and its rim the second; other shapes only
    // switch the vertex colours on (their vertices keep the colours they hold).
    void setGradient(Number r1, Number g1, Number b1, Number a1, Number r2, Number g2, Number b2,
                     Number a2);
    // Vertex colours off: the fill takes the entity's colour again.
    void clearGradient();
    // Polygon shapes: appends the vertex (x, y, 0) with texture coordinate (0, 0) to the
    // mesh's first polygon. Nothing for other shapes, nor once the mesh has no polygon.
    void addShapePoint(Number x, Number y);
    // New size and hit size. A rectangle's corners move to whole pixels for odd sizes:
    // (-floor(w/2), -floor(h/2)) to (w - floor(w/2), h - floor(h/2)). The options keep their
    // construction values.
    void setShapeSize(Number width, Number height);

    int getShapeType() const { return shapeType; }

    // First: every frame's drawing reads it, and it then shares a cache line with the mesh.
    bool strokeEnabled = false;
    int shapeType;
    Number option1, option2, option3, option4; // as constructed
    Color strokeColor;                         // opaque white
    Number strokeWidth = 1;                    // pixels
    bool lineSmooth = false;                   // smoothing of the outline
};

} // namespace Zivuvuri

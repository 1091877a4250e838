// ScreenCurve: a polygon ScreenShape filled as a triangle fan over points sampled from a
// Bezier curve. The curve is borrowed, watched and never deleted; no graphics-library call
// here.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvWatched.h"
#include "screens/ZvScreenShape.h"

namespace Zivuvuri {

class BezierCurve;

class ScreenCurve : public ScreenShape {
public:
    // Samples the curve (borrowed; read only here) at t = 1, 1 - 1/n, ... down to 1/n (t = 0
    // is not sampled, so a closed curve gives n distinct points) into a second polygon of the
    // mesh. A count of 0 or less, or a null curve, gives an empty polygon.
    ScreenCurve(BezierCurve* curve, int numVertices);
    ~ScreenCurve() override;

protected:
    Watched<BezierCurve> curve; // borrowed; null once the script deletes it
    Number numVertices;
};

} // namespace Zivuvuri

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
    // The most points a curve is sampled at: finer than one point a pixel along any curve a
    // screen shows, and some 15 MB of vertices; a script's stray count cannot ask for more.
    static constexpr int MaxVertices = 65536;

    // Samples the curve (borrowed; read only here) at t = 1, 1 - 1/n, ... down to 1/n (t = 0
    // is not sampled, so a closed curve gives n distinct points) into a second polygon of the
    // mesh. A count of 0 or less, or a null curve, gives an empty polygon; so does a count
    // over MaxVertices, after "Error: a curve of <n> vertices refused, 65536 at most\n".
    ScreenCurve(BezierCurve* curve, int numVertices);
    ~ScreenCurve() override;

protected:
    Watched<BezierCurve> curve; // borrowed; null once the script deletes it
    Number numVertices;
};

} // namespace Zivuvuri

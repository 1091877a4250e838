// BezierPoint and BezierCurve: a piecewise cubic Bezier path through control points,
// evaluated by a position 0 to 1 spread over the segments by arc length, with a 100-sample
// table of heights (y) for fast lookups.
// The curve owns its control points and frees them with itself; it allocates only when
// points are added. Whoever borrows a curve (a path tween) watches it by its alive flag.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvVector2.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

#include <memory>
#include <vector>

namespace Zivuvuri {

class BezierPoint {
public:
    BezierPoint(Number p1x, Number p1y, Number p1z, Number p2x, Number p2y, Number p2z, Number p3x,
                Number p3y, Number p3z)
        : p1(p1x, p1y, p1z), p2(p2x, p2y, p2z), p3(p3x, p3y, p3z) {}

    Vector3 p1; // handle on the side of the previous point
    Vector3 p2; // the point the curve passes through
    Vector3 p3; // handle on the side of the next point
};

class BezierCurve {
public:
    BezierCurve();
    // Frees the control points and clears the alive flag.
    virtual ~BezierCurve();

    BezierCurve(const BezierCurve&) = delete;
    BezierCurve& operator=(const BezierCurve&) = delete;

    // Appends a point (handles p1 and p3 around the point p2) and measures the new segment;
    // every distance is then divided anew by the curve's length.
    void addControlPoint(Number p1x, Number p1y, Number p1z, Number p2x, Number p2y, Number p2z,
                         Number p3x, Number p3y, Number p3z);
    void addControlPoint3dWithHandles(Number p1x, Number p1y, Number p1z, Number p2x, Number p2y,
                                      Number p2z, Number p3x, Number p3y, Number p3z);
    // Handles equal to the point.
    void addControlPoint3d(Number x, Number y, Number z);
    void addControlPoint2dWithHandles(Number p1x, Number p1y, Number p2x, Number p2y, Number p3x,
                                      Number p3y);
    void addControlPoint2d(Number x, Number y);
    // addControlPoint2d for every point in order, with the distances divided once at the end:
    // the same curve, bit for bit, in time linear in the points (a loader's keys).
    void addControlPoints2d(const std::vector<Vector2>& points);

    unsigned int getNumControlPoints() const;
    // Borrowed: the point stays the curve's and lives as long as the curve. Null when the
    // index is not below getNumControlPoints().
    BezierPoint* getControlPoint(unsigned int index) const;

    // The cubic between two points, with the parameter running backwards: t = 1 gives c1's
    // point and t = 0 gives c2's. (0, 0, 0) when either point is null.
    Vector3 getPointBetween(Number t, const BezierPoint* c1, const BezierPoint* c2) const;

    // The point at arc-length position a (clamped to 0 ... 1, NaN counts as 0); (0, 0, 0)
    // with fewer than two points.
    Vector3 getPointAt(Number a) const;

    // The y of the curve at position a (clamped as above) from the height table, rebuilt
    // first if a point was added since; no interpolation between the 100 samples.
    Number getHeightAt(Number a);

    // Refills the height table from getPointAt(i / 100), i = 0 ... 99.
    void rebuildBuffers();

    // True until the curve is destroyed, for whoever follows a curve it does not own (a path
    // tween, a screen curve). Made on the first request.
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }

    Number heightBuffer[100];                // y at position i / 100
    std::vector<BezierPoint*> controlPoints; // owned, freed by the destructor
    std::vector<Number> distances;           // arc-length position of each point, 0 ... 1
    bool buffersDirty;                       // set by adding a point, cleared by a rebuild

private:
    // Measures the segments ending at points `firstNew` onwards, continuing the running
    // length of those before, then fills `distances` from the running lengths.
    void measureFrom(size_t firstNew);

    std::vector<Number> lengths; // running arc length up to each measured point
    AliveFlag alive;             // made at the first getAliveFlag
};

} // namespace Zivuvuri

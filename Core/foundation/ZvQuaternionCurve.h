// QuatTriple and QuaternionCurve: a rotation path whose keys come from four Bezier curves
// (the y values of their points hold w, x, y, z), interpolated with Quaternion::Squad.
// The curve copies the keys; it neither keeps nor owns the Bezier curves it was built from.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvQuaternion.h"

#include <vector>

namespace Zivuvuri {

class BezierCurve;

class QuatTriple {
public:
    Quaternion q1; // in-tangent
    Quaternion q2; // the key
    Quaternion q3; // out-tangent
};

class QuaternionCurve {
public:
    // Borrowed curves, read once here (see generatePointsFromCurves).
    QuaternionCurve(BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve,
                    BezierCurve* zCurve);
    virtual ~QuaternionCurve();

    // Appends one triple per control point index, taking the p1, p2 and p3 y values of the
    // point of that index in each curve. Only indices present in all four curves are used; a
    // null curve counts as empty. Earlier triples stay.
    void generatePointsFromCurves(BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve,
                                  BezierCurve* zCurve);

    // The rotation at position t over the whole curve (clamped to 0 ... 1, NaN counts as 0).
    // The identity when there are no keys, the only key when there is one.
    Quaternion interpolate(Number t, bool shortest);
    // The rotation at t (0 ... 1) between key `index` and key `index + 1`. An index past the
    // last segment gives the last key (the identity with no keys).
    Quaternion interpolate(unsigned int index, Number t, bool shortest);

    // Leaves the curve unchanged: the tangents are the keys' q1 and q3 from the curves' handles.
    void recalcTangents();

    std::vector<QuatTriple> triples;
};

} // namespace Zivuvuri

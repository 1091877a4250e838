// QuaternionCurve: keys from four Bezier curves and squad interpolation between them.
#include "foundation/ZvQuaternionCurve.h"

#include "foundation/ZvBezierCurve.h"

#include <algorithm>

namespace Zivuvuri {

namespace {

unsigned int pointCount(const BezierCurve* c) { return c ? c->getNumControlPoints() : 0; }

} // namespace

QuaternionCurve::QuaternionCurve(BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve,
                                 BezierCurve* zCurve) {
    generatePointsFromCurves(wCurve, xCurve, yCurve, zCurve);
}

QuaternionCurve::~QuaternionCurve() {}

void QuaternionCurve::generatePointsFromCurves(BezierCurve* wCurve, BezierCurve* xCurve,
                                               BezierCurve* yCurve, BezierCurve* zCurve) {
    // The curves come from animation files: when their lengths differ, only the indices all
    // four share make keys, so no list is read past its end.
    unsigned int n = std::min(std::min(pointCount(wCurve), pointCount(xCurve)),
                              std::min(pointCount(yCurve), pointCount(zCurve)));
    for (unsigned int i = 0; i < n; i++) {
        const BezierPoint* w = wCurve->getControlPoint(i);
        const BezierPoint* x = xCurve->getControlPoint(i);
        const BezierPoint* y = yCurve->getControlPoint(i);
        const BezierPoint* z = zCurve->getControlPoint(i);
        QuatTriple t;
        t.q1 = Quaternion(w->p1.y, x->p1.y, y->p1.y, z->p1.y);
        t.q2 = Quaternion(w->p2.y, x->p2.y, y->p2.y, z->p2.y);
        t.q3 = Quaternion(w->p3.y, x->p3.y, y->p3.y, z->p3.y);
        triples.push_back(t);
    }
}

Quaternion QuaternionCurve::interpolate(Number t, bool shortest) {
    if (triples.empty()) return Quaternion();
    if (!(t >= 0)) t = 0; // also catches NaN, so the index below is always in range
    if (t > 1) t = 1;
    Number s = (triples.size() - 1) * t;
    unsigned int index = static_cast<unsigned int>(s);
    Number f = s - index;
    return interpolate(index, f, shortest);
}

Quaternion QuaternionCurve::interpolate(unsigned int index, Number t, bool shortest) {
    if (triples.empty()) return Quaternion();
    if (index >= triples.size() - 1) return triples.back().q2; // written so no index wraps
    const QuatTriple& from = triples[index];
    const QuatTriple& to = triples[index + 1];
    if (t == 0) return from.q2;
    if (t == 1) return to.q2;
    return Quaternion::Squad(t, from.q2, from.q3, to.q1, to.q2, shortest);
}

void QuaternionCurve::recalcTangents() {}

} // namespace Zivuvuri

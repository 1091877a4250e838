// BezierCurve: arc-length table, point lookup and the height table.
#include "foundation/ZvBezierCurve.h"

#include <algorithm>
#include <cmath>

namespace Zivuvuri {

namespace {

constexpr int kHeightSamples = 100;
constexpr int kLengthSamples = 100;

// Clamps a position to 0 ... 1; NaN counts as 0 so it can index the height table safely.
Number clampPosition(Number a) {
    if (!(a >= 0)) return 0; // also catches NaN
    if (a > 1) return 1;
    return a;
}

} // namespace

BezierCurve::BezierCurve() : heightBuffer(), buffersDirty(false) {}

BezierCurve::~BezierCurve() {
    // Owned here so curves made and dropped by animations and tweens leak nothing; pointers
    // handed out by getControlPoint die with the curve.
    for (BezierPoint* p : controlPoints) delete p;
    alive.clear();
}

void BezierCurve::addControlPoint(Number p1x, Number p1y, Number p1z, Number p2x, Number p2y,
                                  Number p2z, Number p3x, Number p3y, Number p3z) {
    controlPoints.push_back(new BezierPoint(p1x, p1y, p1z, p2x, p2y, p2z, p3x, p3y, p3z));
    distances.push_back(0);
    measureFrom(controlPoints.size() - 1);
    buffersDirty = true;
}

void BezierCurve::addControlPoints2d(const std::vector<Vector2>& points) {
    if (points.empty()) return;
    const size_t firstNew = controlPoints.size();
    controlPoints.reserve(firstNew + points.size());
    for (const Vector2& p : points)
        controlPoints.push_back(new BezierPoint(p.x, p.y, 0, p.x, p.y, 0, p.x, p.y, 0));
    distances.resize(controlPoints.size(), 0);
    measureFrom(firstNew);
    buffersDirty = true;
}

void BezierCurve::addControlPoint3dWithHandles(Number p1x, Number p1y, Number p1z, Number p2x,
                                               Number p2y, Number p2z, Number p3x, Number p3y,
                                               Number p3z) {
    addControlPoint(p1x, p1y, p1z, p2x, p2y, p2z, p3x, p3y, p3z);
}

void BezierCurve::addControlPoint3d(Number x, Number y, Number z) {
    addControlPoint(x, y, z, x, y, z, x, y, z);
}

void BezierCurve::addControlPoint2dWithHandles(Number p1x, Number p1y, Number p2x, Number p2y,
                                               Number p3x, Number p3y) {
    addControlPoint(p1x, p1y, 0, p2x, p2y, 0, p3x, p3y, 0);
}

void BezierCurve::addControlPoint2d(Number x, Number y) {
    addControlPoint(x, y, 0, x, y, 0, x, y, 0);
}

unsigned int BezierCurve::getNumControlPoints() const {
    return static_cast<unsigned int>(controlPoints.size());
}

BezierPoint* BezierCurve::getControlPoint(unsigned int index) const {
    // Scripts pass any index; out of range is answered with null rather than a stray read.
    if (index >= controlPoints.size()) return nullptr;
    return controlPoints[index];
}

Vector3 BezierCurve::getPointBetween(Number t, const BezierPoint* c1, const BezierPoint* c2) const {
    if (!c1 || !c2) return Vector3();
    Number u = 1 - t;
    Number k1 = t * t * t;
    Number k2 = 3 * t * t * u;
    Number k3 = 3 * t * u * u;
    Number k4 = u * u * u;
    return Vector3(k1 * c1->p2.x + k2 * c1->p3.x + k3 * c2->p1.x + k4 * c2->p2.x,
                   k1 * c1->p2.y + k2 * c1->p3.y + k3 * c2->p1.y + k4 * c2->p2.y,
                   k1 * c1->p2.z + k2 * c1->p3.z + k3 * c2->p1.z + k4 * c2->p2.z);
}

void BezierCurve::measureFrom(size_t firstNew) {
    size_t n = controlPoints.size();
    if (n < 2) return;
    // Segments measured before keep their running lengths: only the new ones are sampled, and
    // the running total goes on from the last kept point, so every sum is the one a measure
    // of the whole curve would make.
    size_t kept = std::max<size_t>(1, std::min(lengths.size(), firstNew));
    lengths.resize(n);
    lengths[0] = 0;
    Number total = lengths[kept - 1];
    for (size_t j = kept - 1; j + 1 < n; j++) {
        // 100 samples from t = 0 in steps of 0.01; the last piece, 0.99 to 1, is not measured.
        // The first sample is compared with the point at t = 0 itself.
        Vector3 prev = getPointBetween(0, controlPoints[j], controlPoints[j + 1]);
        Number t = 0;
        for (int s = 0; s < kLengthSamples; s++) {
            Vector3 pt = getPointBetween(t, controlPoints[j], controlPoints[j + 1]);
            total += (pt - prev).length();
            prev = pt;
            t += 0.01;
        }
        lengths[j + 1] = total;
    }
    if (total > 0 && std::isfinite(total)) {
        for (size_t i = 0; i < n; i++) distances[i] = lengths[i] / total;
    } else {
        // A curve of no measurable length (all points equal, or non-finite coordinates):
        // spread the points evenly instead of dividing by zero.
        for (size_t i = 0; i < n; i++) distances[i] = static_cast<Number>(i) / (n - 1);
    }
}

Vector3 BezierCurve::getPointAt(Number a) const {
    a = clampPosition(a);
    size_t n = controlPoints.size();
    if (n < 2) return Vector3();
    Vector3 result;
    // No early exit: at a boundary shared by two segments both give the same point.
    for (size_t i = 1; i < n; i++) {
        Number d0 = distances[i - 1];
        Number d1 = distances[i];
        if (a >= d0 && a <= d1) {
            Number span = d1 - d0;
            // A segment of zero length gives its start point.
            Number t = span > 0 ? 1 - (a - d0) / span : 1;
            result = getPointBetween(t, controlPoints[i - 1], controlPoints[i]);
        }
    }
    return result;
}

Number BezierCurve::getHeightAt(Number a) {
    a = clampPosition(a);
    if (buffersDirty) rebuildBuffers();
    int k = static_cast<int>(a * kHeightSamples); // a is within 0 ... 1 here
    if (k > kHeightSamples - 1) k = kHeightSamples - 1;
    return heightBuffer[k];
}

void BezierCurve::rebuildBuffers() {
    for (int i = 0; i < kHeightSamples; i++) {
        heightBuffer[i] = getPointAt(static_cast<Number>(i) / kHeightSamples).y;
    }
    buffersDirty = false;
}

} // namespace Zivuvuri

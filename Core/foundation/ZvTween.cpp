// Tween steps and the ease curves, and the quaternion and path tweens built on them.
#include "foundation/ZvTween.h"

#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvQuaternionCurve.h"
#include "foundation/ZvTimer.h"
#include "foundation/ZvTweenManager.h"
#include "render/ZvCoreServices.h"

#include <cmath>

namespace Zivuvuri {

namespace {

// The exponential curves round the exponent to single precision, raise 2 to it in double
// precision and round the power to single precision again; stored animations were tuned
// against exactly these values, so the roundings stay.
Number expoPower(Number exponent) {
    const float e = static_cast<float>(exponent);
    return static_cast<float>(std::pow(2.0, static_cast<double>(e)));
}

} // namespace

Tween::Tween(Number* target, int easeType, Number startValue, Number endValue, Number time,
             bool repeat)
    : Tween(target, easeType, startValue, endValue, time, repeat, true) {}

Tween::Tween(Number* target, int easeType, Number startValue, Number endValue, Number time,
             bool repeat, bool watchTheTarget)
    : repeat(repeat),
      easeType(easeType),
      endValue(endValue),
      change(endValue - startValue),
      startValue(startValue),
      baseDuration(time),
      duration(time),
      target(target),
      currentValue(startValue) {
    if (!this->target) {
        Logger::log("Tween: no target given, the tween animates nothing\n");
        this->target = &ownTarget;
    } else if (watchTheTarget) {
        borrowBytes(target, sizeof(Number));
    }
    *this->target = startValue;
    CoreServices::getInstance()->getTweenManager()->addTween(this);
}

Tween::~Tween() {
    // Through its own link, as a timer does (see ~Timer).
    if (manager) manager->removeTween(this);
}

// The animation goes on over the tween's own value from where it was, so its steps, its end
// and its completion event keep their times.
void Tween::bytesFreed(const void* at) {
    if (at != target) return;
    ownTarget = currentValue;
    target = &ownTarget;
}

// Each step writes the value for the time reached before it, so the first step writes the
// start value and the end value comes one step after the time has run out.
void Tween::handleEvent(Event* event) {
    if (elapsedTime >= duration) {
        if (repeat) {
            Reset();
            updateCustomTween();
        } else {
            *target = endValue;
            completed = true;
        }
        return;
    }
    currentValue = interpolateTween();
    *target = currentValue;
    elapsedTime += timer.getElapsedf();
    updateCustomTween();
}

Number Tween::interpolateTween() {
    const Number t = elapsedTime;
    const Number b = startValue;
    const Number c = change;
    const Number d = duration;
    const Number u = t / d;
    const Number v = t / d - 1;
    const Number h = t / (d / 2);

    switch (easeType) {
    case EASE_INQUAD: return c * u * u + b;
    case EASE_OUTQUAD: return -c * u * (u - 2) + b;
    case EASE_INOUTQUAD:
        if (h < 1) return c / 2 * h * h + b;
        return -c / 2 * ((h - 1) * (h - 3) - 1) + b;
    case EASE_INCUBIC: return c * u * u * u + b;
    case EASE_OUTCUBIC: return c * (v * v * v + 1) + b;
    case EASE_INOUTCUBIC: {
        if (h < 1) return c / 2 * h * h * h + b;
        const Number k = h - 2;
        return c / 2 * (k * k * k + 2) + b;
    }
    case EASE_INQUART: return c * u * u * u * u + b;
    case EASE_OUTQUART: return -c * (v * v * v * v - 1) + b;
    case EASE_INOUTQUART: {
        if (h < 1) return c / 2 * h * h * h * h + b;
        const Number k = h - 2;
        return -c / 2 * (k * k * k * k - 2) + b;
    }
    case EASE_INQUINT: return c * u * u * u * u * u + b;
    case EASE_OUTQUINT: return c * (v * v * v * v * v + 1) + b;
    case EASE_INOUTQUINT: {
        if (h < 1) return c / 2 * h * h * h * h * h + b;
        const Number k = h - 2;
        return c / 2 * (k * k * k * k * k + 2) + b;
    }
    // The sine curves use these decimal constants, not the exact pi / 2 and pi.
    case EASE_INSINE: return -c * std::cos(u * 1.570796325) + c + b;
    case EASE_OUTSINE: return c * std::sin(u * 1.570796325) + b;
    case EASE_INOUTSINE: return -c / 2 * (std::cos(3.14159265 * t / d) - 1) + b;
    // No special case at either end: code 16 at t = 0 gives b + c / 1024.
    case EASE_INEXPO: return c * expoPower(10 * (u - 1)) + b;
    case EASE_OUTEXPO: return c * (1 - expoPower(-10 * u)) + b;
    case EASE_INOUTEXPO:
        if (h < 1) return c / 2 * expoPower(10 * (h - 1)) + b;
        return c / 2 * (2 - expoPower(-10 * (h - 1))) + b;
    case EASE_INCIRC: return -c * (std::sqrt(1 - u * u) - 1) + b;
    case EASE_OUTCIRC: return c * std::sqrt(1 - v * v) + b;
    case EASE_INOUTCIRC: {
        if (h < 1) return -c / 2 * (std::sqrt(1 - h * h) - 1) + b;
        const Number k = h - 2;
        return c / 2 * (std::sqrt(1 - k * k) + 1) + b;
    }
    // One bounce-out curve serves all three bounce codes.
    case EASE_INBOUNCE:
    case EASE_OUTBOUNCE:
    case EASE_INOUTBOUNCE: {
        if (u < 0.36363636363636365) return c * (7.5625 * u * u) + b;
        if (u < 0.7272727272727273) {
            const Number k = u - 0.5454545454545454;
            return c * (7.5625 * k * k + 0.75) + b;
        }
        if (u < 0.9090909090909091) {
            const Number k = u - 0.8181818181818182;
            return c * (7.5625 * k * k + 0.9375) + b;
        }
        const Number k = u - 0.9545454545454546;
        return c * (7.5625 * k * k + 0.984375) + b;
    }
    default: // EASE_NONE and every unknown code, negative ones too
        return c * t / d + b;
    }
}

void Tween::doOnComplete() { dispatchEvent(new Event(), EVENT_TWEEN_COMPLETE); }

void Tween::Reset() {
    elapsedTime = 0;
    completed = false;
}

void Tween::Pause(bool pause) { timer.Pause(pause); }

void Tween::setSpeed(Number speed) { duration = speed > 0 ? baseDuration / speed : 0; }

QuaternionTween::QuaternionTween(Quaternion* target, BezierCurve* wCurve, BezierCurve* xCurve,
                                 BezierCurve* yCurve, BezierCurve* zCurve, int easeType,
                                 Number time, bool repeat)
    : Tween(&pathValue, easeType, 0, 1, time, repeat, false),
      curve(new QuaternionCurve(wCurve, xCurve, yCurve, zCurve)),
      quatTarget(target) {
    if (target) borrowBytes(target, sizeof(Quaternion));
}

QuaternionTween::~QuaternionTween() { delete curve; }

void QuaternionTween::updateCustomTween() {
    if (quatTarget) *quatTarget = curve->interpolate(pathValue, true);
}

void QuaternionTween::bytesFreed(const void* at) {
    if (at == quatTarget) quatTarget = nullptr;
    else Tween::bytesFreed(at);
}

BezierPathTween::BezierPathTween(Vector3* target, BezierCurve* curve, int easeType, Number time,
                                 bool repeat)
    : Tween(&pathValue, easeType, 0, 1, time, repeat, false), curve(curve), vectorTarget(target) {
    if (target) borrowBytes(target, sizeof(Vector3));
}

BezierPathTween::~BezierPathTween() = default;

void BezierPathTween::updateCustomTween() {
    BezierCurve* path = curve.get();
    if (vectorTarget && path) *vectorTarget = path->getPointAt(pathValue);
}

void BezierPathTween::bytesFreed(const void* at) {
    if (at == vectorTarget) vectorTarget = nullptr;
    else Tween::bytesFreed(at);
}

} // namespace Zivuvuri

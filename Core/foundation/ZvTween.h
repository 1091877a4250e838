// Tween, QuaternionTween and BezierPathTween: a Number animated from a start to an end value
// over a time in seconds by one of 25 ease codes, and tweens that drive a Quaternion along a
// quaternion curve or a Vector3 along a Bezier path. Each tween owns a private 1 ms timer that
// steps it inside TimerManager::Update, and registers with the hub's TweenManager, which sends
// its completion event. Targets are borrowed bytes (ZvBorrowedBytes.h): one that lies inside an
// object freed first is let go, and the tween writes there no more.
#pragma once

#include "foundation/ZvBorrowedBytes.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvManagedList.h"
#include "foundation/ZvQuaternion.h"
#include "foundation/ZvTimer.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

#include <cstddef>

namespace Zivuvuri {

class BezierCurve;
class QuaternionCurve;
class TweenManager;

class Tween : public EventDispatcher, protected BytesBorrower {
public:
    // Ease codes; every code outside 0 ... 24 is linear, and the three bounce codes are one
    // bounce-out curve.
    enum EaseType : int {
        EASE_NONE = 0,
        EASE_INQUAD = 1,
        EASE_OUTQUAD = 2,
        EASE_INOUTQUAD = 3,
        EASE_INCUBIC = 4,
        EASE_OUTCUBIC = 5,
        EASE_INOUTCUBIC = 6,
        EASE_INQUART = 7,
        EASE_OUTQUART = 8,
        EASE_INOUTQUART = 9,
        EASE_INQUINT = 10,
        EASE_OUTQUINT = 11,
        EASE_INOUTQUINT = 12,
        EASE_INSINE = 13,
        EASE_OUTSINE = 14,
        EASE_INOUTSINE = 15,
        EASE_INEXPO = 16,
        EASE_OUTEXPO = 17,
        EASE_INOUTEXPO = 18,
        EASE_INCIRC = 19,
        EASE_OUTCIRC = 20,
        EASE_INOUTCIRC = 21,
        EASE_INBOUNCE = 22,
        EASE_OUTBOUNCE = 23,
        EASE_INOUTBOUNCE = 24,
    };
    static constexpr int EVENT_TWEEN_COMPLETE = 0;

    // Writes startValue into *target, starts its timer and joins the tween manager. The first
    // step comes with the second timer-manager update. A null target is logged and the tween
    // animates a value of its own. So does a tween whose target lay inside an object freed
    // through freeBorrowedBytes (an entity, a scene, a material, a script's Color or Vector3
    // and so on): from then on it writes nothing there, and otherwise runs as before, to its
    // completion event at the time it would have come.
    Tween(Number* target, int easeType, Number startValue, Number endValue, Number time,
          bool repeat = false);
    // Its timer goes with it; it leaves the tween manager that lists it, if any. Safe inside
    // its own completion handler.
    ~Tween() override;

    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // One step, on every firing of the tween's timer (the event itself is not read).
    void handleEvent(Event* event) override;
    // The eased value at the time reached so far.
    Number interpolateTween();
    // Run after every step except the one that ends a tween that does not repeat.
    virtual void updateCustomTween() {}
    // Dispatches the completion event (code 0).
    void doOnComplete();
    bool isComplete() const { return completed; }
    // Back to the start time; the tween manager does not watch a tween that already completed.
    void Reset();
    // Pauses or resumes the tween's timer.
    void Pause(bool pause);
    // The duration becomes the time given at construction divided by speed, or 0 (ending the
    // tween at its next step) when speed is not above 0.
    void setSpeed(Number speed);

    bool repeat; // a repeating tween restarts forever and never completes

protected:
    // For the tweens of a progress of their own (the path tweens): that value needs no watch.
    Tween(Number* ownValue, int easeType, Number startValue, Number endValue, Number time,
          bool repeat, bool watchTheTarget);
    // The target watched at `at` is being freed: the tween lets it go. Here, `target` turns to
    // the tween's own value; a subclass lets go of what it watched itself and passes the rest
    // on here.
    void bytesFreed(const void* at) override;

    int easeType;
    bool completed = false;
    Number endValue;
    Number change; // endValue - startValue
    Number startValue;
    Number baseDuration;    // s, as constructed
    Number duration;        // s, after setSpeed
    Number* target;         // borrowed, watched; never null
    Number currentValue;    // the value last written
    Number elapsedTime = 0; // s of animation so far
    // The tween's private timer, which steps it itself: no script reaches it to listen, so it
    // keeps no listener entry and watches no flag of the tween's.
    class StepTimer : public Timer {
    public:
        explicit StepTimer(Tween* tween) : Timer(true, 1), tween(tween) {}

    private:
        void fire() override { tween->handleEvent(nullptr); }
        Tween* tween; // the tween this timer is part of
    };
    // In the tween's own block rather than one of its own: a game may run a hundred thousand
    // tweens, each made and deleted with its timer.
    StepTimer timer{this};

private:
    friend class TweenManager;

    Number ownTarget = 0;            // animated in place of a null or freed target
    TweenManager* manager = nullptr; // borrowed: the one manager listing this tween, or null
    friend class ManagedList<TweenManager, Tween>;
    mutable SlotListing managerListing; // its place in that manager's list
};

// A rotation along a QuaternionCurve built from four Bezier curves (their points' y values
// hold w, x, y, z), at the tween's progress from 0 to 1. The curve is made and owned here; the
// Bezier curves are read once and not kept. When the tween ends the target keeps the last
// step's rotation. A target freed first is let go, as a null one is.
class QuaternionTween : public Tween {
public:
    QuaternionTween(Quaternion* target, BezierCurve* wCurve, BezierCurve* xCurve,
                    BezierCurve* yCurve, BezierCurve* zCurve, int easeType, Number time,
                    bool repeat = false);
    ~QuaternionTween() override;
    // The target becomes the curve's rotation at the progress, by the shortest path.
    void updateCustomTween() override;

protected:
    void bytesFreed(const void* at) override;

    Number pathValue = 0;   // the tween's own target, 0 ... 1
    QuaternionCurve* curve; // owned
    Quaternion* quatTarget; // borrowed, watched; null when none was given or it was freed
};

// A point along a Bezier path at the tween's progress from 0 to 1. The curve is borrowed: a
// null curve, or one deleted first, moves nothing, and a target freed first is let go, as a
// null one is. When the tween ends the target keeps the last step's point.
class BezierPathTween : public Tween {
public:
    BezierPathTween(Vector3* target, BezierCurve* curve, int easeType, Number time,
                    bool repeat = false);
    ~BezierPathTween() override;
    // The target becomes the curve's point at the progress.
    void updateCustomTween() override;

protected:
    void bytesFreed(const void* at) override;

    Number pathValue = 0;       // 0 ... 1
    Watched<BezierCurve> curve; // borrowed
    Vector3* vectorTarget;      // borrowed, watched; null when none was given or it was freed
};

} // namespace Zivuvuri

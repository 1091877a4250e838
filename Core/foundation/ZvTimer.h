// Timer: an interval in whole milliseconds, measured on the core's tick count. In trigger mode
// it fires each time more than its interval has passed since it last started or fired: it
// dispatches code 0, or does what a private timer's fire does in its place (a tween's steps the
// tween). It registers with the hub's TimerManager for its whole life and is updated by it once
// per frame; it owns nothing but its listener list.
#pragma once

#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvManagedList.h"

#include <cstddef>

namespace Zivuvuri {

class TimerManager;

class Timer : public EventDispatcher {
public:
    static constexpr int EVENT_TRIGGER = 0;

    // Not started, not paused; appends itself to CoreServices::getTimerManager().
    Timer(bool triggerMode, int interval);
    // Leaves the timer manager that lists it, if any. Safe inside its own trigger handler.
    ~Timer() override;

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // The first update after construction or Reset only starts the timer. Later ones measure
    // `elapsed` from the last start or firing and, in trigger mode and not paused, fire when
    // it is more than the interval. Tick arithmetic is unsigned 32-bit (wrap-safe).
    void Update(unsigned int ticks);
    // Back to not started.
    void Reset();
    // Pausing and resuming both restart the measurement from the latest tick count, so
    // paused time is not counted.
    void Pause(bool pause);
    bool isPaused() const { return paused; }
    // The tick count of the latest update that measured.
    int getTicks() const { return static_cast<int>(tickCount); }
    // Seconds from the last start or firing to the latest update (0 before the second update).
    Number getElapsedf() const { return static_cast<Number>(elapsed) / 1000.0; }
    // When more than the interval has passed since the last start or firing, restarts the
    // measurement there and returns true. Works in either mode and ignores pausing.
    bool hasElapsed();
    void setTimerInterval(int interval) { this->interval = interval; }

protected:
    // What firing does: dispatches code 0 to the listeners. A handler may delete this timer.
    virtual void fire();

    unsigned int elapsed = 0; // ms
    bool paused = false;
    int interval; // ms; compared as unsigned (a negative one never passes)
    bool triggerMode;
    unsigned int lastTrigger = 0; // tick count of the last start or firing
    unsigned int tickCount = 0;   // tick count of the latest update

private:
    friend class TimerManager;

    // Restarts the measure at the latest update's tick count; before any update has measured,
    // that returns the timer to not started.
    void restartFromLatest();

    // Kept apart from the tick counts so a start or firing at tick count 0 (the instant the
    // count wraps) does not look like a timer that never started.
    bool started = false;            // an update has started it
    bool measured = false;           // an update after the start has set tickCount
    TimerManager* manager = nullptr; // borrowed: the one manager listing this timer, or null
    friend class ManagedList<TimerManager, Timer>;
    mutable SlotListing managerListing; // its place in that manager's list
};

} // namespace Zivuvuri

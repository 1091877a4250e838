// Timer updates and their registration with the hub's timer manager.
#include "foundation/ZvTimer.h"

#include "foundation/ZvTimerManager.h"
#include "render/ZvCoreServices.h"

namespace Zivuvuri {

Timer::Timer(bool triggerMode, int interval) : interval(interval), triggerMode(triggerMode) {
    CoreServices::getInstance()->getTimerManager()->addTimer(this);
}

// Through its own link, not the hub: the timer may be listed by a manager the script made, or
// by none once its manager is gone (and asking for the hub here would build a new one).
Timer::~Timer() {
    if (manager) manager->removeTimer(this);
}

void Timer::Update(unsigned int ticks) {
    if (!started) {
        started = true;
        lastTrigger = ticks;
        return;
    }
    tickCount = ticks;
    measured = true;
    elapsed = ticks - lastTrigger; // unsigned: correct across the tick count's wrap
    if (!paused && triggerMode && elapsed > static_cast<unsigned int>(interval)) {
        lastTrigger = ticks;
        // A handler may delete this timer: nothing of it is touched after firing.
        fire();
    }
}

void Timer::fire() { dispatchEvent(new Event(), EVENT_TRIGGER); }

void Timer::Reset() {
    started = false;
    measured = false;
    tickCount = 0;
    lastTrigger = 0;
    elapsed = 0;
}

void Timer::Pause(bool pause) {
    restartFromLatest();
    elapsed = 0;
    paused = pause;
}

bool Timer::hasElapsed() {
    if (tickCount - lastTrigger > static_cast<unsigned int>(interval)) {
        restartFromLatest();
        return true;
    }
    return false;
}

void Timer::restartFromLatest() {
    lastTrigger = tickCount;
    if (!measured) started = false;
}

} // namespace Zivuvuri

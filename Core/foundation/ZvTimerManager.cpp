// TimerManager: the list walk of each frame.
#include "foundation/ZvTimerManager.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvTimer.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"

namespace Zivuvuri {

SlotListing& TimerListing::of(const Timer* timer) { return timer->managerListing; }

TimerManager::~TimerManager() {
    for (Timer* timer : timers) timer->manager = nullptr;
}

// Scripts reach this directly: a second listing (here or in another manager) would outlive
// the timer, whose destructor leaves only the one manager it knows.
void TimerManager::addTimer(Timer* timer) {
    if (!timer) {
        Logger::log("TimerManager: refused a null timer\n");
        return;
    }
    if (timer->manager) {
        Logger::log("TimerManager: refused a timer already listed by a timer manager\n");
        return;
    }
    timers.push_back(timer);
    timer->manager = this;
}

void TimerManager::removeTimer(Timer* timer) {
    if (!timer || timer->manager != this) return;
    timers.removeFirst(timer);
    timer->manager = nullptr;
}

// Nothing is read from a timer taken out, nor from this manager once a listener has deleted
// it.
void TimerManager::Update() {
    Core* core = CoreServices::getInstance()->getCore();
    if (!core) return;
    const unsigned int ticks = core->getTicks();
    Timers::Walk walk(timers, Timers::Walk::ByPosition);
    while (Timer* timer = walk.next()) timer->Update(ticks);
}

} // namespace Zivuvuri

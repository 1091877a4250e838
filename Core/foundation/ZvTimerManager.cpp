// TimerManager: the list walk of each frame.
#include "foundation/ZvTimerManager.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvTimer.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"

#include <algorithm>

namespace Zivuvuri {

TimerManager::~TimerManager() {
    for (Timer* timer : timers) timer->manager = nullptr;
    alive.clear();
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
    auto it = std::find(timers.begin(), timers.end(), timer);
    if (it == timers.end()) return;
    timers.erase(it);
    timer->manager = nullptr;
}

// By position, re-reading the length at every step: timers created by a handler during the
// pass are updated in the same pass. A timer removed at or before the current position makes
// the next one wait for the following frame; nothing is read from a removed timer, nor from
// this manager once a listener has deleted it.
void TimerManager::Update() {
    Core* core = CoreServices::getInstance()->getCore();
    if (!core) return;
    const unsigned int ticks = core->getTicks();
    const std::shared_ptr<const bool> live = alive.share();
    for (size_t i = 0; i < timers.size(); ++i) {
        timers[i]->Update(ticks);
        if (!*live) return;
    }
}

} // namespace Zivuvuri

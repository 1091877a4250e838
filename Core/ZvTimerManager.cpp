// TimerManager: the list walk of each frame.
#include "ZvTimerManager.h"

#include "ZvCore.h"
#include "ZvCoreServices.h"
#include "ZvTimer.h"

#include <algorithm>

namespace Zivuvuri {

void TimerManager::addTimer(Timer* timer) {
    timers.push_back(timer);
}

void TimerManager::removeTimer(Timer* timer) {
    auto it = std::find(timers.begin(), timers.end(), timer);
    if (it != timers.end()) timers.erase(it);
}

// By position, re-reading the length at every step: timers created by a handler during the
// pass are updated in the same pass. A timer removed at or before the current position makes
// the next one wait for the following frame; nothing is read from a removed timer.
void TimerManager::Update() {
    Core* core = CoreServices::getInstance()->getCore();
    if (!core) return;
    const unsigned int ticks = core->getTicks();
    for (size_t i = 0; i < timers.size(); ++i) timers[i]->Update(ticks);
}

} // namespace Zivuvuri

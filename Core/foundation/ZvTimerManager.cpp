// TimerManager: the list walk of each frame.
#include "foundation/ZvTimerManager.h"

#include "foundation/ZvTimer.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"

namespace Zivuvuri {

// Here, where a timer is complete: the list unlinks those it still holds.
TimerManager::TimerManager() = default;
TimerManager::~TimerManager() = default;

void TimerManager::addTimer(Timer* timer) { timers.add(this, timer, "TimerManager", "timer"); }

void TimerManager::removeTimer(Timer* timer) { timers.remove(this, timer); }

// Nothing is read from a timer taken out, nor from this manager once a listener has deleted
// it.
void TimerManager::Update() {
    Core* core = CoreServices::getInstance()->getCore();
    if (!core) return;
    const unsigned int ticks = core->getTicks();
    using Timers = ManagedList<TimerManager, Timer>::List;
    Timers::Walk walk(timers.list, Timers::Walk::ByPosition);
    while (Timer* timer = walk.next()) timer->Update(ticks);
}

} // namespace Zivuvuri

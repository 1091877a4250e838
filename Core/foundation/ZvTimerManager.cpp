// TimerManager: the list walk of each frame.
#include "foundation/ZvTimerManager.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvTimer.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"

namespace Zivuvuri {

TimerManager::~TimerManager() {
    for (std::size_t i = 0; i < timers.size(); ++i)
        if (Timer* timer = timers[i]) timer->manager = nullptr;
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
    timer->managerSlot = timers.append(timer);
    timer->manager = this;
}

void TimerManager::removeTimer(Timer* timer) {
    if (!timer || timer->manager != this) return;
    const std::size_t slot = timer->managerSlot;
    timers.remove(slot);
    timer->manager = nullptr;
    for (Pass* pass = passes; pass; pass = pass->outer)
        if (slot <= pass->at) ++pass->skip;
    // Places stay put while a pass walks them.
    if (!passes) closeHoles();
}

void TimerManager::closeHoles() {
    timers.closeSparseHoles([](Timer* kept, std::size_t at) { kept->managerSlot = at; });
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
    Pass pass{0, 0, passes};
    passes = &pass;
    for (; pass.at < timers.size(); ++pass.at) {
        Timer* timer = timers[pass.at];
        if (!timer) continue;
        if (pass.skip > 0) {
            --pass.skip;
            continue;
        }
        timer->Update(ticks);
        if (!*live) return;
    }
    passes = pass.outer;
    if (!passes) closeHoles();
}

} // namespace Zivuvuri

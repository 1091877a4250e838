// TimerManager: the ordered list of live timers, each handed the core's tick count once per
// frame. It owns none of them: whoever creates a timer deletes it, and a timer adds and removes
// itself. A timer is listed once, by one manager at most, and each side unlinks the other when
// it goes, so no list ever keeps a deleted timer and no timer a deleted manager.
#pragma once

#include "foundation/ZvHoledList.h"
#include "foundation/ZvWatched.h"

#include <cstddef>

namespace Zivuvuri {

class Timer;

class TimerManager {
public:
    TimerManager() = default;
    // The timers it still lists stay alive, listed nowhere.
    virtual ~TimerManager();
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;

    // Appends (a timer's constructor adds it to the hub's manager). A null timer, or one
    // already listed here or by another manager, is refused with the log line
    // "TimerManager: refused a null timer\n" or "TimerManager: refused a timer already listed
    // by a timer manager\n" (remove it there first).
    void addTimer(Timer* timer);
    // Takes it out, keeping the order of the rest, in constant time (amortised); nothing for a
    // timer not listed here.
    void removeTimer(Timer* timer);
    // Reads the tick count once from the hub's core and updates every timer in list order,
    // timers added during the pass included. Nothing while the hub has no core. A timer's
    // listener may delete this manager: the pass then ends.
    void Update();

private:
    // One Update under way (a listener may start another): the place it has reached, and
    // how many members taken out at or before that place it still has to step over, as a
    // list closing up behind them would have moved the next ones past it.
    struct Pass {
        std::size_t at;
        std::size_t skip;
        Pass* outer; // the pass this one runs inside, or null
    };

    // Closes the list's holes once they are the most of it.
    void closeHoles();

    HoledList<Timer> timers; // borrowed; each knows its place (Timer::managerSlot)
    Pass* passes = nullptr;  // borrowed from the Updates' frames: the innermost under way
    AliveFlag alive;         // made at the first Update, which watches it
};

} // namespace Zivuvuri

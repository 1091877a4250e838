// TimerManager: the ordered list of live timers, each handed the core's tick count once per
// frame. It owns none of them: whoever creates a timer deletes it, and a timer adds and removes
// itself, listed by one manager at most (ManagedList).
#pragma once

#include "foundation/ZvManagedList.h"
#include "foundation/ZvTimer.h"

namespace Zivuvuri {

class TimerManager {
public:
    TimerManager();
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
    // by position: timers added during the pass are updated in it, and a timer taken out at
    // or before the one being updated makes the next one wait for the following frame.
    // Nothing while the hub has no core. A timer's listener may delete this manager: the
    // pass then ends.
    void Update();

private:
    ManagedList<TimerManager, Timer> timers;
};

} // namespace Zivuvuri

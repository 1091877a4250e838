// TweenManager: the ordered list of tweens whose completion is still to be reported. It owns
// none of them: whoever creates a tween deletes it, and a tween adds and removes itself, listed
// by one manager at most (ManagedList), as timers are.
#pragma once

#include "foundation/ZvManagedList.h"
#include "foundation/ZvTween.h"

namespace Zivuvuri {

class TweenManager {
public:
    TweenManager();
    // The tweens it still lists stay alive, listed nowhere.
    virtual ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Appends (a tween's constructor adds it to the hub's manager). A null tween, or one
    // already listed here or by another manager, is refused with the log line
    // "TweenManager: refused a null tween\n" or "TweenManager: refused a tween already listed
    // by a tween manager\n".
    void addTween(Tween* tween);
    // Takes it out, in constant time (amortised); nothing for a tween not listed here.
    void removeTween(Tween* tween);
    // Handles the first completed tween in list order, if any: a repeating one is reset, any
    // other leaves the list and dispatches its completion event. At most one per call, so
    // tweens completing together report in consecutive frames.
    void Update();

private:
    ManagedList<TweenManager, Tween> tweens;
};

} // namespace Zivuvuri

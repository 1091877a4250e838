// TweenManager: the ordered list of tweens whose completion is still to be reported. It owns
// none of them: whoever creates a tween deletes it, and a tween adds and removes itself.
#pragma once

#include <vector>

namespace Zivuvuri {

class Tween;

class TweenManager {
public:
    TweenManager() = default;
    virtual ~TweenManager() = default;

    void addTween(Tween* tween);
    // Takes it out; nothing for a tween not listed.
    void removeTween(Tween* tween);
    // Handles the first completed tween in list order, if any: a repeating one is reset, any
    // other leaves the list and dispatches its completion event. At most one per call, so
    // tweens completing together report in consecutive frames.
    void Update();

private:
    std::vector<Tween*> tweens; // borrowed
};

} // namespace Zivuvuri

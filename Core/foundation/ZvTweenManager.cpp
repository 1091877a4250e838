// TweenManager: completion reporting, one tween per frame.
#include "foundation/ZvTweenManager.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvTween.h"

namespace Zivuvuri {

TweenManager::~TweenManager() {
    for (std::size_t i = 0; i < tweens.size(); ++i)
        if (Tween* tween = tweens[i]) tween->manager = nullptr;
}

// Scripts reach this directly: a second listing would outlive the tween (see addTimer).
void TweenManager::addTween(Tween* tween) {
    if (!tween) {
        Logger::log("TweenManager: refused a null tween\n");
        return;
    }
    if (tween->manager) {
        Logger::log("TweenManager: refused a tween already listed by a tween manager\n");
        return;
    }
    tween->managerSlot = tweens.append(tween);
    tween->manager = this;
}

void TweenManager::removeTween(Tween* tween) {
    if (!tween || tween->manager != this) return;
    tweens.remove(tween->managerSlot);
    tween->manager = nullptr;
    tweens.closeSparseHoles([](Tween* kept, std::size_t at) { kept->managerSlot = at; });
}

void TweenManager::Update() {
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        Tween* tween = tweens[i];
        if (!tween || !tween->isComplete()) continue;
        if (tween->repeat) {
            tween->Reset();
        } else {
            // Out of the list before the event: a completion handler may delete the tween
            // (or create and delete others), and the walk ends here either way.
            removeTween(tween);
            tween->doOnComplete();
        }
        return;
    }
}

} // namespace Zivuvuri

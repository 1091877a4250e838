// TweenManager: completion reporting, one tween per frame.
#include "foundation/ZvTweenManager.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvTween.h"

#include <algorithm>

namespace Zivuvuri {

TweenManager::~TweenManager() {
    for (Tween* tween : tweens) tween->manager = nullptr;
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
    tweens.push_back(tween);
    tween->manager = this;
}

void TweenManager::removeTween(Tween* tween) {
    auto it = std::find(tweens.begin(), tweens.end(), tween);
    if (it == tweens.end()) return;
    tweens.erase(it);
    tween->manager = nullptr;
}

void TweenManager::Update() {
    for (Tween* tween : tweens) {
        if (!tween->isComplete()) continue;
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

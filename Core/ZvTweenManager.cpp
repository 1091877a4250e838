// TweenManager: completion reporting, one tween per frame.
#include "ZvTweenManager.h"

#include "ZvTween.h"

#include <algorithm>

namespace Zivuvuri {

void TweenManager::addTween(Tween* tween) {
    tweens.push_back(tween);
}

void TweenManager::removeTween(Tween* tween) {
    auto it = std::find(tweens.begin(), tweens.end(), tween);
    if (it != tweens.end()) tweens.erase(it);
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

// TweenManager: completion reporting, one tween per frame.
#include "foundation/ZvTweenManager.h"

#include "foundation/ZvTween.h"

namespace Zivuvuri {

// Here, where a tween is complete: the list unlinks those it still holds.
TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

void TweenManager::addTween(Tween* tween) { tweens.add(this, tween, "TweenManager", "tween"); }

void TweenManager::removeTween(Tween* tween) { tweens.remove(this, tween); }

// Slot by slot: nothing runs until the one tween found is handled, and the walk ends there.
void TweenManager::Update() {
    for (std::size_t s = 0; s < tweens.list.slotCount(); ++s) {
        Tween* tween = tweens.list.slot(s);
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

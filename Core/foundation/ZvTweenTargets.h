// The hook by which memory a tween may be writing into goes back to the heap. A class whose
// members a script can reach by address (and so hand to a tween as its target) frees its
// objects through freeTweenTargets, from a class-specific sized operator delete, which is
// given the most derived object's size: every tween whose target lies within those bytes
// stops writing before they are freed. Declarations only; the tweens are in ZvTween.h.
#pragma once

#include <cstddef>

namespace Zivuvuri {

// Stops every tween writing within the `bytes` at `object`, then frees them as the global
// sized operator delete does. Constant time while no tween is alive.
void freeTweenTargets(void* object, std::size_t bytes);

} // namespace Zivuvuri

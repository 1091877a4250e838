// zvtest::pointersOf: what a list of Watched borrows reads as now, in order (null for one that
// was never given or is gone), for tests that compare a binding's textures or cubemaps with
// the objects they expect. Header-only.
#pragma once

#include "foundation/ZvWatched.h"

#include <vector>

namespace zvtest {

template <class T> std::vector<T*> pointersOf(const std::vector<Zivuvuri::Watched<T>>& list) {
    std::vector<T*> out;
    out.reserve(list.size());
    for (const Zivuvuri::Watched<T>& item : list) out.push_back(item.get());
    return out;
}

} // namespace zvtest

#pragma once
// Registries of live components kept as weak handles: a subsystem lists what
// joined it, and a destroyed member reads empty until the next removal prunes it.

#include <algorithm>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// Adds `item` unless it is already listed.
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
    for (const Ref<T>& r : list)
        if (r.Get() == &item) return;
    list.emplace_back(&item);
}

// Removes `item`, and every handle whose object is gone.
template <class T>
void RemoveAndPrune(std::vector<Ref<T>>& list, T& item) {
    std::erase_if(list, [&](const Ref<T>& r) { return r.Get() == &item || !r; });
}

}  // namespace engine

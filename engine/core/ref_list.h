#pragma once
// Registries of live components kept as weak handles: a subsystem lists what
// joined it, and a destroyed member reads empty until the next removal prunes it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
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

// The members of a subsystem in the order they joined, for lists that grow
// with the scene: joining, leaving and dropping a destroyed object cost the
// same however many members there are. A member that leaves leaves an empty
// slot behind (iteration skips it), so removing never moves a slot under a
// loop over them; the next join closes the slots up once they are half the
// list. A scene torn down object by object then costs time in proportion to
// its size, not its square. Members are found by their handle's serial, which
// is never reused within the process.
template <class T>
class RefRegistry {
public:
    void Add(T& item) {
        const std::uint32_t serial = static_cast<const Object&>(item).handle().serial;
        if (index_.contains(serial)) return;
        if (empty_ * 2 > slots_.size()) Compact();
        index_.emplace(serial, slots_.size());
        slots_.emplace_back(&item);
    }
    // Ignores an object that is not listed (or not a T at all).
    void Remove(const Object& object) {
        auto it = index_.find(object.handle().serial);
        if (it == index_.end()) return;
        slots_[it->second].Reset();
        index_.erase(it);
        ++empty_;
    }

    // Every slot, in join order; a slot may read empty (left, or destroyed).
    const std::vector<Ref<T>>& slots() const { return slots_; }
    std::size_t size() const { return index_.size(); }
    bool Contains(const Object& object) const { return index_.contains(object.handle().serial); }

private:
    void Compact() {
        std::erase_if(slots_, [](const Ref<T>& r) { return r.handle().empty(); });
        index_.clear();
        for (std::size_t i = 0; i < slots_.size(); ++i) index_.emplace(slots_[i].handle().serial, i);
        empty_ = 0;
    }

    std::vector<Ref<T>> slots_;
    std::unordered_map<std::uint32_t, std::size_t> index_;  // handle serial -> slot
    std::size_t empty_ = 0;                                  // slots emptied by Remove
};

}  // namespace engine

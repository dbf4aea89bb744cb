#pragma once
// The interface tree in drawing order: the pass, the ray cast and a drawing
// backend must all see the same objects in the same order.

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

// Visits the active objects under `root` in drawing order (parents before
// children, siblings in order); an inactive object hides its whole subtree.
template <class F>
void WalkActiveInDrawingOrder(Transform& root, F&& visit) {
    std::vector<Transform*> stack{&root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!t->gameObject().activeSelf()) continue;
        visit(*t);
        const auto& kids = t->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

}  // namespace engine

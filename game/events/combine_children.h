#pragma once
// CombineChildren: when made, merges the meshes of its object and its active
// descendants per material into one new child, "ProcessedCarMesh", with one
// sub-mesh per material, and removes the merged sources. Merging goes in
// passes of fewer than kTriangleCap triangles, each pass a child of its own.
//
// Sources left alone: a filter without a renderer or whose sub-meshes and
// materials don't match (logged), one that alone reaches the cap, earlier
// "ProcessedCarMesh" output, and objects named with "New Game Object" (the
// output of CombineChildrenSameMat) are never removed. The component's own
// object and sources with children of their own are kept, their meshes
// cleared, so nothing under them is lost.

#include <vector>

#include "engine/core/behaviour.h"

namespace engine {
class GameObject;
}

class CombineChildren final : public engine::Behaviour {
public:
    static constexpr std::size_t kTriangleCap = 65000;
    static constexpr const char* kOutputName = "ProcessedCarMesh";

    void Awake() override;

    // Merges `obj`'s children (the component's own object when null).
    void ProcessMeshes(engine::GameObject* obj = nullptr);

private:
    // One pass; true when it stopped at the cap with sources left over.
    bool ProcessPass(engine::GameObject& obj);
};

#pragma once
// CombineChildrenSameMat: when made, merges the meshes of its object and its
// active descendants into one mesh drawn with the first source's material, on
// a new child named "New Game Object"; the sources stay, their renderers off.

#include "engine/core/behaviour.h"

class CombineChildrenSameMat final : public engine::Behaviour {
public:
    static constexpr const char* kOutputName = "New Game Object";

    void Awake() override;
};

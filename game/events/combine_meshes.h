#pragma once
// CombineMeshes: on request, merges the meshes of its object's children into
// the object's own mesh filter, in world coordinates of the sources. The last
// filter in hierarchy order keeps its mesh and goes on drawing itself.

#include "engine/core/behaviour.h"

class CombineMeshes final : public engine::Behaviour {
public:
    void Combine();
};

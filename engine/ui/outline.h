#pragma once
// Outline: a highlight drawn around its object (a widget, or a mesh a shop points
// at). Adding and removing the component is how code shows and hides it.

#include "engine/core/behaviour.h"
#include "engine/math/color.h"

namespace engine {

template <class T> class TypeRegistrar;

class Outline final : public Behaviour {
public:
    Color effectColor{1, 0.5f, 0, 1};
    float effectWidth = 2;              // interface units for widgets, pixels for meshes

    static void Describe(TypeRegistrar<Outline>& type);
};

}  // namespace engine

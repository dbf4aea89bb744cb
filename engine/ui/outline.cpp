/*
 * Registers the highlight component and exposes its colour and width by name; no drawing happens
 * here.
 */
#include "engine/ui/outline.h"

#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Outline) { Outline::Describe(type); }

void Outline::Describe(TypeRegistrar<Outline>& type) {
    type.Field<&Outline::effectColor>("effectColor").Field<&Outline::effectWidth>("effectWidth");
}

}  // namespace engine

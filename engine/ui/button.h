#pragma once
// Button: runs its click handlers (from content, then those added in code) when pressed.

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button final : public Selectable {
public:
    Event<> onClick;

    // A click as a touch delivers it: ignored (false) unless active, enabled and interactable.
    bool Press();

    static void Describe(TypeRegistrar<Button>& type);
};

}  // namespace engine

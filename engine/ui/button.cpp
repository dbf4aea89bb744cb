#include "engine/ui/button.h"

#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Button) { Button::Describe(type); }

void Button::Describe(TypeRegistrar<Button>& type) {
    type.Base<Selectable>().Field<&Button::onClick>("onClick");
}

bool Button::Press() {
    if (!AcceptsInput()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine

#include "engine/ui/button.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Button) { Button::Describe(type); }

void Button::Describe(TypeRegistrar<Button>& type) {
    type.Base<Selectable>().Field<&Button::onClick>("onClick");
}

bool Button::Press() {
    if (!AcceptsInput()) return false;
    // A handler that loads a scene must not free this button while its
    // handlers still run: between frames the load waits for the next frame.
    SceneManager::HandlerScope deferLoads;
    onClick.Invoke();
    return true;
}

}  // namespace engine

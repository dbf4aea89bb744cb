#pragma once
// CarSelectionButton: the list button of one car on offer in the car yard. A
// press previews that car through the scene's yard controller.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class CarSelectionButton final : public engine::Behaviour {
public:
    engine::Ref<engine::Image> mainImage;
    engine::Ref<engine::Image> cashImage;  // authored; no code drives it
    engine::Ref<engine::Text> priceText;
    int Index = 0;                         // index into the yard's CarList
    bool isNew = false;
    engine::Ref<engine::GameObject> newFlag;

    void Start() override;
    void Update() override;

    void OnPress();
};

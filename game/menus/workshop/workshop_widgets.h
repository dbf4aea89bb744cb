#pragma once
// Small components the workshop's menus carry beside their buttons: a discount
// badge for the paint prices, a toggle that opens from a car level, an object
// shown only while its content gate passes, and a lock cover that hides once its
// gate passes and, while locked, says how to unlock the content. They decide
// from the profile when they start (the level toggle every frame) and keep no
// profile state of their own.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Text;
class Toggle;
}  // namespace engine

class SceneControllerCustomisation;

class PaintDiscount final : public engine::Behaviour {
public:
    engine::Ref<engine::Text> discountText;
    engine::Ref<engine::GameObject> icon;
    std::string discountType;          // "Paint" shows the paint discount

    void Start() override;
    // The badge text of an adjustment: 0.75 gives "25%"; empty when there is no discount.
    static std::string DiscountText(float adjustment);
};

class ToggleAtCarLevel final : public engine::Behaviour {
public:
    int Level = 5;
    engine::Ref<engine::Toggle> tgl;

    void Start() override;
    void Update() override;
};

class TogglePremium final : public engine::Behaviour {
public:
    std::string premiumCheckString;
    std::string premiumType;
    int premiumValueCheck = 0;

    void Start() override;
};

class TogglePremiumButton final : public engine::Behaviour {
public:
    std::string premiumCheckString;
    std::string premiumType;
    int premiumValueCheck = 0;
    std::string unlockText;
    engine::Ref<SceneControllerCustomisation> sceneController;

    void Start() override;
    void ShowUnlock();
};

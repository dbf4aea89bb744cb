#pragma once
// TriggeredEvent: the prerequisites panel of an event open to a set of cars.
// It lists the catalogue's wrecker and premium cars as icons, shows the power
// of the car on the menu's stand and opens the launch button when that car is
// one of them. CarsEligiblePanel grows and shrinks the icon list;
// CarEligibleIcon is one icon.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

class CarDetails;

class TriggeredEvent final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> CarEligibleIconTemplate;
    engine::Ref<engine::RectTransform> CarListPanel;
    engine::Ref<engine::Button> btnLaunchEvent;
    engine::Ref<engine::GameObject> panelStartBlocker;
    engine::Ref<engine::Text> playerHPText;

    void Start() override;

    void DoPrerequisites();
    void StartEvent();  // the launch is authored on the button itself
    void ClosePanel();

    int iconCount() const { return iconCount_; }

private:
    int iconCount_ = 0;
};

class CarsEligiblePanel final : public engine::Behaviour {
public:
    bool isBig = false;
    engine::Ref<engine::RectTransform> rt, parentrt;

    void ToggleSize();
};

class CarEligibleIcon final : public engine::Behaviour {
public:
    void SetupCarEligibleIcon(std::string sprite);
};

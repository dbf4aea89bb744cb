#pragma once
// The small pieces of a free-roam arena: pickups that pay at the finish,
// collectables that unlock content once found, the tyre shop, the car wash,
// the exit, off-track and door zones, the door panel, the roadside dyno sign,
// the locked-track panel and the trailer buttons of the car-features panel.
// Pickups, collectables, the tyre shop, the wash and the doors act only for
// the local car (game/car/driving/local_car.h).

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class Button;
class Collider;
class GameObject;
class Image;
class ParticleSystem;
class SphereCollider;
class Text;
class TextMesh;
class Transform;
}  // namespace engine

class CarFeaturesButton;
class GameStatusPractice;
class SceneControllerPractice;
class VehicleController;

class PickupObject final : public engine::Behaviour {
public:
    static constexpr float kSpinPerFrame = 5;   // degrees
    engine::Ref<engine::GameObject> RaceControllerObject;
    engine::Ref<GameStatusPractice> RaceController;
    engine::Ref<engine::ParticleSystem> particles;
    bool active = true;                         // false once touched
    engine::Ref<engine::AudioSource> triggerSound;
    engine::Ref<engine::Transform> parent;              // its spot group; set when placed

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

class CollectableObject final : public engine::Behaviour {
public:
    std::string objectCode;
    std::string unlockDisplayText;
    engine::Ref<engine::AudioSource> triggerSound;
    engine::Ref<engine::GameObject> closedObject, openObject;
    engine::Ref<engine::SphereCollider> hitCollider;
    engine::Ref<engine::TextMesh> text;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void ShowOpen();
};

class TyreShop final : public engine::Behaviour {
public:
    engine::Ref<SceneControllerPractice> sceneController;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void ResetTyres();
};

class CarWash final : public engine::Behaviour {
public:
    engine::Ref<SceneControllerPractice> sceneController;
    engine::Ref<engine::ParticleSystem> particles;      // the spray

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    // Cleans the scene's loaded car; false when there is none.
    bool CleanCar();
};

// Disarmed for its first 5 seconds, or until any collider leaves it, so that a
// car placed inside does not end the visit at once.
class TriggerExitPractice final : public engine::Behaviour {
public:
    static constexpr float kArmDelay = 5;       // seconds
    bool Enabled = false;
    engine::Ref<GameStatusPractice> RaceController;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

class TriggerOfftrack final : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

// A door zone into a menu scene; armed as the exit zone is.
class StreetCruiseLoadScene final : public engine::Behaviour {
public:
    bool Enabled = false;
    std::string SceneToLoad;
    std::string SceneToLoadMessage;
    engine::Ref<engine::GameObject> PanelEnterScene;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

// Asks before a door leaves the arena; confirming stores the way back.
class StreetCruisePanel final : public engine::Behaviour {
public:
    engine::Ref<engine::Text> msgTextBox;
    std::string SceneToLoad;                    // the last door's scene
    engine::Ref<GameStatusPractice> gameManager;

    void Awake() override;
    void OpenPanel(const std::string& SceneName, const std::string& MessageText);
    void CloseSelf();
    void OpenScene();
};

class DynoFreeroam final : public engine::Behaviour {
public:
    engine::Ref<engine::Collider> hitBox;
    engine::Ref<engine::TextMesh> dynoText;

    void OnTriggerEnter(engine::Collider& other) override;
};

class TrackUnlock final : public engine::Behaviour {
public:
    std::string TrackItemName;
    std::string EventName;
    int CashCost = 0;
    engine::Ref<engine::Text> CashText;
    engine::Ref<engine::Text> EventNameText;
    engine::Ref<engine::Button> CashButton;

    void Start() override;
    void Unlocked();
    void DoPurchaseCash();
    void UpdateArrayAfterPurchase(const std::string& type);
};

// The attach (`attach` true) and detach buttons of the car-features panel.
class TrailerButtonBase : public engine::Behaviour {
public:
    engine::Ref<GameStatusPractice> gameStatus;
    engine::Ref<VehicleController> primaryVehicle;
    bool Status = false;                        // the button is offered
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> text;
    engine::Ref<CarFeaturesButton> features;

    void Start() override;
    void Update() override;
    void OnClick();

protected:
    explicit TrailerButtonBase(bool attach) : attach_(attach) {}

private:
    void Offer(bool offered);
    bool attach_;
};

class TrailerButton final : public TrailerButtonBase {
public:
    TrailerButton() : TrailerButtonBase(false) {}
};

class TrailerButtonAttach final : public TrailerButtonBase {
public:
    TrailerButtonAttach() : TrailerButtonBase(true) {}
};

#pragma once
// GameStatusStreetCruise: the mode controller of the street cruise, a free
// drive with no score to beat and no time limit. It keeps the car healthy
// every frame (no tyre bursts, no cooked engine) and offers pause, settings,
// restart and quit. It writes no timer fields, so the judge's timed windows
// never open here.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Slider;
class Dropdown;
}  // namespace engine

class PlayerStatus;

class GameStatusStreetCruise final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    static constexpr float kHealthyTyre = 100;
    static constexpr float kCoolEngine = 20;

    Ref<engine::GameObject> PausePanel, SettingsPanel, RaceUI;
    Ref<engine::Slider> sldVolume;
    Ref<engine::Dropdown> ddlQuality;
    Ref<PlayerStatus> CarHealth;    // the car's judge, set by the scene set-up

    void Update() override;         // the health hold

    void Pause();
    void UnPause();
    void RestartLevel();
    void ShowSettings();
    void HideSettings();
    void SetQuality(int level);
    void SetVolume(float value);
    void QuitLevel();
};

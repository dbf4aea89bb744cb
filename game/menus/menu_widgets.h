#pragma once
// Small components of the menu and event scenes: a version label, a layout
// refresher, the no-engine panel marker, decorations shown from a player
// level, colour blinking, a fill bar, a bobbing marker, a display-level
// switch, a one-time follow reward, a spinner and a world-space panel that
// faces a camera.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"

namespace engine {
class Camera;
class Image;
class Text;
}  // namespace engine

class Version final : public engine::Behaviour {
public:
    void Start() override;
};

class ActivateOnStart final : public engine::Behaviour {
public:
    float timeLeft = 1;  // seconds during which the interface under it is rebuilt each frame

    void LateUpdate() override;
};

// Marks the no-engine panel the main menu looks up and shows.
class CheckEnginePanel final : public engine::Behaviour {};

class GaragePartToggle final : public engine::Behaviour {
public:
    int PartVisibleAtLevel = 0;

    void Start() override;
};

class ImageBlinkEffect final : public engine::Behaviour {
public:
    engine::Color startColor{0, 1, 0, 1};
    engine::Color endColor{0, 0, 0, 1};
    float speed = 1;
    engine::Ref<engine::Image> imgComp;

    void Awake() override;
    void Update() override;

    // The triangle wave 0 -> 1 -> 0 with a period of 2 / speed seconds.
    static float Blend(float time, float speed);
};

class MyProgressBar final : public engine::Behaviour {
public:
    engine::Ref<engine::Image> background, foreground;

    void SetProgress(float amt);
    float GetProgress(float amt) const;  // the argument is not used
    void SetProgressColor(engine::Color colour);
};

class SelectionMovement final : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

private:
    float startY = 0;
};

class ShowUI final : public engine::Behaviour {
public:
    int LevelToHide = 0;

    void Start() override;
};

class SocialButton final : public engine::Behaviour {
public:
    std::string valueCheck;  // the follow's key
    std::string icon;        // sprite key
    std::string url;
    std::string subscribeText;
    int reward = 0;  // cash
    engine::Ref<engine::Text> subscriptionText, rewardText;
    engine::Ref<engine::Image> iconObject;

    void Start() override;
    void Claim();  // the button's click

private:
    bool Claimed() const;
};

class UIObjectSpin final : public engine::Behaviour {
public:
    void Update() override;
};

class UIWorldspaceLookatCamera final : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> cameraToLookAt;

    void Update() override;
};

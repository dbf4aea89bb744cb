#pragma once
// The three small button components of the account: the Sign in with Apple
// button, the social link label with its tick, and the social login button.
// Each calls the account singleton when it exists.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class AppleLoginButton final : public engine::Behaviour {
public:
    void Awake() override;  // hides its own object: a scene shows it again where Apple sign-in is offered
    void StartConnection();
};

class FacebookButton final : public engine::Behaviour {
public:
    engine::Ref<engine::Text> txtNameBox;
    engine::Ref<engine::Image> imgTick;
    engine::Ref<engine::GameObject> panelLogin;

    void Start() override;
    void Update() override;  // the label is only ever set, never reset, once a link shows
    void StartConnection();
    void ClosePanel();  // hides panelLogin again
};

class FacebookLoginButton final : public engine::Behaviour {
public:
    void StartConnection();
};

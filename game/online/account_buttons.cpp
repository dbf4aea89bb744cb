/*
 * Mirrors the state of the PlayfabFacebookAuth singleton in the account buttons and passes sign-in
 * requests on to it. FacebookButton polls the singleton every frame for its label and tick, while
 * its StartConnection only opens panelLogin; the linking itself starts from FacebookLoginButton.
 * Without the singleton the sign-in calls do nothing and the label stays as it was.
 */
#include "game/online/account_buttons.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/online/playfab_facebook_auth.h"

ENGINE_REGISTER_COMPONENT(AppleLoginButton) { type.Method<&AppleLoginButton::StartConnection>("StartConnection"); }

ENGINE_REGISTER_COMPONENT(FacebookButton) {
    type.Field<&FacebookButton::txtNameBox>("txtNameBox")
        .Field<&FacebookButton::imgTick>("imgTick")
        .Field<&FacebookButton::panelLogin>("panelLogin")
        .Method<&FacebookButton::StartConnection>("StartConnection")
        .Method<&FacebookButton::ClosePanel>("ClosePanel");
}

ENGINE_REGISTER_COMPONENT(FacebookLoginButton) { type.Method<&FacebookLoginButton::StartConnection>("StartConnection"); }

void AppleLoginButton::Awake() { gameObject().SetActive(false); }

void AppleLoginButton::StartConnection() {
    if (PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance()) account->AppleSignin();
}

void FacebookButton::Start() {
    if (engine::Text* t = txtNameBox.Get()) t->text = "Not Linked";
    if (engine::Image* tick = imgTick.Get()) tick->gameObject().SetActive(false);
}

void FacebookButton::Update() {
    const PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
    if (!account) return;
    // With neither account connected, the return below leaves text and tick as they are.
    std::string label;
    // Facebook is asked first: when both accounts are connected, its display name is shown and not
    // the plain "Linked".
    if (account->facebookConnected)
        label = account->facebookDisplayName;
    else if (account->appleConnected)
        label = "Linked";
    else
        return;
    if (engine::Text* t = txtNameBox.Get()) t->text = label;
    if (engine::Image* tick = imgTick.Get()) tick->gameObject().SetActive(true);
}

void FacebookButton::StartConnection() {
    if (engine::GameObject* panel = panelLogin.Get()) panel->SetActive(true);
}

void FacebookLoginButton::StartConnection() {
    if (PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance()) account->StartLink();
}

void FacebookButton::ClosePanel() {
    if (engine::GameObject* panel = panelLogin.Get()) panel->SetActive(false);
}

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/menus/player_status_ui.h"
#include "game/online/playfab_facebook_auth.h"

void PlayerStatusUI::ConnectAccountNotifications() {
    PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
    if (!account) return;
    // The account outlives every header bar: it holds a handle, so a message
    // after this scene is gone finds no header bar and is dropped.
    engine::Ref<PlayerStatusUI> self = this;
    account->notify = [self](const std::string& message) {
        if (PlayerStatusUI* bar = self.Get()) bar->AddNotification(message);
    };
}

void PlayerStatusUI::FacebookLogout() {
    if (PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance()) {
        account->FacebookLogout();
        account->LogoutApple();
    }
}

void PlayerStatusUI::RemoteAccountDelete() {
    engine::Log::Info("Start Account Delete Dialog");
    if (PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance()) account->RemovePlayfabAccount();
    HideDeleteAccount();
}

void PlayerStatusUI::HideDeleteAccount() {
    if (engine::GameObject* panel = PanelDeleteAccount.Get()) panel->SetActive(false);
}

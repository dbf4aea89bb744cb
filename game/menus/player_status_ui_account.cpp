/*
 * Connects the header bar to the account, the game services and the saved-game restore. Start
 * wires the notifications and begins the one sign-in, and its result is kept in the profile so
 * that later scenes can use it. A restore runs from ShowLoadFromCloudUI through the picker to
 * ActionGameSaveLoaded, which replaces the profile data, saves it and loads the splash scene.
 * Results may arrive after the scene has changed, so callbacks hold a handle to the header bar or
 * none, and fetch the shared account and profile again.
 */
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/platform.h"
#include "engine/ui/text.h"
#include "game/menus/player_status_ui.h"
#include "game/online/playfab_facebook_auth.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

void PlayerStatusUI::ConnectAccountNotifications() {
    PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
    if (!account) return;
    // The account outlives every header bar: it holds a handle, so a message
    // after this scene is gone finds no header bar and is dropped.
    engine::Ref<PlayerStatusUI> self = this;
    // There is one notify slot, so the newest header bar takes over from the one of the previous
    // scene.
    account->notify = [self](const std::string& message) {
        if (PlayerStatusUI* bar = self.Get()) bar->AddNotification(message);
    };
}

void PlayerStatusUI::ShowAccountTexts() {
    const PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
    if (!account) return;
    if (engine::Text* t = txtCloudID.Get()) t->text = "Cloud ID: " + account->PlayfabID;
    // The label is written only while connected; otherwise it keeps the text it already has.
    if (account->facebookConnected)
        if (engine::Text* t = txtFacebookStatus.Get()) t->text = "LOGOUT";
}

// Ends both sign-ins without asking which one was in use.
void PlayerStatusUI::FacebookLogout() {
    if (PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance()) {
        account->FacebookLogout();
        account->LogoutApple();
    }
}

// The panel closes right after the request, with or without an account, and does not wait for an
// outcome.
void PlayerStatusUI::RemoteAccountDelete() {
    engine::Log::Info("Start Account Delete Dialog");
    if (PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance()) account->RemovePlayfabAccount();
    HideDeleteAccount();
}

void PlayerStatusUI::HideDeleteAccount() {
    if (engine::GameObject* panel = PanelDeleteAccount.Get()) panel->SetActive(false);
}

void PlayerStatusUI::SignInGameServices() {
    MyGameData* profile = MyGameData::control.Get();
    if (!profile || profile->GameServicesConnectionAttempted) return;
    PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
    // Returning before the flag is set leaves the attempt unspent, so a later header bar can still
    // sign in once the account exists.
    if (!account) return;
    // The attempt is spent at once: a later scene's header bar must not start a second sign-in.
    profile->GameServicesConnectionAttempted = true;
    engine::Ref<PlayerStatusUI> self = this;
    account->SignInGameServices([self](bool success, const std::string& error) {
        MyGameData* signedIn = MyGameData::control.Get();
        PlayfabFacebookAuth* live = PlayfabFacebookAuth::Instance();
        // A reported success also needs the profile, the account and its game services to be there
        // still, since the lines below use them all; if one is gone, the failure branch runs.
        if (success && signedIn && live && live->gameServices()) {
            engine::Log::Debug("Player is signed");
            signedIn->GameServicesConnected = true;
            signedIn->GameServicesID = live->gameServices()->PlayerId();
            // The profile has been updated by now, so a header bar that no longer exists costs
            // only the label.
            if (PlayerStatusUI* bar = self.Get())
                if (engine::Text* t = bar->txtGameServiceID.Get()) t->text = "Game Service ID: " + signedIn->GameServicesID;
        } else {
            engine::Log::Error("Sign in failed: " + error);
        }
        if (signedIn) signedIn->GameServicesConnectionAttempted = true;
    });
}

void PlayerStatusUI::HideCloudSaves() {
    if (engine::GameObject* panel = pnlCloudSaveIOS.Get()) panel->SetActive(false);
}

// Opens the same panel as ShowConfirmPanelAndroid, but tells the player with a dialog when the
// panel is missing.
void PlayerStatusUI::ShowCloudSaves() {
    engine::Log::Info("Start ShowCloudSaves");
    engine::GameObject* panel = PanelCloudSaveConfirmAndroid.Get();
    if (!panel) {
        engine::Log::Error("Caught ShowCloudSaves");
        engine::Platform::Current().dialogs().Show({"Error", "The cloud-save panel is missing\n", {{"Ok", {}}}});
        if (engine::Text* t = MessageText.Get()) t->text.clear();
        return;
    }
    panel->SetActive(true);
}

void PlayerStatusUI::ShowConfirmPanelAndroid() {
    if (engine::GameObject* panel = PanelCloudSaveConfirmAndroid.Get()) panel->SetActive(true);
}

void PlayerStatusUI::HideConfirmPanelAndroid() {
    if (engine::GameObject* panel = PanelCloudSaveConfirmAndroid.Get()) panel->SetActive(false);
}

// Lets the player pick a saved game and passes its title on; without a reachable game service it
// only logs.
void PlayerStatusUI::ShowLoadFromCloudUI() {
    PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
    PlayGames* games = account ? account->gameServices() : nullptr;
    if (!games) {
        engine::Log::Error("Snapshots UI Failed: no game service is reachable");
        return;
    }
    engine::Ref<PlayerStatusUI> self = this;
    games->ShowSelectSavedGameUI("Cloud Saves", 15, false, false,
                                 [self](SelectUIStatus status, const SavedGameMetadata* chosen, const std::string& error) {
                                     if (status == SelectUIStatus::InternalError) {
                                         engine::Log::Error("Snapshots UI Failed: " + error);
                                         return;
                                     }
                                     // Other endings, such as closing the picker without a choice,
                                     // are no error and change nothing.
                                     if (status != SelectUIStatus::SavedGameSelected || !chosen) return;
                                     engine::Log::Debug("User choosed to load the Snapshot");
                                     // The restore is a method of the header bar, so a choice made
                                     // after its scene is gone is dropped.
                                     if (PlayerStatusUI* bar = self.Get()) bar->ActionGameSaveLoaded(chosen->Title);
                                 });
}

void PlayerStatusUI::ActionGameSaveLoaded(std::string name) {
    PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
    PlayGames* games = account ? account->gameServices() : nullptr;
    // Set before the service check, so it is recorded even when the restore cannot go ahead.
    services::Analytics().SetUserProperty("is_preFB_user", "true");
    if (!games) {
        engine::Log::Error("Open Snapshots Failed: no game service is reachable");
        return;
    }
    // The callback captures nothing from the header bar, so once opening has begun the restore can
    // finish without it.
    games->Open(name, false, [](SavedGameRequestStatus status, const SavedGame* game, const std::string& error) {
        if (status != SavedGameRequestStatus::Success || !game) {
            engine::Log::Error("Open Snapshots Failed: " + error);
            return;
        }
        engine::Log::Debug("We have snapshot, reading data...");
        MyGameData* profile = MyGameData::control.Get();
        if (!profile) return;
        // Only the hardened save reader sees the bytes, and the profile keeps
        // its own until they have read whole and in range.
        std::vector<std::uint8_t> kept = profile->ExtData;
        // SaveFromCloud takes no argument, so the downloaded bytes must be in ExtData before it is
        // called.
        profile->ExtData = game->Content;
        try {
            profile->SaveFromCloud();
        } catch (const std::exception& e) {
            profile->ExtData = std::move(kept);
            engine::Log::Error(std::string("Restore failed: the saved game is damaged: ") + e.what());
            return;
        }
        // Kept apart from the reading step because the outcome differs: damaged data puts the old
        // bytes back and stops, while a failed write is logged and the restored profile stays in
        // use in memory.
        try {
            profile->Save();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Restore not saved: ") + e.what());
        }
        // Starting again from the splash scene lets the scenes that follow start with the restored
        // profile.
        engine::SceneManager::LoadScene("SplashScreen");
    });
}

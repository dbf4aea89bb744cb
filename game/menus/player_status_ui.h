#pragma once
// PlayerStatusUI: the header bar of every menu scene. It shows cash and the
// player and car levels, applies the stored sound and quality settings when
// its scene starts, owns the settings panel and its preference keys, runs the
// Escape chain (notification, then settings, then the scene's back action)
// and posts notifications to the scene's popup panel.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class Image;
class Slider;
class Text;
class Toggle;
}  // namespace engine

class PlayerStatusUI final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    Ref<engine::Text> txtMoney;
    Ref<engine::Text> PlayerLevel, CarLevel;
    Ref<engine::Image> imgPlayerProgress, imgCarProgress;  // width in pixels is the percentage
    Ref<engine::GameObject> SettingsPanel;
    Ref<engine::Dropdown> ddlQuality;
    Ref<engine::Slider> sldVolume, sldMusicVolume, sdlResolution;
    Ref<engine::Button> BtnSteeringTypeButtons, BtnSteeringTypeSlider, BtnSteeringTypeTilt;
    Ref<engine::Button> BtnAccelTypeButtons, BtnAccelTypeSlider;
    Ref<engine::Button> BtnQualityLow, BtnQualityMed, BtnQualityHigh;
    Ref<engine::Toggle> TglBloom, TglAO, TglMoreSmoke, TglDebug, tglCountersteer;
    Ref<engine::Text> txtDeviceID, txtCloudID, txtFacebookStatus;
    Ref<engine::GameObject> PanelNotification;
    Ref<engine::Text> NotificationText;
    Ref<engine::GameObject> pnlCloudSaveIOS, PanelCloudSaveConfirmAndroid, PanelSupportCode;
    Ref<engine::GameObject> PanelDeleteAccount;
    Ref<engine::Button> btnDeleteAccount;
    Ref<engine::Text> txtGameServiceID;  // may be missing
    Ref<engine::Text> MessageText;

    void Start() override;
    void Update() override;

    void LoadMainMenu();
    void ShowNotificationPanel(std::string TextToShow);
    void HideNotificationPanel();
    void ShowLoadScreen();
    void QuitGame();
    void AddNotification(std::string notificationText);
    void ShowSettingsPanel();
    void CloseSettingsPanel();
    void ShowDeleteAccount();
    // Account actions of the settings panel (player_status_ui_account.cpp).
    void FacebookLogout();
    void RemoteAccountDelete();
    void HideDeleteAccount();
    // Game services and the saved-game picker (player_status_ui_account.cpp).
    void HideCloudSaves();
    void ShowCloudSaves();
    void ShowConfirmPanelAndroid();
    void HideConfirmPanelAndroid();
    void ShowLoadFromCloudUI();
    void ActionGameSaveLoaded(std::string name);
    void DEBUGAddCash();

    void SetVolume(float value);
    void SetMusicVolume(float value);
    void SetQuality(int index);
    void SetResolution(float value);
    void SetUILevel(int value);
    void SetSteeringType(int type);
    void SetAccelType(int type);
    void ToggleBloom(bool value);
    void ToggleAO(bool value);
    void ToggleMoreSmoke(bool value);
    void ToggleAutoCountersteer(bool value);
    void ToggleDebug(bool value);

private:
    void ConnectAccountNotifications();
    void SignInGameServices();
    void ShowAccountTexts();
    void ShowMoney();
};

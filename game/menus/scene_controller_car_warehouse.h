#pragma once
// SceneControllerCarWarehouse: the garage ("06 - Car Warehouse"). The owned
// cars are parked in a row in two storages, "MY CAR STORAGE" (catalogue type
// "Wrecker", limited by the bought capacity) and "PRO CAR STORAGE"
// ("Premium"), each shown in pages of 12 built one car per frame. The player
// views, selects, sells and reorders cars and buys parking room. Every
// storage or page change reloads the scene; the choice travels in the
// preferences "GarageType" (consumed at start) and "GarageTypeLevel" (kept).
// The camera draws into a screen-sized image only after a change.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class AudioSource;
class Button;
class Camera;
class Dropdown;
class GameObject;
class Image;
class RawImage;
class Text;
class Transform;
}  // namespace engine

struct OwnedCar;

// The two fields of a catalogue record the garage keeps once the scene's
// templates are gone.
struct WarehouseCarRecord {
    std::string CarName;
    std::string CarType;
};

class SceneControllerCarWarehouse final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    static constexpr int kPageSize = 12;
    static constexpr int kUpgradeStep = 2;
    static constexpr float kPlaceSpacing = 3;       // metres between parking places

    Ref<engine::GameObject> CarCollection;
    std::vector<WarehouseCarRecord> CarList;        // copied before the collection is destroyed
    int SelectedCarIndex = 0;
    Ref<engine::GameObject> LoadingPanel;
    std::vector<Ref<engine::GameObject>> AvailableCars;
    Ref<engine::Transform> SelectedCarIndicator;
    Ref<engine::Camera> SceneCamera;
    std::string SceneCubeMap;                       // texture key of the reflection map
    Ref<engine::Transform> WorldSpaceUI;
    Ref<engine::Text> txtCarValue, txtCarPower;     // from the scene, else WorldSpaceUI's "Panel/txtValue", "Panel/txtPower"
    Ref<engine::GameObject> PanelConfirmation;
    Ref<engine::GameObject> PanelNotification;
    Ref<engine::Text> NotificationText;
    Ref<engine::AudioSource> NavigateSound;
    Ref<engine::RawImage> Screenshot;
    int DefaultCarLimit = 2;
    Ref<engine::Transform> RoomDivider;
    Ref<engine::Text> GarageUpgradeText;
    Ref<engine::Image> GarageUpgradeImage;
    Ref<engine::Text> GarageCapacityText;
    Ref<engine::Dropdown> GarageSelectionDropDown;
    Ref<engine::Dropdown> CarSortDropDown;
    Ref<engine::GameObject> CarSortPanel;
    Ref<engine::Button> ReloadGarageButton;
    Ref<engine::Text> txtChangeGarageButton;
    std::string garageType;                         // "Wrecker" or "Premium": the storage in view
    int MaxGarageSize = 10;
    float SelectedCarValue = 0;
    int MyCarsOwned = 0, ProCarsOwned = 0;

    void Start() override;

    // Button handlers.
    void NextCar();
    void SelectCar();
    void ShowConfirmationPanel();
    void HideConfirmationPanel();
    void SellCar();
    void ShowCarSortPanel();
    void HideCarSortPanel();
    void SetSortOrder(int sortorder);               // the sort drop-down's index
    void SwitchGarage();
    void SwitchGarageLevel(int levelid);            // the storage drop-down's index
    void ReloadGarage();
    void UpgradeGarage();
    void ShowNotificationPanel(std::string TextToShow);
    void HideNotificationPanel();
    void LoadMainMenu();

    void GarageSizeCheck();
    void SetCarCounts();
    void SetDropDownOptions();
    int GetSortOrder() const;                       // 1-based place of the car in view
    void UpdateSortOrder(float sortorder, const std::string& CarIDtoUpdate);
    void SetGarageSize(int Count);

    // Price of the next upgrade from a capacity of `limit`.
    static int UpgradePrice(int limit);
    bool Loaded() const { return loaded_; }         // every car of the page is built
    bool UpgradeShown() const;

private:
    engine::Routine LoadCars();
    engine::Routine WaitToRender();
    void PlaceDivider();
    void Draw();
    void PlayNavigate();
    void ShowCarInView();
    bool HasRecord(const std::string& carName, const std::string& type) const;
    std::vector<OwnedCar*> OwnedInParkingOrder() const;
    engine::GameObject* CarInView() const;

    bool loaded_ = false;
};

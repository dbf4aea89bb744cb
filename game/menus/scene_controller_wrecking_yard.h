#pragma once
// SceneControllerWreckingYard: the car yard. One controller runs the yard
// ("05 - Wrecking Yard": "Wrecker" and "Premium" cars), the barn find
// ("66 - Barn Find": "Barn" cars) and the catalogue photo scene
// ("ZZCarScreenshots": every car, in white, any day). It lists the cars on
// offer today (the local weekday of engine::DateTime::Now, which tests pin),
// previews the one in view on the stand with its default parts and engine,
// and buys it into the profile.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"

namespace engine {
class AudioSource;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

class CarDetails;

class SceneControllerWreckingYard final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    static constexpr const char* kYardScene = "05 - Wrecking Yard";
    static constexpr const char* kBarnScene = "66 - Barn Find";
    static constexpr const char* kScreenshotScene = "ZZCarScreenshots";
    static constexpr int kNoPrice = 999999999;

    Ref<engine::GameObject> CarCollection;
    std::vector<Ref<CarDetails>> CarList;     // on offer after filtering; the list buttons index it
    std::vector<Ref<CarDetails>> CarListAll;  // every record, to count owned cars by type
    int SelectedCarIndex = 0;
    std::string SceneCubeMap;                 // texture key of the reflection map
    Ref<engine::Text> txtCarSpecsBoard;
    Ref<engine::Image> imgCarSpecsBoard;
    int CarPrice = kNoPrice;
    Ref<engine::GameObject> PanelNotification;
    Ref<engine::Text> NotificationText;
    Ref<engine::AudioSource> NavigateSound;
    Ref<engine::Image> imgDriverBonus, imgStockChangesDaily, imgCarFeatureGraphic, imgInteriorCamera;
    int DefaultCarLimit = 2;
    Ref<engine::GameObject> LoadedCar;
    std::string CarSelectionButtonTemplate;   // template resource of the list button
    Ref<engine::Transform> CarSelectionContainer;
    Ref<engine::Transform> CarStand;          // where the preview car is placed; the origin without one

    void Start() override;

    // Button handlers.
    void LoadCarList(std::string filter);     // "All" or "new"
    void SelectCar(int index);
    void BuyCar();
    void ShowNotificationPanel(std::string TextToShow);
    void HideNotificationPanel();
    void LoadMainMap();
    void OpenLink();
    void TestFunction();
    // Between the yard and the barn find (the yard's own buttons); any other name is refused.
    void OpenYard(std::string SceneName);
    void NextCar() {}
    void PrevCar() {}

    engine::Color RandomColor();
    void SetVehiclePriceDisplay();
    int GetInventoryCount(const std::string& Parent, const std::string& PartName) const;
    void DoDefaultBodyPart(engine::GameObject* curcar, const std::string& FindString);

    // The record of the car in view; null when nothing is on offer.
    CarDetails* CarInView() const;
    // Owned cars parked in "MY CAR STORAGE" by the catalogue of this scene.
    int CountStorageCars() const;
    static int TodayNumber();                 // Sunday = 1 ... Saturday = 7, local date

private:
    void PlayNavigate();
    void MarkListButton();
    bool OwnsCarNamed(const std::string& name) const;
    void MakeCarRecord(const CarDetails& details);
    std::string sceneName_;
};

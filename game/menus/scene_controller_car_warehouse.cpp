/*
 * Runs the garage scene, which shows one page of one storage per scene load. Start reduces the
 * catalogue to name and type records, then LoadCars builds the owned cars of the page over several
 * frames into AvailableCars. SelectedCarIndex points into that vector, and CarInView turns it into
 * the object that selecting, selling and sorting act upon. A change of storage or page is written
 * to the prefs "GarageType" and "GarageTypeLevel" and the scene is loaded again, where LoadCars
 * reads them. The scene camera is disabled, so code that changes the view calls Draw afterwards.
 */
#include "game/menus/scene_controller_car_warehouse.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>

#include "engine/audio/audio_source.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_build.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

ENGINE_REGISTER_COMPONENT(SceneControllerCarWarehouse) {
    using W = SceneControllerCarWarehouse;
    type.Field<&W::CarCollection>("CarCollection")
        .Field<&W::SelectedCarIndex>("SelectedCarIndex")
        .Field<&W::LoadingPanel>("LoadingPanel")
        .Field<&W::SelectedCarIndicator>("SelectedCarIndicator")
        .Field<&W::SceneCamera>("SceneCamera")
        .Field<&W::SceneCubeMap>("SceneCubeMap")
        .Field<&W::WorldSpaceUI>("WorldSpaceUI")
        .Field<&W::txtCarValue>("txtCarValue")
        .Field<&W::txtCarPower>("txtCarPower")
        .Field<&W::PanelConfirmation>("PanelConfirmation")
        .Field<&W::PanelNotification>("PanelNotification")
        .Field<&W::NavigateSound>("NavigateSound")
        .Field<&W::Screenshot>("Screenshot")
        .Field<&W::DefaultCarLimit>("DefaultCarLimit")
        .Field<&W::RoomDivider>("RoomDivider")
        .Field<&W::GarageUpgradeText>("GarageUpgradeText")
        .Field<&W::GarageUpgradeImage>("GarageUpgradeImage")
        .Field<&W::GarageCapacityText>("GarageCapacityText")
        .Field<&W::GarageSelectionDropDown>("GarageSelectionDropDown")
        .Field<&W::CarSortDropDown>("CarSortDropDown")
        .Field<&W::CarSortPanel>("CarSortPanel")
        .Field<&W::ReloadGarageButton>("ReloadGarageButton")
        .Field<&W::txtChangeGarageButton>("txtChangeGarageButton")
        .Field<&W::MaxGarageSize>("MaxGarageSize")
        .Method<&W::NextCar>("NextCar")
        .Method<&W::SelectCar>("SelectCar")
        .Method<&W::ShowConfirmationPanel>("ShowConfirmationPanel")
        .Method<&W::HideConfirmationPanel>("HideConfirmationPanel")
        .Method<&W::SellCar>("SellCar")
        .Method<&W::ShowCarSortPanel>("ShowCarSortPanel")
        .Method<&W::HideCarSortPanel>("HideCarSortPanel")
        .Method<&W::SetSortOrder>("SetSortOrder")
        .Method<&W::SwitchGarage>("SwitchGarage")
        .Method<&W::SwitchGarageLevel>("SwitchGarageLevel")
        .Method<&W::ReloadGarage>("ReloadGarage")
        .Method<&W::UpgradeGarage>("UpgradeGarage")
        .Method<&W::ShowNotificationPanel>("ShowNotificationPanel")
        .Method<&W::HideNotificationPanel>("HideNotificationPanel")
        .Method<&W::LoadMainMenu>("LoadMainMenu");
}

namespace {

constexpr const char* kScene = "06 - Car Warehouse";
// These two strings are compared with CarType in the catalogue and are also stored in the
// "GarageType" pref, so a new value has to match the types the catalogue uses.
constexpr const char* kMyStorage = "Wrecker";
constexpr const char* kProStorage = "Premium";

// Categories the assembler applies; anything else in a parts list is reported.
constexpr const char* kKnownCategories[] = {
    "Tuning",     "ProCarWheels", "PrimaryColor",   "ProCarLivery",        "BodyPart",  "SelectedWheels",
    "Suspension", "WheelSize",    "TyreSize",       "TyreColour",          "TyreCompound", "TyreDesign",
    "TyreDesignColour", "EngineType", "EngineInductionType", "Gearbox", "WheelPaint", "WheelPaintLips",
    "WheelPaintNuts", "EngineSound", "EnginePart",
};

void Show(engine::GameObject* go, bool value) {
    if (go) go->SetActive(value);
}
// Takes a reference to an object or to a component; for a component, the object that holds it is
// switched. An empty reference is ignored, so a panel that is not assigned needs no check by the
// caller.
template <class T>
void Show(const engine::Ref<T>& ref, bool value) {
    if constexpr (std::is_same_v<T, engine::GameObject>) Show(ref.Get(), value);
    else if (T* c = ref.Get()) c->gameObject().SetActive(value);
}
template <class T>
bool Shown(const engine::Ref<T>& ref) {
    if constexpr (std::is_same_v<T, engine::GameObject>) return ref.Get() && ref.Get()->activeSelf();
    else return ref.Get() && ref.Get()->gameObject().activeSelf();
}

// Gives null when the parent is empty, the path is not found or the child has no Text, which
// leaves the caller's reference empty.
engine::Text* ChildText(const engine::Ref<engine::Transform>& parent, const char* path) {
    engine::Transform* root = parent.Get();
    engine::Transform* t = root ? root->Find(path) : nullptr;
    return t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
}

// Only logs: the list itself is not changed. The number in the message is the zero-based index of
// the entry in PartsList.
void ReportUnknownEntries(const OwnedCar& car) {
    for (std::size_t i = 0; i < car.PartsList.size(); ++i) {
        const std::string& category = car.PartsList[i].Category;
        if (std::none_of(std::begin(kKnownCategories), std::end(kKnownCategories),
                         [&](const char* known) { return category == known; }))
            engine::Log::Warning("Garage: car " + car.CarID.str() + " (" + car.CarName.str() + "): parts-list entry " +
                                 std::to_string(i) + " has the unknown category \"" + category + "\"; it is skipped");
    }
}

}  // namespace

void SceneControllerCarWarehouse::Start() {
    Show(LoadingPanel, true);
    CarList.clear();
    if (engine::GameObject* collection = CarCollection.Get()) {
        for (const CarDetails* d : collection->GetComponentsInChildren<CarDetails>(true))
            CarList.push_back({d->CarName, d->CarType});
        // Only the two fields stay: the templates and their pictures go with the collection.
        engine::Object::Destroy(collection);
    }
    // The collection was destroyed just above, so the reference is emptied too. From here on
    // CarList is the catalogue.
    CarCollection = nullptr;
    // A text that is already assigned wins; the search by path fills in an empty reference.
    if (!txtCarValue) txtCarValue = ChildText(WorldSpaceUI, "Panel/txtValue");
    if (!txtCarPower) txtCarPower = ChildText(WorldSpaceUI, "Panel/txtPower");
    if (!NotificationText)
        if (engine::GameObject* panel = PanelNotification.Get())
            if (engine::Transform* t = panel->transform().Find("txtNotificationText"))
                NotificationText = t->gameObject().GetComponent<engine::Text>();
    Show(PanelConfirmation, false);
    Show(PanelNotification, false);
    Show(CarSortPanel, false);
    Show(ReloadGarageButton, false);

    // The largest stored count wins and the limit never drops below its preset: a preset of 6 with
    // a stored 12 gives 12, with a stored 3 it stays 6. The finite test and the clamp come before
    // the cast because converting a NaN, or a float outside the range of int, is undefined
    // behaviour.
    if (const MyGameData* profile = MyGameData::control.Get())
        for (const OwnedPart& item : profile->OwnedItems)
            if (item.Parent == "GarageCapacity" && item.ObjectName == "GarageCapacity" && std::isfinite(item.count))
                DefaultCarLimit = std::max(DefaultCarLimit, static_cast<int>(std::clamp(item.count, -1e9f, 1e9f)));
    // Needs the final DefaultCarLimit, so it follows the loop above. It also precedes LoadCars,
    // which moves the divider again when the own storage is not the one shown.
    PlaceDivider();
    StartCoroutine(LoadCars());

    if (engine::Camera* camera = SceneCamera.Get()) {
        // At least 1 in each direction, so that a screen size of zero does not ask for an empty
        // texture.
        const int w = std::max(1, engine::RenderSystem::Get().screenWidth());
        const int h = std::max(1, engine::RenderSystem::Get().screenHeight());
        // The camera holds its target; the run-time key dies with it, so a reload releases the last one.
        camera->SetTargetTexture(std::make_shared<engine::RenderTexture>(w, h, 24));
        // With the camera off, nothing is rendered per frame; the texture shown by Screenshot
        // changes when Draw renders it.
        camera->SetEnabled(false);
        if (engine::RawImage* image = Screenshot.Get()) image->texture = camera->targetTexture;
        Draw();
    }
    GarageSizeCheck();
    const MyGameData* profile = MyGameData::control.Get();
    if (profile && profile->firebaseinit)
        services::Analytics().LogEvent("screen_view", {{"screen_name", "warehouse_screen"}});
}

// Puts the divider after the last usable place of the page. A limit of 3 gives three spacings, a
// limit above kPageSize stops at the page's end and a negative one counts as 0. Call it again
// after DefaultCarLimit changes.
void SceneControllerCarWarehouse::PlaceDivider() {
    if (engine::Transform* divider = RoomDivider.Get()) {
        engine::Vec3 p = divider->position();
        p.x = kPlaceSpacing * static_cast<float>(std::min(std::max(DefaultCarLimit, 0), kPageSize));
        divider->SetPosition(p);
    }
}

// Name and type must match in the same record; a car that is listed under the other storage alone
// does not count.
bool SceneControllerCarWarehouse::HasRecord(const std::string& carName, const std::string& type) const {
    return std::any_of(CarList.begin(), CarList.end(),
                       [&](const WarehouseCarRecord& r) { return r.CarName == carName && r.CarType == type; });
}

// The pointers lead into the profile's own OwnedCars, so use them before that list changes and do
// not keep them across a wait; LoadCars and SetSortOrder copy the IDs for this reason. Cars with
// equal positions keep their order in the profile, because the sort is stable. Without a profile
// the result is empty.
std::vector<OwnedCar*> SceneControllerCarWarehouse::OwnedInParkingOrder() const {
    std::vector<OwnedCar*> cars;
    if (MyGameData* profile = MyGameData::control.Get())
        for (OwnedCar& car : profile->OwnedCars) cars.push_back(&car);
    std::stable_sort(cars.begin(), cars.end(),
                     [](const OwnedCar* a, const OwnedCar* b) { return a->WarehousePosition < b->WarehousePosition; });
    return cars;
}

engine::Routine SceneControllerCarWarehouse::LoadCars() {
    MyGameData* profile = MyGameData::control.Get();
    engine::Prefs& prefs = engine::Prefs::Current();
    // The storage comes from the pref if a switch has set it, otherwise from the selected car's
    // type. The loop below does not stop at a match, so if the name is listed under both types,
    // the last record decides. If neither source gives a type, garageType stays empty.
    garageType = prefs.GetString("GarageType", "");
    if (garageType.empty() && profile && !profile->OwnedCars.empty())
        if (const OwnedCar* selected = car_build::FindSelectedCar(*profile))
            for (const WarehouseCarRecord& r : CarList)
                if (r.CarName == selected->CarName && (r.CarType == kProStorage || r.CarType == kMyStorage))
                    garageType = r.CarType;
    // The button names the storage it leads to, not the one shown.
    if (garageType == kMyStorage) {
        if (engine::Text* t = txtChangeGarageButton.Get()) t->text = "PRO CAR STORAGE";
    } else {
        if (engine::Text* t = txtChangeGarageButton.Get()) t->text = "MY CAR STORAGE";
        if (engine::Transform* divider = RoomDivider.Get()) {
            engine::Vec3 p = divider->position();
            // The capacity does not limit this storage, so the divider goes to the end of the
            // page, over the position PlaceDivider gave it.
            p.x = kPlaceSpacing * kPageSize;
            divider->SetPosition(p);
        }
    }
    // The request is used up once it is read. A later visit without a switch then falls back to
    // the storage of the selected car.
    prefs.SetString("GarageType", "");
    // The pro storage has no capacity and nothing to buy: its upgrade button is not shown.
    if (garageType == kProStorage)
        if (engine::Text* t = GarageUpgradeText.Get())
            if (engine::Transform* parent = t->transform().parent()) parent->gameObject().SetActive(false);
    const int page = prefs.GetInt("GarageTypeLevel", 1);
    // Places are counted from 1, so page 1 covers 1 to kPageSize and page 2 covers kPageSize + 1
    // to 2 * kPageSize. For a page outside 1 to 4, last is 0 and no place passes the range test
    // below.
    const int first = page >= 1 && page <= 4 ? (page - 1) * kPageSize + 1 : 1;
    const int last = page >= 1 && page <= 4 ? page * kPageSize : 0;

    if (profile && !profile->SelectedCarID.empty() && !car_build::FindSelectedCar(*profile))
        engine::Log::Warning("Garage: the selected car ID \"" + profile->SelectedCarID +
                             "\" matches no owned car; the first car in view is shown");
    std::vector<std::string> order;  // IDs, so a car sold meanwhile is not touched
    for (const OwnedCar* car : OwnedInParkingOrder()) order.push_back(car->CarID.str());

    int place = 0, built = 0;
    bool selectedBuilt = false;
    const int levelPoints = profile ? profile->CurrentCarLevelPoints : 0;
    for (const std::string& id : order) {
        // One frame passes per owned car, including those of the other storage, which spreads the
        // building over time. The profile may change during the wait, so both it and the car are
        // looked up again, the car by its ID.
        co_await engine::WaitForNextFrame();
        profile = MyGameData::control.Get();
        if (!profile) break;
        const auto it = std::find_if(profile->OwnedCars.begin(), profile->OwnedCars.end(),
                                     [&](const OwnedCar& c) { return c.CarID == id; });
        if (it == profile->OwnedCars.end()) continue;
        // A copy, so the steps below do not depend on the entry keeping its place in OwnedCars.
        const OwnedCar car = *it;
        const bool known = std::any_of(CarList.begin(), CarList.end(),
                                       [&](const WarehouseCarRecord& r) { return r.CarName == car.CarName; });
        if (!known)
            engine::Log::Warning("Garage: owned car " + car.CarID.str() + " is a \"" + car.CarName.str() +
                                 "\", which no car of the garage's catalogue is named; it is not parked");
        for (const WarehouseCarRecord& record : CarList) {
            if (record.CarName != car.CarName || record.CarType != garageType) continue;
            // place numbers the cars of this storage over all its pages, while built counts those
            // standing on this page. The first car on page 2 has place kPageSize + 1 but built 0,
            // so it stands at x = 0. Cars on earlier pages must therefore still be counted before
            // the range test skips them.
            ++place;
            if (place < first || place > last) continue;
            ReportUnknownEntries(car);
            engine::GameObject* placed = nullptr;
            // An exception from one car is logged and leaves placed null, so the loop goes on with
            // the next car instead of ending the whole load.
            try {
                placed = car_build::BuildOwnedCar(*profile, car, engine::RenderSystem::Get().textures().Find(SceneCubeMap));
            } catch (const std::exception& e) {
                engine::Log::Error("Garage: car " + car.CarID.str() + " could not be built: " + e.what());
            }
            profile->CurrentCarLevelPoints = levelPoints;
            if (!placed) {
                engine::Log::Error("Garage: car " + car.CarID.str() + " has no car template \"Cars/" +
                                   car.CarName.str() + "\"; its place stays empty");
                continue;
            }
            // The list grows together with built, which is why SelectedCarIndex can take the value
            // of built below.
            AvailableCars.emplace_back(placed);
            placed->transform().SetPositionAndRotation({kPlaceSpacing * static_cast<float>(built), 0, 0},
                                                       engine::Quat::identity);
            // A parked car makes no sound or smoke.
            if (auto* sound = placed->GetComponentInChildren<engine::EngineSoundPlayer>(true)) sound->SetEnabled(false);
            if (auto* vc = placed->GetComponent<VehicleController>()) {
                vc->CarEnabled = false;
                for (auto* smoke : {&vc->wheelSmoke_FL, &vc->wheelSmoke_FR, &vc->wheelSmoke_RL, &vc->wheelSmoke_RR})
                    if (engine::ParticleSystem* ps = smoke->Get()) ps->gameObject().SetActive(false);
            }
            if (car.CarID == profile->SelectedCarID) {
                selectedBuilt = true;
                SelectedCarIndex = built;
                profile->CurrentCarLevelPoints = car.CarLevelPoints;
                const engine::Vec3 at = placed->transform().position();
                if (engine::Camera* camera = SceneCamera.Get()) {
                    camera->transform().SetPosition(at + engine::Vec3{-4.5f, 2, 7});
                    camera->transform().LookAt(at);
                }
                if (engine::Transform* marker = SelectedCarIndicator.Get()) marker->SetPosition(at + engine::Vec3{0, 3, 0});
                if (engine::Transform* sign = WorldSpaceUI.Get()) sign->SetLocalPosition(at + engine::Vec3{0, 0.1f, 4});
                // Has to follow the assignment of SelectedCarIndex, as it finds its car through
                // CarInView.
                ShowCarInView();
            }
            ++built;
        }
    }
    loaded_ = true;
    if (!selectedBuilt) {
        // The selected car is not among those built here, so the marker goes up to height 30
        // instead of 3 above a car.
        if (engine::Transform* marker = SelectedCarIndicator.Get()) marker->SetPosition({0, 30, 0});
        SelectedCarIndex = 0;
        // The storage choice reads the counts: they are set before the next-car step.
        SetCarCounts();
        NextCar();
    }
    StartCoroutine(WaitToRender());
    SetDropDownOptions();
}

// Started by LoadCars once its loop has ended. The loading panel stays up for one more second, and
// the view is then drawn with the finished cars.
engine::Routine SceneControllerCarWarehouse::WaitToRender() {
    co_await engine::WaitForSeconds(1.0f);
    Show(LoadingPanel, false);
    Draw();
}

void SceneControllerCarWarehouse::Draw() {
    if (engine::Camera* camera = SceneCamera.Get()) camera->Render();
}

void SceneControllerCarWarehouse::PlayNavigate() {
    if (engine::AudioSource* sound = NavigateSound.Get()) sound->Play();
}

// Null for an index outside the list and for a car that has been destroyed. The first case can
// follow a removal: with two cars left, index 2 is out of range. Callers that may run in such a
// state test the result.
engine::GameObject* SceneControllerCarWarehouse::CarInView() const {
    if (SelectedCarIndex < 0 || SelectedCarIndex >= static_cast<int>(AvailableCars.size())) return nullptr;
    return AvailableCars[static_cast<std::size_t>(SelectedCarIndex)].Get();
}

void SceneControllerCarWarehouse::ShowCarInView() {
    engine::GameObject* car = CarInView();
    auto* assembler = car ? car->GetComponent<CarCustomisation>() : nullptr;
    if (!assembler) return;
    // SellCar pays out this stored value as the refund, so this method has to run whenever the
    // view moves to another car.
    SelectedCarValue = assembler->CalculateCarValue();
    if (engine::Text* t = txtCarValue.Get())
        t->text = "Value: $" + engine::FormatNumber(SelectedCarValue);
    if (engine::Text* t = txtCarPower.Get()) t->text = "HP: " + engine::FormatNumber(assembler->CalculateCarPower(), "0");
}

void SceneControllerCarWarehouse::NextCar() {
    Show(CarSortPanel, false);
    // Destroyed cars go first. The index below is then wrapped within a list of live cars, which
    // is why the result of CarInView is used without a null test.
    std::erase_if(AvailableCars, [](const Ref<engine::GameObject>& car) { return !car; });
    if (AvailableCars.empty()) {
        // Relies on counts that are up to date: LoadCars and SellCar call SetCarCounts before they
        // come here.
        if (MyCarsOwned <= 0 && ProCarsOwned <= 0) {
            // Neither storage holds a car: reopening the other one would repeat for ever.
            ShowNotificationPanel("Your garage is empty: the car yard sells your first car");
            return;
        }
        engine::Prefs& prefs = engine::Prefs::Current();
        prefs.SetString("GarageType", "");
        // Set to the opposite of the wanted storage, because SwitchGarage flips it. With two own
        // cars garageType becomes "Premium" and SwitchGarage then stores "Wrecker". The own
        // storage is preferred when both hold cars, and level 1 is the page that surely has one.
        garageType = MyCarsOwned > 0 ? kProStorage : kMyStorage;
        prefs.SetInt("GarageTypeLevel", 1);
        SwitchGarage();
        return;
    }
    PlayNavigate();
    // After the last car it starts again at the first: with three cars, index 2 is followed by 0.
    SelectedCarIndex = SelectedCarIndex + 1 >= static_cast<int>(AvailableCars.size()) ? 0 : SelectedCarIndex + 1;
    engine::GameObject* car = CarInView();
    const engine::Vec3 at = car->transform().position();
    if (engine::Camera* camera = SceneCamera.Get()) {
        camera->transform().SetPosition(at + engine::Vec3{-4.5f, 2, 7});
        camera->transform().LookAt(at);
    }
    if (engine::Transform* sign = WorldSpaceUI.Get()) sign->SetLocalPosition(at + engine::Vec3{0, 0, 4});
    ShowCarInView();
    Draw();
}

// The ID is read from the CarDetails on the placed car, not derived from SelectedCarIndex, since
// the index counts the cars on this page alone: index 0 on page 2 is not the first car of the
// storage.
void SceneControllerCarWarehouse::SelectCar() {
    MyGameData* profile = MyGameData::control.Get();
    engine::GameObject* car = CarInView();
    const CarDetails* details = car ? car->GetComponent<CarDetails>() : nullptr;
    if (!profile || !details) {
        engine::Log::Warning("Garage: no car in view to select");
        return;
    }
    if (engine::Transform* marker = SelectedCarIndicator.Get())
        marker->SetPosition(car->transform().position() + engine::Vec3{0, 3, 0});
    profile->SelectedCarID = details->CarID;
    // The header bar's car level follows the choice at once rather than at the next car build.
    profile->CurrentCarLevelPoints = details->CarLevelPoints;
    // Follows both assignments, so the saved profile holds the new ID together with its level
    // points.
    profile->Save();
    engine::Log::Info("Garage: selected the " + details->CarName + " to drive");
    Draw();
    PlayNavigate();
    Show(CarSortPanel, false);
    if (profile->firebaseinit)
        services::Analytics().LogEvent("warehouse_select_car", {{"car", car->name},
            {"level", engine::FormatNumber(MyGameData::GetCarLevelExternal(details->CarLevelPoints), "#")}});
}

void SceneControllerCarWarehouse::ShowConfirmationPanel() {
    Show(PanelConfirmation, true);
    PlayNavigate();
}

void SceneControllerCarWarehouse::HideConfirmationPanel() {
    Show(PanelConfirmation, false);
    PlayNavigate();
}

void SceneControllerCarWarehouse::SellCar() {
    Show(CarSortPanel, false);
    MyGameData* profile = MyGameData::control.Get();
    engine::GameObject* car = CarInView();
    const CarDetails* details = car ? car->GetComponent<CarDetails>() : nullptr;
    if (!profile || !details) {
        // The size counts the cars of both storages. The last car of one storage can be sold as
        // long as the other still holds one, and the player always keeps at least one car.
        engine::Log::Warning("Garage: no car in view to sell");
    } else if (profile->OwnedCars.size() > 1) {
        // The value was worked out when the car came into view; the cast drops a fractional part.
        const int refund = static_cast<int>(SelectedCarValue);
        // A copy, because details belongs to the car that is destroyed below while the ID is still
        // needed for the selection and the log. The name and level are read before Destroy for the
        // same reason.
        const std::string id = details->CarID;
        profile->AddCash(refund);
        bool wasSelected = false;
        // Slots can be empty, hence the test of entry. The walk runs from the back and stops at
        // the first match, so one entry at most is removed. Whether it was the selected car is
        // noted before the erase, while entry is still valid.
        for (std::size_t slot = profile->OwnedCars.size(); slot-- > 0;) {
            const auto& entry = profile->OwnedCars.EntryAt(slot);
            if (entry && entry->CarID == id) {
                wasSelected = id == profile->SelectedCarID;
                profile->OwnedCars.erase(slot);
                break;
            }
        }
        // Must follow the removal from the profile and precede NextCar, which picks a storage by
        // these counts when the page has become empty.
        SetCarCounts();
        const std::string carName = car->name;
        const std::string level = engine::FormatNumber(MyGameData::GetCarLevelExternal(details->CarLevelPoints), "#");
        // CarInView returned a car, so the index is in range here. The reference leaves the list
        // before the object is destroyed.
        AvailableCars.erase(AvailableCars.begin() + SelectedCarIndex);
        engine::Object::Destroy(car);
        // The profile must not go on naming a sold car. The first car on this page takes over and
        // gets the marker; if the page is now empty, the first car left in the profile is chosen,
        // which has no object here to mark.
        if (wasSelected) {
            if (!AvailableCars.empty() && AvailableCars.front()) {
                engine::GameObject* first = AvailableCars.front().Get();
                if (const auto* d = first->GetComponent<CarDetails>()) profile->SelectedCarID = d->CarID;
                if (engine::Transform* marker = SelectedCarIndicator.Get())
                    marker->SetPosition(first->transform().position() + engine::Vec3{0, 3, 0});
            } else if (!profile->OwnedCars.empty()) {
                profile->SelectedCarID = profile->OwnedCars.front().CarID.str();
            }
        }
        engine::Prefs& prefs = engine::Prefs::Current();
        prefs.SetInt("Cars Sold", prefs.GetInt("Cars Sold", 0) + 1);
        // Saved after the refund, the removal and the new selection, so the three are stored
        // together.
        profile->Save();
        engine::Log::Info("Garage: sold " + carName + " (" + id + ") for $" + std::to_string(refund));
        // If the page has no cars left, this loads the scene again. Selling the last car on page 2
        // of the own storage leads to its page 1, since own cars are still counted.
        NextCar();
        HideConfirmationPanel();
        if (profile->firebaseinit)
            services::Analytics().LogEvent("warehouse_sell_car", {{"car", carName}, {"level", level},
                                                                  {"amount", engine::FormatNumber(refund, "#")}});
    } else {
        ShowNotificationPanel("You cannot sell your only Car");
    }
    Draw();
    PlayNavigate();
    SetCarCounts();
}

// Counts matching catalogue records: a car listed under both types adds to both counts, and one
// with no record adds to neither. CarList must be filled first. The capacity text is written for
// the own storage alone, so the other one has it cleared in SetDropDownOptions.
void SceneControllerCarWarehouse::SetCarCounts() {
    MyCarsOwned = ProCarsOwned = 0;
    if (const MyGameData* profile = MyGameData::control.Get())
        for (const OwnedCar& car : profile->OwnedCars)
            for (const WarehouseCarRecord& r : CarList) {
                if (r.CarName != car.CarName) continue;
                if (r.CarType == kMyStorage) ++MyCarsOwned;
                else if (r.CarType == kProStorage) ++ProCarsOwned;
            }
    if (garageType == kMyStorage)
        if (engine::Text* t = GarageCapacityText.Get())
            t->text = engine::FormatNumber(MyCarsOwned, "#") + " of " + engine::FormatNumber(DefaultCarLimit, "#") +
                      " Slots Filled";
}

void SceneControllerCarWarehouse::SetDropDownOptions() {
    SetCarCounts();
    engine::Dropdown* dropdown = GarageSelectionDropDown.Get();
    if (!dropdown) return;
    std::vector<std::string> options;
    // A page is offered once a car stands on it: with kPageSize cars there is one level, and one
    // car more adds "Level 2". SwitchGarageLevel reads the storage and the page back out of these
    // labels, so the word "Pro" and the digit have to stay in step with it.
    for (int level = 1; level <= 4; ++level)
        if (MyCarsOwned > (level - 1) * kPageSize) options.push_back("Level " + std::to_string(level));
    for (int level = 1; level <= 4; ++level)
        if (ProCarsOwned > (level - 1) * kPageSize) options.push_back("Pro Level " + std::to_string(level));
    dropdown->ClearOptions();
    dropdown->AddOptions(options);
    const std::string page = engine::FormatNumber(engine::Prefs::Current().GetInt("GarageTypeLevel", 1), "#");
    std::string wanted;
    if (garageType == kMyStorage) {
        wanted = "Level " + page;
    } else if (garageType == kProStorage) {
        wanted = "Pro Level " + page;
        if (engine::Text* t = GarageCapacityText.Get()) t->text = "";
    }
    // Set without notifying, so that showing the current page is not taken for a choice by the
    // player. If the wanted page is not among the options, no value is set.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i] == wanted) dropdown->SetValueWithoutNotify(static_cast<int>(i));
    dropdown->RefreshShownValue();
}

// levelid is the index of the option in the dropdown, not a page number; with two own levels,
// index 2 is "Pro Level 1".
void SceneControllerCarWarehouse::SwitchGarageLevel(int levelid) {
    engine::Dropdown* dropdown = GarageSelectionDropDown.Get();
    if (!dropdown || levelid < 0 || levelid >= static_cast<int>(dropdown->options.size())) {
        engine::Log::Warning("Garage: no storage option " + std::to_string(levelid));
        return;
    }
    const std::string& option = dropdown->options[static_cast<std::size_t>(levelid)];
    engine::Prefs& prefs = engine::Prefs::Current();
    prefs.SetString("GarageType", option.find("Pro") != std::string::npos ? kProStorage : kMyStorage);
    int level = 1;
    // The digit in the label gives the page: "Pro Level 3" stores "Premium" and 3, "Level 2"
    // stores "Wrecker" and 2. A label without a digit from 1 to 4 means page 1.
    for (char c : option)
        if (c >= '1' && c <= '4') level = c - '0';
    prefs.SetInt("GarageTypeLevel", level);
    PlayNavigate();
    Show(LoadingPanel, true);
    engine::SceneManager::LoadSceneAsync(kScene);
}

void SceneControllerCarWarehouse::SwitchGarage() {
    PlayNavigate();
    // Anything but the own storage, an empty garageType included, leads to the own one. NextCar
    // counts on this flip when it sets garageType beforehand.
    engine::Prefs::Current().SetString("GarageType", garageType == kMyStorage ? kProStorage : kMyStorage);
    Show(LoadingPanel, true);
    engine::SceneManager::LoadSceneAsync(kScene);
}

void SceneControllerCarWarehouse::ReloadGarage() { engine::SceneManager::LoadSceneAsync(kScene); }

void SceneControllerCarWarehouse::ShowCarSortPanel() {
    Show(CarSortPanel, true);
    if (engine::Dropdown* dropdown = CarSortDropDown.Get()) {
        // The places run over the whole storage, so all its cars count and not just those on this
        // page. At least one option is offered, and option i stands for place i + 1, which
        // SetSortOrder relies on.
        const int count = garageType == kMyStorage ? MyCarsOwned : garageType == kProStorage ? ProCarsOwned : 1;
        std::vector<std::string> options;
        for (int i = 1; i <= std::max(count, 1); ++i) options.push_back(std::to_string(i));
        dropdown->ClearOptions();
        dropdown->AddOptions(options);
        const std::string current = engine::FormatNumber(GetSortOrder(), "#");
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i] == current) dropdown->SetValueWithoutNotify(static_cast<int>(i));
        dropdown->RefreshShownValue();
    }
    PlayNavigate();
}

void SceneControllerCarWarehouse::HideCarSortPanel() {
    Show(CarSortPanel, false);
    PlayNavigate();
}

// The place is counted from 1 among the cars of this storage alone. If the order is own car A, pro
// car B, own car C, then C has place 2 in the own storage. With no car in view, or one that is not
// found, the result is 1.
int SceneControllerCarWarehouse::GetSortOrder() const {
    engine::GameObject* car = CarInView();
    const CarDetails* details = car ? car->GetComponent<CarDetails>() : nullptr;
    if (!details) return 1;
    int count = 0;
    for (const OwnedCar* owned : OwnedInParkingOrder()) {
        if (!HasRecord(owned->CarName, garageType)) continue;
        ++count;
        if (owned->CarID == details->CarID) return count;
    }
    return 1;
}

// Changes the position alone: it neither renumbers the other cars nor saves. The float lets
// SetSortOrder put a car between two whole places for a moment.
void SceneControllerCarWarehouse::UpdateSortOrder(float sortorder, const std::string& CarIDtoUpdate) {
    if (MyGameData* profile = MyGameData::control.Get())
        for (OwnedCar& car : profile->OwnedCars)
            if (car.CarID == CarIDtoUpdate) car.WarehousePosition = sortorder;
}

void SceneControllerCarWarehouse::SetSortOrder(int sortorder) {
    MyGameData* profile = MyGameData::control.Get();
    engine::GameObject* car = CarInView();
    const CarDetails* details = car ? car->GetComponent<CarDetails>() : nullptr;
    if (!profile || !details) {
        engine::Log::Warning("Garage: no car in view to move");
        return;
    }
    // The dropdown index starts at 0, the places at 1.
    const int target = sortorder + 1;
    const int current = GetSortOrder();
    // Moves the car just past its target when going back in the row and just before it when going
    // forward. With cars at 1 to 4, moving the first to place 3 gives it 3.9, so it sorts after
    // the old 3 and ends up third. Moving the fourth to place 2 gives 1.9, before the old 2. This
    // works on whole places, which the renumbering below restores.
    UpdateSortOrder(current < target ? static_cast<float>(target) + 0.9f : static_cast<float>(target) - 0.1f,
                    details->CarID);
    // All IDs are collected before the first place is written, since the order is sorted by the
    // very field that the loop below changes.
    std::vector<std::string> ids;
    for (const OwnedCar* owned : OwnedInParkingOrder())
        if (HasRecord(owned->CarName, garageType)) ids.push_back(owned->CarID.str());
    // Every car of this storage gets its place 1, 2, 3, ...; the other storage keeps its own.
    float place = 1;
    for (const std::string& id : ids) {
        UpdateSortOrder(place, id);
        place += 1;
    }
    profile->Save();
    // The cars already standing in the scene are not moved. Their new order shows once LoadCars
    // runs again, which the reload button brings about.
    Show(ReloadGarageButton, true);
}

// The price grows with the square of the current limit up to a cap: a limit of 4 costs 16 * 12500
// = 200000, a limit of 6 costs 450000, and from 7 on it stays at 500000. The square is taken in 64
// bits, as an int would overflow from 46341 on.
int SceneControllerCarWarehouse::UpgradePrice(int limit) {
    const long long squared = static_cast<long long>(limit) * limit;
    return static_cast<int>(std::min(squared * 12500LL, 500000LL));
}

// Tests the whole hierarchy because the price can be hidden in two ways: GarageSizeCheck switches
// off the text itself, while LoadCars switches off its parent in the pro storage.
bool SceneControllerCarWarehouse::UpgradeShown() const {
    return GarageUpgradeText.Get() && GarageUpgradeText.Get()->gameObject().activeInHierarchy();
}

// Reads DefaultCarLimit, so it has to run again after each change of the limit, as Start and
// UpgradeGarage do.
void SceneControllerCarWarehouse::GarageSizeCheck() {
    // The label and the button follow MaxGarageSize, the one limit the upgrade obeys.
    const bool below = DefaultCarLimit < MaxGarageSize;
    if (engine::Text* t = GarageUpgradeText.Get()) {
        if (below) t->text = engine::FormatNumber(UpgradePrice(DefaultCarLimit), "#");
        t->gameObject().SetActive(below);
    }
    Show(GarageUpgradeImage, below);
    if (engine::Text* t = GarageUpgradeText.Get())
        if (engine::Transform* parent = t->transform().parent())
            if (auto* button = parent->gameObject().GetComponent<engine::Button>()) button->interactable = below;
}

void SceneControllerCarWarehouse::UpgradeGarage() {
    MyGameData* profile = MyGameData::control.Get();
    if (profile && UpgradeShown()) {
        // Taken from the limit before the upgrade; once DefaultCarLimit has been raised, the same
        // call would give the price of the next step.
        const int price = UpgradePrice(DefaultCarLimit);
        if (DefaultCarLimit >= MaxGarageSize) {
            ShowNotificationPanel("You have the Maximum Garage Size");
        } else if (profile->coins < price) {
            ShowNotificationPanel("You can't afford that");
        } else {
            profile->SpendCash(price);
            // The last step may be shorter than kUpgradeStep, so that the limit ends exactly at
            // MaxGarageSize.
            const int capacity = std::min(DefaultCarLimit + kUpgradeStep, MaxGarageSize);
            if (profile->firebaseinit) {
                services::Analytics().LogEvent("spend_hc", {{"source", "warehouse"}, {"amount", std::to_string(price)}});
                services::Analytics().LogEvent("warehouse_upgrade", {{"garage_size", engine::FormatNumber(capacity, "#")}});
            }
            SetGarageSize(capacity);
            // The new limit is set before the next two calls, which both read it for the price and
            // the divider. Saving comes after the payment and the new inventory count, so both are
            // stored together.
            DefaultCarLimit = capacity;
            GarageSizeCheck();
            PlaceDivider();
            profile->Save();
            Draw();
            ShowNotificationPanel("Garage Capacity Upgraded to " + engine::FormatNumber(capacity, "#"));
        }
    }
    // Runs whether or not anything was bought; after an upgrade it writes the new limit into the
    // capacity text.
    SetCarCounts();
}

// Count is the new total and not the number of places added. It is stored under the two names that
// Start looks for when it restores the limit.
void SceneControllerCarWarehouse::SetGarageSize(int Count) {
    if (MyGameData* profile = MyGameData::control.Get()) profile->SetInventoryCount("GarageCapacity", "GarageCapacity", Count);
}

void SceneControllerCarWarehouse::ShowNotificationPanel(std::string TextToShow) {
    // Copied rather than moved, because the log line at the end still needs the text. That line is
    // written even if no panel or text is assigned.
    if (engine::Text* t = NotificationText.Get()) t->text = TextToShow;
    Show(PanelNotification, true);
    PlayNavigate();
    engine::Log::Info("Garage: " + TextToShow);
}

void SceneControllerCarWarehouse::HideNotificationPanel() {
    Show(PanelNotification, false);
    PlayNavigate();
}

void SceneControllerCarWarehouse::LoadMainMenu() {
    PlayNavigate();
    engine::SceneManager::LoadScene("MainMenuSimple");
}

/*
 * Runs a visit to a yard scene. Start copies the car records into CarListAll, then LoadCarList
 * narrows CarList to the current offer, gives each car a colour and builds the list buttons.
 * SelectCar turns an index into the stand preview and has SetVehiclePriceDisplay refresh the board
 * and CarPrice, the sum BuyCar charges for a cash car. A purchase ends in MakeCarRecord, which
 * adds the car to the profile and saves it. SelectedCarIndex points into CarList, so code that
 * rebuilds the list has to go through SelectCar afterwards.
 */
#include "game/menus/scene_controller_wrecking_yard.h"

#include <algorithm>
#include <exception>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/text/date_time.h"
#include "engine/text/number_format.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_build.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/part_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/menus/car_selection_button.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

ENGINE_REGISTER_COMPONENT(SceneControllerWreckingYard) {
    using Y = SceneControllerWreckingYard;
    type.Field<&Y::CarCollection>("CarCollection")
        .Field<&Y::SelectedCarIndex>("SelectedCarIndex")
        .Field<&Y::SceneCubeMap>("SceneCubeMap")
        .Field<&Y::txtCarSpecsBoard>("txtCarSpecsBoard")
        .Field<&Y::imgCarSpecsBoard>("imgCarSpecsBoard")
        .Field<&Y::CarPrice>("CarPrice")
        .Field<&Y::PanelNotification>("PanelNotification")
        .Field<&Y::NotificationText>("NotificationText")
        .Field<&Y::NavigateSound>("NavigateSound")
        .Field<&Y::imgDriverBonus>("imgDriverBonus")
        .Field<&Y::imgStockChangesDaily>("imgStockChangesDaily")
        .Field<&Y::imgCarFeatureGraphic>("imgCarFeatureGraphic")
        .Field<&Y::imgInteriorCamera>("imgInteriorCamera")
        .Field<&Y::DefaultCarLimit>("DefaultCarLimit")
        .Field<&Y::CarSelectionButtonTemplate>("CarSelectionButtonTemplate")
        .Field<&Y::CarSelectionContainer>("CarSelectionContainer")
        .Field<&Y::CarStand>("CarStand")
        .Method<&Y::LoadCarList>("LoadCarList")
        .Method<&Y::SelectCar>("SelectCar")
        .Method<&Y::BuyCar>("BuyCar")
        .Method<&Y::ShowNotificationPanel>("ShowNotificationPanel")
        .Method<&Y::HideNotificationPanel>("HideNotificationPanel")
        .Method<&Y::LoadMainMap>("LoadMainMap")
        .Method<&Y::OpenLink>("OpenLink")
        .Method<&Y::TestFunction>("TestFunction")
        .Method<&Y::OpenYard>("OpenYard")
        .Method<&Y::NextCar>("NextCar")
        .Method<&Y::PrevCar>("PrevCar");
}

namespace {

// Paths are relative to the root of the car template. DoDefaultBodyPart strips the closing slash
// before it looks the group up.
constexpr const char* kBodyPartPaths[] = {
    "CarMesh/Parts/Bonnets/",  "CarMesh/Parts/FrontBars/", "CarMesh/Parts/RearBars/",
    "CarMesh/Parts/Guards/",   "CarMesh/Parts/Spoilers/",  "CarMesh/Parts/Sideskirts/",
    "CarMesh/Parts/Roofs/",    "CarMesh/Parts/Taillights/", "CarMesh/Parts/Exhausts/",
};

// Accepts null, so callers can pass a panel that the scene does not have.
void Show(engine::GameObject* go, bool value) {
    if (go) go->SetActive(value);
}
// Switches the widget's whole game object, not just the widget, and skips a reference that
// resolves to nothing.
template <class T>
void Show(const engine::Ref<T>& widget, bool value) {
    if (T* w = widget.Get()) w->gameObject().SetActive(value);
}

// The list button of the car on the stand stands out from the rest.
constexpr engine::Color kListColor{0.18f, 0.2f, 0.25f, 1};
constexpr engine::Color kInViewColor{0.55f, 0.27f, 0.12f, 1};

// These are the types that take up storage space and count towards DefaultCarLimit. "Premium" cars
// do not.
bool IsStorageType(const std::string& type) { return type == "Wrecker" || type == "Barn"; }

}  // namespace

void SceneControllerWreckingYard::Start() {
    // Must be set before LoadCarList below, which reads it to choose between the barn, yard and
    // photo rules.
    sceneName_ = engine::SceneManager::GetActiveScene().name();
    CarListAll.clear();
    if (engine::GameObject* collection = CarCollection.Get())
        for (CarDetails* d : collection->GetComponentsInChildren<CarDetails>(true)) CarListAll.emplace_back(d);
    // Only a starting value: LoadCarList clears CarList and collects it again from the collection.
    CarList = CarListAll;
    if (!NotificationText)
        if (engine::GameObject* panel = PanelNotification.Get())
            if (engine::Transform* t = panel->transform().Find("txtNotificationText"))
                NotificationText = t->gameObject().GetComponent<engine::Text>();
    Show(imgCarFeatureGraphic, false);
    LoadCarList("All");
    Show(PanelNotification.Get(), false);
    // The inventory can raise the limit but not lower it: with a default of 2, a capacity of 4
    // gives 4, while 0 (or no profile) leaves 2.
    DefaultCarLimit = std::max(DefaultCarLimit, GetInventoryCount("GarageCapacity", "GarageCapacity"));
    const MyGameData* profile = MyGameData::control.Get();
    if (profile && profile->firebaseinit) {
        services::Analytics().LogEvent("custom_store_impression_cars");
        services::Analytics().LogEvent("screen_view", {{"screen_name", "caryard_screen"}});
        if (profile->rep == 0) services::Analytics().LogEvent("ftue_caryard");
    }
}

// DayOfWeek counts from Sunday as 0, so a Wednesday gives 3 + 1 = 4. AvailabilityDOW in the car
// records has to use the same numbering.
int SceneControllerWreckingYard::TodayNumber() { return engine::DateTime::Now().DayOfWeek() + 1; }

// Starts from the full collection on each call instead of narrowing the current list, so going
// from "new" back to "All" brings the dropped cars back. Only the exact text "new" filters; any
// other string behaves like "All".
void SceneControllerWreckingYard::LoadCarList(std::string filter) {
    CarList.clear();
    if (engine::GameObject* collection = CarCollection.Get())
        for (CarDetails* d : collection->GetComponentsInChildren<CarDetails>(true)) CarList.emplace_back(d);
    if (engine::Transform* container = CarSelectionContainer.Get())
        for (engine::Transform* child : container->children()) engine::Object::Destroy(&child->gameObject());

    const bool barn = sceneName_ == kBarnScene;
    const bool screenshots = sceneName_ == kScreenshotScene;
    const int today = TodayNumber();
    // The predicate returns true for a car to drop. The null test has to come first because the
    // later tests use the record.
    std::erase_if(CarList, [&](const Ref<CarDetails>& ref) {
        CarDetails* d = ref.Get();
        if (!d) return true;
        // Done before the tests, so kept and dropped records alike are switched off. What the
        // player sees on the stand is a separate instance made by SelectCar.
        d->gameObject().SetActive(false);
        if (barn && d->CarType != "Barn") return true;
        if (!barn && d->CarType != "Wrecker" && d->CarType != "Premium") return true;
        // A car with the days {1, 7} is offered on Sunday and Saturday. One with an empty list is
        // not offered on any day outside the photo scene.
        if (!screenshots && std::find(d->AvailabilityDOW.begin(), d->AvailabilityDOW.end(), today) ==
                                d->AvailabilityDOW.end())
            return true;
        return !screenshots && !d->isNew && filter == "new";
    });
    // The colour is stored on the record because three places need the same one: the preview
    // paints with it and MakeCarRecord writes it into the bought car. Reloading the list draws new
    // colours. The references are valid here, as the filter above removed the null ones.
    for (const Ref<CarDetails>& d : CarList) d->CarYardColor = screenshots ? engine::Color::white : RandomColor();

    // Doubles as the position in CarList: the loop runs in list order and stops at the first
    // failure instead of skipping a car, so button->Index stays a valid argument for SelectCar.
    int made = 0;
    engine::GameObject* source =
        CarSelectionButtonTemplate.empty() ? nullptr : engine::Resources::Load(CarSelectionButtonTemplate);
    if (!source && !CarSelectionButtonTemplate.empty())
        engine::Log::Error("Car yard: no list button template \"" + CarSelectionButtonTemplate + "\"");
    for (const Ref<CarDetails>& ref : CarList) {
        // Without a template there are no buttons, but the code after the loop still puts a car on
        // the stand.
        if (!source) break;
        const CarDetails& d = *ref.Get();
        engine::GameObject* go = engine::Instantiate(source);
        auto* button = go->GetComponent<CarSelectionButton>();
        if (!button) {
            engine::Log::Error("Car yard: the list button template carries no CarSelectionButton");
            // The instance already exists at this point, so it is removed before leaving;
            // otherwise a useless copy would stay in the scene.
            engine::Object::Destroy(go);
            break;
        }
        if (engine::Image* image = button->mainImage.Get()) image->sprite = d.CarImage;
        if (engine::Text* price = button->priceText.Get()) price->text = engine::FormatNumber(d.Price, "#,#");
        // Without catalogue pictures the name tells the buttons apart.
        if (engine::Transform* label = go->transform().Find("txtCarName"))
            if (auto* t = label->gameObject().GetComponent<engine::Text>()) t->text = d.CarName;
        // MarkListButton later compares this number with SelectedCarIndex.
        button->Index = made++;
        button->isNew = d.isNew;
        go->name = "Car" + std::to_string(button->Index);
        go->transform().SetParent(CarSelectionContainer.Get(), false);
        go->transform().SetLocalScale({1, 1, 1});
        go->SetActive(true);
    }
    // Comes after the buttons are built, because SelectCar colours the one in view. It also brings
    // an index left over from a longer list back into range.
    SelectCar(SelectedCarIndex);
    PlayNavigate();
    SetVehiclePriceDisplay();
}

// Draws one of five fixed paints, so the cars on offer get plausible colours instead of arbitrary
// mixtures.
engine::Color SceneControllerWreckingYard::RandomColor() {
    // Hue, saturation and value, each from 0 to 1. The rows are white, mid grey, dark blue, dark
    // red and dark green; {0.6, 1, 0.5}, for example, converts to about (0, 0.2, 0.5) in RGB.
    static constexpr float kHsv[5][3] = {{0, 0, 1}, {0, 0, 0.5f}, {0.6f, 1, 0.5f}, {1, 1, 0.5f}, {0.4f, 1, 0.5f}};
    // The upper bound is exclusive, so the index runs from 0 to 4. A new row needs both the array
    // size and this bound changed.
    const auto& c = kHsv[engine::Random::Current().Range(0, 5)];
    engine::Color rgb = engine::Color::HSVToRGB(c[0], c[1], c[2]);
    rgb.a = 1;
    return rgb;
}

// The range check matters even for index 0: on a day without offers CarList is empty while
// SelectedCarIndex is still 0. Callers have to handle the null result.
CarDetails* SceneControllerWreckingYard::CarInView() const {
    if (SelectedCarIndex < 0 || SelectedCarIndex >= static_cast<int>(CarList.size())) return nullptr;
    return CarList[static_cast<std::size_t>(SelectedCarIndex)].Get();
}

// Clears the stand before anything can return early, so an empty list or a missing template leaves
// it bare instead of showing the previous car next to the new car's price.
void SceneControllerWreckingYard::SelectCar(int index) {
    if (engine::GameObject* previous = LoadedCar.Get()) {
        // Switched off first so that it is out of sight at once, whenever the engine carries out
        // the destruction.
        previous->SetActive(false);
        engine::Object::Destroy(previous);
    }
    LoadedCar = nullptr;
    // The index is kept across filter changes; a shorter list starts again at its first car.
    SelectedCarIndex = index >= 0 && index < static_cast<int>(CarList.size()) ? index : 0;
    // The board, the price and the list marking follow the new index before the template is
    // loaded. They are therefore right even if the model cannot be shown.
    SetVehiclePriceDisplay();
    PlayNavigate();
    MarkListButton();
    const CarDetails* offer = CarInView();
    if (!offer) return;

    // CarName serves as the template's resource name as well as the name stored in the profile, so
    // renaming a record affects both the preview and the ownership checks.
    const std::string path = std::string(car_build::kCarFolder) + offer->CarName;
    engine::GameObject* source = engine::Resources::Load(path);
    if (!source) {
        engine::Log::Error("Car yard: no car template \"" + path + "\" to show");
        return;
    }
    engine::GameObject* car = engine::Instantiate(source);
    // Remembered straight away, so the next SelectCar can remove this car even if the set-up below
    // stops early.
    LoadedCar = car;
    if (engine::Transform* stand = CarStand.Get()) car->transform().SetPositionAndRotation(stand->position(), stand->rotation());
    car->SetActive(true);
    auto* assembler = car->GetComponent<CarCustomisation>();
    if (!assembler) {
        engine::Log::Error("Car yard: \"" + path + "\" has no CarCustomisation; shown as authored");
        return;
    }
    // An exception in any step skips the steps after it but keeps the car on the stand. The code
    // behind the catch still runs, so the car cannot be driven in that case either.
    try {
        assembler->InitCar();
        assembler->InitEngineCollection();
        const float u = CarCustomisation::kUnchanged;
        assembler->ApplyColorChange("Gloss", offer->CarYardColor, offer->CarYardColor, engine::Color::white, u, u, u, u);
        // The reflection map is optional. If the key is not found, the car keeps the reflection it
        // came with.
        if (auto reflection = engine::RenderSystem::Get().textures().Find(SceneCubeMap))
            assembler->ApplyCubeMap(std::move(reflection));
        for (const char* group : kBodyPartPaths) DoDefaultBodyPart(car, group);
        assembler->SetEngineTypeCarYard(offer->DefaultEngineType);
    } catch (const std::exception& e) {
        engine::Log::Error("Car yard: \"" + path + "\" could not be prepared: " + e.what());
    }
    // The stand car is for looking at: no driving, no engine note over the menu.
    if (auto* controller = car->GetComponent<VehicleController>()) controller->CarEnabled = false;
}

// Shows the default part of one group and hides the others. A car without that group is left as it
// is, since not every template needs to have all the groups listed above.
void SceneControllerWreckingYard::DoDefaultBodyPart(engine::GameObject* curcar, const std::string& FindString) {
    if (!curcar) return;
    // The trailing slash is removed so that the last segment is the group itself:
    // "CarMesh/Parts/Roofs/" is looked up as "CarMesh/Parts/Roofs".
    std::string path = FindString;
    while (!path.empty() && path.back() == '/') path.pop_back();
    engine::Transform* group = curcar->transform().Find(path);
    if (!group) return;
    for (engine::Transform* child : group->children()) {
        engine::GameObject& part = child->gameObject();
        // Everything is switched off before the test, so a part without PartDetails stays hidden.
        // If several parts are marked as default they all show, and if none is, the group stays
        // empty.
        part.SetActive(false);
        const PartDetails* details = part.GetComponent<PartDetails>();
        if (details && details->CarPartDefault == 1) part.SetActive(true);
    }
}

// Compares names, not IDs, because the question is whether the player has this model at all. No
// profile means not owned.
bool SceneControllerWreckingYard::OwnsCarNamed(const std::string& name) const {
    const MyGameData* profile = MyGameData::control.Get();
    if (!profile) return false;
    return std::any_of(profile->OwnedCars.begin(), profile->OwnedCars.end(),
                       [&](const OwnedCar& car) { return car.CarName == name; });
}

// Derives the whole board from the car in view, so it can be called again after any change. It
// begins by hiding the badges, since the branches below only switch on the ones that apply.
void SceneControllerWreckingYard::SetVehiclePriceDisplay() {
    Show(imgDriverBonus, false);
    Show(imgStockChangesDaily, false);
    Show(imgInteriorCamera, false);
    engine::Text* board = txtCarSpecsBoard.Get();
    const CarDetails* d = CarInView();
    if (!d) {
        // Replaces the price of the car seen before, which would otherwise stay in CarPrice.
        CarPrice = kNoPrice;
        if (board) board->text = "No cars on offer today.\nCome back tomorrow.";
        Show(imgCarSpecsBoard, false);
        Show(imgCarFeatureGraphic, false);
        return;
    }
    if (d->CarType == "Wrecker" || d->CarType == "Barn") {
        // BuyCar compares the player's coins with this value and charges it, so this method has to
        // run whenever another cash car comes into view.
        CarPrice = d->Price;
        if (board) {
            board->text = d->CarDescription + "\n\n" + engine::FormatNumber(d->Price, "#,#");
            board->color = engine::Color::white;
        }
        Show(imgCarSpecsBoard, true);
        // The badge marks cars that are not there every day: a list of all seven days hides it,
        // six or fewer show it.
        Show(imgStockChangesDaily, d->AvailabilityDOW.size() <= 6);
    } else if (d->CarType == "Premium") {
        Show(imgDriverBonus, true);
        // CarPrice is not set for an owned pro car. BuyCar reads CarPrice only for cash cars, so
        // the old value has no effect here.
        if (OwnsCarNamed(d->CarName)) {
            if (board) {
                board->text = d->CarDescription + "\n\nIn Garage";
                board->color = engine::Color::white;
            }
            Show(imgCarSpecsBoard, false);
        } else {
            // A pro car goes to the pro storage free of charge: the board says so, with no price.
            CarPrice = d->Price;
            if (board) {
                board->text = d->CarDescription + "\n\nPro car: free to your pro storage";
                board->color = engine::Color::white;
            }
            Show(imgCarSpecsBoard, false);
        }
    }
    Show(imgCarFeatureGraphic, false);
    // The picture needs both a link containing "http" and an image name. It was hidden just above,
    // so a car lacking either does not show the previous car's picture.
    if (d->WebsiteLink.find("http") != std::string::npos && !d->WebsiteLinkImage.empty())
        if (engine::Image* image = imgCarFeatureGraphic.Get()) {
            image->sprite = d->WebsiteLinkImage;
            image->gameObject().SetActive(true);
        }
}

// Looks each owned car up by name in CarListAll to learn its type. CarList would not do, as it
// lacks the cars that are not on offer today. An owned car unknown to this collection is not
// counted, and a name should occur only once among the records, since a second one would count the
// same car twice.
int SceneControllerWreckingYard::CountStorageCars() const {
    const MyGameData* profile = MyGameData::control.Get();
    if (!profile) return 0;
    int count = 0;
    // Barn finds park in "MY CAR STORAGE" beside the yard's cash cars, so they share its limit.
    for (const OwnedCar& car : profile->OwnedCars)
        for (const Ref<CarDetails>& d : CarListAll)
            if (d && d->CarName == car.CarName && IsStorageType(d->CarType)) ++count;
    return count;
}

// Checks in order: something to buy, pro car already owned, storage space, then money. Each
// refusal shows its own notice and leaves the profile unchanged. Cash cars have no ownership
// check, so the same model can be bought again while there is space.
void SceneControllerWreckingYard::BuyCar() {
    MyGameData* profile = MyGameData::control.Get();
    const CarDetails* d = CarInView();
    if (!profile || !d) {
        // Nothing on offer (or no profile): nothing to buy, nothing indexed.
        engine::Log::Warning("Car yard: no car in view to buy");
        PlayNavigate();
        return;
    }
    const std::string& type = d->CarType;
    const bool premium = type == "Premium";
    if (premium && OwnsCarNamed(d->CarName)) {
        ShowNotificationPanel("Car Already In Garage");
    } else {
        const int stored = CountStorageCars();
        engine::Log::Info(std::to_string(stored) + " Wrecker Cars Owned");
        engine::Log::Info(std::to_string(profile->OwnedCars.size()) + " Cars Owned");
        // With a limit of 2, a player storing two cars is refused a third. Pro cars pass
        // regardless of the count because they do not use this storage.
        if (stored >= DefaultCarLimit && !premium) {
            ShowNotificationPanel("Car Limit Reached");
        } else if (type == "Wrecker" || type == "Barn") {
            // A barn find charges the price its board shows, like every cash car.
            if (profile->coins >= CarPrice) {
                // Copied because MakeCarRecord refreshes the board, which assigns CarPrice again;
                // the events and the log line below should report the sum that was charged.
                const int price = CarPrice;
                // Charged before the record is made, so the save at the end of MakeCarRecord
                // covers both the lower balance and the new car.
                profile->SpendCash(price);
                MakeCarRecord(*d);
                services::Analytics().LogEvent("item_acquired", {{"currency", "soft"}, {"context", "store"},
                                                                 {"amount", "1"}, {"item", d->CarName},
                                                                 {"item_type", "car"}});
                engine::Prefs& prefs = engine::Prefs::Current();
                prefs.SetInt("Cars Purchased", prefs.GetInt("Cars Purchased", 0) + 1);
                if (profile->firebaseinit) {
                    services::Analytics().LogEvent("spend_hc", {{"source", "car"}, {"amount", std::to_string(price)}});
                    services::Analytics().LogEvent("caryard_car_purchase", {{"car_name", d->CarName},
                                                                            {"cash_price", std::to_string(price)},
                                                                            {"price_usd", "0"}});
                }
                engine::Log::Info("Car bought: " + d->CarName + " for $" + engine::FormatNumber(price, "#,#") +
                                  ", cash left $" + std::to_string(profile->coins));
            } else {
                ShowNotificationPanel("Not Enough Currency");
            }
        } else if (premium) {
            MakeCarRecord(*d);
            engine::Prefs& prefs = engine::Prefs::Current();
            // Pro cars raise the same counter as cash cars, although nothing is charged.
            prefs.SetInt("Cars Purchased", prefs.GetInt("Cars Purchased", 0) + 1);
            engine::Log::Info("Car obtained: " + d->CarName + " (pro car, no charge)");
        }
    }
    PlayNavigate();
    if (profile->firebaseinit && profile->rep == 1) services::Analytics().LogEvent("ftue_buy_car");
}

// Adds the car to the profile, makes it the selected one and saves. It uses the profile without a
// null check, so the caller must have checked it, as BuyCar does.
void SceneControllerWreckingYard::MakeCarRecord(const CarDetails& d) {
    MyGameData* profile = MyGameData::control.Get();
    OwnedCar car;
    car.CarName = d.CarName;
    // Two cars sharing an ID would select and sell as one: a clock that has not moved (a pinned
    // clock, a coarse one) moves the stamp on by a millisecond until the ID is free.
    double stamp = engine::DateTime::UtcNow().ToUnixSeconds();
    // Tests against the IDs of all owned cars. Since the ID begins with the car name, only another
    // car of the same name can collide.
    const auto taken = [&](const std::string& id) {
        return std::any_of(profile->OwnedCars.begin(), profile->OwnedCars.end(),
                           [&](const OwnedCar& owned) { return owned.CarID == id; });
    };
    std::string id = d.CarName + engine::FormatNumber(stamp);
    // The number of tries is limited so that the loop is sure to end: 100,000 steps of 0.001 move
    // the stamp by at most about 100 seconds.
    for (int i = 0; i < 100000 && taken(id); ++i) id = d.CarName + engine::FormatNumber(stamp += 0.001);
    car.CarID = id;
    car.EngineType = d.EngineType;
    OwnedCarSelection paint;
    // Stores the yard colour as a "PrimaryColor" entry with red, green and blue in the three
    // options, so the owned car keeps the paint seen on the stand.
    paint.Category = std::string("PrimaryColor");
    paint.flOption1 = d.CarYardColor.r;
    paint.flOption2 = d.CarYardColor.g;
    paint.flOption3 = d.CarYardColor.b;
    car.PartsList.push_back(paint);
    profile->OwnedCars.push_back(car);
    profile->CurrentCarLevelPoints = 0;
    // The new car becomes the player's current car, and the level points reset just above start
    // again from zero with it.
    profile->SelectedCarID = car.CarID.str();
    profile->AddPlayerRep(1);
    // Saving comes after every change to the profile, so the stored file holds the car, the
    // selection and the added rep together.
    profile->Save();
    // Has to follow the push_back above: OwnsCarNamed then finds the car, and a pro car's board
    // changes to "In Garage".
    SetVehiclePriceDisplay();
    ShowNotificationPanel("Car Purchased");
}

// Answers 0 without a profile, which lets Start keep the authored limit.
int SceneControllerWreckingYard::GetInventoryCount(const std::string& Parent, const std::string& PartName) const {
    const MyGameData* profile = MyGameData::control.Get();
    return profile ? profile->GetInventoryCount(Parent, PartName) : 0;
}

// The text is set before the panel appears, so an old message does not flash up. The message is
// also logged, which keeps it traceable in a scene without a panel.
void SceneControllerWreckingYard::ShowNotificationPanel(std::string TextToShow) {
    PlayNavigate();
    if (engine::Text* t = NotificationText.Get()) t->text = TextToShow;
    Show(PanelNotification.Get(), true);
    engine::Log::Info("Car yard: " + TextToShow);
}

void SceneControllerWreckingYard::HideNotificationPanel() {
    PlayNavigate();
    Show(PanelNotification.Get(), false);
}

void SceneControllerWreckingYard::LoadMainMap() {
    PlayNavigate();
    const MyGameData* profile = MyGameData::control.Get();
    // A rep that is still 0 means the player leaves without having bought a car, as a purchase
    // adds one.
    if (profile && profile->firebaseinit && profile->rep == 0) services::Analytics().LogEvent("ftue_leave_caryard");
    engine::SceneManager::LoadScene("MainMenuSimple");
}

void SceneControllerWreckingYard::OpenYard(std::string SceneName) {
    if (SceneName != kYardScene && SceneName != kBarnScene) {
        engine::Log::Error("Car yard: \"" + SceneName + "\" is not a yard scene");
        return;
    }
    PlayNavigate();
    engine::SceneManager::LoadSceneAsync(SceneName);
}

// Uses the same "http" test as the board but does not ask for a picture, so a link without one
// still opens.
void SceneControllerWreckingYard::OpenLink() {
    const CarDetails* d = CarInView();
    if (d && d->WebsiteLink.find("http") != std::string::npos)
        engine::Platform::Current().application().OpenLink(d->WebsiteLink);
}

// Logs the two counts that BuyCar logs, without buying anything, and copes with a missing profile.
void SceneControllerWreckingYard::TestFunction() {
    const MyGameData* profile = MyGameData::control.Get();
    engine::Log::Info(std::to_string(CountStorageCars()) + " Wrecker Cars Owned");
    engine::Log::Info(std::to_string(profile ? profile->OwnedCars.size() : 0) + " Cars Owned");
}

// Goes by the Index stored in each button and not by its place among the children, so other
// objects in the container do no harm. SelectedCarIndex must already be settled, which is why
// SelectCar calls it after the range check.
void SceneControllerWreckingYard::MarkListButton() {
    engine::Transform* container = CarSelectionContainer.Get();
    if (!container) return;
    for (engine::Transform* child : container->children()) {
        const auto* button = child->gameObject().GetComponent<CarSelectionButton>();
        auto* image = child->gameObject().GetComponent<engine::Image>();
        if (!button || !image) continue;
        image->color = button->Index == SelectedCarIndex ? kInViewColor : kListColor;
    }
}

void SceneControllerWreckingYard::PlayNavigate() {
    if (engine::AudioSource* sound = NavigateSound.Get()) sound->Play();
}

/*
 * Runs the main menu. Start fills the screen from the profile and the preferences, button handlers
 * then swap panels, and LoadScene or LoadChallenge leaves for another scene. The panel handlers
 * write BackMenuAction, and DoBackButton looks that string up in a table to decide what to show,
 * so a new state needs a row there. SelectedEvent and SelectedEventDetails carry the choice
 * between steps: the series is picked first, then an event inside it, and the class buttons read
 * that event when pressed. What the next scene needs is written to the preferences before loading
 * starts.
 */
#include "game/menus/scene_controller_simple_main_menu.h"

#include <array>
#include <exception>

#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/challenges.h"
#include "game/events/event_classes.h"
#include "game/events/event_launch_panel_object.h"
#include "game/events/event_panel_object.h"
#include "game/menus/menu_widgets.h"
#include "game/menus/player_status_ui.h"
#include "game/online/playfab_facebook_auth.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

// Binds members to the string names by which content refers to them, so a string here has to stay
// in step with the content that uses it. CarList, LoadedCar, BackMenuAction, EventsArray,
// SelectedEvent and SelectedEventDetails are left out because they are working state filled at run
// time.
ENGINE_REGISTER_COMPONENT(SceneControllerSimpleMainMenu) {
    using M = SceneControllerSimpleMainMenu;
    type.Field<&M::CarCollection>("CarCollection")
        .Field<&M::SceneCubeMap>("SceneCubeMap")
        .Field<&M::LoadingPanel>("LoadingPanel")
        .Field<&M::LevelSelectPanel>("LevelSelectPanel")
        .Field<&M::ChallengeSelectPanel>("ChallengeSelectPanel")
        .Field<&M::BurnoutSelectPanel>("BurnoutSelectPanel")
        .Field<&M::FreeroamPanel>("FreeroamPanel")
        .Field<&M::ScreenSpaceUI>("ScreenSpaceUI")
        .Field<&M::VelorunPanel>("VelorunPanel")
        .Field<&M::TarmacusPanel>("TarmacusPanel")
        .Field<&M::BurnoutUndergroundPanel>("BurnoutUndergroundPanel")
        .Field<&M::BurnoutShowcasePanel>("BurnoutShowcasePanel")
        .Field<&M::BurnoutEventPanel>("BurnoutEventPanel")
        .Field<&M::BurnoutEventDetailsPanel>("BurnoutEventDetailsPanel")
        .Field<&M::MultiplayerSetupPanel>("MultiplayerSetupPanel")
        .Field<&M::NavigateSound>("NavigateSound")
        .Field<&M::btnWarehouse>("btnWarehouse")
        .Field<&M::btnWorkshop>("btnWorkshop")
        .Field<&M::btnWreckers>("btnWreckers")
        .Field<&M::btnBurnout>("btnBurnout")
        .Field<&M::btnChallenges>("btnChallenges")
        .Field<&M::btnStreetCruise>("btnStreetCruise")
        .Field<&M::btnMultiplayer>("btnMultiplayer")
        .Field<&M::NoCarPlaceHolder>("NoCarPlaceHolder")
        .Field<&M::TutorialArrow>("TutorialArrow")
        .Field<&M::ChallengeName>("ChallengeName")
        .Field<&M::ChallengeDetails>("ChallengeDetails")
        .Field<&M::ChallengePB>("ChallengePB")
        .Field<&M::ChallengeArray>("ChallengeArray")
        .Field<&M::StartChallenge>("StartChallenge")
        .Method<&M::ShowLevelSelect>("ShowLevelSelect")
        .Method<&M::ShowFreeroamSelect>("ShowFreeroamSelect")
        .Method<&M::ShowMultiplayerPanel>("ShowMultiplayerPanel")
        .Method<&M::ShowTarmacusPanel>("ShowTarmacusPanel")
        .Method<&M::ShowVelorunPanel>("ShowVelorunPanel")
        .Method<&M::HideVelorunPanel>("HideVelorunPanel")
        .Method<&M::ShowBurnoutAmatuerPanel>("ShowBurnoutAmatuerPanel")
        .Method<&M::ShowBurnoutShowcasePanel>("ShowBurnoutShowcasePanel")
        .Method<&M::ShowTarmacusEvent>("ShowTarmacusEvent")
        .Method<&M::ShowTarmacusEventDetails>("ShowTarmacusEventDetails")
        .Method<&M::ShowBurnoutAmatuerEventDetails>("ShowBurnoutAmatuerEventDetails")
        .Method<&M::ShowBurnoutShowcaseEventDetails>("ShowBurnoutShowcaseEventDetails")
        .Method<&M::ShowVelorunEventDetails>("ShowVelorunEventDetails")
        .Method<&M::ShowChallengeSelect>("ShowChallengeSelect")
        .Method<&M::HideChallengeSelect>("HideChallengeSelect")
        .Method<&M::SetChallenge>("SetChallenge")
        .Method<&M::LoadChallenge>("LoadChallenge")
        .Method<&M::LoadScene>("LoadScene")
        .Method<&M::OpenLink>("OpenLink")
        .Method<&M::DoBackButton>("DoBackButton")
        .Method<&M::ShowLoadingScreen>("ShowLoadingScreen");
}

namespace {

// Tolerates an unset reference, so a scene that lacks one of the panels still runs the rest of the
// menu.
void Show(const engine::Ref<engine::GameObject>& panel, bool value) {
    if (engine::GameObject* go = panel.Get()) go->SetActive(value);
}
// Switches the button's whole object, so a hidden button leaves the screen. Usable below keeps the
// button in place and changes only whether it responds.
void Visible(const engine::Ref<engine::Button>& button, bool value) {
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(value);
}
void Usable(const engine::Ref<engine::Button>& button, bool value) {
    if (engine::Button* b = button.Get()) b->interactable = value;
}

// Gives null both for an unset panel and for a panel without a T, so callers need one check for
// the two cases.
template <class T>
T* PanelComponent(const engine::Ref<engine::GameObject>& panel) {
    engine::GameObject* go = panel.Get();
    return go ? go->GetComponent<T>() : nullptr;
}

// Endings that follow a scene name in the old completion preferences. MigrateCompletions tries
// each of them for each event and keeps the same ending in the new record.
constexpr std::array<const char*, 5> kMigratedSuffixes = {"||6Cyl", "||8Cyl", "||N/A", "||Blown", "||None"};

}  // namespace

// Works in a fixed order: everything is hidden first, then the car is built, and its presence
// decides which root buttons return. Without a profile the menu still opens, in its "no car" form.
void SceneControllerSimpleMainMenu::Start() {
    MyGameData* profile = MyGameData::control.Get();
    // The menu works on its own copy of the catalogue. SelectSeries and MigrateCompletions both
    // read it, so it has to be filled before either runs.
    if (profile) EventsArray = profile->EventsArray;
    if (PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance()) account->GetUserData();
    // Stays unusable until SetChallenge has stored a choice, even though the texts below already
    // show the last one.
    Usable(StartChallenge, false);

    for (const auto* panel : {&LevelSelectPanel, &ChallengeSelectPanel, &BurnoutSelectPanel, &FreeroamPanel,
                              &VelorunPanel, &TarmacusPanel, &MultiplayerSetupPanel, &BurnoutUndergroundPanel,
                              &BurnoutShowcasePanel, &BurnoutEventPanel, &BurnoutEventDetailsPanel, &LoadingPanel})
        Show(*panel, false);

    CheckEnginePanel* noEngine = engine::FindObjectOfType<CheckEnginePanel>(true);
    // The stored number is used as a list index. With nothing stored it is 0, and ChallengeAt
    // replaces an index outside the list with the first entry.
    if (Challenges* entry = ChallengeAt(engine::Prefs::Current().GetInt("ChallengeID", 0))) {
        if (engine::Text* t = ChallengeName.Get()) t->text = entry->ChallengeName;
        if (engine::Text* t = ChallengeDetails.Get()) t->text = entry->ChallengeDetails;
    }

    // Emptied first so that a second Start does not list each template twice.
    CarList.clear();
    if (engine::GameObject* collection = CarCollection.Get())
        for (CarDetails* details : collection->GetComponentsInChildren<CarDetails>(true)) CarList.emplace_back(details);
    // The templates serve only as a list of known names; the car on the stand is a separate
    // instance made by BuildSelectedCar.
    for (const Ref<CarDetails>& details : CarList)
        if (details) details->gameObject().SetActive(false);

    // btnWreckers is not in this list, so this step leaves it as the scene has it when the player
    // has no car.
    for (const auto* button : {&btnBurnout, &btnWarehouse, &btnWorkshop, &btnChallenges, &btnStreetCruise, &btnMultiplayer})
        Visible(*button, false);
    Show(NoCarPlaceHolder, true);
    Show(TutorialArrow, true);
    // Doubles as the result of the build: if it is still null after BuildSelectedCar, there is no
    // car to show.
    LoadedCar = nullptr;

    if (profile) {
        // A car that fails to build is logged and the menu carries on, so one bad template cannot
        // stop the gating and migration further down.
        try {
            BuildSelectedCar();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("The menu car could not be built: ") + e.what());
        }
    }
    // The profile needs no null check in this branch: LoadedCar was cleared above, and
    // BuildSelectedCar, which sets it, runs only with a profile.
    if (engine::GameObject* car = LoadedCar.Get()) {
        if (auto* controller = car->GetComponent<VehicleController>()) controller->CarEnabled = false;
        for (const auto* button : {&btnBurnout, &btnWarehouse, &btnWreckers, &btnWorkshop, &btnStreetCruise, &btnMultiplayer})
            Visible(*button, true);
        Show(NoCarPlaceHolder, false);
        Show(TutorialArrow, false);
        // The locked button stays visible but does not respond.
        if (profile->MPLocked == 1) Usable(btnMultiplayer, false);
        if (noEngine) noEngine->gameObject().SetActive(false);
        // Read after the owned parts have been applied, so the test sees the assembled car and not
        // the bare template.
        const CarDetails* details = car->GetComponent<CarDetails>();
        if (details && details->EngineType == "NoEngine") {
            if (noEngine) noEngine->gameObject().SetActive(true);
            // A car without an engine loses the three driving entries, while warehouse, workshop
            // and wreckers stay usable so that the player can do something about it.
            Usable(btnBurnout, false);
            Usable(btnStreetCruise, false);
            Usable(btnMultiplayer, false);
        }
    } else if (profile && !profile->OwnedCars.empty()) {
        // Reached when cars are owned but the stand is empty: no owned car has the selected ID, no
        // listed template has its name, or the build threw before LoadedCar was set.
        engine::Log::Info("Car not found");
    }

    // Runs with or without a profile, since the stars are counted from the preferences.
    GateChallenges();
    if (profile) MigrateCompletions();
    if (profile && profile->firebaseinit)
        services::Analytics().LogEvent("screen_view", {{"screen_name", "main_screen"}});
}

// Finds the owned car by ID, then checks its name against the templates in CarList, and only then
// loads the resource of that name. The caller must have a profile. Finding no match returns
// quietly with LoadedCar still null; a missing or unsuitable resource throws, and Start logs it.
void SceneControllerSimpleMainMenu::BuildSelectedCar() {
    MyGameData* profile = MyGameData::control.Get();
    for (const OwnedCar& owned : profile->OwnedCars) {
        if (owned.CarID != profile->SelectedCarID) continue;
        for (const Ref<CarDetails>& details : CarList) {
            // If no template has this name, the outer loop goes on and tries a later owned car
            // with the same ID.
            if (!details || details->CarName != owned.CarName) continue;
            engine::GameObject* source = engine::Resources::Load("Cars/" + owned.CarName);
            if (!source) throw std::runtime_error("no car template \"Cars/" + owned.CarName + "\"");
            engine::GameObject* car = engine::Instantiate(source);
            auto* assembler = car->GetComponent<CarCustomisation>();
            auto* carDetails = car->GetComponent<CarDetails>();
            if (!assembler || !carDetails) {
                // The instance already exists at this point, so it is destroyed before throwing;
                // otherwise a stray object would stay in the scene.
                engine::Object::Destroy(car);
                throw std::runtime_error("\"Cars/" + owned.CarName + "\" is not a car template");
            }
            // Set before assembly begins, so Start treats the car as present even if one of the
            // following steps throws.
            LoadedCar = car;
            assembler->StartManual();
            // The instance comes from a shared template, so the identity, level points and label
            // of this particular owned car have to be copied onto it.
            carDetails->CarID = owned.CarID;
            carDetails->CarLevelPoints = owned.CarLevelPoints;
            carDetails->CarLabel = owned.CarLabel;
            // Keeps the profile's current points in step with the car on the stand.
            profile->CurrentCarLevelPoints = owned.CarLevelPoints;
            car->SetActive(true);
            const std::vector<OwnedCarSelection> parts = owned.PartsList;  // null entries of a loaded list left out
            assembler->ApplyCustomisations(parts);
            // A key without a texture skips this step and leaves the car as assembled; it is not
            // treated as an error.
            if (auto reflection = engine::RenderSystem::Get().textures().Find(SceneCubeMap))
                assembler->ApplyCubeMap(std::move(reflection));
            // The stand shows one car: the first owned car and template of the selected ID.
            return;
        }
    }
}

// Counts the stars of all listed challenges, locks every entry, then unlocks those whose
// requirement is met. With 2 stars on one challenge and 1 on another the total is 3, so a
// requirement of 3 opens and one of 4 stays locked.
void SceneControllerSimpleMainMenu::GateChallenges() {
    engine::Prefs& prefs = engine::Prefs::Current();
    int stars = 0;
    for (const Ref<Challenges>& entry : ChallengeArray)
        if (Challenges* c = entry.Get()) stars += prefs.GetInt("Stars: Challenge - " + c->ChallengeName + " Stars", 0);
    for (const Ref<Challenges>& entry : ChallengeArray) {
        Challenges* c = entry.Get();
        if (!c) continue;
        // The button and the entry's own state are set separately, so an entry without a button
        // still changes state.
        if (auto* button = c->GetComponent<engine::Button>()) button->interactable = false;
        c->ChangeState("disabled");
    }
    for (const Ref<Challenges>& entry : ChallengeArray) {
        Challenges* c = entry.Get();
        // The requirement is compared with the total over the whole list, not with the stars of
        // one particular challenge.
        if (!c || c->ChallengeStarRequirement > stars) continue;
        if (auto* button = c->GetComponent<engine::Button>()) button->interactable = true;
        c->ChangeState("enabled");
    }
}

// Needs a profile and a filled EventsArray, which Start provides. For a scene "S" it looks up keys
// such as "Level Completed: S||8Cyl" and, where the value is 1, records "S||8Cyl" under
// "EventCompleted".
void SceneControllerSimpleMainMenu::MigrateCompletions() {
    engine::Prefs& prefs = engine::Prefs::Current();
    if (prefs.GetInt("TransferredLevelComplete", 0) != 0) return;
    MyGameData* profile = MyGameData::control.Get();
    for (const BurnoutEvent& series : EventsArray)
        for (const BurnoutEventDetails& event : series.Events)
            for (const char* suffix : kMigratedSuffixes)
                if (prefs.GetInt("Level Completed: " + event.SceneName + suffix, 0) == 1)
                    profile->SetInventoryCount("EventCompleted", event.SceneName + suffix, 1);
    // Set even when nothing was found to move, so the nested scan of series, events and endings is
    // not repeated at each menu start.
    prefs.SetInt("TransferredLevelComplete", 1);
    profile->Save();
}

void SceneControllerSimpleMainMenu::Update() {
    // Where the header bar is in the scene its Escape chain takes the press, so it is handled once.
    if (!engine::Input::Current().GetKeyDown(engine::Key::Escape)) return;
    // The object search comes after the key test, so it runs on a press and not on every frame.
    if (engine::FindObjectOfType<PlayerStatusUI>()) return;
    DoBackButton();
}

void SceneControllerSimpleMainMenu::PlayNavigate() {
    if (engine::AudioSource* sound = NavigateSound.Get()) sound->Play();
}

// Takes a place in the list, not an entry's own ChallengeID. With five entries, 7 and -1 both log
// a warning and give the first; an empty list gives null without a warning. An unset entry also
// gives null, so callers have to check.
Challenges* SceneControllerSimpleMainMenu::ChallengeAt(int id) const {
    if (id < 0 || id >= static_cast<int>(ChallengeArray.size())) {
        if (ChallengeArray.empty()) return nullptr;
        engine::Log::Warning("Challenge " + std::to_string(id) + " is not in the list of " +
                             std::to_string(ChallengeArray.size()) + "; the first is shown");
        return ChallengeArray.front().Get();
    }
    return ChallengeArray[static_cast<std::size_t>(id)].Get();
}

// Opens the tier selection and hides the root screen. The state written here matches the row that
// leads Back to "Quit" and shows the root screen again.
void SceneControllerSimpleMainMenu::ShowLevelSelect() {
    PlayNavigate();
    BackMenuAction = "BurnoutMenu";
    Show(BurnoutSelectPanel, true);
    Show(ScreenSpaceUI, false);
}

void SceneControllerSimpleMainMenu::ShowFreeroamSelect() {
    PlayNavigate();
    BackMenuAction = "FreeroamMenu";
    Show(FreeroamPanel, true);
    Show(ScreenSpaceUI, false);
}

void SceneControllerSimpleMainMenu::ShowMultiplayerPanel() {
    BackMenuAction = "Multiplayer";
    Show(MultiplayerSetupPanel, true);
    // Does nothing when the panel carries no lobby component.
    CallLobby("DoConnect");
    Show(ScreenSpaceUI, false);
    // The online lobby is not built: the panel says so, and there is nothing to connect.
    PlayNavigate();
}

// One level below the tier selection, so it is that panel which has to be hidden; the root screen
// was already hidden by ShowLevelSelect. The other tier handlers follow the same pattern.
void SceneControllerSimpleMainMenu::ShowTarmacusPanel() {
    PlayNavigate();
    BackMenuAction = "TarmacusMenu";
    Show(BurnoutSelectPanel, false);
    Show(TarmacusPanel, true);
}

void SceneControllerSimpleMainMenu::ShowVelorunPanel() {
    PlayNavigate();
    BackMenuAction = "VelorunMenu";
    Show(BurnoutSelectPanel, false);
    Show(VelorunPanel, true);
}

void SceneControllerSimpleMainMenu::HideVelorunPanel() {
    PlayNavigate();
    Show(BurnoutSelectPanel, true);
}

void SceneControllerSimpleMainMenu::ShowBurnoutAmatuerPanel() {
    PlayNavigate();
    BackMenuAction = "BurnoutAmatuerMenu";
    Show(BurnoutSelectPanel, false);
    Show(BurnoutUndergroundPanel, true);
}

void SceneControllerSimpleMainMenu::ShowBurnoutShowcasePanel() {
    PlayNavigate();
    BackMenuAction = "BurnoutShowcaseMenu";
    Show(BurnoutSelectPanel, false);
    Show(BurnoutShowcasePanel, true);
}

// Copies the matching series into SelectedEvent. If two series share a name the later one wins,
// and if none matches the earlier selection stays in place.
bool SceneControllerSimpleMainMenu::SelectSeries(const std::string& EventName) {
    bool found = false;
    for (const BurnoutEvent& series : EventsArray)
        if (series.EventName == EventName) {
            SelectedEvent = series;
            found = true;
        }
    if (!found) engine::Log::Warning("No series \"" + EventName + "\" in the event catalogue");
    return found;
}

// First step of the top tier: it shows the events of one series and leaves that series in
// SelectedEvent for ShowTarmacusEventDetails.
void SceneControllerSimpleMainMenu::ShowTarmacusEvent(std::string EventName) {
    PlayNavigate();
    BackMenuAction = "TarmacusEvent";
    Show(TarmacusPanel, false);
    Show(BurnoutEventPanel, true);
    EventPanelObject* panel = PanelComponent<EventPanelObject>(BurnoutEventPanel);
    // The panel and the Back state have already changed, so Back still works after this return;
    // the event panel simply keeps its earlier contents.
    if (!panel || !SelectSeries(EventName)) return;
    panel->EventName = SelectedEvent.EventName;
    panel->EventPosterSrc.clear();
    panel->EventStars = SelectedEvent.TotalStarsAvailable;
    panel->SelectedEvent = SelectedEvent;
    panel->StarsToUnlockFinal = SelectedEvent.StarsToUnlockFinal;
    // Called last, once all the fields of the chosen series are in place.
    panel->SetupPanel();
}

// EventName is an event's sub-name here. No series is selected in this handler, so
// ShowTarmacusEvent has to have run before it.
void SceneControllerSimpleMainMenu::ShowTarmacusEventDetails(std::string EventName) {
    PlayNavigate();
    BackMenuAction = "TarmacusEventDetails";
    Show(BurnoutEventPanel, false);
    Show(BurnoutEventDetailsPanel, true);
    SetupEventDetails(EventName, true);
}

void SceneControllerSimpleMainMenu::ShowBurnoutAmatuerEventDetails(std::string EventName) {
    PlayNavigate();
    BackMenuAction = "BurnoutAmatuerEventDetails";
    Show(BurnoutUndergroundPanel, false);
    Show(BurnoutEventDetailsPanel, true);
    if (!PanelComponent<EventLaunchPanelObject>(BurnoutEventDetailsPanel)) return;
    // The result is not checked: with an unknown name, SetupEventDetails searches the series that
    // was selected before.
    SelectSeries(EventName);
    // A "Tarmacus" series can also be opened through this handler. Its own panel is then the one
    // to hide, and the state is changed so that Back returns to TarmacusPanel and not to
    // BurnoutUndergroundPanel.
    if (SelectedEvent.EventGroup == "Tarmacus" && !SelectedEvent.Events.empty()) {
        Show(TarmacusPanel, false);
        BackMenuAction = "TarmacusEvent";
    }
    SetupEventDetails(EventName, false);
}

void SceneControllerSimpleMainMenu::ShowBurnoutShowcaseEventDetails(std::string EventName) {
    PlayNavigate();
    BackMenuAction = "BurnoutShowcaseEventDetails";
    Show(BurnoutShowcasePanel, false);
    Show(BurnoutEventDetailsPanel, true);
    if (!PanelComponent<EventLaunchPanelObject>(BurnoutEventDetailsPanel)) return;
    SelectSeries(EventName);
    SetupEventDetails(EventName, false);
}

// Takes one name for both the series and its event, like the other lower tiers; the state written
// here brings Back to VelorunPanel.
void SceneControllerSimpleMainMenu::ShowVelorunEventDetails(std::string EventName) {
    PlayNavigate();
    BackMenuAction = "VelorunEventDetails";
    Show(VelorunPanel, false);
    Show(BurnoutEventDetailsPanel, true);
    if (!PanelComponent<EventLaunchPanelObject>(BurnoutEventDetailsPanel)) return;
    SelectSeries(EventName);
    SetupEventDetails(EventName, false);
}

// Looks for the event inside SelectedEvent, copies its data to the launch panel, rewires the class
// buttons and then lets the panel set itself up. The series must already be selected.
void SceneControllerSimpleMainMenu::SetupEventDetails(const std::string& EventName, bool withQualifier) {
    EventLaunchPanelObject* panel = PanelComponent<EventLaunchPanelObject>(BurnoutEventDetailsPanel);
    if (!panel) return;
    // The lower tiers' buttons pass one name for both: their series hold one
    // event whose sub-name is the series name.
    bool found = false;
    for (const BurnoutEventDetails& event : SelectedEvent.Events) {
        // The search does not stop at the first hit, so of two events with the same sub-name the
        // later one fills the panel.
        if (event.SubName != EventName) continue;
        found = true;
        // Kept as a member because the button callbacks below read it after this method has
        // returned.
        SelectedEventDetails = event;
        panel->EventName = SelectedEvent.EventName;
        panel->EventPosterSrc.clear();
        panel->EventSubText = event.SubName;
        panel->EventClass = SelectedEvent.EventGroup;
        panel->UseClasses = event.ClassEnabled;
        panel->EventTotalStars = event.TotalStarsAvailable;
        panel->RewardGoldValue = event.RewardGold;
        panel->RewardSilverValue = event.RewardSilver;
        panel->RewardBronzeValue = event.RewardBronze;
        panel->LeaderboardID = event.LeaderboardID;
        panel->LeaderboardIDAndroid = event.LeaderboardIDAndroid;
        panel->SceneToLaunch = event.SceneName;
        // The other tiers clear the qualifier, so an earlier top-tier show cannot lock their classes.
        panel->EventQualifierScene = withQualifier ? event.QualifierSceneName : std::string();
        panel->CurrentCarDetails = engine::FindObjectOfType<CarDetails>();
        panel->CurrentCarCustomisation = engine::FindObjectOfType<CarCustomisation>();
    }
    // Leaving here keeps the panel's fields, its button listeners and SelectedEventDetails as the
    // last successful call set them.
    if (!found) {
        engine::Log::Warning("No event \"" + EventName + "\" in the series \"" + SelectedEvent.EventName + "\"");
        return;
    }
    // Pairs each class button with the ending added to the scene name. For a scene "S", Class01
    // launches "S||6Cyl" and Class03 launches "S||Blown".
    const std::array<std::pair<Ref<engine::Button>*, const char*>, 5> buttons = {{
        {&panel->Class01, "||6Cyl"}, {&panel->Class02, "||8Cyl"}, {&panel->Class03, "||Blown"},
        {&panel->Class04, "||N/A"}, {&panel->ClassNO, ""}}};
    for (const auto& [button, suffix] : buttons) {
        engine::Button* b = button->Get();
        if (!b) continue;
        // The panel is reused for each event. Without clearing, every opening would add another
        // listener and one press would start several launches.
        b->onClick.RemoveAllListeners();
        // The ending is copied into the callback, while the scene name is read at the moment of
        // the press.
        b->onClick.AddListener([this, suffix = std::string(suffix)] { LoadScene(SelectedEventDetails.SceneName + suffix); });
    }
    panel->SetupPanel();
}

// Leaves BackMenuAction alone. From the root screen the state is "Quit", so Back just closes this
// panel.
void SceneControllerSimpleMainMenu::ShowChallengeSelect() {
    PlayNavigate();
    Show(ChallengeSelectPanel, true);
}

void SceneControllerSimpleMainMenu::HideChallengeSelect() {
    PlayNavigate();
    Show(ChallengeSelectPanel, false);
}

// Shows the chosen entry, stores it in the preferences and only then enables the start button.
void SceneControllerSimpleMainMenu::SetChallenge(int ChallengeID) {
    PlayNavigate();
    Challenges* entry = ChallengeAt(ChallengeID);
    if (!entry) {
        engine::Log::Warning("No challenge " + std::to_string(ChallengeID) + " to choose");
        return;
    }
    if (engine::Text* t = ChallengeName.Get()) t->text = entry->ChallengeName;
    if (engine::Text* t = ChallengeDetails.Get()) t->text = entry->ChallengeDetails;
    engine::Prefs& prefs = engine::Prefs::Current();
    // The best time is shown with two decimals and a unit: 12.3 becomes "12.30s", and a challenge
    // without a stored time shows "0.00s".
    if (engine::Text* t = ChallengePB.Get())
        t->text = engine::FormatNumber(
                      static_cast<double>(prefs.GetFloat("High Score: Challenge - " + entry->ChallengeName + " High Score", 0)),
                      "0.00") + "s";
    // Stores the entry's own ID, which Start later uses as a list index. The two have to agree for
    // the same challenge to come up again.
    prefs.SetInt("ChallengeID", entry->ChallengeID);
    prefs.SetString("ChallengeName", entry->ChallengeName);
    prefs.SetString("ChallengeDetails", entry->ChallengeDetails);
    Usable(StartChallenge, true);
}

// The argument is ignored: the choice is whatever SetChallenge last wrote to the preferences.
void SceneControllerSimpleMainMenu::LoadChallenge(int /*ChallengeID*/) {
    PlayNavigate();
    engine::Prefs::Current().SetString("NavigationType", "MainMenu");
    engine::SceneManager::LoadScene("10 Event - Challenge");
}

// Splits the argument into a scene and a level class, checks that the scene exists, writes the
// preferences and starts loading. The check comes before the first preference is written.
void SceneControllerSimpleMainMenu::LoadScene(std::string SceneName) {
    const event_classes::Launch launch = event_classes::ParseLaunch(SceneName);
    // An unknown scene changes nothing: the launch stays in a working menu.
    if (!engine::SceneManager::Exists(launch.scene)) {
        engine::Log::Error("Launch \"" + SceneName + "\": no scene \"" + launch.scene + "\"; staying in the menu");
        return;
    }
    engine::Prefs& prefs = engine::Prefs::Current();
    prefs.SetInt("RejoinAttempt", 0);
    PlayNavigate();
    // Shown before the asynchronous load begins, so it covers the menu while the next scene is
    // loading.
    Show(LoadingPanel, true);
    prefs.SetString("NavigationType", "MainMenu");
    // Compares the whole argument, ending included, and not the parsed scene name; other launches
    // leave this preference unchanged.
    if (SceneName == "20 Event - Practice Arena&&") prefs.SetString("StreetCruiseTriggeredScene", "06 - Car Warehouse");
    // An unknown class is only logged. It is still stored and the launch goes ahead.
    if (!event_classes::IsKnownClass(launch.levelClass))
        engine::Log::Warning("Launch \"" + SceneName + "\": \"" + launch.levelClass + "\" is not an engine class");
    prefs.SetString("Current Level Class", launch.levelClass);
    engine::SceneManager::LoadSceneAsync(launch.scene);
}

void SceneControllerSimpleMainMenu::OpenLink(std::string url) { engine::Platform::Current().application().OpenLink(url); }

void SceneControllerSimpleMainMenu::ShowLoadingScreen(bool val) { Show(LoadingPanel, val); }

void SceneControllerSimpleMainMenu::CallLobby(const char* method) {
    // The lobby sits in the online layer above the menus, so it is reached by name, as content reaches it.
    constexpr const char* kLobby = "MultiplayerSetup";
    engine::GameObject* panel = MultiplayerSetupPanel.Get();
    // The component is looked up by name first, so a panel without the lobby is a silent no-op and
    // no call is made.
    if (!panel || !panel->GetComponent(kLobby)) return;
    engine::PersistentCall call;
    call.target = MultiplayerSetupPanel;
    call.component = kLobby;
    call.method = method;
    call.Invoke();
}

// Hides the panels, then takes at most one step up the tree. In the "Quit" state no row matches,
// so open panels close without a sound and the state stays as it is.
void SceneControllerSimpleMainMenu::DoBackButton() {
    for (const auto* panel : {&LevelSelectPanel, &ChallengeSelectPanel, &BurnoutSelectPanel, &TarmacusPanel, &VelorunPanel,
                              &BurnoutUndergroundPanel, &BurnoutShowcasePanel, &BurnoutEventPanel,
                              &BurnoutEventDetailsPanel, &MultiplayerSetupPanel})
        Show(*panel, false);
    // One edge of the tree: the state being left, the state entered and the member panel that
    // belongs to the state entered.
    struct Step {
        const char* from;
        const char* to;
        GameObjectRef SceneControllerSimpleMainMenu::*show;
    };
    using M = SceneControllerSimpleMainMenu;
    static const std::array<Step, 13> kSteps = {{
        {"BurnoutMenu", "Quit", &M::ScreenSpaceUI},
        {"FreeroamMenu", "Quit", &M::ScreenSpaceUI},
        {"Multiplayer", "Quit", &M::ScreenSpaceUI},
        {"Multiplayer2", "Multiplayer", &M::MultiplayerSetupPanel},
        {"TarmacusMenu", "BurnoutMenu", &M::BurnoutSelectPanel},
        {"VelorunMenu", "BurnoutMenu", &M::BurnoutSelectPanel},
        {"TarmacusEvent", "TarmacusMenu", &M::TarmacusPanel},
        {"TarmacusEventDetails", "TarmacusEvent", &M::BurnoutEventPanel},
        {"BurnoutAmatuerMenu", "BurnoutMenu", &M::BurnoutSelectPanel},
        {"BurnoutShowcaseMenu", "BurnoutMenu", &M::BurnoutSelectPanel},
        {"BurnoutAmatuerEventDetails", "BurnoutAmatuerMenu", &M::BurnoutUndergroundPanel},
        {"BurnoutShowcaseEventDetails", "BurnoutShowcaseMenu", &M::BurnoutShowcasePanel},
        {"VelorunEventDetails", "VelorunMenu", &M::VelorunPanel},
    }};
    for (const Step& step : kSteps) {
        if (BackMenuAction != step.from) continue;
        // Has to be read before BackMenuAction is overwritten on the next line, since both the
        // sound and the lobby call depend on the old state.
        const bool toOnline = BackMenuAction == "Multiplayer2";
        BackMenuAction = step.to;
        if (!toOnline) PlayNavigate();
        // The string_view makes this compare the text; two plain character pointers would be
        // compared by address.
        if (step.to == std::string_view("Quit")) {
            Show(BurnoutSelectPanel, false);
            // FreeroamPanel is not in the list hidden at the top, so it is closed here on the way
            // back to the root screen.
            Show(FreeroamPanel, false);
        }
        Show(this->*step.show, true);
        // Sent after the multiplayer panel is shown again, so that the lobby can step back as
        // well.
        if (toOnline) CallLobby("DoBack");
        // Ends the search because BackMenuAction has changed: one press moves one level, whatever
        // the order of the rows.
        return;
    }
}

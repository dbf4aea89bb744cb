#pragma once
// MyGameData: the player profile. One component on an object of the first
// scene that survives every scene load and is reached from everywhere through
// MyGameData::control. It keeps the saved state in its own fields, copies them
// into a fresh PlayerProgress at each Save and out of one at each Load, and
// carries the run-time state other parts of the game park on it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/platform/atomic_file.h"
#include "engine/text/date_time.h"
#include "game/profile/burnout_event.h"
#include "game/profile/save_records.h"

namespace engine {
class Prefs;
class Screen;
}  // namespace engine

class MyGameData final : public engine::Behaviour {
public:
    using DateTime = engine::DateTime;

    // The one live instance; empty until the first profile object is created.
    static inline engine::Ref<MyGameData> control;

    std::int32_t coins = 0;  // cash balance
    std::int32_t rep = 0;    // reputation points; the player level derives from it
    std::string SelectedCarID;
    RecordArray<OwnedCar> OwnedCars;   // as loaded: entries may be null or shared; iteration skips nulls
    RecordArray<OwnedPart> OwnedItems;
    std::int32_t check = 0;
    std::int32_t pmade = 0;     // carried through saves
    std::int32_t othercur = 0;  // carried through saves
    std::vector<std::uint8_t> ExtData;  // bytes of the last save, for the cloud saves; empty before one
    std::int32_t package1 = 0;
    std::int32_t package2 = 0;
    std::int32_t package3 = 0;
    std::int32_t package4 = 0;
    DateTime installdate = UnknownInstallDate();
    std::int32_t coinpur = 0;  // carried through saves
    std::int32_t ads_rw = 0;   // rewarded videos watched
    std::int32_t ads_in = 0;   // event finishes counted for interstitials
    std::int32_t eventscomplete = 0;
    std::optional<std::vector<PlayerSetting>> settings;  // empty optional: no list yet (Load makes one)
    std::int32_t CurrentCarLevelPoints = 0;  // level points of the car last built in a scene
    bool GameServicesConnectionAttempted = false;
    bool GameServicesConnected = false;
    std::int32_t defaultWidth = 0;   // native screen size, captured at start
    std::int32_t defaultHeight = 0;
    std::string GameServicesID;
    std::string PlayFabID;
    std::int32_t MPLocked = 0;  // 1 blocks joining, hosting and chat online
    float PaintPriceAdjustment = 1;
    std::vector<BurnoutEvent> EventsArray;  // authored event catalogue
    float receive_mult = 1;                 // prize multiplier
    bool firebaseinit = false;              // analytics are sent only when set
    DateTime playfabDateTime;
    std::vector<std::string> IgnoredCloudIDs;
    bool ControllerConnected = false;

    // 1 December 2019, no time of day: the install date is not known.
    static DateTime UnknownInstallDate();

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    // Save file (game/profile/my_game_data_save.cpp).
    void Save();
    void Load();
    DateTime GetInstallDate() const;
    // Takes the record in ExtData (put there by a cloud restore) over. Returns
    // false, profile unchanged, for a record with no progress (rep 0 or less);
    // throws for bytes that are not a save or values out of range. Neither
    // saves nor loads a scene: the caller does both.
    bool SaveFromCloud();

    // Screen and controllers.
    void SetResolution();

    // Inventory and settings (game/profile/my_game_data_store.cpp).
    void SetInventoryCount(const std::string& Parent, const std::string& PartName, int Count);
    int GetInventoryCount(const std::string& Parent, const std::string& PartName) const;
    int LoadSettingInt(const std::string& key, int defaultValue) const;
    float LoadSettingFloat(const std::string& key, float defaultValue) const;
    bool LoadSettingBool(const std::string& key, bool defaultValue) const;
    std::string LoadSettingString(const std::string& key, const std::string& defaultValue, bool encrypt) const;
    void AddSettingInt(const std::string& key, int value);
    void AddSettingBool(const std::string& key, bool value);
    void AddSettingString(const std::string& key, const std::string& value, bool encrypt);

    // Levels, money, reputation, stars and gates (game/profile/my_game_data_levels.cpp).
    int GetPlayerLevel() const;
    static int GetPlayerLevelExternal(int rep);
    int GetCarLevel() const;
    static int GetCarLevelExternal(int points);
    int GetPlayerProgress() const;
    int GetCarProgress() const;
    void AddCash(int amount);
    void SpendCash(int amount);
    void AddPlayerRep(int amount);
    int GetPlayerStars() const;
    bool CheckPremiumContent(const std::string& type, const std::string& code, int valcheck) const;
    bool CheckCarRequirements() const;
    void SetReceiveMult(const std::string& value);

    // The controller rule of one poll: updates ControllerConnected from the
    // names of the connected joysticks.
    void CheckControllers(std::span<const std::string> joystickNames);

    // What the last Load found: whether the profile came from the save file or
    // its backup, and what was wrong with a file that could not be read
    // (empty when nothing was).
    bool LoadedFromFile() const { return loadedFromFile_; }
    const std::string& LoadProblem() const { return loadProblem_; }
    // Why the last Save failed; empty when it succeeded (or none ran). The
    // caller of Save sees the failure as an exception; this lets a run that
    // outlives that caller still report it.
    const std::string& LastSaveError() const { return lastSaveError_; }

    // Fault points of the save file writes, for tests that interrupt a Save.
    void SetSaveWriteHooks(engine::AtomicWriteHooks hooks) { saveWriteHooks_ = std::move(hooks); }

private:
    engine::Routine ControllerPoll();
    // Where the device services of the run are found (my_game_data_platform.cpp).
    static std::filesystem::path SaveFolder();
    static engine::Prefs* Preferences();
    static engine::Screen* ScreenService();
    static std::vector<std::string> JoystickNames();

    PlayerSetting* FindSetting(const std::string& key);
    const PlayerSetting* FindSetting(const std::string& key) const;
    void ApplyProgress(PlayerProgress progress);
    PlayerProgress MakeProgress() const;
    void SaveFiles();

    ListShape settingsShape_;  // how the settings list was stored, kept for the next save
    bool selectedCarIdNull_ = false;  // the file held a null selected car, which an empty text stands for
    // Files that existed but could not be read at the last Load; the next Save
    // renames them aside before writing, so nothing unreadable is overwritten.
    bool setAsideSave_ = false;
    bool setAsideBackup_ = false;
    bool saveDenied_ = false;  // the save file may not be read by this user: Save leaves it alone
    bool loadedFromFile_ = false;
    std::string loadProblem_;
    std::string lastSaveError_;
    engine::AtomicWriteHooks saveWriteHooks_;
    // What the last save made durable in both files of its folder: the same
    // bytes, still there, need no second write.
    std::vector<std::uint8_t> durableBytes_;
    std::filesystem::path durableFolder_;
};

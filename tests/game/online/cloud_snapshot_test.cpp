// The game-services sign-in, the saved game written at an event finish and
// the picker that restores one.

#include <gtest/gtest.h>

#include "engine/core/scene_manager.h"
#include "game/menus/player_status_ui.h"
#include "tests/game/online/account_road_fixture.h"

namespace {

struct Snapshots : AccountRoad {
    PlayerStatusUI* bar = nullptr;

    void SignIn() {
        LogIn();
        bar = engine::GameObject::Create("HeaderBar")->AddComponent<PlayerStatusUI>();
        ASSERT_TRUE(RunUntil([&] { return run.profile().GameServicesConnected; }));
        EXPECT_TRUE(run.profile().GameServicesConnectionAttempted);
        EXPECT_EQ(run.profile().GameServicesID, account->gameServices()->PlayerId());
    }
    std::vector<services::account::SnapshotInfo> Stored() {
        return server->store().Snapshots(run.profile().GameServicesID);
    }
};

TEST_F(Snapshots, AFinishWritesTheSaveBytesAndThePickerBringsThemBack) {
    run.profile().rep = 5000;
    run.profile().coins = 777;
    run.profile().Save();
    SignIn();
    account->PrepareAndroidCloudSave();
    ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/GameServices/Snapshots/Commit") == 1 && pendingQuiet(); }));
    std::vector<services::account::SnapshotInfo> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    const int slot = std::stoi(stored[0].name.substr(std::string("Tarmacus-").size()));
    EXPECT_TRUE(slot >= 1 && slot <= 20) << stored[0].name;
    EXPECT_EQ(stored[0].description.rfind("Modified data at: ", 0), 0u);
    EXPECT_EQ(stored[0].progress, 10);
    EXPECT_EQ(stored[0].playedMs, 1000);
    const auto snapshot = server->store().FindSnapshot(run.profile().GameServicesID, stored[0].name);
    EXPECT_EQ(snapshot->content, std::string(run.profile().ExtData.begin(), run.profile().ExtData.end()));

    run.profile().coins = 1;
    run.profile().Save();
    bar->ShowLoadFromCloudUI();
    PlayGames& games = *account->gameServices();
    ASSERT_TRUE(RunUntil([&] { return games.selection().has_value(); }));
    EXPECT_EQ(games.selection()->Title, "Cloud Saves");
    EXPECT_FALSE(games.selection()->ShowCreate);
    ASSERT_EQ(games.selection()->Listed.size(), 1u);
    games.Cancel();
    EXPECT_FALSE(games.selection().has_value());
    EXPECT_EQ(run.profile().coins, 1) << "cancelling changes nothing";

    bar->ShowLoadFromCloudUI();
    ASSERT_TRUE(RunUntil([&] { return games.selection().has_value(); }));
    ASSERT_TRUE(games.Choose(0));
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == "SplashScreen"; }));
    EXPECT_EQ(MyGameData::control->coins, 777);
    EXPECT_EQ(run.Restart().coins, 777) << "the restore was saved";
}

TEST_F(Snapshots, SignedOutFinishesWriteNoSavedGame) {
    run.profile().rep = 5000;
    run.profile().Save();
    LogIn();
    account->PrepareAndroidCloudSave();
    for (int i = 0; i < 20; ++i) pendingQuiet();
    EXPECT_EQ(server->RequestCount("/GameServices/Snapshots/Open"), 0);
    EXPECT_EQ(server->RequestCount("/GameServices/Snapshots/Commit"), 0);
}

TEST_F(Snapshots, ADamagedOrEmptySavedGameLeavesTheProfileAndItsSave) {
    run.profile().rep = 900;
    run.profile().coins = 42;
    run.profile().Save();
    SignIn();
    const std::vector<std::uint8_t> before = run.profile().ExtData;
    const std::string scene = engine::SceneManager::GetActiveScene().name();
    services::account::Snapshot damaged;
    damaged.info.name = "Tarmacus-5";
    static constexpr char kGarbage[] = "\x00\x01\x00\x00\x00\xff\xff\xff\xff garbage";
    damaged.content = std::string(kGarbage, sizeof kGarbage - 1);
    ASSERT_TRUE(server->store().CommitSnapshot(run.profile().GameServicesID, damaged, 0, server->Now()));
    bar->ActionGameSaveLoaded("Tarmacus-5");
    ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/GameServices/Snapshots/Open") == 1 && pendingQuiet(); }));
    for (int i = 0; i < 5; ++i) run.engine().RunFrame();
    EXPECT_EQ(run.profile().coins, 42);
    EXPECT_EQ(run.profile().ExtData, before) << "the profile's own bytes are back";
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), scene) << "no restart after a refused restore";

    // A readable record without progress restarts with the profile unchanged.
    PlayerProgress empty;
    services::account::Snapshot noProgress;
    noProgress.info.name = "Tarmacus-6";
    const auto bytes = SerializePlayerProgress(empty);
    noProgress.content.assign(bytes.begin(), bytes.end());
    ASSERT_TRUE(server->store().CommitSnapshot(run.profile().GameServicesID, noProgress, 0, server->Now()));
    bar->ActionGameSaveLoaded("Tarmacus-6");
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == "SplashScreen"; }));
    EXPECT_EQ(MyGameData::control->coins, 42);
    EXPECT_EQ(run.Restart().coins, 42) << "the local save file is kept";
}

}  // namespace

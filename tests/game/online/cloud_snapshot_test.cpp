// The game-services sign-in, the saved game written at an event finish and
// the picker that restores one.

#include <gtest/gtest.h>

#include "engine/core/scene_manager.h"
#include "engine/platform/platform.h"
#include "game/menus/player_status_ui.h"
#include "tests/game/online/account_road_fixture.h"

namespace {

// Adds the header bar and the game-services sign-in to the logged-in account, and reads the stored
// saved games straight from the server's store to compare with what the game shows.
struct Snapshots : AccountRoad {
    // Null until SignIn creates it, so tests that stop at LogIn must not use it.
    PlayerStatusUI* bar = nullptr;

    // The account login has to be finished first. A test that calls only LogIn stays signed out of
    // the game services.
    void SignIn() {
        LogIn();
        bar = engine::GameObject::Create("HeaderBar")->AddComponent<PlayerStatusUI>();
        ASSERT_TRUE(RunUntil([&] { return run.profile().GameServicesConnected; }));
        EXPECT_TRUE(run.profile().GameServicesConnectionAttempted);
        EXPECT_EQ(run.profile().GameServicesID, account->gameServices()->PlayerId());
    }
    std::vector<services::account::SnapshotInfo> Stored() {
        // Looks up by the profile's game-services ID, so it is meaningful only after SignIn.
        return server->store().Snapshots(run.profile().GameServicesID);
    }
};

TEST_F(Snapshots, AFinishWritesTheSaveBytesAndThePickerBringsThemBack) {
    run.profile().rep = 5000;
    // The 777 coins mark the state that goes to the cloud; the restore at the end has to bring
    // this number back.
    run.profile().coins = 777;
    run.profile().Save();
    SignIn();
    account->PrepareAndroidCloudSave();
    // The count shows that the commit arrived; the quiet check then gives its answer time to be
    // handled.
    ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/GameServices/Snapshots/Commit") == 1 && pendingQuiet(); }));
    std::vector<services::account::SnapshotInfo> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // The name is a fixed prefix and a slot from 1 to 20: "Tarmacus-7" leaves "7" after the prefix
    // is cut off.
    const int slot = std::stoi(stored[0].name.substr(std::string("Tarmacus-").size()));
    EXPECT_TRUE(slot >= 1 && slot <= 20) << stored[0].name;
    EXPECT_EQ(stored[0].description.rfind("Modified data at: ", 0), 0u);
    EXPECT_EQ(stored[0].progress, 10);
    // These 1000 ms are what the picker shows further down as "Played 0:01".
    EXPECT_EQ(stored[0].playedMs, 1000);
    const auto snapshot = server->store().FindSnapshot(run.profile().GameServicesID, stored[0].name);
    // The saved game is the profile's serialized bytes, unchanged, so the restore reads the same
    // format as the local save.
    EXPECT_EQ(snapshot->content, std::string(run.profile().ExtData.begin(), run.profile().ExtData.end()));

    // The local save is changed as well, so 777 can later come only from the cloud.
    run.profile().coins = 1;
    run.profile().Save();
    bar->ShowLoadFromCloudUI();
    PlayGames& games = *account->gameServices();
    // The list is fetched from the server first, so the selection stays empty for some frames
    // after the request.
    ASSERT_TRUE(RunUntil([&] { return games.selection().has_value(); }));
    EXPECT_EQ(games.selection()->Title, "Cloud Saves");
    EXPECT_FALSE(games.selection()->ShowCreate);
    ASSERT_EQ(games.selection()->Listed.size(), 1u);
    // The screen is the platform's list dialog, answered there as the window answers it.
    engine::Dialogs& dialogs = engine::Platform::Current().dialogs();
    const engine::OpenDialog* picker = dialogs.Find(games.selectionDialog());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->def.title, "Cloud Saves");
    ASSERT_TRUE(picker->list.has_value());
    ASSERT_EQ(picker->list->rows.size(), 1u);
    EXPECT_EQ(picker->list->rows[0].title, stored[0].name);
    EXPECT_EQ(picker->list->rows[0].detail, stored[0].description + "\nPlayed 0:01");
    EXPECT_FALSE(picker->list->rows[0].note.empty()) << "when it was saved";
    ASSERT_EQ(picker->def.buttons.size(), 1u) << "no button to add a saved game";
    EXPECT_EQ(picker->def.buttons[0].label, "Cancel");
    ASSERT_TRUE(dialogs.AnswerOldest("Cancel"));
    EXPECT_FALSE(games.selection().has_value());
    // An ID of 0 stands for no open dialog.
    EXPECT_EQ(games.selectionDialog(), 0u);
    // Gives a restore started by mistake some frames in which to show itself.
    for (int i = 0; i < 5; ++i) run.engine().RunFrame();
    EXPECT_EQ(run.profile().coins, 1) << "cancelling changes nothing";
    EXPECT_NE(engine::SceneManager::GetActiveScene().name(), "SplashScreen");

    bar->ShowLoadFromCloudUI();
    ASSERT_TRUE(RunUntil([&] { return games.selection().has_value(); }));
    ASSERT_TRUE(dialogs.Choose(games.selectionDialog(), 0));
    EXPECT_TRUE(dialogs.empty());
    // A restore ends by loading the splash scene, so reaching that scene is the sign that it was
    // accepted.
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == "SplashScreen"; }));
    EXPECT_EQ(MyGameData::control->coins, 777);
    EXPECT_EQ(run.Restart().coins, 777) << "the restore was saved";
}

TEST_F(Snapshots, TheEndOfARunLetsTheSavedGamesCommitLand) {
    run.profile().rep = 5000;
    run.profile().Save();
    SignIn();
    account->PrepareAndroidCloudSave();
    // Frames until the saved game's open is under way; its answer sends the commit.
    for (int i = 0; i < 100 && account->gameServices()->pending() == 0; ++i) run.engine().RunFrame();
    // These two checks fix the starting point: the open is still unanswered and no commit has been
    // sent, so whatever lands later is the work of FinishPendingCalls.
    ASSERT_GT(account->gameServices()->pending(), 0u);
    ASSERT_EQ(server->RequestCount("/GameServices/Snapshots/Commit"), 0);
    // No frame runs from here on. The call has to deliver the open's answer itself, and then also
    // wait for the commit which that answer sends, within ten seconds.
    EXPECT_TRUE(account->FinishPendingCalls(std::chrono::seconds(10)));
    EXPECT_EQ(server->RequestCount("/GameServices/Snapshots/Commit"), 1);
    EXPECT_EQ(Stored().size(), 1u) << "the commit sent from the open's answer landed without a frame";
}

TEST_F(Snapshots, ThePickerListsTheLatestFifteenWithTheirCoversAndClosesWithItsOwner) {
    SignIn();
    const std::string player = run.profile().GameServicesID;
    // Each saved game is stamped i past the server's time, so number 17 is the newest. With 15
    // rows, numbers 1 and 2 drop off the list.
    for (int i = 1; i <= 17; ++i) {
        services::account::Snapshot s;
        s.info.name = "Tarmacus-" + std::to_string(i);
        s.info.description = "game " + std::to_string(i);
        s.content = "x";
        // Only the newest has a cover, so the first row must get an image and the second must not.
        if (i == 17) s.cover = "cover-bytes";
        ASSERT_TRUE(server->store().CommitSnapshot(player, s, 0, server->Now() + i));
    }
    bar->ShowLoadFromCloudUI();
    PlayGames& games = *account->gameServices();
    ASSERT_TRUE(RunUntil([&] { return games.selection().has_value(); }));
    engine::Dialogs& dialogs = engine::Platform::Current().dialogs();
    // The ID is kept rather than a pointer, because the dialog is looked up anew at each check and
    // is expected to be gone later on.
    const std::uint32_t id = games.selectionDialog();
    ASSERT_NE(dialogs.Find(id), nullptr);
    ASSERT_EQ(dialogs.Find(id)->list->rows.size(), 15u);
    EXPECT_EQ(dialogs.Find(id)->list->rows[0].title, "Tarmacus-17") << "the latest first";
    // Covers arrive after the picker has opened, so they need a wait of their own.
    ASSERT_TRUE(RunUntil([&] { return !dialogs.Find(id)->list->rows[0].image.empty(); })) << "no cover came";
    const auto& cover = dialogs.Find(id)->list->rows[0].image;
    EXPECT_EQ(std::string(cover.begin(), cover.end()), "cover-bytes");
    EXPECT_TRUE(dialogs.Find(id)->list->rows[1].image.empty()) << "a saved game without a cover has none";

    // Asking again replaces the open screen rather than stacking a second one.
    bar->ShowLoadFromCloudUI();
    // The ID can be 0 while the old screen is closed and the new list is on its way, so a changed
    // ID alone is not enough.
    ASSERT_TRUE(RunUntil([&] { return games.selectionDialog() != id && games.selectionDialog() != 0; }));
    EXPECT_EQ(dialogs.open().size(), 1u);
    EXPECT_EQ(dialogs.Find(id), nullptr);

    // The service going away takes its screen along, unanswered.
    account->UseService(server->url());
    EXPECT_TRUE(dialogs.empty());
    for (int i = 0; i < 5; ++i) run.engine().RunFrame();
    // Closing the picker this way must not count as a choice, which would have loaded the splash
    // scene.
    EXPECT_NE(engine::SceneManager::GetActiveScene().name(), "SplashScreen");
}

TEST_F(Snapshots, APickerThatOffersANewSavedGameAnswersThatAsked) {
    SignIn();
    PlayGames& games = *account->gameServices();
    std::vector<SelectUIStatus> answers;
    bool withGame = false;
    // Both flags are set, asking for creating and for deleting, to show that only creating gets a
    // button. The player has no saved games, so the list is empty.
    games.ShowSelectSavedGameUI("Pick", 5, true, true,
                                [&](SelectUIStatus status, const SavedGameMetadata* chosen, const std::string&) {
                                    answers.push_back(status);
                                    withGame = chosen != nullptr;
                                });
    ASSERT_TRUE(RunUntil([&] { return games.selection().has_value(); }));
    engine::Dialogs& dialogs = engine::Platform::Current().dialogs();
    const engine::OpenDialog* picker = dialogs.Find(games.selectionDialog());
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->def.buttons.size(), 2u) << "cancel, and new; deleting is never offered";
    EXPECT_EQ(picker->def.buttons[1].label, "New");
    EXPECT_TRUE(picker->list->rows.empty());
    ASSERT_TRUE(dialogs.AnswerOldest("New"));
    // The answer comes during the press itself, without a frame in between, and exactly once. No
    // saved game goes with it, as none was chosen.
    EXPECT_EQ(answers, (std::vector<SelectUIStatus>{SelectUIStatus::NewSavedGameRequested}));
    EXPECT_FALSE(withGame);
    EXPECT_FALSE(games.selection().has_value());
    EXPECT_FALSE(games.Choose(0)) << "nothing is open to choose from";
}

TEST_F(Snapshots, SignedOutFinishesWriteNoSavedGame) {
    run.profile().rep = 5000;
    run.profile().Save();
    // Deliberately LogIn and not SignIn: the account is connected but the game services are not.
    LogIn();
    account->PrepareAndroidCloudSave();
    // Called for its side effects: twenty rounds of a 5 ms sleep and a frame give a wrong request
    // at least 100 ms to reach the server.
    for (int i = 0; i < 20; ++i) pendingQuiet();
    EXPECT_EQ(server->RequestCount("/GameServices/Snapshots/Open"), 0);
    EXPECT_EQ(server->RequestCount("/GameServices/Snapshots/Commit"), 0);
}

TEST_F(Snapshots, ADamagedOrEmptySavedGameLeavesTheProfileAndItsSave) {
    run.profile().rep = 900;
    run.profile().coins = 42;
    run.profile().Save();
    SignIn();
    // A copy, since the restore attempt may overwrite the profile's bytes before it is refused.
    const std::vector<std::uint8_t> before = run.profile().ExtData;
    const std::string scene = engine::SceneManager::GetActiveScene().name();
    services::account::Snapshot damaged;
    damaged.info.name = "Tarmacus-5";
    static constexpr char kGarbage[] = "\x00\x01\x00\x00\x00\xff\xff\xff\xff garbage";
    // The length is passed explicitly because the data begins with a zero byte; built from the
    // bare pointer, the string would be empty. The one subtracted is the literal's terminator.
    damaged.content = std::string(kGarbage, sizeof kGarbage - 1);
    ASSERT_TRUE(server->store().CommitSnapshot(run.profile().GameServicesID, damaged, 0, server->Now()));
    // Calls the step that follows a choice in the picker directly, so no dialog is involved.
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
    // Unlike the damaged record, this one can be read, so the splash scene does load; the 42 coins
    // checked next show that its empty progress was not taken over.
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == "SplashScreen"; }));
    EXPECT_EQ(MyGameData::control->coins, 42);
    EXPECT_EQ(run.Restart().coins, 42) << "the local save file is kept";
}

}  // namespace

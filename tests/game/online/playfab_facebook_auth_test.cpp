/*
 * Runs PlayfabFacebookAuth against an account server inside the test process and checks both ends:
 * the profile and prefs on the game's side, the stored data and request counts on the server's. A
 * typical test prepares the profile and the store, logs in, starts a call, then runs the engine
 * until a condition holds and the calls have settled. Preparation comes before the login because
 * its answer already sends the XP, reads the title values and may start a cloud save. The
 * LastCloudSave pref limits cloud saves to one a day, so tests that need another upload reset it
 * or move the clock.
 */
#include "game/online/playfab_facebook_auth.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/text/date_time.h"
#include "services/account/account_server.h"
#include "tests/game/online/account_road_fixture.h"
#include "tests/game/profile/profile_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_count.h"

namespace {

TEST_F(AccountRoad, ALoginNamesTheAccountWritesUserDataAndReadsTheTitle) {
    run.profile().rep = 1234;
    // Title values are text on the server; the login's answer turns this one into a number and
    // splits the comma-separated list below into entries.
    server->store().SetTitleData("PaintBPrice", "0.8");
    server->store().SetTitleData("IgnoredCloudIDs", "AAA,BBB");
    LogIn();
    EXPECT_FALSE(run.profile().PlayFabID.empty());
    EXPECT_EQ(account->PlayfabID, run.profile().PlayFabID);
    EXPECT_FALSE(account->entityId.empty());
    EXPECT_EQ(server->store().UserData(account->PlayfabID).at("DriverXP"), "1234");
    EXPECT_FLOAT_EQ(run.profile().PaintPriceAdjustment, 0.8f);
    EXPECT_EQ(run.profile().IgnoredCloudIDs, (std::vector<std::string>{"AAA", "BBB"}));
    EXPECT_GT(run.profile().playfabDateTime.Ticks(), 0);
    EXPECT_EQ(server->RequestCount("/Client/UpdateUserTitleDisplayName"), 0) << "no name was chosen";
    EXPECT_EQ(server->RequestCount("/File/GetFiles"), 0) << "XP below the cloud-save threshold";
}

// FinishPendingCalls returns true when nothing is left under way and false when its bound runs out
// first. No frame runs between the login and the check, so it has to handle answers itself and
// also wait for the calls those answers start.
TEST_F(AccountRoad, TheEndOfARunLetsCallsUnderWayLandWithinItsBound) {
    run.profile().rep = 4321;
    engine::GameObject* go = engine::GameObject::Create("Account");
    account = go->AddComponent<PlayfabFacebookAuth>();
    account->UseService(server->url());
    run.engine().RunFrame();  // Start sends the login; its answer has not come yet
    // Shows that the write has not been sent yet, so its arrival below is the work of
    // FinishPendingCalls.
    ASSERT_EQ(server->RequestCount("/Client/UpdateUserData"), 0);
    EXPECT_TRUE(account->FinishPendingCalls(std::chrono::seconds(10)));
    ASSERT_TRUE(account->PlayFabConnected);
    EXPECT_EQ(server->store().UserData(account->PlayfabID).at("DriverXP"), "4321")
        << "the write the login's answer sends lands too";

    // A service that takes the connection and never answers holds the end of the run only as long as the bound.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname reads the chosen port
    // back for the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening without ever calling accept is enough: the system completes the connection from
    // the backlog, and the client then waits for an answer that does not come.
    ASSERT_EQ(::listen(silent, 8), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    account->UseService("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    account->GetUserData();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(account->FinishPendingCalls(std::chrono::milliseconds(200)));
    // Ten times the bound leaves room for a slow machine, yet still fails if the wait follows the
    // silent call instead of the bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ::close(silent);  // the client's calls end with the socket; the engine waits for them at teardown
}

TEST_F(AccountRoad, WithNoServiceNamedTheGameServesItselfOnAFewThreads) {
    // Counted before the component exists, so the threads of the fixture's own server are part of
    // the baseline and drop out of the difference.
    const int before = testing_support::SettledThreadCount();
    account = engine::GameObject::Create("Account")->AddComponent<PlayfabFacebookAuth>();
    const std::string url = account->EnsureService();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_NE(url, server->url()) << "the in-process service, not the test's";
    // Its workers, the accepting thread and the sweeper; a deployed server's pool is far larger.
    EXPECT_LE(testing_support::SettledThreadCount() - before, PlayfabFacebookAuth::kEmbeddedWorkerThreads + 4);
    // No login is asked for here; the component sends it by itself once frames run.
    ASSERT_TRUE(RunUntil([&] { return account->PlayFabConnected; })) << "the in-process service did not answer";
}

TEST_F(AccountRoad, TitleAndReadOnlyValuesApplyOnlyWhenTheyAreValid) {
    LogIn();
    struct Case {
        const char* label;
        std::map<std::string, std::string> title;
        std::string mpLocked;  // read-only value; empty: not set
        float paint;
        int locked;
    };
    // The cases share one login and run in order, so state carries over. The lock of 1 from the
    // first case is what the next three must keep, and the 0 at the end shows it can still change.
    // The price does not carry over in the same way: "cheap" brings it back to 1.0 rather than
    // keeping 0.5, and stays in the store for the later cases.
    const Case cases[] = {
        {"a lock of 1 and a price", {{"PaintBPrice", "0.5"}}, "1", 0.5f, 1},
        {"a price that is not a number", {{"PaintBPrice", "cheap"}}, "", 1.0f, 1},
        {"a lock of 2 changes nothing", {}, "2", 1.0f, 1},
        {"a lock that is not a number changes nothing", {}, "yes", 1.0f, 1},
        {"a lock of 0", {}, "0", 1.0f, 0},
    };
    for (const Case& c : cases) {
        for (const auto& [k, v] : c.title) server->store().SetTitleData(k, v);
        if (!c.mpLocked.empty()) server->store().SetReadOnlyData(account->PlayfabID, {{"MPLocked", c.mpLocked}});
        // Earlier calls have already raised this count, so only a rise above it shows that this
        // round's request has arrived.
        int before = server->RequestCount("/Client/GetTitleData");
        account->GetUserData();
        // The result is not checked, because the labelled expectations below tell which case
        // failed.
        RunUntil([&] { return server->RequestCount("/Client/GetTitleData") > before && pendingQuiet(); });
        Settle();
        EXPECT_FLOAT_EQ(run.profile().PaintPriceAdjustment, c.paint) << c.label;
        EXPECT_EQ(run.profile().MPLocked, c.locked) << c.label;
        // The default of -1 matches no case, so a lock that was never written to the prefs fails
        // too.
        EXPECT_EQ(run.prefs()->GetInt("MPLocked", -1), c.locked) << c.label;
    }
}

TEST_F(AccountRoad, TheDailyCloudSaveUploadsAboveTheThresholdOncePerDay) {
    run.profile().rep = 200001;
    run.profile().Save();
    LogIn();
    // The login alone starts this upload; CloudSave has not been called yet. A LastCloudSave of 0
    // stands for no save so far.
    ASSERT_TRUE(RunUntil([&] { return run.prefs()->GetInt("LastCloudSave", 0) != 0; }));
    EXPECT_EQ(run.prefs()->GetInt("LastCloudSave", 0), PlayfabFacebookAuth::TodayNumber());
    // The file's name carries the XP, which later saves compare without downloading the content.
    EXPECT_EQ(StoredFiles(), (std::vector<std::string>{"200001.save"}));
    EXPECT_EQ(account->GlobalFileLock, 0);
    // The device ID is a separate write to the user data, so it is given time to land before it is
    // read.
    Settle();
    EXPECT_EQ(server->store().UserData(account->PlayfabID).at("CloudSaveDeviceID"),
              engine::Platform::Current().deviceUniqueIdentifier());

    // A later finish on the same day sends nothing, even with more XP.
    run.profile().rep = 250000;
    int lists = server->RequestCount("/File/GetFiles");
    account->CloudSave();
    Settle();
    EXPECT_EQ(server->RequestCount("/File/GetFiles"), lists);

    // The next day replaces the file, old one deleted after the new one is final.
    engine::DateTime::SetClockOverride(engine::DateTime::UtcNow().Ticks() + engine::DateTime::TicksPerDay);
    account->CloudSave();
    // Both files are listed for a while between the new one becoming final and the old one going,
    // so the wait is for the exact end state.
    ASSERT_TRUE(RunUntil([&] { return StoredFiles() == std::vector<std::string>{"250000.save"}; }));
}

TEST_F(AccountRoad, StoredFilesDecideWhetherToUploadAndWhichToReplace) {
    run.profile().rep = 300000;
    run.profile().Save();
    struct Case {
        const char* label;
        std::vector<std::string> stored;
        std::vector<std::string> after;
    };
    // The local XP is 300000 and is compared with the highest number among the stored names. With
    // 1 and 400000 the highest wins, so nothing is uploaded and even 1.save stays. With 250000 the
    // local save wins, and old.save, which has no number, goes along with the beaten file. The
    // bare .save is neither compared nor deleted.
    const Case cases[] = {
        {"an equal XP is kept, no upload", {"300000.save"}, {"300000.save"}},
        {"a higher XP anywhere in the list is kept", {"1.save", "400000.save"}, {"1.save", "400000.save"}},
        {"a lower XP and a name without a number are replaced", {"250000.save", "old.save"}, {"300000.save"}},
        {"a file named .save alone is no save file", {".save"}, {".save", "300000.save"}},
    };
    LogIn();
    for (const Case& c : cases) {
        // Clears what the login's own cloud save or the previous case left behind.
        for (const std::string& name : StoredFiles()) server->store().DeleteFile(account->PlayfabID, name);
        for (const std::string& name : c.stored) StoreFile(name, run.profile().ExtData);
        // Without this reset the daily limit would stop every case after a successful save.
        run.prefs()->SetInt("LastCloudSave", 0);
        account->CloudSave();
        // Where nothing should be uploaded, the list equals the expected one from the start.
        // Waiting for quiet calls and then settling gives a wrong upload the time to show itself.
        RunUntil([&] { return StoredFiles() == c.after && pendingQuiet(); });
        Settle();
        EXPECT_EQ(StoredFiles(), c.after) << c.label;
    }
}

TEST_F(AccountRoad, AFileLockIsAbortedAndRetriedABoundedNumberOfTimes) {
    run.profile().rep = 210000;
    run.profile().Save();
    // One injected error gives the sequence initiate, abort, initiate: the first attempt is
    // refused, the abort clears it and the second goes through. Hence one abort and two
    // initiations below.
    server->InjectUploadLockErrors(1);
    LogIn();
    ASSERT_TRUE(RunUntil([&] { return !StoredFiles().empty(); }));
    Settle();
    EXPECT_EQ(server->RequestCount("/File/AbortFileUploads"), 1);
    EXPECT_EQ(server->RequestCount("/File/InitiateFileUploads"), 2);
    EXPECT_EQ(account->GlobalFileLock, 0);

    // A lock that never clears is given up on, and the lock stays held for the run.
    run.prefs()->SetInt("LastCloudSave", 0);
    run.profile().rep = 220000;
    server->InjectUploadLockErrors(100);
    account->CloudSave();
    RunUntil([&] { return server->RequestCount("/File/AbortFileUploads") > 1 && pendingQuiet(); });
    Settle();
    // The leading 1 is the abort from the first half of the test, as the server's counts run on.
    EXPECT_EQ(server->RequestCount("/File/AbortFileUploads"), 1 + PlayfabFacebookAuth::kMaxLockRetries);
    EXPECT_EQ(account->GlobalFileLock, 1);
    EXPECT_FALSE(account->UploadCloudSave()) << "a held lock refuses the next upload";
    // The upload that was given up never became final, so the earlier file must not have been
    // deleted.
    EXPECT_EQ(StoredFiles(), (std::vector<std::string>{"210000.save"}));
}

// Adds the restore request to the account fixture, waiting for either of its outcomes: a dialog,
// or a download that leads to none.
struct Restore : AccountRoad {
    // Asks for the restore and returns the dialog's message ("" when none showed).
    std::string AskForRestore() {
        account->GetCloudSave();
        auto& dialogs = engine::Platform::Current().dialogs();
        // The download count is not reset between requests, so from the second one on it is the
        // quiet calls that end a wait without a dialog.
        RunUntil([&] { return !dialogs.empty() || (server->RequestCount("/download") > 0 && pendingQuiet()); });
        Settle();
        return dialogs.empty() ? std::string() : dialogs.open().front().def.message;
    }
};

TEST_F(Restore, TheHighestXpFileBringsBackCarsAndCashAndRestartsTheGame) {
    // The local progress is lower than in both cloud files and too low for the login to upload a
    // save of its own.
    run.profile().rep = 50;
    run.profile().coins = 10;
    LogIn();
    StoreFile("1000.save", SerializePlayerProgress(CloudRecord(1000, 1, 1)));
    // The numbers in the record come back in the dialog: 9000 XP gives driver level 5, followed by
    // the cash of 12345 and the 2 cars.
    StoreFile("9000.save", SerializePlayerProgress(CloudRecord(9000, 12345, 2)));
    std::string message = AskForRestore();
    // The modified date changes from run to run, so the comparison stops before it.
    EXPECT_EQ(message.substr(0, message.find("\nModified Date: ")), "Owned Cars: 2\nDriver Level: 5\nCash: 12345");
    engine::Platform::Current().dialogs().AnswerOldest("Restore");
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == "SplashScreen"; }));
    // Taken from the static pointer after the scene change, so the checks read the profile the
    // game now uses.
    MyGameData& profile = *MyGameData::control;
    EXPECT_EQ(profile.rep, 9000);
    EXPECT_EQ(profile.coins, 12345);
    EXPECT_EQ(profile.SelectedCarID, "cloud-1");
    MyGameData& next = run.Restart();
    EXPECT_EQ(next.coins, 12345) << "the restore was saved";
}

// Three files fail at different points: one cannot be read, one holds no progress, and one gets as
// far as the dialog but is refused when the player accepts it. In each case the local values must
// survive.
TEST_F(Restore, DamagedOrImpossibleCloudFilesLeaveTheLocalSave) {
    run.profile().rep = 700;
    run.profile().coins = 4321;
    run.profile().Save();
    LogIn();
    StoreFile("5000.save", {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'});
    EXPECT_EQ(AskForRestore(), "") << "a damaged file shows no restore dialog";
    // Each file is removed before the next is stored, so a request can only meet the one under
    // test.
    server->store().DeleteFile(account->PlayfabID, "5000.save");

    // The name promises 6000 XP but the record inside holds 0, so the content decides whether
    // there is anything to offer.
    StoreFile("6000.save", SerializePlayerProgress(CloudRecord(0, 99, 1)));
    EXPECT_EQ(AskForRestore(), "") << "a record without progress shows nothing";
    server->store().DeleteFile(account->PlayfabID, "6000.save");

    // Negative cash does not stop the dialog; the check that rejects it comes after the answer,
    // and nothing from the record may reach the profile.
    StoreFile("7000.save", SerializePlayerProgress(CloudRecord(7000, -5, 1)));
    EXPECT_NE(AskForRestore(), "");
    engine::Platform::Current().dialogs().AnswerOldest("Restore");
    Settle();
    EXPECT_EQ(run.profile().coins, 4321);
    EXPECT_EQ(run.profile().rep, 700);
    // The restart loads from disk, which shows that the refused restore did not overwrite the save
    // either.
    EXPECT_EQ(run.Restart().coins, 4321) << "the local save file is kept";
}

TEST_F(AccountRoad, RemovalNeedsADisplayNameAndTakesOnlyTheCallersAccount) {
    LogIn();
    std::vector<std::string> notes;
    account->notify = [&](const std::string& n) { notes.push_back(n); };
    // No display name has been set yet, so the removal reports an error and the account stays on
    // the server.
    account->RemovePlayfabAccount();
    RunUntil([&] { return !notes.empty(); });
    EXPECT_EQ(notes, (std::vector<std::string>{"Error Deleting Account"}));
    EXPECT_TRUE(server->store().FindAccount(account->PlayfabID).has_value());

    run.prefs()->SetString("PlayerName", "Smokey");
    account->UpdatePlayfabDisplayName();
    // The name travels to the server as a call of its own, and removing the account before it is
    // stored would fail as above.
    RunUntil([&] { return server->store().FindAccount(account->PlayfabID)->displayName == "Smokey"; });
    // Emptied so that the next wait ends on the second removal's note and not on the first one's.
    notes.clear();
    account->RemovePlayfabAccount();
    RunUntil([&] { return !notes.empty(); });
    EXPECT_EQ(notes, (std::vector<std::string>{"Account Removed"}));
    EXPECT_FALSE(server->store().FindAccount(run.profile().PlayFabID).has_value());
    EXPECT_FALSE(account->PlayFabConnected);
}

TEST_F(AccountRoad, TheAccountLastsTheRunWhenTheProfileWasMadeBeforeTheFirstScene) {
    // The profile here comes from code, so each scene's profile object is a copy that goes.
    engine::SceneManager::LoadScene("SplashScreen");
    run.engine().RunFrame();
    PlayfabFacebookAuth* first = PlayfabFacebookAuth::Instance();
    ASSERT_NE(first, nullptr);
    // The component sits on the profile's lasting object, which is what carries it through scene
    // changes.
    EXPECT_EQ(&first->gameObject(), &run.profile().gameObject());
    engine::SceneManager::LoadScene("MainMenuSimple");
    run.engine().RunFrame();
    // Loading another scene must neither replace the component nor make a second one take over as
    // the instance.
    EXPECT_EQ(PlayfabFacebookAuth::Instance(), first);
    EXPECT_EQ(first->serviceUrl(), PlayfabFacebookAuth::Instance()->serviceUrl());
}

}  // namespace

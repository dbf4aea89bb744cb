/*
 * Runs a game profile and its account client against a live account server in one process, so a
 * test can check both ends of a call. SetUp starts the server but does not log in: a test first
 * arranges the profile, then calls LogIn, which points the client at the server and waits for the
 * traffic to die down. Waiting means running engine frames in a loop, so nothing here may block
 * without pumping them. Results are read from the profile, or from the server's request counts and
 * store.
 */
#pragma once
// The account road of the game: a profile in its data folder, the real
// account server on loopback (with its sign-in providers, game service and
// analytics), and the account singleton pointed at it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/text/date_time.h"
#include "game/online/playfab_facebook_auth.h"
#include "services/account/account_server.h"
#include "tests/game/profile/profile_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using services::account::AccountServer;

// The cars are numbered from one: CloudRecord(10, 500, 2) holds "cloud-1" and "cloud-2", with
// "cloud-1" selected. With no cars, the selected ID names a car that is not in the list.
PlayerProgress CloudRecord(int rep, int cash, int cars) {
    PlayerProgress p;
    p.cash = cash;
    p.rep = rep;
    p.SelectedCarID = "cloud-1";
    for (int i = 0; i < cars; ++i) {
        OwnedCar car;
        car.CarName = "Coupe";
        car.EngineType = "V8Big";
        car.CarID = "cloud-" + std::to_string(i + 1);
        p.OwnedCars.push_back(car);
    }
    return p;
}

// A profile in its data folder, the real account service on loopback, and the
// account singleton pointed at it, logged in by the device's identifier.
struct AccountRoad : ::testing::Test {
    // Members are destroyed in reverse order, so the profile and its engine go first, then the
    // server, and last the folder that holds the server's database.
    testing_support::TempFolder serverFolder;
    std::unique_ptr<AccountServer> server;
    ProfileFixture run;
    // Null until LogIn sets it; Settle dereferences it, so it cannot be used earlier.
    PlayfabFacebookAuth* account = nullptr;

    void SetUp() override {
        services::account::AccountServerConfig c;
        c.database = serverFolder.path() / "accounts.db";
        c.providerSecret = "provider-secret-for-the-game-tests-0123456789";
        c.analyticsFile = serverFolder.path() / "analytics.jsonl";
        c.remoteConfig = {{"currencySource_variants", "v2"}};
        server = std::make_unique<AccountServer>(c);
        server->Start();
    }
    // Drops a clock override that a test may have set, so that it does not reach the next one.
    void TearDown() override { engine::DateTime::SetClockOverride(std::nullopt); }

    // The condition is tested before each frame and once after the last. With 3000 rounds of at
    // least 1 ms, it gives up after three seconds or more.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            run.engine().RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Frames until the client has nothing in flight.
    void Settle() {
        // One answer can set off the next request, so a single quiet moment proves little; five
        // rounds are run. The result of the wait is dropped, so a client that stays busy does not
        // fail here.
        for (int i = 0; i < 5; ++i) {
            RunUntil([&] { return account->PlayFabConnected && Idle(); });
            run.engine().RunFrame();
        }
    }
    // The title data request must have been seen, or the gap between the login and the calls after
    // it would pass for idle.
    bool Idle() { return server->RequestCount("/Client/GetTitleData") > 0 && pendingQuiet(); }
    // Not a plain query: it sleeps 5 ms and runs a frame, then checks that the request total stood
    // still and that the client has nothing in flight.
    bool pendingQuiet() {
        int before = TotalRequests();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        run.engine().RunFrame();
        return TotalRequests() == before && (!PlayfabFacebookAuth::Instance() ||
                                             PlayfabFacebookAuth::Instance()->requestsInFlight() == 0);
    }
    int TotalRequests() {
        int n = 0;
        // Only the paths in this list are counted, so traffic on a path left out of it goes
        // unnoticed by pendingQuiet.
        for (const char* p : {"/Client/LoginWithCustomID", "/Client/UpdateUserData", "/Client/GetUserReadOnlyData",
                              "/Client/GetTime", "/Client/GetTitleData", "/File/GetFiles", "/File/DeleteFiles",
                              "/File/InitiateFileUploads", "/File/AbortFileUploads", "/File/FinalizeFileUploads",
                              "/upload", "/download", "/Client/GetAccountInfo", "/Client/ExecuteCloudScript",
                              "/Client/UpdateUserTitleDisplayName",
                              "/Client/LoginWithFacebook", "/Client/LoginWithApple", "/Provider/Facebook/Login",
                              "/Provider/Facebook/Me", "/Provider/Apple/SignIn", "/Provider/Apple/CredentialState",
                              "/Provider/GameServices/SignIn", "/GameServices/Snapshots/List",
                              "/GameServices/Snapshots/Open", "/GameServices/Snapshots/Commit", "/Analytics/Log",
                              "/Analytics/RemoteConfig"})
            n += server->RequestCount(p);
        return n;
    }
    void LogIn() {
        engine::GameObject* go = engine::GameObject::Create("Account");
        account = go->AddComponent<PlayfabFacebookAuth>();
        // The address is set before a frame runs here. A failed assertion below leaves only this
        // helper, not the test that called it.
        account->UseService(server->url());
        ASSERT_TRUE(RunUntil([&] { return account->PlayFabConnected; })) << "the device-ID login did not finish";
        Settle();
    }
    std::vector<std::string> StoredFiles() {
        std::vector<std::string> names;
        for (const auto& f : server->store().Files(run.profile().PlayFabID)) names.push_back(f.name);
        return names;
    }
    // Takes the store through the three stages of an upload without any HTTP. The digest ties the
    // first two together, so both must be given the same one.
    void StoreFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string token = "token" + name;
        const std::string id = run.profile().PlayFabID;
        auto digest = services::account::TokenDigest(token);
        ASSERT_TRUE(server->store().BeginUpload(id, name, digest, server->Now() + 600, server->Now()));
        ASSERT_TRUE(server->store().ReceiveUpload(digest, std::string(bytes.begin(), bytes.end()), server->Now()));
        ASSERT_TRUE(server->store().FinalizeUpload(id, name, server->Now()));
    }
};

}  // namespace

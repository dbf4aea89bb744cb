// The social link, Sign in with Apple and the start-up order they set for the
// next run, against the real account server and its stand-in providers.

#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "tests/game/online/account_road_fixture.h"

namespace {

// Collects the account's messages in notes and plays the user's part in the sign-in sheets, so a
// test can start a run, answer a sheet and then compare messages and request counts.
struct Social : AccountRoad {
    std::vector<std::string> notes;

    // The account singleton of a new run, started but not awaited.
    void StartAccount() {
        engine::GameObject* go = engine::GameObject::Create("Account");
        account = go->AddComponent<PlayfabFacebookAuth>();
        account->UseService(server->url());
        account->notify = [this](const std::string& n) { notes.push_back(n); };
    }
    // Waits for a sheet before pressing the button. A failed ASSERT here returns from this helper
    // only; the calling test goes on with the failure recorded.
    void Answer(const std::string& label) {
        auto& dialogs = engine::Platform::Current().dialogs();
        ASSERT_TRUE(RunUntil([&] { return !dialogs.empty(); })) << "no sign-in sheet showed";
        ASSERT_TRUE(dialogs.AnswerOldest(label));
    }
    // Used before checks that something did not happen, so that a late request or message still
    // has a chance to show up.
    void Quiet() {
        for (int i = 0; i < 20; ++i) pendingQuiet();
    }
};

TEST_F(Social, LinkingKeepsTheDeviceAccountAndTheNextRunLogsInThroughTheLink) {
    run.prefs()->SetString("PlayerName", "Smokey");
    LogIn();
    const std::string id = account->PlayfabID;
    // Set after LogIn, so notes holds nothing from the login itself.
    account->notify = [this](const std::string& n) { notes.push_back(n); };

    account->StartLink();
    Answer("Cancel");
    Quiet();
    EXPECT_EQ(server->RequestCount("/Client/LoginWithFacebook"), 0) << "a cancelled login sends nothing";
    EXPECT_FALSE(account->facebookConnected);

    account->StartLink();
    Answer("Continue");
    // Both conditions are awaited: the flag speaks for the client and the count shows that the
    // login reached the account server.
    ASSERT_TRUE(RunUntil([&] { return account->facebookConnected && server->RequestCount("/Client/LoginWithFacebook") > 0; }));
    Quiet();
    EXPECT_EQ(account->facebookDisplayName, "Smokey");
    EXPECT_EQ(account->PlayfabID, id) << "the link kept the device's account";
    EXPECT_EQ(account->_message, "PlayFab Facebook Auth Complete.");

    // The next run starts with the social login the device remembers, not the device ID.
    const int deviceLogins = server->RequestCount("/Client/LoginWithCustomID");
    run.Restart();
    StartAccount();
    ASSERT_TRUE(RunUntil([&] { return account->PlayFabConnected; }));
    Quiet();
    EXPECT_EQ(server->RequestCount("/Client/LoginWithCustomID"), deviceLogins);
    // One login came from linking above and one from this start.
    EXPECT_EQ(server->RequestCount("/Client/LoginWithFacebook"), 2);
    EXPECT_EQ(account->PlayfabID, id);

    // After the settings panel's logout the next run is the device's again, on the same account.
    account->Logout();
    run.Restart();
    StartAccount();
    ASSERT_TRUE(RunUntil([&] { return account->PlayFabConnected; }));
    // Exactly one more device login than before the link was used, and it still reaches the same
    // account ID.
    EXPECT_EQ(server->RequestCount("/Client/LoginWithCustomID"), deviceLogins + 1);
    EXPECT_EQ(account->PlayfabID, id);
}

TEST_F(Social, AppleSignInIsKeptEncipheredAndFollowsTheCredentialStateOnLaterRuns) {
    LogIn();
    const std::string id = account->PlayfabID;
    account->notify = [this](const std::string& n) { notes.push_back(n); };
    account->AppleSignin();
    Answer("Cancel");
    ASSERT_TRUE(RunUntil([&] { return !notes.empty(); }));
    EXPECT_EQ(notes, (std::vector<std::string>{"Sign-in with Apple error."}));
    EXPECT_EQ(run.prefs()->GetInt("AutoApple", 0), 0);

    // Drops the cancel message, so the comparison below sees only what the successful sign-in
    // reports.
    notes.clear();
    account->AppleSignin();
    Answer("Continue");
    ASSERT_TRUE(RunUntil([&] { return account->appleConnected; }));
    Quiet();
    EXPECT_EQ(notes, (std::vector<std::string>{"Connected to Apple"}));
    EXPECT_EQ(run.prefs()->GetInt("AutoApple", 0), 1);
    // The user ID is also kept for later, when the test revokes this very user at the provider.
    const std::string user = run.profile().LoadSettingString("AppleUserID", "", true);
    EXPECT_FALSE(user.empty());
    EXPECT_FALSE(run.profile().LoadSettingString("AppleToken", "", true).empty());
    EXPECT_EQ(run.prefs()->GetString("AppleUserID", ""), "") << "never in the plain preferences";
    EXPECT_EQ(account->PlayfabID, id) << "signed in while logged in: linked";

    // Authorised: the next run logs in with the stored token and nothing else.
    const int deviceLogins = server->RequestCount("/Client/LoginWithCustomID");
    run.Restart();
    StartAccount();
    ASSERT_TRUE(RunUntil([&] { return account->PlayFabConnected; }));
    EXPECT_EQ(account->PlayfabID, id);
    EXPECT_EQ(server->RequestCount("/Client/LoginWithCustomID"), deviceLogins);

    // Revoked: the Apple logout runs and this run makes no login at all.
    ASSERT_TRUE(server->store().RevokeProviderUser("apple", user));
    const int appleLogins = server->RequestCount("/Client/LoginWithApple");
    run.Restart();
    StartAccount();
    // The default of 1 keeps a missing key from ending the wait; only a stored 0 does.
    ASSERT_TRUE(RunUntil([&] { return run.prefs()->GetInt("AutoApple", 1) == 0; }));
    Quiet();
    EXPECT_FALSE(account->PlayFabConnected);
    // Neither count may move: a revoked credential leads to no Apple login and to no fallback on
    // the device ID.
    EXPECT_EQ(server->RequestCount("/Client/LoginWithApple"), appleLogins);
    EXPECT_EQ(server->RequestCount("/Client/LoginWithCustomID"), deviceLogins);
    EXPECT_EQ(MyGameData::control->LoadSettingString("AppleUserID", "x", true), "");
}

TEST_F(Social, AStoredTokenThatExpiredOrWasAlteredLogsNobodyIn) {
    LogIn();
    account->AppleSignin();
    Answer("Continue");
    ASSERT_TRUE(RunUntil([&] { return account->appleConnected; }));
    Quiet();
    std::string token = run.profile().LoadSettingString("AppleToken", "", true);
    // Changes the last character only, to 1 if it was 0 and to 0 otherwise, so the token keeps its
    // length but is sure to differ. It relies on the token not being empty.
    token.back() = token.back() == '0' ? '1' : '0';
    run.profile().AddSettingString("AppleToken", token, true);
    run.profile().Save();
    run.Restart();
    StartAccount();
    const int before = server->RequestCount("/Client/LoginWithApple");
    // Waits for the request rather than for a connected flag, since a refused login leaves the
    // flag unset and the wait would run out.
    ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/Client/LoginWithApple") > before; }));
    // The wait above ends when the request arrives; the refusal still has to travel back before
    // the flags below mean anything.
    Quiet();
    EXPECT_FALSE(account->PlayFabConnected) << "the altered token was refused";
    EXPECT_FALSE(account->appleConnected) << "the link label is set only once the login was taken";
}

TEST_F(Social, AnOlderInstallationWithThePlainPreferencesStillLogsInWithApple) {
    LogIn();
    const std::string id = account->PlayfabID;
    account->AppleSignin();
    Answer("Continue");
    ASSERT_TRUE(RunUntil([&] { return account->appleConnected; }));
    Quiet();
    // What an older installation kept: the two values in plain preferences only.
    run.prefs()->SetString("AppleUserID", run.profile().LoadSettingString("AppleUserID", "", true));
    run.prefs()->SetString("AppleToken", run.profile().LoadSettingString("AppleToken", "", true));
    // Blanks the profile's copies and saves them, so after the restart only the plain preferences
    // can supply the two values.
    run.profile().AddSettingString("AppleUserID", "", true);
    run.profile().AddSettingString("AppleToken", "", true);
    run.profile().Save();
    run.Restart();
    StartAccount();
    ASSERT_TRUE(RunUntil([&] { return account->PlayFabConnected; }));
    // A device login would reach the same account ID, so this flag is what shows that the Apple
    // login was taken.
    EXPECT_TRUE(account->appleConnected);
    EXPECT_EQ(account->PlayfabID, id);
}

}  // namespace

#include "services/account/account_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "services/account/account_client.h"
#include "services/http/http_client.h"
#include "tests/services/account/account_server_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;
using services::account::AccountResult;

// The operations a session may make, each with a body that would succeed.
const std::vector<std::pair<std::string, json>> kSessionCalls = {
    {"/Client/UpdateUserData", {{"Data", {{"DriverXP", "5"}}}}},
    {"/Client/GetUserData", json::object()},
    {"/Client/GetUserReadOnlyData", json::object()},
    {"/Client/GetTitleData", json::object()},
    {"/Client/GetTime", json::object()},
    {"/Client/UpdateUserTitleDisplayName", {{"DisplayName", "Someone"}}},
    {"/Client/GetAccountInfo", json::object()},
    {"/Client/ExecuteCloudScript", {{"FunctionName", "removeAccount"}}},
    {"/File/GetFiles", json::object()},
    {"/File/DeleteFiles", {{"FileNames", {"1.save"}}}},
    {"/File/InitiateFileUploads", {{"FileNames", {"1.save"}}}},
    {"/File/AbortFileUploads", {{"FileNames", {"1.save"}}}},
    {"/File/FinalizeFileUploads", {{"FileNames", {"1.save"}}}},
};

TEST_F(AccountServerTest, EveryCallIsRefusedWithoutAValidSession) {
    Login someone = LoginAs("device-a");
    const std::vector<std::pair<std::string, std::string>> tickets = {
        {"no ticket", ""}, {"made-up ticket", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"the player ID", someone.playFabId}, {"the entity ID", someone.entityId}};
    for (const auto& [operation, body] : kSessionCalls) {
        for (const auto& [label, ticket] : tickets) {
            AccountResult r = Call(operation, body, ticket);
            EXPECT_FALSE(r.ok) << operation << " with " << label;
            EXPECT_EQ(r.status, 401) << operation << " with " << label;
        }
    }
    // A session past its lifetime is refused too.
    server->SetClockOffset(3601);
    for (const auto& [operation, body] : kSessionCalls)
        EXPECT_EQ(Call(operation, body, someone.ticket).status, 401) << operation << " with an expired session";
    server->SetClockOffset(0);
    EXPECT_TRUE(Call("/Client/GetTime", {}, someone.ticket).ok);
}

TEST_F(AccountServerTest, ALoginFindsTheSameAccountAndRefusesAnUnknownOneWithoutCreate) {
    Login first = LoginAs("device-a");
    Login again = LoginAs("device-a");
    EXPECT_EQ(first.playFabId, again.playFabId);
    EXPECT_EQ(first.entityId, again.entityId);
    EXPECT_NE(first.ticket, again.ticket);
    AccountResult unknown = Call("/Client/LoginWithCustomID", {{"CustomId", "device-z"}, {"CreateAccount", false}});
    EXPECT_EQ(unknown.errorCode, 1001);
    for (const char* bad : {"", "{", "[1,2]", "{\"CustomId\": 5}", "{\"CustomId\": \"\"}"}) {
        AccountResult r = services::account::ReadAccountReply(
            Send("POST", server->url() + "/Client/LoginWithCustomID", bad));
        EXPECT_EQ(r.status, 400) << "body " << bad;
    }
}

TEST_F(AccountServerTest, AnotherAccountsDataAndFilesStayOutOfReach) {
    Login a = LoginAs("device-a");
    Login b = LoginAs("device-b");
    ASSERT_TRUE(Call("/Client/UpdateUserData", {{"Data", {{"DriverXP", "900"}}}, {"PlayFabId", b.playFabId}}, a.ticket).ok);
    std::string upload = UploadUrl(a, "900.save");
    ASSERT_TRUE(Send("PUT", upload, "bytes of a").succeeded());
    ASSERT_TRUE(Call("/File/FinalizeFileUploads", {{"Entity", Entity(a)}, {"FileNames", {"900.save"}}}, a.ticket).ok);

    // A's write went to A, whatever ID it carried.
    EXPECT_EQ(Call("/Client/GetUserData", {}, a.ticket).data["Data"]["DriverXP"]["Value"], "900");
    EXPECT_TRUE(Call("/Client/GetUserData", {{"PlayFabId", a.playFabId}}, b.ticket).data["Data"].empty());
    EXPECT_EQ(Call("/Client/GetAccountInfo", {{"PlayFabId", a.playFabId}}, b.ticket).status, 403);
    for (const char* operation : {"/File/GetFiles", "/File/DeleteFiles", "/File/InitiateFileUploads",
                                  "/File/FinalizeFileUploads", "/File/AbortFileUploads"})
        EXPECT_EQ(Call(operation, {{"Entity", Entity(a)}, {"FileNames", {"900.save"}}}, b.ticket).status, 403)
            << operation << " on another player's entity";
    EXPECT_TRUE(Call("/File/GetFiles", {}, b.ticket).data["Metadata"].empty());
    EXPECT_EQ(Call("/File/GetFiles", {}, a.ticket).data["Metadata"].size(), 1u);

    // Removal takes the caller's account only.
    ASSERT_TRUE(Call("/Client/ExecuteCloudScript", {{"FunctionName", "removeAccount"}}, b.ticket).ok);
    EXPECT_EQ(Call("/Client/GetTime", {}, b.ticket).status, 401);
    EXPECT_EQ(Call("/File/GetFiles", {}, a.ticket).data["Metadata"].size(), 1u);
    EXPECT_EQ(Call("/Client/ExecuteCloudScript", {{"FunctionName", "grantCash"}}, a.ticket).errorCode, 1339);
}

TEST_F(AccountServerTest, FileAddressesTakeOneTransferAndExpire) {
    Login a = LoginAs("device-a");
    std::string upload = UploadUrl(a, "250000.save");
    EXPECT_TRUE(Send("PUT", upload, "first").succeeded());
    EXPECT_EQ(Send("PUT", upload, "second").status, 404) << "an upload address is spent by its upload";
    ASSERT_TRUE(Call("/File/FinalizeFileUploads", {{"FileNames", {"250000.save"}}}, a.ticket).ok);
    EXPECT_FALSE(Call("/File/FinalizeFileUploads", {{"FileNames", {"250000.save"}}}, a.ticket).ok);

    json files = Call("/File/GetFiles", {}, a.ticket).data["Metadata"];
    ASSERT_EQ(files.size(), 1u);
    std::string download = files[0]["DownloadUrl"];
    services::HttpResponse got = Send("GET", download, "");
    ASSERT_TRUE(got.succeeded());
    EXPECT_EQ(got.body, "first");
    EXPECT_EQ(Send("GET", download, "").status, 404) << "a download address is spent by its download";

    // Unused addresses die with time.
    std::string late = UploadUrl(a, "260000.save");
    std::string lateDownload = Call("/File/GetFiles", {}, a.ticket).data["Metadata"][0]["DownloadUrl"];
    server->SetClockOffset(601);
    EXPECT_EQ(Send("PUT", late, "late").status, 404);
    EXPECT_EQ(Send("GET", lateDownload, "").status, 404);
    server->SetClockOffset(0);
    EXPECT_EQ(Send("PUT", server->url() + "/upload/guessed", "x").status, 404);
}

TEST_F(AccountServerTest, APendingUploadAndAnInjectedLockAnswerTheLockCode) {
    Login a = LoginAs("device-a");
    UploadUrl(a, "1.save");
    AccountResult again = Call("/File/InitiateFileUploads", {{"FileNames", {"1.save"}}}, a.ticket);
    EXPECT_EQ(again.errorCode, services::account::kFileOperationPending);
    ASSERT_TRUE(Call("/File/AbortFileUploads", {{"FileNames", {"1.save"}}}, a.ticket).ok);
    EXPECT_FALSE(UploadUrl(a, "1.save").empty());

    services::HttpRequest inject;
    inject.method = "POST";
    inject.url = server->url() + "/Admin/InjectUploadLockError";
    inject.body = "{}";
    EXPECT_EQ(services::HttpClient::Perform(inject, {}).status, 401) << "operator calls need the key";
    server->InjectUploadLockErrors(1);
    EXPECT_EQ(Call("/File/InitiateFileUploads", {{"FileNames", {"2.save"}}}, a.ticket).errorCode,
              services::account::kFileOperationPending);
    EXPECT_FALSE(UploadUrl(a, "2.save").empty()) << "one injected error fails one initiation";
}

TEST_F(AccountServerTest, DisplayNamesAreUniqueAndDataLimitsHold) {
    Login a = LoginAs("device-a");
    Login b = LoginAs("device-b");
    EXPECT_TRUE(Call("/Client/UpdateUserTitleDisplayName", {{"DisplayName", "Smokey"}}, a.ticket).ok);
    EXPECT_EQ(Call("/Client/UpdateUserTitleDisplayName", {{"DisplayName", "Smokey"}}, b.ticket).errorCode, 1058);
    EXPECT_EQ(Call("/Client/GetAccountInfo", {}, a.ticket).data["AccountInfo"]["TitleInfo"]["DisplayName"], "Smokey");
    const std::vector<std::pair<std::string, json>> bad = {
        {"data not an object", {{"Data", "x"}}},
        {"a number value", {{"Data", {{"k", 5}}}}},
        {"an empty key", {{"Data", {{"", "v"}}}}},
        {"a value too long", {{"Data", {{"k", std::string(10001, 'v')}}}}},
    };
    for (const auto& [label, body] : bad)
        EXPECT_EQ(Call("/Client/UpdateUserData", body, a.ticket).status, 400) << label;
    EXPECT_EQ(Call("/File/InitiateFileUploads", {{"FileNames", {"../x"}}}, a.ticket).status, 400);
}

TEST_F(AccountServerTest, OperatorsSetTitleAndReadOnlyDataThatPlayersRead) {
    Login a = LoginAs("device-a");
    httplib::Client http("127.0.0.1", server->port());
    auto admin = [&](const std::string& op, json body, const std::string& key) {
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("X-SecretKey", key);
        auto res = http.Post(op.c_str(), headers, body.dump(), "application/json");
        return res ? res->status : 0;
    };
    for (const char* key : {"", "operator-key-for-test", "operator-key-for-tests-and-more"})
        EXPECT_EQ(admin("/Admin/SetTitleData", {{"Key", "PaintBPrice"}, {"Value", "0.5"}}, key), 401) << key;
    EXPECT_EQ(admin("/Admin/SetTitleData", {{"Key", "PaintBPrice"}, {"Value", "0.8"}}, "operator-key-for-tests"), 200);
    EXPECT_EQ(admin("/Admin/UpdateUserReadOnlyData", {{"PlayFabId", a.playFabId}, {"Data", {{"MPLocked", "1"}}}},
                    "operator-key-for-tests"),
              200);
    EXPECT_EQ(admin("/Admin/SetClock", {{"OffsetSeconds", "x"}}, "operator-key-for-tests"), 400);
    EXPECT_EQ(Call("/Client/GetTitleData", {}, a.ticket).data["Data"]["PaintBPrice"], "0.8");
    EXPECT_EQ(Call("/Client/GetUserReadOnlyData", {}, a.ticket).data["Data"]["MPLocked"]["Value"], "1");
}

TEST(AccountStore, ReopeningKeepsTheSchemaAndValuesAreBoundNotSpliced) {
    testing_support::TempFolder folder;
    const auto db = folder.path() / "accounts.db";
    {
        services::account::AccountStore store(db);
        EXPECT_EQ(store.SchemaVersion(), services::account::AccountStore::kSchemaVersion);
        store.CreateAccount("device-a", 1);
    }
    {
        services::account::AccountStore store(db);
        EXPECT_TRUE(store.FindByCustomId("device-a").has_value());
        EXPECT_FALSE(store.FindByCustomId("device-a' OR '1'='1").has_value());
    }
}

}  // namespace

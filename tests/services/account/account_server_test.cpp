/*
 * Starts a real account server on a loopback port and drives it over HTTP, then exercises its
 * store, its SQL helper and its configuration loader directly. In the HTTP tests the fixture
 * points a configuration at a fresh database and starts the server, a login yields a ticket, and
 * later calls carry that ticket and have their status or error code checked. Expiry is tested by
 * shifting the server's clock or by passing explicit times to the store, so no test waits out a
 * lifetime. Tests that restart a server or open a second handle rely on the same database being
 * configured again.
 */
#include "services/account/account_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/account/account_client.h"
#include "services/http/http_client.h"
#include "tests/services/account/account_server_fixture.h"
#include "tests/support/postgres_schema.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_count.h"

namespace {

using nlohmann::json;
using services::account::AccountResult;
using services::account::AccountServerConfig;

// Every test here runs on each storage back end.
enum class Backend { kSqlite, kPostgres };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Backend. Without it a failure would print the parameter as raw bytes.
void PrintTo(Backend backend, std::ostream* out) { *out << (backend == Backend::kSqlite ? "Sqlite" : "Postgres"); }

// Supplies the last part of each parameterised test's name, as in
// Backends/AccountServerTest.X/Sqlite. GoogleTest accepts only letters, digits and underscores
// here, and the names must differ between parameters.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::kSqlite ? "Sqlite" : "Postgres";
}

// Where one test's accounts live: a SQLite file in a temporary folder, or a
// schema of the test's own in the PostgreSQL database the environment names.
struct TestDatabase {
    testing_support::TempFolder folder;
    // Stays empty until Configure is asked for PostgreSQL, so a SQLite run needs no database
    // server.
    std::optional<testing_support::PostgresSchema> schema;

    // SQLite is answered first, so the connection setting is consulted only for PostgreSQL.
    static bool Available(Backend backend) {
        return backend == Backend::kSqlite || !testing_support::PostgresSchema::ServerConnection().empty();
    }
    // May be called again within one test. Both the folder and the schema outlive the call, so a
    // second server configured from the same TestDatabase sees the rows the first one left.
    void Configure(Backend backend, AccountServerConfig& c) {
        c.database = folder.path() / "accounts.db";
        if (backend == Backend::kPostgres) {
            // Created once: a second emplace would replace the schema and lose the data a
            // restarted server is meant to find.
            if (!schema) schema.emplace();
            c.postgresql = schema->connection();
        }
    }
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave the helper and let SetUp run on. Skipping in SetUp also keeps the test body from
// running.
#define SKIP_WITHOUT(backend)                                                                       \
    if (!TestDatabase::Available(backend))                                                          \
    GTEST_SKIP() << "no PostgreSQL database is named: run the tests through CTest, which starts one " \
                    "with tools/postgres-cluster, or set ACCOUNT_TEST_POSTGRESQL"

// A real server on a loopback port with its own database.
struct AccountServerTest : ::testing::TestWithParam<Backend>, AccountCalls {
    TestDatabase database;

    // The skip comes before Configure, which would otherwise try to create a schema with no
    // database server named. A skipped test therefore has no server started.
    void SetUp() override {
        SKIP_WITHOUT(GetParam());
        AccountServerConfig c;
        database.Configure(GetParam(), c);
        // The operator test repeats this key literally, along with near misses of it, so the two
        // must change together.
        c.operatorKey = "operator-key-for-tests";
        // The tests step the clock one second past these lifetimes, to 3601 for sessions and 601
        // for file addresses. Changing a value here means changing those offsets.
        c.sessionSeconds = 3600;
        c.fileAddressSeconds = 600;
        server = std::make_unique<services::account::AccountServer>(c);
        server->Start();
    }
};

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

// Sends 13 operations with 4 bad tickets each, then once more with an expired one. The bodies are
// otherwise acceptable, so a 401 can be put down to the ticket rather than to the request.
TEST_P(AccountServerTest, EveryCallIsRefusedWithoutAValidSession) {
    Login someone = LoginAs("device-a");
    // The last two are genuine identifiers of an existing account. They are not secrets, so
    // knowing them must not work as being logged in.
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
    // With the clock back, the same ticket works again: the refusals came from its age. It also
    // shows that the removeAccount call among the refused operations did not take the account with
    // it.
    server->SetClockOffset(0);
    EXPECT_TRUE(Call("/Client/GetTime", {}, someone.ticket).ok);
}

// Two logins with one custom ID give the same player and entity IDs but different tickets, so a
// ticket stands for a login and not for the account.
TEST_P(AccountServerTest, ALoginFindsTheSameAccountAndRefusesAnUnknownOneWithoutCreate) {
    Login first = LoginAs("device-a");
    Login again = LoginAs("device-a");
    EXPECT_EQ(first.playFabId, again.playFabId);
    EXPECT_EQ(first.entityId, again.entityId);
    EXPECT_NE(first.ticket, again.ticket);
    // With CreateAccount false an unknown ID must answer code 1001 instead of quietly making an
    // account.
    AccountResult unknown = Call("/Client/LoginWithCustomID", {{"CustomId", "device-z"}, {"CreateAccount", false}});
    EXPECT_EQ(unknown.errorCode, 1001);
    // Covers an empty body, cut-off JSON, JSON that is not an object, an ID of the wrong type and
    // an empty ID. They go through Send as raw text, because Call takes a json value and could not
    // carry the malformed ones.
    for (const char* bad : {"", "{", "[1,2]", "{\"CustomId\": 5}", "{\"CustomId\": \"\"}"}) {
        AccountResult r = services::account::ReadAccountReply(
            Send("POST", server->url() + "/Client/LoginWithCustomID", bad));
        EXPECT_EQ(r.status, 400) << "body " << bad;
    }
}

TEST_P(AccountServerTest, AnotherAccountsDataAndFilesStayOutOfReach) {
    Login a = LoginAs("device-a");
    Login b = LoginAs("device-b");
    // The body names b while the ticket belongs to a. The write is accepted, and the reads further
    // down show whose data it changed.
    ASSERT_TRUE(Call("/Client/UpdateUserData", {{"Data", {{"DriverXP", "900"}}}, {"PlayFabId", b.playFabId}}, a.ticket).ok);
    // Storing a file takes three steps in this order: initiate to get an address, PUT the bytes to
    // it, then finalize under the same name.
    std::string upload = UploadUrl(a, "900.save");
    ASSERT_TRUE(Send("PUT", upload, "bytes of a").succeeded());
    ASSERT_TRUE(Call("/File/FinalizeFileUploads", {{"Entity", Entity(a)}, {"FileNames", {"900.save"}}}, a.ticket).ok);

    // A's write went to A, whatever ID it carried.
    EXPECT_EQ(Call("/Client/GetUserData", {}, a.ticket).data["Data"]["DriverXP"]["Value"], "900");
    // Naming another player is handled in two ways: reading user data yields none of a's values,
    // while account info is refused outright with 403.
    EXPECT_TRUE(Call("/Client/GetUserData", {{"PlayFabId", a.playFabId}}, b.ticket).data["Data"].empty());
    EXPECT_EQ(Call("/Client/GetAccountInfo", {{"PlayFabId", a.playFabId}}, b.ticket).status, 403);
    for (const char* operation : {"/File/GetFiles", "/File/DeleteFiles", "/File/InitiateFileUploads",
                                  "/File/FinalizeFileUploads", "/File/AbortFileUploads"})
        EXPECT_EQ(Call(operation, {{"Entity", Entity(a)}, {"FileNames", {"900.save"}}}, b.ticket).status, 403)
            << operation << " on another player's entity";
    EXPECT_TRUE(Call("/File/GetFiles", {}, b.ticket).data["Metadata"].empty());
    // Still one file, so b's refused delete and abort calls had no effect on a's storage.
    EXPECT_EQ(Call("/File/GetFiles", {}, a.ticket).data["Metadata"].size(), 1u);

    // Removal takes the caller's account only.
    ASSERT_TRUE(Call("/Client/ExecuteCloudScript", {{"FunctionName", "removeAccount"}}, b.ticket).ok);
    // The ticket was good until the removal, so a removed account's sessions end with it.
    EXPECT_EQ(Call("/Client/GetTime", {}, b.ticket).status, 401);
    EXPECT_EQ(Call("/File/GetFiles", {}, a.ticket).data["Metadata"].size(), 1u);
    EXPECT_EQ(Call("/Client/ExecuteCloudScript", {{"FunctionName", "grantCash"}}, a.ticket).errorCode, 1339);
}

// Follows one file from upload address to download address, showing that both are used up by a
// completed transfer and that both lapse after 600 seconds.
TEST_P(AccountServerTest, FileAddressesTakeOneTransferAndExpire) {
    Login a = LoginAs("device-a");
    std::string upload = UploadUrl(a, "250000.save");
    EXPECT_TRUE(Send("PUT", upload, "first").succeeded());
    EXPECT_EQ(Send("PUT", upload, "second").status, 404) << "an upload address is spent by its upload";
    ASSERT_TRUE(Call("/File/FinalizeFileUploads", {{"FileNames", {"250000.save"}}}, a.ticket).ok);
    // The first finalize consumed the pending upload, so repeating it finds nothing to finish and
    // fails.
    EXPECT_FALSE(Call("/File/FinalizeFileUploads", {{"FileNames", {"250000.save"}}}, a.ticket).ok);

    json files = Call("/File/GetFiles", {}, a.ticket).data["Metadata"];
    ASSERT_EQ(files.size(), 1u);
    std::string download = files[0]["DownloadUrl"];
    services::HttpResponse got = Send("GET", download, "");
    ASSERT_TRUE(got.succeeded());
    // The body is that of the first PUT, so the refused second one did not overwrite the received
    // bytes.
    EXPECT_EQ(got.body, "first");
    EXPECT_EQ(Send("GET", download, "").status, 404) << "a download address is spent by its download";

    // Unused addresses die with time.
    std::string late = UploadUrl(a, "260000.save");
    std::string lateDownload = Call("/File/GetFiles", {}, a.ticket).data["Metadata"][0]["DownloadUrl"];
    // Both addresses were issued before the shift and are now 601 seconds old against a lifetime
    // of 600. The session, good for 3600, is still valid, so only the addresses have lapsed.
    server->SetClockOffset(601);
    EXPECT_EQ(Send("PUT", late, "late").status, 404);
    EXPECT_EQ(Send("GET", lateDownload, "").status, 404);
    // The clock goes back first, so the 404 for a made-up address cannot be a matter of expiry.
    server->SetClockOffset(0);
    EXPECT_EQ(Send("PUT", server->url() + "/upload/guessed", "x").status, 404);
}

TEST_P(AccountServerTest, APendingUploadAndAnInjectedLockAnswerTheLockCode) {
    Login a = LoginAs("device-a");
    // The address is dropped on purpose: starting the upload is enough to leave 1.save pending.
    UploadUrl(a, "1.save");
    AccountResult again = Call("/File/InitiateFileUploads", {{"FileNames", {"1.save"}}}, a.ticket);
    EXPECT_EQ(again.errorCode, services::account::kFileOperationPending);
    ASSERT_TRUE(Call("/File/AbortFileUploads", {{"FileNames", {"1.save"}}}, a.ticket).ok);
    // A new address for the same name shows that the abort released it.
    EXPECT_FALSE(UploadUrl(a, "1.save").empty());

    services::HttpRequest inject;
    inject.method = "POST";
    inject.url = server->url() + "/Admin/InjectUploadLockError";
    inject.body = "{}";
    // Sent without a key header, while the fixture has configured an operator key. The injection
    // itself is then done by a direct method call.
    EXPECT_EQ(services::HttpClient::Perform(inject, {}).status, 401) << "operator calls need the key";
    server->InjectUploadLockErrors(1);
    // 2.save has no upload pending, so the lock code can only come from the injected error. The
    // next initiation succeeds because the count of one is used up.
    EXPECT_EQ(Call("/File/InitiateFileUploads", {{"FileNames", {"2.save"}}}, a.ticket).errorCode,
              services::account::kFileOperationPending);
    EXPECT_FALSE(UploadUrl(a, "2.save").empty()) << "one injected error fails one initiation";
}

// Checks that a name held by one player is refused to another with code 1058, and that malformed
// or oversized input is answered 400.
TEST_P(AccountServerTest, DisplayNamesAreUniqueAndDataLimitsHold) {
    Login a = LoginAs("device-a");
    Login b = LoginAs("device-b");
    EXPECT_TRUE(Call("/Client/UpdateUserTitleDisplayName", {{"DisplayName", "Smokey"}}, a.ticket).ok);
    EXPECT_EQ(Call("/Client/UpdateUserTitleDisplayName", {{"DisplayName", "Smokey"}}, b.ticket).errorCode, 1058);
    EXPECT_EQ(Call("/Client/GetAccountInfo", {}, a.ticket).data["AccountInfo"]["TitleInfo"]["DisplayName"], "Smokey");
    // One fault per entry, so a failing label points at one rule. The last value passes its length
    // of 3 explicitly, since a plain literal would end at the NUL and become a harmless "a".
    const std::vector<std::pair<std::string, json>> bad = {
        {"data not an object", {{"Data", "x"}}},
        {"a number value", {{"Data", {{"k", 5}}}}},
        {"an empty key", {{"Data", {{"", "v"}}}}},
        {"a value too long", {{"Data", {{"k", std::string(10001, 'v')}}}}},
        {"a value holding NUL", {{"Data", {{"k", std::string("a\0b", 3)}}}}},
    };
    for (const auto& [label, body] : bad)
        EXPECT_EQ(Call("/Client/UpdateUserData", body, a.ticket).status, 400) << label;
    // A name that climbs out of its folder must be refused when the upload is initiated, before
    // any address is handed out.
    EXPECT_EQ(Call("/File/InitiateFileUploads", {{"FileNames", {"../x"}}}, a.ticket).status, 400);
}

TEST_P(AccountServerTest, OperatorsSetTitleAndReadOnlyDataThatPlayersRead) {
    Login a = LoginAs("device-a");
    httplib::Client http("127.0.0.1", server->port());
    // Sends the key in its own header and leaves the header out when the key is empty. A failed
    // connection gives 0, which matches none of the expected statuses.
    auto admin = [&](const std::string& op, json body, const std::string& key) {
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("X-SecretKey", key);
        auto res = http.Post(op.c_str(), headers, body.dump(), "application/json");
        return res ? res->status : 0;
    };
    // No key, the right key less its last letter, and the right key with more after it. The last
    // two would get through a comparison that stopped at the shorter length.
    for (const char* key : {"", "operator-key-for-test", "operator-key-for-tests-and-more"})
        EXPECT_EQ(admin("/Admin/SetTitleData", {{"Key", "PaintBPrice"}, {"Value", "0.5"}}, key), 401) << key;
    // The value differs from the 0.5 of the refused calls, so the read below tells which write was
    // stored.
    EXPECT_EQ(admin("/Admin/SetTitleData", {{"Key", "PaintBPrice"}, {"Value", "0.8"}}, "operator-key-for-tests"), 200);
    EXPECT_EQ(admin("/Admin/UpdateUserReadOnlyData", {{"PlayFabId", a.playFabId}, {"Data", {{"MPLocked", "1"}}}},
                    "operator-key-for-tests"),
              200);
    EXPECT_EQ(admin("/Admin/SetClock", {{"OffsetSeconds", "x"}}, "operator-key-for-tests"), 400);
    // Title data maps a key straight to its text, while user data wraps it in an object with a
    // Value field.
    EXPECT_EQ(Call("/Client/GetTitleData", {}, a.ticket).data["Data"]["PaintBPrice"], "0.8");
    EXPECT_EQ(Call("/Client/GetUserReadOnlyData", {}, a.ticket).data["Data"]["MPLocked"]["Value"], "1");
}

// Checks that claiming an address is atomic: with eight simultaneous requests, a lookup separate
// from marking it used could let two through.
TEST_P(AccountServerTest, RacingTransfersOnOneAddressLandOnceWithEveryByteIntact) {
    Login a = LoginAs("device-a");
    // Forty rounds of all 256 byte values make 10240 bytes. A body cut at a NUL or converted as
    // text would fail the size or content check.
    std::string bytes;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b) bytes += char(b);  // NUL and 0xFF too
    // Eight clients at once on one address: exactly one transfer may land.
    auto race = [&](const std::string& method, const std::string& url, const std::string& body,
                    std::string* received) {
        std::atomic<int> landed{0};
        std::mutex receivedMutex;
        std::vector<std::jthread> clients;
        for (int i = 0; i < 8; ++i)
            clients.emplace_back([&] {
                services::HttpResponse r = Send(method, url, body, "application/octet-stream");
                if (!r.succeeded()) return;
                ++landed;
                // One client should get this far, but if the server let two land, both would write
                // the same string. The lock keeps that a clean count failure instead of a data
                // race in the test.
                std::lock_guard lock(receivedMutex);
                if (received) *received = r.body;
            });
        // Destroying a jthread joins it, so the count is final when read and no thread outlives
        // the locals it captured by reference.
        clients.clear();
        return landed.load();
    };
    EXPECT_EQ(race("PUT", UploadUrl(a, "1.save"), bytes, nullptr), 1);
    ASSERT_TRUE(Call("/File/FinalizeFileUploads", {{"FileNames", {"1.save"}}}, a.ticket).ok);
    json files = Call("/File/GetFiles", {}, a.ticket).data["Metadata"];
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]["Size"], bytes.size());
    std::string received;
    EXPECT_EQ(race("GET", files[0]["DownloadUrl"], "", &received), 1);
    EXPECT_EQ(received, bytes);
}

TEST_P(AccountServerTest, TwoHundredPlayersLoggingInAtOnceAreAllAnswered) {
    // As many at once as finish an event together: none may find the door shut.
    std::atomic<int> answered{0};
    // Written from many threads, so failuresMutex guards it until they have joined; the closing
    // check reads it without the lock.
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    {
        // The enclosing block ends before the count is checked, which joins the 200 threads.
        // Different custom IDs make each login create an account, so the database has to cope with
        // the writes as well.
        std::vector<std::jthread> players;
        for (int p = 0; p < 200; ++p)
            players.emplace_back([&, p] {
                AccountResult r = Call("/Client/LoginWithCustomID",
                                       {{"CustomId", "crowd-" + std::to_string(p)}, {"CreateAccount", true}});
                if (r.ok) {
                    ++answered;
                    return;
                }
                std::lock_guard lock(failuresMutex);
                failures.push_back(r.ErrorReport());
            });
    }
    EXPECT_EQ(answered.load(), 200) << (failures.empty() ? std::string() : failures.front());
}

// The table name is joined into the statement because SQL cannot bind an identifier, so pass only
// fixed names. COUNT without grouping returns exactly one row, which makes front() valid even for
// an empty table.
std::int64_t Rows(services::account::SqlDatabase& db, const std::string& table) {
    return db.Connect()->Run("SELECT COUNT(*) FROM " + table).front().Int(0);
}

TEST_P(AccountServerTest, AServingServerSweepsExpiredSessionsOnItsOwn) {
    Login a = LoginAs("device-a");
    UploadUrl(a, "1.save");
    // The first server is gone before another is configured on the same database, leaving its
    // session and its pending upload behind as rows.
    server.reset();
    AccountServerConfig c;
    database.Configure(GetParam(), c);
    c.sessionSeconds = 3600;
    c.fileAddressSeconds = 600;
    // A sweep each second fits well inside the three seconds the loop below is willing to wait.
    c.sweepSeconds = 1;
    server = std::make_unique<services::account::AccountServer>(c);
    // A separate handle to the server's database, so the rows can be counted without a request
    // that might itself affect them.
    auto db = services::account::OpenAccountDatabase(c);
    server->Start();
    Login b = LoginAs("device-b");
    // One session was stored by the first server and one by this one, so starting up did not drop
    // a session that was still valid.
    EXPECT_EQ(Rows(*db, "sessions"), 2);
    // An hour on, both sessions and the upload address are past their time.
    server->SetClockOffset(3601);
    // Polls up to 300 times with 10 ms between, about 3 seconds in all, and stops as soon as the
    // sessions are gone.
    for (int i = 0; i < 300 && Rows(*db, "sessions") > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Rows(*db, "sessions"), 0) << "no sweep came within 3 s";
    EXPECT_EQ(Rows(*db, "uploads"), 0);
    EXPECT_FALSE(Call("/Client/GetUserData", {}, b.ticket).ok);
    EXPECT_TRUE(Call("/Client/GetUserData", {}, LoginAs("device-b").ticket).ok) << "the account itself stays";
}

TEST_P(AccountServerTest, TheWorkerPoolIsAsLargeAsConfigured) {
    // Two sizes with separate accepted ranges, 3 to 7 and 20 to 24 added threads, so a pool of
    // fixed size could not satisfy both.
    for (int workers : {3, 20}) {
        server.reset();
        AccountServerConfig c;
        database.Configure(GetParam(), c);
        c.workerThreads = workers;
        // Counted after the previous server is gone and before the new one exists; otherwise the
        // old pool's threads would distort the difference.
        const int before = testing_support::SettledThreadCount();
        server = std::make_unique<services::account::AccountServer>(c);
        server->Start();
        // The workers, the accepting thread and the sweeper; a database pool may add its own.
        const int added = testing_support::SettledThreadCount() - before;
        EXPECT_GE(added, workers) << workers;
        EXPECT_LE(added, workers + 4) << workers;
        EXPECT_TRUE(LoginAs("device-" + std::to_string(workers)).ticket.size() > 0);
    }
}

// Runs on SQLite alone, since it looks at the database's files on disk.
TEST(AccountServerStop, AStopInTheBackgroundClosesTheServiceAndKeepsItsData) {
    testing_support::TempFolder dir;
    AccountServerConfig c;
    c.database = dir / "accounts.db";
    auto server = std::make_unique<services::account::AccountServer>(c);
    server->Start();
    // Copied now because the server is moved away below and can no longer be asked.
    const std::string url = server->url();
    server->store().CreateAccount("device-kept", 1);
    services::account::StopInBackground(std::move(server));
    // Waits until the background stop has finished. Without it the checks below would race the
    // closing of the database and the port.
    services::account::WaitForStops();
    // SQLite deletes its write-ahead log when the last connection closes cleanly, so a leftover
    // file would mean a connection was still open.
    EXPECT_FALSE(std::filesystem::exists(dir / "accounts.db-wal")) << "the database was closed, its log folded in";
    // Checks the transport and not the status: a refusal with an HTTP error would still mean that
    // something was listening.
    EXPECT_FALSE(services::HttpClient::Perform({.method = "POST", .url = url + "/Client/GetTime"}, {}).transportOk)
        << "nothing listens there any more";
    services::account::AccountStore reopened(dir / "accounts.db");
    EXPECT_TRUE(reopened.FindByCustomId("device-kept").has_value());
}

// Works on the store without an HTTP server. The configuration is kept as a member so that one
// test can open the same database several times.
struct AccountStoreTest : ::testing::TestWithParam<Backend> {
    TestDatabase database;
    AccountServerConfig config;

    void SetUp() override {
        SKIP_WITHOUT(GetParam());
        database.Configure(GetParam(), config);
    }
    // Makes a new store on each call; the data is shared through the database and not through the
    // object.
    services::account::AccountStore Open() {
        return services::account::AccountStore(services::account::OpenAccountDatabase(config));
    }
};

TEST_P(AccountStoreTest, ReopeningKeepsTheSchemaAndValuesAreBoundNotSpliced) {
    {
        auto store = Open();
        EXPECT_EQ(store.SchemaVersion(), services::account::AccountStore::kSchemaVersion);
        store.CreateAccount("device-a", 1);
    }
    {
        auto store = Open();
        EXPECT_EQ(store.SchemaVersion(), services::account::AccountStore::kSchemaVersion);
        EXPECT_TRUE(store.FindByCustomId("device-a").has_value());
        // Spliced into the statement, this text would close the quote and add a condition that is
        // true for any row, so device-a would be found. Bound as a value, it is merely an ID
        // nobody has.
        EXPECT_FALSE(store.FindByCustomId("device-a' OR '1'='1").has_value());
    }
}

TEST_P(AccountStoreTest, ServersStartingTogetherMigrateOnceAndANewerSchemaIsRefused) {
    std::atomic<int> failures{0};
    {
        std::vector<std::jthread> servers;
        for (int i = 0; i < 6; ++i)
            servers.emplace_back([&] {
                // An exception leaving a thread's function would terminate the whole test program,
                // so it is turned into a recorded failure here.
                try {
                    auto store = Open();
                    if (store.SchemaVersion() != services::account::AccountStore::kSchemaVersion) ++failures;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                    ++failures;
                }
            });
    }
    EXPECT_EQ(failures.load(), 0);
    auto db = services::account::OpenAccountDatabase(config);
    auto c = db->Connect();
    // The table holds one row per migration step, so a step run by two servers would push the
    // count above the schema version.
    EXPECT_EQ(c->Run("SELECT COUNT(*) FROM schema_version").front().Int(0),
              services::account::AccountStore::kSchemaVersion)
        << "each step ran once";
    // Marks the database as one version ahead of this code, which a later Open must refuse rather
    // than run against tables it does not know.
    c->Run("INSERT INTO schema_version (version) VALUES (?)", {services::account::AccountStore::kSchemaVersion + 1});
    c.reset();
    try {
        Open();
        ADD_FAILURE() << "a database from a newer server was opened";
    } catch (const std::runtime_error& e) {
        // The word is checked so that a runtime_error with some other cause does not pass as the
        // version refusal.
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

// The sweep runs at time 160. The session ending at 100, the uploads ending at 150 and 120 and the
// download ending at 110 go; those ending at 200, 300 and 400 stay.
TEST_P(AccountStoreTest, ASweepDeletesWhatHasExpiredAndKeepsWhatLives) {
    auto store = Open();
    auto db = services::account::OpenAccountDatabase(config);
    const std::string id = store.CreateAccount("device-a", 1).playFabId;
    store.AddSession("live-session", id, 200);
    store.AddSession("old-session", id, 100);
    ASSERT_TRUE(store.BeginUpload(id, "pending-old.save", "up-old", 150, 50));
    ASSERT_TRUE(store.BeginUpload(id, "pending-live.save", "up-live", 300, 50));
    ASSERT_TRUE(store.BeginUpload(id, "received-old.save", "up-received", 120, 50));
    // Received at 60, well before its end at 120, but not finalized. Having its bytes does not
    // spare an upload from the sweep.
    ASSERT_TRUE(store.ReceiveUpload("up-received", "bytes", 60));
    store.AddDownload("down-old", id, "f.save", 110);
    store.AddDownload("down-live", id, "f.save", 400);

    const services::account::AccountStore::Swept swept = store.SweepExpired(160);
    EXPECT_EQ(swept.sessions, 1);
    EXPECT_EQ(swept.uploads, 2) << "an expired pending upload and a received one never finalised";
    EXPECT_EQ(swept.downloads, 1);
    EXPECT_EQ(Rows(*db, "sessions"), 1);
    EXPECT_EQ(Rows(*db, "uploads"), 1);
    EXPECT_EQ(Rows(*db, "downloads"), 1);
    EXPECT_EQ(store.SessionAccount("live-session", 160), id);
    EXPECT_TRUE(store.ReceiveUpload("up-live", "late bytes", 160)) << "a live upload address still takes its bytes";
    // Repeating the sweep at the same time finds nothing, so the first pass removed all that it
    // counted.
    const services::account::AccountStore::Swept again = store.SweepExpired(160);
    EXPECT_EQ(again.sessions + again.uploads + again.downloads, 0);

    // A received upload whose address has expired is not finalised, swept or not.
    ASSERT_TRUE(store.BeginUpload(id, "late.save", "up-late", 170, 160));
    ASSERT_TRUE(store.ReceiveUpload("up-late", "bytes", 165));
    // The bytes came at 165, before the end at 170, yet finalizing at 175 fails although no sweep
    // has run in between. Expiry is thus judged by the time passed in, not by whether the row is
    // gone.
    EXPECT_FALSE(store.FinalizeUpload(id, "late.save", 175));
    // This one received its bytes at 160 and lasts until 300, so finalizing at 170 succeeds.
    EXPECT_TRUE(store.FinalizeUpload(id, "pending-live.save", 170));
}

// PostgreSQL is listed even where no database is named; SetUp then reports those tests as skipped,
// so the gap stays visible.
INSTANTIATE_TEST_SUITE_P(Backends, AccountServerTest, ::testing::Values(Backend::kSqlite, Backend::kPostgres),
                         BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, AccountStoreTest, ::testing::Values(Backend::kSqlite, Backend::kPostgres),
                         BackendName);

TEST(AccountStorage, PlaceholdersAreNumberedOutsideQuotesOnly) {
    // Question marks inside literals and quoted identifiers are text and use up no number. In the
    // third case the doubled quote does not end the literal, so both quoted marks stay and the
    // real placeholder becomes $1.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT a FROM t WHERE b = ? AND c > ?", "SELECT a FROM t WHERE b = $1 AND c > $2"},
        {"SELECT '?' FROM t WHERE b = ?", "SELECT '?' FROM t WHERE b = $1"},
        {"SELECT 'it''s ?', \"od?d\" FROM t WHERE b = ?", "SELECT 'it''s ?', \"od?d\" FROM t WHERE b = $1"},
        {"SELECT 1", "SELECT 1"},
    };
    for (const auto& [shared, numbered] : cases) EXPECT_EQ(services::account::NumberedPlaceholders(shared), numbered);
}

TEST(AccountStorage, TheConfigurationChoosesTheBackEnd) {
    testing_support::TempFolder folder;
    auto load = [&](const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the loader reads it. Each call overwrites the previous file.
        std::ofstream(folder / "server.json") << text;
        std::string error;
        auto c = services::account::LoadAccountServerConfig(folder / "server.json", &error);
        return std::make_pair(c, error);
    };
    auto [sqlite, sqliteError] = load(R"({"database": "data/accounts.db"})");
    ASSERT_TRUE(sqlite) << sqliteError;
    EXPECT_TRUE(sqlite->postgresql.empty());
    // A relative database path is taken from the configuration file's folder, not from the working
    // directory.
    EXPECT_EQ(sqlite->database, folder / "data/accounts.db");
    auto [pg, pgError] = load(R"({"postgresql": "host=db.internal dbname=accounts", "postgresqlConnections": 32})");
    ASSERT_TRUE(pg) << pgError;
    EXPECT_EQ(pg->postgresql, "host=db.internal dbname=accounts");
    EXPECT_EQ(pg->postgresqlConnections, 32);
    // A pool of no connections and a connection string that is not text make loading fail instead
    // of falling back to defaults.
    for (const char* bad : {R"({"postgresqlConnections": 0})", R"({"postgresql": 5})"})
        EXPECT_FALSE(load(bad).first) << bad;

    // A database that cannot be reached stops the start, and its password stays out of the message.
    AccountServerConfig unreachable;
    // Nothing is expected to listen on port 1, so this needs no PostgreSQL server, and the timeout
    // bounds the wait.
    unreachable.postgresql = "host=127.0.0.1 port=1 user=accounts password=sekrit-word connect_timeout=5";
    try {
        services::account::OpenAccountDatabase(unreachable);
        ADD_FAILURE() << "a database on a closed port was opened";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("sekrit-word"), std::string::npos) << e.what();
        // With the password left out, the message must still say which kind of database failed.
        EXPECT_NE(std::string(e.what()).find("PostgreSQL"), std::string::npos) << e.what();
    }
}

}  // namespace

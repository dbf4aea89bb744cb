/*
 * Gives the account tests a started server and a short way to talk to it. A test names an
 * operation and a JSON body; the body, with a session ticket if there is one, is posted to the
 * server's own address and the reply is parsed into an AccountResult. The login and upload helpers
 * are built on that same path. The server must be started before the first call, because each
 * address is derived from it.
 */
#pragma once
// A real account server on a loopback port with its database in a temporary
// folder, and the calls its tests make over HTTP.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "services/account/account_client.h"
#include "services/account/account_server.h"
#include "services/http/http_client.h"
#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;
using services::account::AccountResult;

// What a device login hands back. The fields are empty if the login failed.
struct Login {
    std::string playFabId, ticket, entityId;
};

// The calls the tests make over HTTP to the server `server` points at.
struct AccountCalls {
    std::unique_ptr<services::account::AccountServer> server;

    // Takes a complete address, unlike Call, which puts the server's address in front of an
    // operation's path.
    services::HttpResponse Send(const std::string& method, const std::string& url, std::string body,
                                std::string contentType = "application/json") {
        services::HttpRequest r;
        r.method = method;
        r.url = url;
        r.body = std::move(body);
        r.contentType = std::move(contentType);
        return services::HttpClient::Perform(r, {});
    }
    AccountResult Call(const std::string& operation, json body, const std::string& ticket = "") {
        // An empty ticket leaves the field out, which is how a call without a session is made. The
        // body is a copy, so the caller's JSON stays as it was; a null body becomes an object
        // here.
        if (!ticket.empty()) body["SessionTicket"] = ticket;
        return services::account::ReadAccountReply(Send("POST", server->url() + operation, body.dump()));
    }
    Login LoginAs(const std::string& device) {
        AccountResult r = Call("/Client/LoginWithCustomID", {{"CustomId", device}, {"CreateAccount", true}});
        // EXPECT is used because ASSERT works only in functions that return void; the empty Login
        // then stands for the failure.
        EXPECT_TRUE(r.ok) << r.ErrorReport();
        if (!r.ok) return {};
        return {r.data["PlayFabId"], r.data["SessionTicket"], r.data["EntityToken"]["Entity"]["Id"]};
    }
    json Entity(const Login& who) { return {{"Id", who.entityId}, {"Type", "title_player_account"}}; }
    std::string UploadUrl(const Login& who, const std::string& name) {
        AccountResult r = Call("/File/InitiateFileUploads", {{"Entity", Entity(who)}, {"FileNames", {name}}}, who.ticket);
        EXPECT_TRUE(r.ok) << r.ErrorReport();
        // One file name was sent, so its address is the first entry.
        return r.ok ? r.data["UploadDetails"][0]["UploadUrl"].get<std::string>() : std::string();
    }
};

// A real server on a loopback port with its database in a temporary folder.
struct AccountServiceTest : ::testing::Test, AccountCalls {
    testing_support::TempFolder folder;

    void SetUp() override {
        services::account::AccountServerConfig c;
        c.database = folder.path() / "accounts.db";
        // The operator calls in the sign-in tests send this same key in a header, so the two must
        // match.
        c.operatorKey = "operator-key-for-tests";
        c.sessionSeconds = 3600;
        c.fileAddressSeconds = 600;
        c.providerSecret = "provider-secret-for-tests-0123456789abcdef";
        // The expiry test moves the clock by 3601 seconds to get just past this lifetime.
        c.providerTokenSeconds = 3600;
        c.analyticsFile = folder.path() / "analytics.jsonl";
        // The analytics test expects this value from its first fetch and then replaces it.
        c.remoteConfig = {{"currencySource_variants", "v2"}};
        server = std::make_unique<services::account::AccountServer>(c);
        server->Start();
    }

};

}  // namespace

/*
 * Runs the support code store, the server's Answer function and its configuration loader in one
 * process, without opening a socket. Every test makes its own TempFolder first and any store after
 * it, so the store is destroyed before the folder and its database file are removed. The tests of
 * redemption work in sequence on one store: earlier redemptions decide what later ones are
 * expected to return. Successful answers are Base64 and are decoded before comparing, while
 * refusals are compared as the plain words they are.
 */
#include "services/supportcode/support_code_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/crypto/base64.h"
#include "services/supportcode/support_code_server.h"
#include "tests/support/temp_folder.h"

namespace {

using services::RedeemResult;
using services::SupportCodeServer;
using services::SupportCodeStore;

std::string Decode(const std::string& body) {
    auto bytes = engine::crypto::Base64Decode(body);
    return std::string(bytes.begin(), bytes.end());
}

TEST(SupportCodeStore, RedemptionsByCodeAndDevice) {
    testing_support::TempFolder folder;
    SupportCodeStore store(folder / "codes.db");
    // The last field caps the redemptions over all devices; 0 sets no cap, so ANY is granted to
    // both "a" and "z" below.
    store.AddCode({"ONCE", "CASH", 100, 1});
    store.AddCode({"TWICE", "XP", 50, 2});
    store.AddCode({"ANY", "CASH", 10, 0});
    struct Case {
        const char* code;
        const char* device;
        RedeemResult result;
    } cases[] = {
        {"ONCE", "a", RedeemResult::Granted},          {"ONCE", "a", RedeemResult::AlreadyRedeemed},
        {"ONCE", "b", RedeemResult::UsedUp},           {"TWICE", "a", RedeemResult::Granted},
        {"TWICE", "b", RedeemResult::Granted},         {"TWICE", "c", RedeemResult::UsedUp},
        {"ANY", "a", RedeemResult::Granted},           {"ANY", "z", RedeemResult::Granted},
        {"once", "q", RedeemResult::UnknownCode},      {"' OR '1'='1", "q", RedeemResult::UnknownCode},
    };
    // Order matters, as the rows share one store. Device "a" asking again for ONCE gets
    // AlreadyRedeemed although the single use is gone too, so a device's own redemption outranks
    // the cap; "b" then meets the cap and gets UsedUp. Codes match by exact case, and quotes in a
    // code are plain text.
    for (const Case& c : cases) {
        services::SupportCode grant;
        EXPECT_EQ(store.Redeem(c.code, c.device, &grant), c.result) << c.code << " by " << c.device;
    }
    auto codes = store.Codes();
    ASSERT_EQ(codes.size(), 3u);
    // ANY was added last but is expected first, so the list does not follow the order of adding.
    // Its two uses are the two grants above.
    EXPECT_EQ(codes[0].code, "ANY");
    EXPECT_EQ(codes[0].uses, 2);
}

TEST(SupportCodeStore, KeepsItsCodesAcrossRunsAndRefusesBadOnes) {
    testing_support::TempFolder folder;
    {
        // The inner block closes this store before the file is opened again, so what the second
        // store knows must come from disk.
        SupportCodeStore store(folder / "codes.db");
        store.AddCode({"KEEP", "SAVE", 0, 0});
        // Only the reward kind can be at fault here: an amount of 1 with no cap is otherwise
        // acceptable. The next line does the same for an empty code.
        EXPECT_THROW(store.AddCode({"BAD", "GOLD", 1, 0}), std::invalid_argument);
        EXPECT_THROW(store.AddCode({"", "CASH", 1, 0}), std::invalid_argument);
        // A caller that needs only the result may pass null for the grant.
        EXPECT_EQ(store.Redeem("KEEP", "dev", nullptr), RedeemResult::Granted);
    }
    SupportCodeStore again(folder / "codes.db");
    EXPECT_EQ(again.Redeem("KEEP", "dev", nullptr), RedeemResult::AlreadyRedeemed);
    EXPECT_TRUE(again.RemoveCode("KEEP"));
    // Asked by a device that never redeemed it, an uncapped code would be granted if it still
    // existed.
    EXPECT_EQ(again.Redeem("KEEP", "other", nullptr), RedeemResult::UnknownCode);
    // The store does not create missing parent folders; its constructor throws.
    EXPECT_THROW(SupportCodeStore(folder.path() / "no" / "such" / "folder.db"), std::runtime_error);
}

TEST(SupportCodeService, AnswersEchoTheRequestAndRefuseMalformedOnes) {
    testing_support::TempFolder folder;
    SupportCodeStore store(folder / "codes.db");
    store.AddCode({"CASH500", "CASH", 500, 0});
    // This grant also sets up the "redeemed already" row below, which repeats the same device and
    // nonce.
    EXPECT_EQ(Decode(SupportCodeServer::Answer(store, "CASH500", "device-1", "ABCDE12345")),
              "REDEEMED|CASH|500|device-1|ABCDE12345");
    struct Case {
        const char* what;
        std::string device, nonce;
        const char* answer;
    } cases[] = {
        {"redeemed already", "device-1", "ABCDE12345", "NO"},
        {"nonce too short", "device-2", "ABC", "BAD"},
        {"nonce of lower case", "device-2", "abcde12345", "BAD"},
        {"separator in the device id", "dev|CASH|9", "ABCDE12345", "BAD"},
        {"no device id", "", "ABCDE12345", "BAD"},
        {"device id too long", std::string(500, 'd'), "ABCDE12345", "BAD"},
    };
    // The code is valid and uncapped in every row, so a refusal can come only from the device or
    // the nonce. A "|" in the device id would add fields to the answer, which is joined with that
    // character.
    for (const Case& c : cases) EXPECT_EQ(SupportCodeServer::Answer(store, "CASH500", c.device, c.nonce), c.answer) << c.what;
}

TEST(SupportCodeService, ConfigurationFileErrorsSayWhatIsWrong) {
    testing_support::TempFolder folder;
    struct Case {
        const char* json;
        const char* errorHas;
    } cases[] = {
        {"not json", "not a JSON object"},
        {R"({"port": 70000, "certificate": "c", "privateKey": "k", "database": "d"})", "port"},
        {R"({"certificate": "c", "database": "d"})", "privateKey"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the loader reads it. Each row overwrites the last one's file.
        std::ofstream(folder / "server.json") << c.json;
        std::string error;
        EXPECT_FALSE(services::LoadSupportCodeServerConfig(folder / "server.json", &error)) << c.json;
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
    }
    std::ofstream(folder / "server.json")
        << R"({"address": "127.0.0.1", "port": 8443, "certificate": "tls/c.pem", "privateKey": "/k.pem", "database": "d.db"})";
    std::string error;
    auto config = services::LoadSupportCodeServerConfig(folder / "server.json", &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->port, 8443);
    // A relative path is taken from the configuration file's folder, not the working directory;
    // the absolute key path below stays as written.
    EXPECT_EQ(config->certificate, folder.path() / "tls/c.pem");
    EXPECT_EQ(config->privateKey, "/k.pem");
}

}  // namespace

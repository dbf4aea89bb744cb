// The stand-in platform game service: its sign-in and saved games.

#include <gtest/gtest.h>

#include "engine/crypto/base64.h"
#include "tests/services/account/account_server_fixture.h"

namespace {

// Signs players in to the game service and stores and reads their saved games. The session ticket
// it gets belongs to the game service and is separate from the one an account login returns.
struct GameServices : AccountServiceTest {
    std::string SignIn(const std::string& login) {
        AccountResult r = Call("/Provider/GameServices/SignIn", {{"Login", login}, {"Name", "Smokey"}});
        EXPECT_TRUE(r.ok) << r.ErrorReport();
        return r.ok ? r.data["SessionTicket"].get<std::string>() : std::string();
    }
    // The version is the one the caller last opened, and the commit is accepted only while the
    // stored game is still at it. A new game is at 0, so the first commit sends 0 and the next
    // sends 1. Description and progress are fixed so that a test can look for them after opening.
    AccountResult Commit(const std::string& ticket, const std::string& name, std::int64_t version,
                         const std::string& content) {
        const std::vector<std::uint8_t> bytes(content.begin(), content.end());
        return Call("/GameServices/Snapshots/Commit",
                    {{"Name", name},
                     {"Version", version},
                     {"Content", engine::crypto::Base64Encode(bytes)},
                     {"Description", "Modified data at: 12/27/2026 3:05"},
                     {"ProgressValue", 10},
                     {"PlayedTimeMillis", 1000}},
                    ticket);
    }
    // Content travels as Base64; decoding it gives the committed bytes back, and a game without
    // content gives an empty string.
    std::string Content(const AccountResult& opened) {
        auto bytes = engine::crypto::Base64Decode(opened.data["Content"].get<std::string>());
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(GameServices, ASavedGameRoundTripsAndALateCommitKeepsTheStoredOne) {
    const std::string ticket = SignIn("games-login-of-device-a-0123456789");
    // Without Create, opening an unknown name is an error and makes nothing, so the next call
    // still finds the name free.
    AccountResult missing = Call("/GameServices/Snapshots/Open", {{"Name", "Tarmacus-3"}}, ticket);
    EXPECT_EQ(missing.error, "SnapshotNotFound");
    AccountResult created = Call("/GameServices/Snapshots/Open", {{"Name", "Tarmacus-3"}, {"Create", true}}, ticket);
    ASSERT_TRUE(created.ok) << created.ErrorReport();
    // A created game starts at version 0 with no content, which is the version the first commit
    // has to name.
    EXPECT_EQ(created.data["Version"], 0);
    EXPECT_EQ(Content(created), "");

    ASSERT_TRUE(Commit(ticket, "Tarmacus-3", 0, "first bytes").ok);
    AccountResult opened = Call("/GameServices/Snapshots/Open", {{"Name", "Tarmacus-3"}}, ticket);
    EXPECT_EQ(Content(opened), "first bytes");
    EXPECT_EQ(opened.data["Description"], "Modified data at: 12/27/2026 3:05");
    EXPECT_EQ(opened.data["ProgressValue"], 10);

    // Two devices opened version 1; the second to commit is refused and the first's bytes stay.
    ASSERT_TRUE(Commit(ticket, "Tarmacus-3", 1, "second bytes").ok);
    // The commit before this one moved the stored game past version 1, so naming 1 again is a
    // conflict and answers 409.
    AccountResult late = Commit(ticket, "Tarmacus-3", 1, "late bytes");
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(Content(Call("/GameServices/Snapshots/Open", {{"Name", "Tarmacus-3"}}, ticket)), "second bytes");

    // With a second saved game there are two to list, so a limit of 1 has something to cut off.
    ASSERT_TRUE(Commit(ticket, "Tarmacus-9", 0, "other slot").ok);
    AccountResult listed = Call("/GameServices/Snapshots/List", {{"MaxItems", 1}}, ticket);
    ASSERT_TRUE(listed.ok);
    EXPECT_EQ(listed.data["Snapshots"].size(), 1u) << "at most the number asked for";
    // With no limit given, both saved games come back.
    EXPECT_EQ(Call("/GameServices/Snapshots/List", json::object(), ticket).data["Snapshots"].size(), 2u);
}

TEST_F(GameServices, ACoverIsSentOnItsOwnForTheSavedGameNamed) {
    const std::string ticket = SignIn("games-login-of-device-a-0123456789");
    // The zero byte and the values above 127 would be damaged if the cover were handled as plain
    // text, so equality at the end shows that it came through as bytes.
    const std::vector<std::uint8_t> cover = {0x89, 'P', 'N', 'G', 0, 1, 2, 255};
    ASSERT_TRUE(Call("/GameServices/Snapshots/Commit",
                     {{"Name", "Tarmacus-2"}, {"Version", 0}, {"Content", engine::crypto::Base64Encode(cover)},
                      {"CoverImage", engine::crypto::Base64Encode(cover)}},
                     ticket)
                    .ok);
    // A saved game without a cover is stored next to the first one, to tell "has no cover" from
    // "does not exist" below.
    ASSERT_TRUE(Commit(ticket, "Tarmacus-4", 0, "no cover").ok);
    AccountResult got = Call("/GameServices/Snapshots/Cover", {{"Name", "Tarmacus-2"}}, ticket);
    ASSERT_TRUE(got.ok) << got.ErrorReport();
    EXPECT_EQ(engine::crypto::Base64Decode(got.data["CoverImage"].get<std::string>()), cover);
    // A game without a cover answers with an empty text and no error. An unknown game gives
    // SnapshotNotFound, and a malformed name is refused with 400.
    EXPECT_EQ(Call("/GameServices/Snapshots/Cover", {{"Name", "Tarmacus-4"}}, ticket).data["CoverImage"], "");
    EXPECT_FALSE(Call("/GameServices/Snapshots/List", json::object(), ticket).data["Snapshots"][0].contains("CoverImage"))
        << "the list stays small; covers come one by one";
    EXPECT_EQ(Call("/GameServices/Snapshots/Cover", {{"Name", "Tarmacus-7"}}, ticket).error, "SnapshotNotFound");
    EXPECT_EQ(Call("/GameServices/Snapshots/Cover", {{"Name", "../x"}}, ticket).status, 400);
}

TEST_F(GameServices, SavedGamesNeedTheirOwnPlayersSession) {
    // Two different logins give two players, each with saved games of their own.
    const std::string a = SignIn("games-login-of-device-a-0123456789");
    const std::string b = SignIn("games-login-of-device-b-0123456789");
    ASSERT_TRUE(Commit(a, "Tarmacus-1", 0, "a's bytes").ok);
    EXPECT_TRUE(Call("/GameServices/Snapshots/List", json::object(), b).data["Snapshots"].empty()) << "b sees none of a's";
    // For the second player the name simply does not exist: the error is the same as for a game
    // that was never saved.
    EXPECT_EQ(Call("/GameServices/Snapshots/Open", {{"Name", "Tarmacus-1"}}, b).error, "SnapshotNotFound");
    EXPECT_EQ(Call("/GameServices/Snapshots/Cover", {{"Name", "Tarmacus-1"}}, b).error, "SnapshotNotFound");

    // This ticket is valid, but for the account operations, so its refusal below shows that the
    // two kinds of session are kept apart.
    Login account = LoginAs("device-a");
    const std::vector<std::pair<std::string, std::string>> tickets = {
        {"no ticket", ""}, {"an account's session", account.ticket}, {"made up", std::string(48, 'A')}};
    for (const auto& [label, ticket] : tickets) {
        // Listing, committing and reading a cover are tried with each ticket, since each operation
        // has to ask for the session itself.
        EXPECT_EQ(Call("/GameServices/Snapshots/List", json::object(), ticket).status, 401) << label;
        EXPECT_EQ(Commit(ticket, "Tarmacus-1", 1, "x").status, 401) << label;
        EXPECT_EQ(Call("/GameServices/Snapshots/Cover", {{"Name", "Tarmacus-1"}}, ticket).status, 401) << label;
    }
    // The separation holds the other way round too: a valid game-service ticket does not work for
    // an account operation.
    EXPECT_EQ(Call("/Client/GetTime", json::object(), a).status, 401) << "a game-services session opens no account";
    // Create is set so that a well-formed name would have succeeded; the 400 therefore comes from
    // the name and not from a missing game.
    for (const char* bad : {"", "../x", "a/b", "name\nline"})
        EXPECT_EQ(Call("/GameServices/Snapshots/Open", {{"Name", bad}, {"Create", true}}, a).status, 400) << bad;
    // A percent sign is not in the Base64 alphabet, so this content cannot be decoded.
    AccountResult notBase64 = Call("/GameServices/Snapshots/Commit", {{"Name", "x"}, {"Content", "%%%"}}, a);
    EXPECT_EQ(notBase64.status, 400);
}

}  // namespace

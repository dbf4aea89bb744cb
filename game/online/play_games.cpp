#include "game/online/play_games.h"

#include "engine/crypto/base64.h"
#include "game/online/social_keychain.h"

using nlohmann::json;
using services::account::AccountResult;

namespace {

SavedGameMetadata ReadMetadata(const json& j) {
    SavedGameMetadata m;
    m.Title = j.value("Name", std::string());
    m.Description = j.value("Description", std::string());
    m.ProgressValue = j.value("ProgressValue", std::int64_t(0));
    m.PlayedTimeMillis = j.value("PlayedTimeMillis", std::int64_t(0));
    m.LastModified = j.value("LastModified", std::string());
    m.Version = j.value("Version", std::int64_t(0));
    return m;
}

std::string Base64(const std::vector<std::uint8_t>& bytes) { return engine::crypto::Base64Encode(bytes); }

}  // namespace

PlayGames::PlayGames(std::string serviceUrl, SocialKeychain& keychain)
    : client_(std::move(serviceUrl)), keychain_(keychain) {}

void PlayGames::Authenticate(std::string displayName, AuthDone done) {
    client_.Call("/Provider/GameServices/SignIn", {{"Login", keychain_.Login("gameservices")}, {"Name", displayName}},
                 [this, done](const AccountResult& r) {
                     std::string ticket = r.ok ? r.data.value("SessionTicket", std::string()) : std::string();
                     if (ticket.empty()) {
                         if (done) done(false, r.ok ? "the answer carries no session" : r.ErrorReport());
                         return;
                     }
                     client_.SetSession(std::move(ticket));
                     playerId_ = r.data.value("PlayerId", std::string());
                     if (done) done(true, "");
                 });
}

void PlayGames::ShowSelectSavedGameUI(std::string title, int maxDisplayed, bool showCreate, bool showDelete,
                                      SelectDone done) {
    if (!IsAuthenticated()) {
        if (done) done(SelectUIStatus::InternalError, nullptr, "the game services are not signed in");
        return;
    }
    client_.Call("/GameServices/Snapshots/List", {{"MaxItems", std::max(0, maxDisplayed)}},
                 [this, title, showCreate, showDelete, done](const AccountResult& r) {
                     if (!r.ok) {
                         if (done) done(SelectUIStatus::InternalError, nullptr, r.ErrorReport());
                         return;
                     }
                     SavedGameSelection screen{title, {}, showCreate, showDelete};
                     const json listed = r.data.value("Snapshots", json::array());
                     if (listed.is_array())
                         for (const json& s : listed)
                             if (s.is_object()) screen.Listed.push_back(ReadMetadata(s));
                     if (selectDone_) selectDone_(SelectUIStatus::UserClosedUI, nullptr, "");
                     selection_ = std::move(screen);
                     selectDone_ = done;
                 });
}

bool PlayGames::Choose(std::size_t index) {
    if (!selection_ || index >= selection_->Listed.size()) return false;
    SavedGameMetadata chosen = selection_->Listed[index];
    SelectDone done = std::move(selectDone_);
    selection_.reset();
    selectDone_ = nullptr;
    if (done) done(SelectUIStatus::SavedGameSelected, &chosen, "");
    return true;
}

void PlayGames::Cancel() {
    if (!selection_) return;
    SelectDone done = std::move(selectDone_);
    selection_.reset();
    selectDone_ = nullptr;
    if (done) done(SelectUIStatus::UserClosedUI, nullptr, "");
}

void PlayGames::Open(const std::string& name, bool createIfMissing, OpenDone done) {
    if (!IsAuthenticated()) {
        if (done) done(SavedGameRequestStatus::Failure, nullptr, "the game services are not signed in");
        return;
    }
    client_.Call("/GameServices/Snapshots/Open", {{"Name", name}, {"Create", createIfMissing}},
                 [done](const AccountResult& r) {
                     if (!done) return;
                     if (!r.ok) {
                         done(SavedGameRequestStatus::Failure, nullptr, r.ErrorReport());
                         return;
                     }
                     SavedGame game{ReadMetadata(r.data), {}};
                     try {
                         game.Content = engine::crypto::Base64Decode(r.data.value("Content", std::string()));
                     } catch (const std::exception& e) {
                         done(SavedGameRequestStatus::Failure, nullptr,
                              std::string("the saved game's content is not Base64: ") + e.what());
                         return;
                     }
                     done(SavedGameRequestStatus::Success, &game, "");
                 });
}

void PlayGames::CommitAndClose(const SavedGame& opened, const std::vector<std::uint8_t>& content,
                               const SavedGameMetadataChange& change, CommitDone done) {
    json body{{"Name", opened.Metadata.Title},
              {"Version", opened.Metadata.Version},
              {"Content", Base64(content)},
              {"Description", change.Description},
              {"ProgressValue", change.ProgressValue},
              {"PlayedTimeMillis", change.PlayedTimeMillis}};
    if (!change.CoverImage.empty()) body["CoverImage"] = Base64(change.CoverImage);
    client_.Call("/GameServices/Snapshots/Commit", std::move(body), [done](const AccountResult& r) {
        if (done) done(r.ok, r.ok ? std::string() : r.ErrorReport());
    });
}

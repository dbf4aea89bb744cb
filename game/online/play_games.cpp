/*
 * Talks to the game service over one account client and turns its answers into callbacks.
 * Authenticate stores the session that listing and opening saved games require. The selection
 * screen is a platform dialog with its state kept here: its buttons, its rows, Choose and Cancel
 * all end in FinishSelection, which clears that state before it reports. Covers are fetched after
 * the dialog is up and matched to it by its id. Open hands out a saved game whose name and version
 * CommitAndClose sends back with the new content.
 */
#include "game/online/play_games.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/crypto/base64.h"
#include "engine/platform/platform.h"
#include "game/online/social_keychain.h"

using nlohmann::json;
using services::account::AccountResult;

namespace {

// Fields that the answer leaves out take the defaults given here.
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

// "2026-12-27T05:10:00Z" as "27 Dec 2026, 05:10"; anything else as it is.
std::string ShownTime(const std::string& iso) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    // All five numbers must be read; seconds and zone are ignored. The month is checked because it
    // indexes kMonths.
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d", &year, &month, &day, &hour, &minute) != 5 || month < 1 ||
        month > 12)
        return iso;
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%d %s %d, %02d:%02d", day, kMonths[month - 1], year, hour, minute);
    return text;
}

// Played time as h:mm:ss, or m:ss under an hour.
std::string ShownPlayedTime(std::int64_t millis) {
    // Negative times count as zero. For example 3725000 ms is 3725 s, shown as 1:02:05, and 125000
    // ms is shown as 2:05.
    const std::int64_t seconds = std::max<std::int64_t>(0, millis) / 1000;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

engine::DialogRow ShownRow(const SavedGameMetadata& m) {
    engine::DialogRow row;
    row.title = m.Title;
    row.detail = m.Description + "\nPlayed " + ShownPlayedTime(m.PlayedTimeMillis);
    row.note = ShownTime(m.LastModified);
    return row;
}

}  // namespace

PlayGames::PlayGames(std::string serviceUrl, SocialKeychain& keychain)
    : client_(std::move(serviceUrl)), keychain_(keychain) {}

// The flag is cleared before the dialog closes, so a handler that runs during or after the close
// finds it false and leaves this object alone.
PlayGames::~PlayGames() {
    *alive_ = false;
    // The stored pointer is used only while it is still the current platform's dialogs; a platform
    // that is gone or replaced gives another value.
    if (dialog_ && dialogs_ && PlatformDialogs() == dialogs_) dialogs_->Close(dialog_);
}

// Null when there is no engine or it has no platform, which callers take as having no screen to
// show.
engine::Dialogs* PlayGames::PlatformDialogs() {
    engine::Engine* e = engine::Engine::CurrentOrNull();
    engine::Platform* platform = e ? e->FindSubsystem<engine::Platform>() : nullptr;
    return platform ? &platform->dialogs() : nullptr;
}

void PlayGames::Authenticate(std::string displayName, AuthDone done) {
    client_.Call("/Provider/GameServices/SignIn", {{"Login", keychain_.Login("gameservices")}, {"Name", displayName}},
                 [this, done](const AccountResult& r) {
                     // A successful answer without a ticket is treated as a failure, since no
                     // later call could be made with it.
                     std::string ticket = r.ok ? r.data.value("SessionTicket", std::string()) : std::string();
                     if (ticket.empty()) {
                         if (done) done(false, r.ok ? "the answer carries no session" : r.ErrorReport());
                         return;
                     }
                     // The session and the player id are both in place before the callback runs,
                     // so it may list or open saved games at once.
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
    // A negative limit is sent as 0.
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
                     // The earlier screen's callback runs here, before the new state is stored;
                     // doing it later would clear the new screen instead.
                     if (selection_) FinishSelection(SelectUIStatus::UserClosedUI, -1);
                     engine::Dialogs* dialogs = PlatformDialogs();
                     if (!dialogs) {
                         if (done) done(SelectUIStatus::InternalError, nullptr, "no platform to show the saved games on");
                         return;
                     }
                     // Deleting is not offered whatever is asked: the service keeps every saved game.
                     engine::DialogDef def;
                     def.title = title;
                     def.message = "No saved games yet";
                     // The dialog can outlive this object, so its handlers test this flag before
                     // they touch it.
                     std::weak_ptr<bool> alive = alive_;
                     auto finish = [this, alive](SelectUIStatus status, int row) {
                         if (auto a = alive.lock(); a && *a) FinishSelection(status, row);
                     };
                     // Cancel must stay the first button, because Cancel() answers the dialog with
                     // button 0.
                     def.buttons.push_back({"Cancel", [finish] { finish(SelectUIStatus::UserClosedUI, -1); }});
                     if (showCreate)
                         def.buttons.push_back({"New", [finish] { finish(SelectUIStatus::NewSavedGameRequested, -1); }});
                     engine::DialogList list;
                     // Rows keep the order of Listed, so the row number a handler receives is also
                     // the index of the saved game.
                     for (const SavedGameMetadata& m : screen.Listed) list.rows.push_back(ShownRow(m));
                     list.onChoose = [finish](int row) { finish(SelectUIStatus::SavedGameSelected, row); };
                     selection_ = std::move(screen);
                     selectDone_ = done;
                     dialogs_ = dialogs;
                     dialog_ = dialogs->ShowList(std::move(def), std::move(list));
                     // Sent last, since each request remembers dialog_, which ShowList has just
                     // given.
                     FetchCovers();
                 });
}

void PlayGames::FetchCovers() {
    // Each answer compares this id with the dialog then open, so a cover for a closed screen never
    // lands on a newer one.
    const std::uint32_t dialog = dialog_;
    for (std::size_t i = 0; i < selection_->Listed.size(); ++i)
        client_.Call("/GameServices/Snapshots/Cover", {{"Name", selection_->Listed[i].Title}},
                     [this, dialog, i](const AccountResult& r) {
                         // A cover that is missing or late leaves its row without one.
                         if (!r.ok || dialog != dialog_ || !dialogs_) return;
                         std::vector<std::uint8_t> cover;
                         try {
                             cover = engine::crypto::Base64Decode(r.data.value("CoverImage", std::string()));
                         } catch (const std::exception&) {
                             // A cover that cannot be decoded is dropped without a word; the row
                             // stays usable.
                             return;
                         }
                         if (!cover.empty()) dialogs_->SetRowImage(dialog, static_cast<int>(i), std::move(cover));
                     });
}

// Ends the open screen once: a second call finds no selection and returns, so one screen gives at
// most one answer.
void PlayGames::FinishSelection(SelectUIStatus status, int row) {
    if (!selection_) return;
    // Copied out because the list it comes from is cleared below; row -1 stands for no choice.
    std::optional<SavedGameMetadata> chosen;
    if (row >= 0 && static_cast<std::size_t>(row) < selection_->Listed.size())
        chosen = selection_->Listed[static_cast<std::size_t>(row)];
    // The callback is moved out and all state cleared before it is called, so it may open another
    // screen itself.
    SelectDone done = std::move(selectDone_);
    selection_.reset();
    selectDone_ = nullptr;
    // Closed here when it did not close itself (a newer screen replaces it).
    if (dialog_ && dialogs_ && PlatformDialogs() == dialogs_) dialogs_->Close(dialog_);
    dialog_ = 0;
    dialogs_ = nullptr;
    // A chosen row outside the list is reported as a closed screen, so the selected status comes
    // with a saved game.
    if (status == SelectUIStatus::SavedGameSelected && !chosen) status = SelectUIStatus::UserClosedUI;
    // The pointer is to a local copy and is good only during the call.
    if (done) done(status, chosen ? &*chosen : nullptr, "");
}

bool PlayGames::Choose(std::size_t index) {
    if (!selection_ || index >= selection_->Listed.size()) return false;
    // The choice goes through the dialog where it takes it, and the row's handler then ends the
    // selection; otherwise it is ended directly.
    if (dialog_ && dialogs_ && dialogs_->Choose(dialog_, static_cast<int>(index))) return true;
    FinishSelection(SelectUIStatus::SavedGameSelected, static_cast<int>(index));
    return true;
}

void PlayGames::Cancel() {
    if (!selection_) return;
    // The same two ways as in Choose: the dialog's own button first, else the direct end.
    if (dialog_ && dialogs_ && dialogs_->Answer(dialog_, 0)) return;
    FinishSelection(SelectUIStatus::UserClosedUI, -1);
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
                     // The game lives on this callback's stack, so a receiver that needs it later
                     // must copy it.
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
    // The version from the opening goes back with the content, so the service can tell which state
    // this commit builds on.
    json body{{"Name", opened.Metadata.Title},
              {"Version", opened.Metadata.Version},
              {"Content", Base64(content)},
              {"Description", change.Description},
              {"ProgressValue", change.ProgressValue},
              {"PlayedTimeMillis", change.PlayedTimeMillis}};
    // The key is left out when there is no picture, rather than sent empty.
    if (!change.CoverImage.empty()) body["CoverImage"] = Base64(change.CoverImage);
    client_.Call("/GameServices/Snapshots/Commit", std::move(body), [done](const AccountResult& r) {
        if (done) done(r.ok, r.ok ? std::string() : r.ErrorReport());
    });
}

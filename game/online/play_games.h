#pragma once
// PlayGames: the platform game service, against the stand-in that the account
// server runs: sign-in with the login the device's game-services app keeps,
// and saved games (snapshots of bytes with a description, progress, played
// time and cover image). The service's own selection screen is a list dialog
// of the platform's: the window draws it and the player answers it there, a
// headless run from its script, a test with Choose or Cancel. Every callback
// runs on the main thread, in Poll or in the dialog's answer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/account/account_client.h"

class SocialKeychain;
namespace engine {
class Dialogs;
}

struct SavedGameMetadata {
    std::string Title;        // the saved game's name
    std::string Description;
    std::int64_t ProgressValue = 0;
    std::int64_t PlayedTimeMillis = 0;
    std::string LastModified;
    std::int64_t Version = 0;
};

struct SavedGame {
    SavedGameMetadata Metadata;
    std::vector<std::uint8_t> Content;
};

struct SavedGameMetadataChange {
    std::string Description;
    std::int64_t ProgressValue = 0;
    std::int64_t PlayedTimeMillis = 0;
    std::vector<std::uint8_t> CoverImage;  // PNG; empty: none
};

enum class SavedGameRequestStatus { Success, Failure, Conflict };
// NewSavedGameRequested: the player asked for a new saved game (offered only with showCreate).
enum class SelectUIStatus { SavedGameSelected, UserClosedUI, NewSavedGameRequested, InternalError };

// The selection screen while it is open.
struct SavedGameSelection {
    std::string Title;
    std::vector<SavedGameMetadata> Listed;  // most recently changed first
    bool ShowCreate = false;
    bool ShowDelete = false;
};

class PlayGames {
public:
    using AuthDone = std::function<void(bool success, const std::string& error)>;
    using SelectDone = std::function<void(SelectUIStatus, const SavedGameMetadata*, const std::string& error)>;
    using OpenDone = std::function<void(SavedGameRequestStatus, const SavedGame*, const std::string& error)>;
    using CommitDone = std::function<void(bool success, const std::string& error)>;

    PlayGames(std::string serviceUrl, SocialKeychain& keychain);
    ~PlayGames();  // an open selection screen closes unanswered
    PlayGames(const PlayGames&) = delete;
    PlayGames& operator=(const PlayGames&) = delete;

    void Authenticate(std::string displayName, AuthDone done);
    bool IsAuthenticated() const { return client_.HasSession(); }
    const std::string& PlayerId() const { return playerId_; }

    // Lists the player's saved games (at most `maxDisplayed`) and opens the
    // selection screen over them, their covers following as they arrive. A
    // screen still open from an earlier call closes first, as cancelled.
    void ShowSelectSavedGameUI(std::string title, int maxDisplayed, bool showCreate, bool showDelete, SelectDone done);
    const std::optional<SavedGameSelection>& selection() const { return selection_; }
    // The platform dialog the open screen is; 0 when none is open.
    std::uint32_t selectionDialog() const { return dialog_; }
    // Picks entry `index` of the open screen; false when none is open or the index is outside it.
    bool Choose(std::size_t index);
    void Cancel();

    // Opens the saved game of that name; with `createIfMissing` a missing one
    // opens empty. Conflicts resolve to the last version stored.
    void Open(const std::string& name, bool createIfMissing, OpenDone done);
    // Writes `content` with the change into the opened game and closes it.
    void CommitAndClose(const SavedGame& opened, const std::vector<std::uint8_t>& content,
                        const SavedGameMetadataChange& change, CommitDone done);

    void Poll() { client_.Poll(); }
    std::size_t pending() const { return client_.pending(); }

private:
    services::account::AccountClient client_;
    SocialKeychain& keychain_;
    std::string playerId_;
    void FinishSelection(SelectUIStatus status, int row);
    void FetchCovers();
    static engine::Dialogs* PlatformDialogs();

    std::optional<SavedGameSelection> selection_;
    SelectDone selectDone_;
    std::uint32_t dialog_ = 0;
    engine::Dialogs* dialogs_ = nullptr;  // whose dialog_ is
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // the dialog's handlers hold it weakly
};

#pragma once
// PlayGames: the platform game service, against the stand-in that the account
// server runs: sign-in with the login the device's game-services app keeps,
// and saved games (snapshots of bytes with a description, progress, played
// time and cover image). The service's own selection screen is state here, as
// the native dialogs are: the window or a test shows it and answers it with
// Choose or Cancel. Every callback runs in Poll, on the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/account/account_client.h"

class SocialKeychain;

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
enum class SelectUIStatus { SavedGameSelected, UserClosedUI, InternalError };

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

    void Authenticate(std::string displayName, AuthDone done);
    bool IsAuthenticated() const { return client_.HasSession(); }
    const std::string& PlayerId() const { return playerId_; }

    void ShowSelectSavedGameUI(std::string title, int maxDisplayed, bool showCreate, bool showDelete, SelectDone done);
    const std::optional<SavedGameSelection>& selection() const { return selection_; }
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
    std::optional<SavedGameSelection> selection_;
    SelectDone selectDone_;
};

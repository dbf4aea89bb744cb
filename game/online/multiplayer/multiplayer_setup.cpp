/*
 * Takes the player from a stored name to a track's scene. DoConnect checks the name, waits for the
 * account login where one is needed and lets ConfigureServer pick the server; the network then
 * answers through the On... callbacks, which open the track choice and keep the room list.
 * QuickJoin, HostJoin, ClientJoin and JoinListedRoom send a request and put up the menu's loading
 * screen, and OnJoinedRoom or a failure callback decides what follows. requestedRoom_ links a
 * request to its later failure, and roomtrackname, set by SetMultiplayerMap, is the track that
 * hosting and quick joins use.
 */
#include "game/online/multiplayer/multiplayer_setup.h"

#include <array>
#include <chrono>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/menus/scene_controller_simple_main_menu.h"
#include "game/online/multiplayer/room_list_entry.h"
#include "game/online/online_settings.h"
#include "game/online/playfab_facebook_auth.h"
#include "game/profile/my_game_data.h"
#include "services/rooms/room_server.h"

using services::rooms::Network;
using services::rooms::RoomInfo;
using services::rooms::RoomOptions;

// The strings are the names under which panels and handlers are looked up, so renaming a member
// here must keep its string in step with whatever refers to it. sceneControllerSimpleMainMenu is
// not registered because Awake finds it, and JoinListedRoom is not because it takes a room name
// from code.
ENGINE_REGISTER_COMPONENT(MultiplayerSetup) {
    using M = MultiplayerSetup;
    type.Field<&M::LoginPanel>("LoginPanel")
        .Field<&M::DefaultPanel>("DefaultPanel")
        .Field<&M::HostPanel>("HostPanel")
        .Field<&M::JoinPanel>("JoinPanel")
        .Field<&M::LoadingPanel>("LoadingPanel")
        .Field<&M::LevelPanel>("LevelPanel")
        .Field<&M::RoomPanel>("RoomPanel")
        .Field<&M::playerLimitText>("playerLimitText")
        .Field<&M::ConnectionStatus>("ConnectionStatus")
        .Field<&M::playerNameInput>("playerNameInput")
        .Field<&M::playerNameStatus>("playerNameStatus")
        .Field<&M::sliderPlayerLimit>("sliderPlayerLimit")
        .Field<&M::tglPrivate>("tglPrivate")
        .Field<&M::textRoomCode>("textRoomCode")
        .Field<&M::joinAsClientButton>("joinAsClientButton")
        .Field<&M::RoomListContent>("RoomListContent")
        .Field<&M::RoomListEntryTemplate>("RoomListEntryTemplate")
        .Method<&M::DoConnect>("DoConnect")
        .Method<&M::DoBack>("DoBack")
        .Method<&M::SetUserNameAndConnect>("SetUserNameAndConnect")
        .Method<&M::SetMultiplayerMap>("SetMultiplayerMap")
        .Method<&M::QuickJoin>("QuickJoin")
        .Method<&M::HostJoin>("HostJoin")
        .Method<&M::UpdatePlayerLimit>("UpdatePlayerLimit")
        .Method<&M::ClientJoin>("ClientJoin")
        .Method<&M::DoKeypad>("DoKeypad")
        .Method<&M::LeaveMultiplayer>("LeaveMultiplayer")
        .Method<&M::ShowRooms>("ShowRooms")
        .Method<&M::ShowHost>("ShowHost")
        .Method<&M::ShowJoin>("ShowJoin")
        .Method<&M::ShowLogin>("ShowLogin");
}

namespace {

// The key travels between players as the room's "track" property, so changing one stops a client
// with the old table from resolving the room. Two entries may share an item: owning
// "track|trackridgeworks" opens both ridgeworks tracks.
constexpr std::array<MultiplayerTrack, 7> kTracks = {{
    {"burnoutcity", "20 Event - Practice Arena", ""},
    {"suburbs", "53 Event - Southeast Freeroam", ""},
    {"heatfest", "42 Event - Heatfest Freeroam", "track|trackheatfest"},
    {"raceway", "50 Event - Racetrack Freeroam", "track|trackraceway"},
    {"dustfest", "54 Event - Dustfest Freeroam", "track|trackdustfestfreeroam"},
    {"ridgeworksburnout", "61 Event - Ridgeworks Burnout Freeroam", "track|trackridgeworks"},
    {"ridgeworks", "62 Event - Ridgeworks Freeroam", "track|trackridgeworks"},
}};

// Upper bound for the cleaned name, tested on entry and again when a stored name is used. The
// lower bound of 3 is written out at both places and must be changed in both.
constexpr std::size_t kMaxNameLength = 25;

// Explicit ASCII ranges keep the answer independent of the locale, and the bytes of a multi-byte
// UTF-8 character all fail the test.
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Drops unwanted bytes instead of refusing the name: "Max P!" becomes "MaxP". Cleaning a clean
// name changes nothing, which lets DoConnect use CleanName(name) == name as its validity test.
std::string CleanName(const std::string& typed) {
    std::string out;
    for (char c : typed)
        if (IsNameCharacter(c)) out += c;
    return out;
}

// An item counts as owned when one entry carries it as both Parent and ObjectName; a match on one
// of the two is not enough. Without a loaded profile nothing is owned, so just the tracks with an
// empty item stay playable.
bool Owns(const std::string& item) {
    const MyGameData* profile = MyGameData::control.Get();
    if (!profile) return false;
    for (std::size_t i = 0; i < profile->OwnedItems.size(); ++i) {
        const auto& entry = profile->OwnedItems.EntryAt(i);
        if (entry && entry->Parent == item && entry->ObjectName == item) return true;
    }
    return false;
}

// Shared by HostJoin and the fallback of a quick join, so both kinds of room carry the track in
// the same place. The lifetimes are in milliseconds: one minute for a player and three for an
// empty room.
RoomOptions LobbyRoomOptions(const std::string& track, int maxPlayers, bool visible) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.isVisible = visible;
    o.playerTtlMs = 60000;
    o.emptyRoomTtlMs = 180000;
    o.cleanupCacheOnLeave = false;
    o.properties = {{"track", track}};
    o.lobbyProperties = {"track"};
    return o;
}

// A missing property and one that is not a string both give "". No table key is empty, so
// OnJoinedRoom treats such a room as one whose track cannot be played.
std::string TrackOf(const services::rooms::Properties& properties) {
    auto it = properties.find("track");
    if (it == properties.end()) return "";
    const std::string* text = std::get_if<std::string>(&it->second);
    return text ? *text : "";
}

void Show(const engine::Ref<engine::GameObject>& panel, bool show) {
    if (engine::GameObject* go = panel.Get()) go->SetActive(show);
}

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed. An unknown key gives nullptr, which callers have to test.
const MultiplayerTrack* FindMultiplayerTrack(const std::string& key) {
    for (const MultiplayerTrack& t : kTracks)
        if (key == t.key) return &t;
    return nullptr;
}

// server_ is null when EnsureRunning was never called or never succeeded.
LocalRoomServer::~LocalRoomServer() {
    if (server_) server_->Stop();
}

// The server is built and started once; later calls just return its port. If the constructor
// throws, server_ stays null, so the next call tries again.
std::optional<int> LocalRoomServer::EnsureRunning() {
    if (!server_) {
        try {
            server_ = std::make_unique<services::rooms::RoomServer>(services::rooms::RoomServerConfig{});
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Local room server: cannot listen on loopback: ") + e.what());
            return std::nullopt;
        }
        server_->Start();
        engine::Log::Info("Local room server on 127.0.0.1:" + std::to_string(server_->port()));
    }
    return server_->port();
}

void MultiplayerSetup::Awake() {
    // Found here, not at Start: the menu calls DoConnect in the frame that first shows this panel.
    sceneControllerSimpleMainMenu = engine::FindObjectOfType<SceneControllerSimpleMainMenu>(true);
    Create();
}

// registered_ keeps this object from being added twice, which would risk handling one network
// event twice.
void MultiplayerSetup::OnEnable() {
    if (!registered_) Network::Current().AddCallbackTarget(this);
    registered_ = true;
}

void MultiplayerSetup::OnDisable() {
    if (registered_) {
        // FindSubsystem may return null, so disabling this component still works when no network
        // subsystem exists.
        if (Network* network = engine::Engine::Current().FindSubsystem<Network>()) network->RemoveCallbackTarget(this);
    }
    registered_ = false;
}

void MultiplayerSetup::Create() {
    HideAllPanels();
    roomListEntries.clear();
    cachedRoomList.clear();
}

// Leaves LoadingPanel on, so whoever calls this must switch it off once there is something to
// show. ShowOnly does so itself; after Create it is left to OnConnectedToMaster or to a later
// ShowOnly.
void MultiplayerSetup::HideAllPanels() {
    for (const auto* p : {&LoginPanel, &DefaultPanel, &HostPanel, &JoinPanel, &LevelPanel, &RoomPanel}) Show(*p, false);
    Show(LoadingPanel, true);
}

// LoadingPanel goes off last, which means that passing LoadingPanel itself would leave it hidden.
void MultiplayerSetup::ShowOnly(const engine::Ref<engine::GameObject>& panel) {
    HideAllPanels();
    Show(panel, true);
    Show(LoadingPanel, false);
}

// This is the main menu's own loading screen, separate from LoadingPanel. It covers the wait for a
// room, while LoadingPanel covers the wait for a connection.
void MultiplayerSetup::ShowLoadingScreen(bool show) {
    if (SceneControllerSimpleMainMenu* menu = sceneControllerSimpleMainMenu.Get()) menu->ShowLoadingScreen(show);
}

void MultiplayerSetup::SetMenuBack() {
    if (SceneControllerSimpleMainMenu* menu = sceneControllerSimpleMainMenu.Get()) menu->BackMenuAction = "Multiplayer2";
}

// Tested at the start of the four ways into a room: quick join, hosting, code and list. A missing
// profile counts as not locked.
bool MultiplayerSetup::Locked() const {
    const MyGameData* profile = MyGameData::control.Get();
    return profile && profile->MPLocked == 1;
}

void MultiplayerSetup::SetStatus(const std::string& line, bool good) {
    if (engine::Text* t = ConnectionStatus.Get()) {
        t->text = line;
        t->color = good ? engine::Color(0, 1, 0, 1) : engine::Color(1, 0.3f, 0.25f, 1);
    }
}

void MultiplayerSetup::ShowError(const std::string& title, const std::string& message) {
    engine::Platform::Current().dialogs().Show({title, message, {{"Ok", {}}}});
}

// Must run before ConnectUsingSettings, since it fills in the host, port and token. On false the
// reason is already in the status line and the caller has only to show the name entry.
bool MultiplayerSetup::ConfigureServer() {
    Network& network = Network::Current();
    const OnlineSettings settings = OnlineSettings::Current();
    if (!settings.roomServer.empty()) {
        std::string host;
        int port = 0;
        // A malformed setting stops here rather than falling back to the local server, so the
        // player is not put on a different server unnoticed.
        if (!OnlineSettings::SplitHostPort(settings.roomServer, host, port)) {
            engine::Log::Error("online.json: roomServer \"" + settings.roomServer + "\" is not host:port");
            SetStatus("Connection Status: the room server setting is not host:port", false);
            return false;
        }
        network.settings.host = host;
        network.settings.port = port;
        // A named server checks the session with the account service and takes the account from it.
        const PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
        network.settings.token = account ? account->SessionTicket() : std::string();
        return true;
    }
    std::optional<int> port = engine::Engine::Current().GetOrAddSubsystem<LocalRoomServer>().EnsureRunning();
    if (!port) {
        SetStatus("Connection Status: the local room server could not start", false);
        return false;
    }
    network.settings.host = "127.0.0.1";
    network.settings.port = *port;
    // The in-process server of local play takes the account ID as it is; the
    // session never leaves the process, since the ID is shown to the room.
    const PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
    network.settings.token = account && account->PlayFabConnected ? account->PlayfabID : std::string();
    return true;
}

// Can be called again at different stages: it goes straight to the lobby when already connected,
// returns while a connection is being made, and otherwise validates the name and connects. What
// cannot go on ends at the name entry.
void MultiplayerSetup::DoConnect() {
    playerName = engine::Prefs::Current().GetString("PlayerName", kNoName);
    Network& network = Network::Current();
    const bool startsWell = !playerName.empty() && IsNameCharacter(playerName.front());
    engine::Log::Info("MP: player name \"" + playerName + "\" " + (startsWell ? "starts" : "does not start") +
                      " with a letter, digit or underscore; client state " +
                      std::to_string(static_cast<int>(network.state())));
    using services::rooms::ClientState;
    // No connection event will come for a connection that already exists, so the handler is called
    // directly, after the possibly changed name is handed over.
    if (network.state() == ClientState::ConnectedToMaster || network.state() == ClientState::JoinedLobby) {
        network.nickName = playerName;
        OnConnectedToMaster();
        return;
    }
    // The room server takes only names made wholly of these characters, so a
    // stored name with others goes back to the name entry rather than failing there.
    const bool valid = playerName != kNoName && playerName.size() >= 3 && playerName.size() <= kMaxNameLength &&
                       CleanName(playerName) == playerName;
    if (valid && network.state() == ClientState::Disconnected) {
        PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
        const bool named = !OnlineSettings::Current().roomServer.empty();
        // waitingForLogin_ is still set when ConnectAfterLogin calls back into this method, so the
        // second pass skips this block. Without that test a login that timed out would start
        // another wait instead of going on to connect.
        if (account && !waitingForLogin_ && (account->playfabInit || (named && !account->PlayFabConnected))) {
            // The room server knows the player by the account's session: wait for a login first.
            SetStatus("Connection Status: Connecting", true);
            account->CheckPlayfabLogin();
            StartCoroutine(ConnectAfterLogin());
            return;
        }
        if (!ConfigureServer()) {
            ShowLogin();
            return;
        }
        network.sendRate = 10;
        network.nickName = playerName;
        network.gameVersion = engine::BuildVersion();
        // A false result falls through to the name entry below, unless the state has meanwhile
        // become Connecting.
        if (network.ConnectUsingSettings()) {
            SetStatus("Connection Status: Connecting", true);
            return;
        }
    }
    if (valid && network.state() == ClientState::Connecting) return;  // the answer is on its way
    ShowLogin();
}

// Resumes on whichever comes first: the account is gone, it is connected, playfabInit is no longer
// set, or ten seconds have passed. The steady clock keeps a change of the system time from
// stretching or cutting the wait.
engine::Routine MultiplayerSetup::ConnectAfterLogin() {
    waitingForLogin_ = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    co_await engine::WaitUntil([until] {
        const PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
        return !account || account->PlayFabConnected || !account->playfabInit || std::chrono::steady_clock::now() >= until;
    });
    // The order matters: waitingForLogin_ is cleared only after DoConnect has seen it set.
    DoConnect();
    waitingForLogin_ = false;
}

// The cleaned text is put back into the field first, so the player sees the name that will be
// used. The length is measured after cleaning: "a b!" becomes "ab" and is refused with 2
// characters.
void MultiplayerSetup::SetUserNameAndConnect() {
    engine::InputField* input = playerNameInput.Get();
    const std::string name = CleanName(input ? input->text() : "");
    if (input) input->SetTextWithoutNotify(name);
    auto status = [&](const std::string& line) {
        if (engine::Text* t = playerNameStatus.Get()) t->text = line;
    };
    if (name.size() < 3 || name.size() > kMaxNameLength) {
        status("Player Name must be betweet 3 and 25 Characters.");
        return;
    }
    status("");
    // No account service runs in this build to check the display name against
    // other players', so the cleaned name is kept as it stands.
    engine::Log::Warning("MP: display name \"" + name + "\" stored without an account service check");
    // Stored before DoConnect, which reads the name from this preference and not from the field.
    engine::Prefs::Current().SetString("PlayerName", name);
    Create();
    DoConnect();
}

// Begins from "burnoutcity" and replaces it on an exact match, so an unknown name selects that
// track. The list holds the other keys of kTracks, and a new track must be added to both.
void MultiplayerSetup::SetMultiplayerMap(std::string Map) {
    static constexpr std::array<const char*, 6> kChoosable = {"heatfest", "raceway", "dustfest",
                                                              "ridgeworksburnout", "ridgeworks", "suburbs"};
    roomtrackname = "burnoutcity";
    for (const char* key : kChoosable)
        if (Map == key) roomtrackname = key;
    Show(LevelPanel, false);
    Show(DefaultPanel, true);
    SetMenuBack();
}

void MultiplayerSetup::QuickJoin() {
    if (Locked()) return;
    engine::Prefs::Current().SetInt("RejoinAttempt", 0);
    // A quick join names no room, so an earlier name is cleared; otherwise OnJoinRoomFailed could
    // rejoin a room from a previous request.
    requestedRoom_.clear();
    // The filter limits the search to rooms on the chosen track. When none is found,
    // OnJoinRandomFailed creates one with the same track and the same limit of 8. The loading
    // screen goes up just for a request that was accepted, because no callback would take it down
    // otherwise.
    if (Network::Current().JoinRandomRoom({{"track", roomtrackname}}, 8)) ShowLoadingScreen(true);
}

void MultiplayerSetup::HostJoin() {
    if (Locked()) return;
    // Starting at 1000 keeps the code at four digits with no leading zero, the length at which
    // DoKeypad enables the join button.
    const std::string code = std::to_string(engine::Random::Current().Range(1000, 9999));
    engine::Prefs& prefs = engine::Prefs::Current();
    prefs.SetString("MPRoomName", code);
    prefs.SetInt("RejoinAttempt", 0);
    const engine::Slider* slider = sliderPlayerLimit.Get();
    // The cast drops the fraction, so 6.9 gives 6, the same number UpdatePlayerLimit shows.
    // Without a slider the limit is 8.
    const int limit = slider ? static_cast<int>(slider->value()) : 8;
    const engine::Toggle* hidden = tglPrivate.Get();
    requestedRoom_ = code;
    // The room is listed when the toggle exists and is off. With the toggle on, or missing, it is
    // hidden and has to be reached by its code.
    if (Network::Current().CreateRoom(code, LobbyRoomOptions(roomtrackname, limit, hidden && !hidden->isOn()))) {
        engine::Log::Info("MP: hosting room " + code);
        ShowLoadingScreen(true);
    }
}

void MultiplayerSetup::UpdatePlayerLimit(float value) {
    if (engine::Text* t = playerLimitText.Get()) t->text = "Player Limit (" + std::to_string(static_cast<int>(value)) + ")";
}

void MultiplayerSetup::ClientJoin() {
    if (Locked()) return;
    // Remembered before the request goes out, so that OnJoinRoomFailed knows which room to rejoin.
    requestedRoom_ = enteredRoomCode;
    if (Network::Current().JoinRoom(enteredRoomCode)) ShowLoadingScreen(true);
}

void MultiplayerSetup::JoinListedRoom(const std::string& name) {
    if (Locked()) return;
    Network& network = Network::Current();
    // The lobby is left before the join, and only if the client is in it, since the list can still
    // be on screen after the lobby was left.
    if (network.inLobby()) network.LeaveLobby();
    requestedRoom_ = name;
    if (network.JoinRoom(name)) ShowLoadingScreen(true);
}

// The join button is switched off first and back on only at exactly four characters. With "123"
// entered, "4" gives "1234" and enables it, a further "5" is ignored and it stays enabled, and
// "backspace" returns to "123" and disables it. Backspace on an empty code does nothing.
void MultiplayerSetup::DoKeypad(std::string val) {
    engine::Button* join = joinAsClientButton.Get();
    if (join) join->interactable = false;
    if (val == "backspace") {
        if (!enteredRoomCode.empty()) enteredRoomCode.pop_back();
    } else if (enteredRoomCode.size() <= 3) {
        enteredRoomCode += val;
    }
    if (engine::Text* t = textRoomCode.Get()) t->text = enteredRoomCode;
    if (join && enteredRoomCode.size() == 4) join->interactable = true;
}

// Passes true, unlike the false used where the room is left for good.
void MultiplayerSetup::LeaveMultiplayer() { Network::Current().LeaveRoom(true); }

void MultiplayerSetup::ShowRooms() {
    SetMenuBack();
    ShowOnly(RoomPanel);
}

void MultiplayerSetup::ShowHost() {
    SetMenuBack();
    ShowOnly(HostPanel);
}

void MultiplayerSetup::ShowJoin() {
    SetMenuBack();
    ShowOnly(JoinPanel);
}

// Fills in the last name read, even one that failed validation, so the player can correct it. The
// placeholder kNoName is kept out of the field.
void MultiplayerSetup::ShowLogin() {
    SetMenuBack();
    ShowOnly(LoginPanel);
    if (playerName != kNoName)
        if (engine::InputField* input = playerNameInput.Get()) input->SetTextWithoutNotify(playerName);
}

void MultiplayerSetup::DoBack() { ShowOnly(LevelPanel); }

// Runs as a network event and also directly from DoConnect on a live connection, so it must stay
// fit for repeated calls.
void MultiplayerSetup::OnConnectedToMaster() {
    Show(LevelPanel, true);
    const Network& network = Network::Current();
    SetStatus("Connection Status: Connected (" + network.settings.host + ")", true);
    Show(LoadingPanel, false);
    Network::Current().JoinLobby();
}

void MultiplayerSetup::OnDisconnected(const std::string& cause) {
    cachedRoomList.clear();
    // Run after the cache is emptied, this removes the rows on screen, whose rooms can no longer
    // be joined.
    RebuildRows();
    // A drop while joining would otherwise leave the player behind the loading screen;
    // the name entry's CONNECT is the way back in.
    ShowLoadingScreen(false);
    ShowLogin();
    SetStatus("Connection Status: Disconnected (" + cause + ")", false);
}

void MultiplayerSetup::OnJoinedLobby() {
    cachedRoomList.clear();
    engine::Log::Info("Joined Lobby");
}

void MultiplayerSetup::OnLeftLobby() { cachedRoomList.clear(); }

// Merges changes into the cache: a room the update does not mention keeps its entry. One that is
// closed, hidden or removed is erased, which is harmless if it was never cached.
void MultiplayerSetup::OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {
    for (const RoomInfo& room : rooms) {
        if (room.isOpen && room.isVisible && !room.removed)
            cachedRoomList[room.name] = room;
        else
            cachedRoomList.erase(room.name);
    }
    RebuildRows();
}

// Destroys the old rows and builds new ones instead of matching them up. The cache is a map, so
// rows come out in order of room name. If the container or the template is missing, the old rows
// still go and none are added.
void MultiplayerSetup::RebuildRows() {
    for (auto& [name, row] : roomListEntries)
        if (engine::GameObject* go = row.Get()) engine::Object::Destroy(go);
    roomListEntries.clear();
    engine::GameObject* content = RoomListContent.Get();
    const engine::GameObject* rowTemplate = RoomListEntryTemplate.Get();
    if (!content || !rowTemplate) return;
    for (const auto& [name, room] : cachedRoomList) {
        engine::GameObject* row = engine::Instantiate(rowTemplate, &content->transform());
        row->transform().SetLocalScale({1, 1, 1});
        // Activated explicitly, so the template itself can be kept inactive in the scene.
        row->SetActive(true);
        if (RoomListEntry* entry = row->GetComponent<RoomListEntry>())
            entry->Initialize(room.name, room.playerCount, room.maxPlayers, TrackOf(room.properties));
        roomListEntries[name] = row;
    }
}

// Not an error for the player: with no matching room, this client opens one. It is visible and
// carries the track, so the next quick join on that track can find it. The loading screen stays up
// from QuickJoin.
void MultiplayerSetup::OnJoinRandomFailed(std::int32_t code, const std::string& message) {
    engine::Log::Info("Random join failed (" + std::to_string(code) + ": " + message + ")");
    requestedRoom_.clear();
    Network::Current().CreateRoom("", LobbyRoomOptions(roomtrackname, 8, true));
}

void MultiplayerSetup::OnCreateRoomFailed(std::int32_t code, const std::string& message) {
    // Without this the player would wait behind the loading screen for a room that never comes.
    engine::Log::Warning("MP: creating a room failed (" + std::to_string(code) + ": " + message + ")");
    ShowLoadingScreen(false);
    ShowOnly(DefaultPanel);
    ShowError("Error", std::to_string(code) + ": " + message);
}

// When the server still holds this player as inactive in the room, a plain join is refused and a
// rejoin is sent instead, with the loading screen left up. Other codes, or an empty
// requestedRoom_, end in the error dialog.
void MultiplayerSetup::OnJoinRoomFailed(std::int32_t code, const std::string& message) {
    if (code == services::rooms::kJoinFailedFoundInactiveJoiner && !requestedRoom_.empty()) {
        engine::Prefs::Current().SetInt("RejoinAttempt", 1);
        Network::Current().RejoinRoom(requestedRoom_);
        return;
    }
    ShowLoadingScreen(false);
    ShowError("Error", std::to_string(code) + ": " + message);
}

// Ownership is checked here, after joining, because a join by code does not reveal the track
// beforehand. The host passes the same check. A missing room or an unknown track takes the same
// way out as a track not owned.
void MultiplayerSetup::OnJoinedRoom() {
    ShowLoadingScreen(true);
    Network& network = Network::Current();
    const services::rooms::NetworkRoom* room = network.currentRoom();
    const std::string track = room ? TrackOf(room->options.properties) : "";
    const MultiplayerTrack* entry = FindMultiplayerTrack(track);
    if (entry && (entry->item[0] == '\0' || Owns(entry->item))) {
        SceneToLoad = entry->scene;
        // A joiner of a room whose scene is running loads it on joining; the master starts it.
        if (network.isMasterClient() && room->scene.empty()) network.LoadLevel(SceneToLoad);
        return;
    }
    engine::Log::Info("MP: Track Not Owned");
    network.LeaveRoom(false);
    ShowLoadingScreen(false);
    Show(JoinPanel, false);
    ShowError("Cannot Join", "This session is using a Track you don't own");
}

void MultiplayerSetup::OnRoomSceneLoadFailed(const std::string& scene, const std::string& error) {
    // The menu is still up: leave the room for good rather than wait behind the loading screen.
    engine::Log::Warning("MP: the track's scene \"" + scene + "\" did not load: " + error);
    Network& network = Network::Current();
    // The client may already be out of the room by the time the load fails, hence the test.
    if (network.inRoom()) network.LeaveRoom(false);
    ShowLoadingScreen(false);
    ShowOnly(DefaultPanel);
    ShowError("Error", "The track \"" + scene + "\" could not be loaded.");
}

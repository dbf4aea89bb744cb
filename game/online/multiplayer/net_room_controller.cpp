/*
 * Ties an arena scene to the multiplayer room: it lists players, passes chat, shows scores, and
 * asks for cars to be made or removed. A NetObjects layer is bound first, and its network then
 * calls the On... methods as the room changes. Those callbacks mostly set updateplayerlist, which
 * Update turns into a rebuild, or start a delayed clean-up. Chat leaves as a remote call on the
 * player's own view and is shown by UpdateChat, where names and messages go through CleanChatText
 * before display. Methods that need the room look it up again on each call, since it can be gone
 * between frames.
 */
#include "game/online/multiplayer/net_room_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/game_status_practice.h"
#include "game/online/multiplayer/compass.h"
#include "game/online/multiplayer/net_car_sync.h"
#include "game/online/multiplayer/net_objects.h"
#include "game/online/multiplayer/player_details_panel.h"
#include "game/online/multiplayer/player_label.h"
#include "game/online/multiplayer/player_list_button.h"
#include "game/online/multiplayer/score_screen.h"
#include "game/profile/my_game_data.h"

using namespace services::rooms;

namespace {

// The position is the index SendChatMessage receives from a button. Adding or removing a phrase
// also means changing the literal bounds there, because 6 and 7 already mean the typed message and
// clearing the field.
constexpr const char* kQuickChat[] = {"Nice Ride!", "Follow Me", "Send It", "Do a Skid", "OK", "No"};

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// A reference that was not set in the scene, or whose object is gone, is skipped, so callers need
// no check of their own.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* go = object.Get()) go->SetActive(shown);
}

void Toggle(const engine::Ref<engine::GameObject>& object) {
    if (engine::GameObject* go = object.Get()) go->SetActive(!go->activeSelf());
}

}  // namespace

// OnDestroy clears objects_, so this unregisters only when OnDestroy has not run. Without it the
// network would keep a pointer to a dead callback target.
NetRoomController::~NetRoomController() {
    if (objects_) objects_->network().RemoveCallbackTarget(this);
}

// A layer bound before Awake is kept, which lets a caller supply its own NetObjects in place of
// the current one.
void NetRoomController::Awake() {
    if (!objects_) Bind(NetObjects::Current());
}

// The layer is borrowed, not owned: it has to outlive this binding, because OnDestroy and the
// destructor still reach the network through it.
void NetRoomController::Bind(NetObjects& objects) {
    // Leaving the previous network first means that binding again, even to the same layer, does
    // not leave this controller registered twice or with a network it no longer follows.
    if (objects_) objects_->network().RemoveCallbackTarget(this);
    objects_ = &objects;
    objects_->network().AddCallbackTarget(this);
    // Every car the room makes is mirrored; the templates are shared with offline play.
    objects_->onCreated = [](engine::GameObject& go) {
        // The hook runs for each object the layer creates, so anything that is not a vehicle
        // leaves here untouched. It captures nothing and therefore stays valid after this
        // controller is gone.
        if (!go.GetComponent<VehicleController>()) return;
        if (!go.GetComponent<NetCarSync>()) go.AddComponent<NetCarSync>();
        // Copies sit where their owners drive: a kinematic copy would shove a
        // local car it overlaps, so the room's cars do not touch each other.
        std::vector<engine::Transform*> open{&go.transform()};
        // Walks the whole hierarchy with an explicit stack, since a layer belongs to a single
        // object and the colliders may sit on children. The layer set here has effect only
        // together with LetCarsPassThrough, which switches off collisions within it.
        while (!open.empty()) {
            engine::Transform* t = open.back();
            open.pop_back();
            t->gameObject().layer = kVehicleLayer;
            for (int i = 0; i < t->childCount(); ++i) open.push_back(t->GetChild(i));
        }
    };
}

void NetRoomController::OnDestroy() {
    if (objects_) objects_->network().RemoveCallbackTarget(this);
    objects_ = nullptr;
}

Network* NetRoomController::network() const { return objects_ ? &objects_->network() : nullptr; }

// Being connected is not enough: without a bound layer or a joined room this is false, and the
// scene behaves as offline play.
bool NetRoomController::CheckOnline() const {
    const Network* n = network();
    return n && n->inRoom();
}

void NetRoomController::Start() {
    gameStatusPractice = engine::FindObjectOfType<GameStatusPractice>(true);
    const bool online = CheckOnline();
    if (engine::Text* t = MPRoomText.Get()) t->gameObject().SetActive(online);
    SetShown(MPPlayerListButton, online);
    SetShown(MPChatButton, online);
    // Offline there is nobody to chat with.
    for (auto& b : chatButtons)
        if (engine::Button* button = b.Get()) button->gameObject().SetActive(online);
    if (!online) {
        SetShown(MPPlayerListPanel, false);
        return;
    }
    // The scene can start with the room already joined, in which case the join callback came
    // before this controller was listening. The collision rule is therefore set here as well as in
    // OnJoinedRoom.
    LetCarsPassThrough();
    // Both settings start afresh in each online scene, chat on and name labels off, whatever the
    // player toggled in the last one.
    engine::Prefs::Current().SetInt("ChatVisible", 1);
    engine::Prefs::Current().SetInt("PlayerLabelsVisible", 0);
    scoreScreens.clear();
    for (ScoreScreen* board : engine::FindObjectsOfType<ScoreScreen>(true)) scoreScreens.push_back(board);
    IsOnline = true;
}

void NetRoomController::Update() {
    Network* n = network();
    if (!n || !n->inRoom()) return;
    // The dereference relies on the inRoom check just above.
    const NetworkRoom& room = *n->currentRoom();
    // Only four-character names are shown: "ABCD" gives "ROOM: ABCD", while a name of another
    // length leaves the text empty.
    if (engine::Text* t = MPRoomText.Get()) t->text = room.name.size() == 4 ? "ROOM: " + room.name : std::string();
    // Callbacks only raise the flag, so several joins and leaves within one frame cost a single
    // rebuild.
    if (updateplayerlist) {
        RebuildPlayerList();
        updateplayerlist = false;
    }
}

void NetRoomController::RebuildPlayerList() {
    engine::Text* list = MPPlayerList.Get();
    if (list)
        for (PlayerListButton* row : list->gameObject().GetComponentsInChildren<PlayerListButton>(true))
            engine::Object::Destroy(&row->gameObject());
    // Built again from the players present now, so the ignored names of people who have left do
    // not linger. IgnoredPlayers is a separate list and is not touched here.
    IgnoredPlayersFromCloudIDs.clear();
    const Network* n = network();
    const NetworkRoom* room = n ? n->currentRoom() : nullptr;
    std::string text;
    if (room) {
        MyGameData* profile = MyGameData::control.Get();
        for (const auto& [actor, p] : room->players) {
            const std::string name = CleanChatText(p.nickName);
            text += actor == room->masterClientId ? "<color=green>" + name + "</color>\n" : name + "\n";
            RefreshScoreScreens();
            // Custom properties can be absent or hold another type, so each is looked up and
            // type-checked. The fallbacks are an empty id and 0 HP; an HP stored as an integer, or
            // one that is NaN or infinite, also reads as 0.
            std::string cloudId;
            float hp = 0;
            if (auto it = p.customProperties.find("PlayFabID"); it != p.customProperties.end())
                if (const auto* s = std::get_if<std::string>(&it->second)) cloudId = *s;
            if (auto it = p.customProperties.find("PlayerHP"); it != p.customProperties.end())
                if (const auto* f = std::get_if<float>(&it->second); f && std::isfinite(*f)) hp = *f;
            if (const engine::GameObject* row = playerListButton.Get(); row && list) {
                engine::GameObject* copy = engine::Instantiate(row, &list->transform());
                copy->transform().SetLocalScale({1, 1, 1});
                copy->SetActive(true);
                if (auto* button = copy->GetComponent<PlayerListButton>()) button->UpdatePlayerName(name, cloudId, hp);
            }
            // The raw nickname is stored, not the cleaned one, because UpdateChat compares it with
            // the sender name as it arrives, before cleaning. An id of five characters or fewer is
            // never matched.
            if (profile && cloudId.size() > 5 && Contains(profile->IgnoredCloudIDs, cloudId))
                IgnoredPlayersFromCloudIDs.push_back(p.nickName);
        }
    }
    if (list) list->text = text;
}

void NetRoomController::RefreshScoreScreens() {
    for (auto& board : scoreScreens)
        if (ScoreScreen* s = board.Get()) s->RefreshScores();
}

void NetRoomController::ShowPlayerDetails(const std::string& nickname, const std::string& playfabid, float playerhp) {
    if (PlayerDetailsPanel* panel = MPPlayerDetailsPanel.Get()) panel->ShowPlayerDetails(nickname, playfabid, playerhp);
}

void NetRoomController::ClosePlayerDetails() {
    if (PlayerDetailsPanel* panel = MPPlayerDetailsPanel.Get()) panel->ClosePlayerDetails();
}

void NetRoomController::TogglePlayerNames() {
    engine::Prefs& prefs = engine::Prefs::Current();
    // The default of 0 makes the first toggle show the labels. The label objects are switched
    // directly as well, since writing the setting alone would not change those already in the
    // scene.
    const bool show = prefs.GetInt("PlayerLabelsVisible", 0) != 1;
    prefs.SetInt("PlayerLabelsVisible", show ? 1 : 0);
    for (PlayerLabel* label : engine::FindObjectsOfType<PlayerLabel>(true)) label->visible = show;
}

void NetRoomController::ToggleChatVisibility() {
    engine::Prefs& prefs = engine::Prefs::Current();
    // The default of 1 matches the one in UpdateChat, so both agree while the setting has never
    // been written. MPChatVisibility is shown exactly when chat is off.
    const bool show = prefs.GetInt("ChatVisible", 1) != 1;
    prefs.SetInt("ChatVisible", show ? 1 : 0);
    if (engine::Text* t = MPChatText.Get()) t->gameObject().SetActive(show);
    SetShown(MPChatVisibility, !show);
    if (engine::InputField* input = MPChatInput.Get()) input->interactable = show;
}

void NetRoomController::ShowChatPanel() { Toggle(MPChatPanel); }

// ScoreZone is the name of the custom property that holds the score. Players without it, or with a
// value that is not a float, get no line, and outside a room the result is empty.
std::string NetRoomController::GetScoresDisplay(const std::string& ScoreZone) const {
    const Network* n = network();
    const NetworkRoom* room = n ? n->currentRoom() : nullptr;
    if (!room) return {};
    std::string out;
    for (const auto& [actor, p] : room->players) {
        auto it = p.customProperties.find(ScoreZone);
        if (it == p.customProperties.end()) continue;
        const float* score = std::get_if<float>(&it->second);
        if (!score) continue;
        out += CleanChatText(p.nickName).substr(0, 20) + ": " + engine::FormatNumber(*score, "#") + "\n";
    }
    return out;
}

std::string NetRoomController::CleanChatText(const std::string& text) {
    // The chat text renders rich-text markup: a peer's "<size=500>" must show as
    // typed, not take over the screen. Brackets are swapped for look-alikes
    // rather than dropped so that the line still reads as sent.
    std::string out;
    // Counts characters, not bytes: "a<b" counts as 3 although it takes 5 bytes in out, because
    // the look-alike bracket is three bytes long. Skipped control codes do not count.
    std::size_t shown = 0;
    for (unsigned char c : text) {
        if (shown == kMaxChatText) break;
        if (c < 0x20 || c == 0x7f) continue;  // no line breaks or control codes from a peer
        if (c == '<') out += "\xe2\x80\xb9";
        else if (c == '>') out += "\xe2\x80\xba";
        else out.push_back(static_cast<char>(c));
        // UTF-8 continuation bytes have the form 10xxxxxx and add nothing to the count, so a
        // two-byte letter counts once, at its lead byte.
        if ((c & 0xc0) != 0x80) ++shown;
    }
    // A cut inside a multi-byte character would leave a broken tail.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) {
        std::size_t start = out.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(out[start]) & 0xc0) == 0x80) --start;
        const unsigned char lead = static_cast<unsigned char>(out[start]);
        // The lead byte gives the length of its sequence. For text ending in a swapped '<' the
        // lead is 0xe2, so need is 3, and as three bytes are there the loop stops without removing
        // anything.
        const std::size_t need = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        if (out.size() - start >= need) break;
        out.resize(start);
    }
    return out;
}

void NetRoomController::UpdateChat(const std::string& user, const std::string& message) {
    // Stopping the pending hide and starting a new one below restarts the ten seconds with each
    // message, so an earlier timer cannot hide a newer line. This happens for ignored senders too.
    StopCoroutine(chatHide_);
    if (!Contains(IgnoredPlayers, user) && !Contains(IgnoredPlayersFromCloudIDs, user)) {
        if (engine::Text* t = MPChatText.Get()) {
            // With chat switched off the line is still added to the text, just not shown, so it is
            // there when chat is turned on again.
            if (engine::Prefs::Current().GetInt("ChatVisible", 1) == 1) t->gameObject().SetActive(true);
            std::string lines = CleanChatText(user) + ": " + CleanChatText(message) + "\n" + t->text;
            // The newest lines stay; the text must not grow for the life of the room.
            std::size_t cut = 0;
            // Moves cut past one newline per round. With a limit of 3, "d\nc\nb\na\n" gives 2, 4
            // and 6, and resizing to 6 drops the oldest line, "a". With fewer lines find returns
            // npos, and nothing is cut.
            for (std::size_t i = 0; i < kMaxChatLines && cut != std::string::npos; ++i) {
                cut = lines.find('\n', cut);
                if (cut != std::string::npos) ++cut;
            }
            if (cut != std::string::npos && cut < lines.size()) lines.resize(cut);
            t->text = lines;
        }
    }
    chatHide_ = StartCoroutine(HideChatLater());
}

engine::Routine NetRoomController::HideChatLater() {
    co_await engine::WaitForSeconds(10);  // scaled, as the rest of the arena's display
    if (engine::Text* t = MPChatText.Get()) t->gameObject().SetActive(false);
}

// Indexes 0 to 5 send a fixed phrase, 6 sends what was typed, and 7 only clears the input field. A
// locked profile or an index out of range sends nothing, yet the buttons still pause as after a
// normal message.
void NetRoomController::SendChatMessage(int index) {
    MyGameData* profile = MyGameData::control.Get();
    const bool locked = profile && profile->MPLocked == 1;
    if (!locked && index >= 0 && index <= 7) {
        std::string text;
        if (index < 6) {
            text = kQuickChat[index];
        } else if (engine::InputField* input = MPChatInput.Get()) {
            if (index == 6) text = CleanChatText(input->text());
            input->SetTextWithoutNotify("");
        }
        NetView* view = primaryNetView.Get();
        if (!text.empty()) {
            if (!view) {
                // Before the player's own car is in the room there is nothing to speak through.
                engine::Log::Warning("NetRoomController: no car of this player in the room yet; chat not sent");
            } else {
                const NetworkRoom* room = network() ? network()->currentRoom() : nullptr;
                // The empty iterator only fills the other branch of the conditional; it is never
                // compared, because the next line tests room first. An owner missing from the
                // player list gives an empty nickname.
                auto owner = room ? room->players.find(view->ownerActor) : decltype(room->players.end()){};
                std::string nick = room && owner != room->players.end() ? owner->second.nickName : std::string();
                view->RPC("ChatMessage", Target::All, {nick, text});
            }
        }
    }
    for (auto& b : chatButtons)
        if (engine::Button* button = b.Get()) button->interactable = false;
    StartCoroutine(UnlockChatButtons());
}

engine::Routine NetRoomController::UnlockChatButtons() {
    co_await engine::WaitForSeconds(0.9f);
    for (auto& b : chatButtons)
        if (engine::Button* button = b.Get()) button->interactable = true;
}

void NetRoomController::ShowPlayerList() {
    updateplayerlist = true;
    Toggle(MPPlayerListPanel);
}

// Returns null in every case, so a caller cannot use the result to tell success from failure.
// Without a usable first spawn point the car is requested at the origin with no rotation.
engine::GameObject* NetRoomController::CreateMultiplayerCar(const std::string& carName) {
    if (!objects_ || !CheckOnline()) return nullptr;
    engine::Transform* spawn = spawnPoints.empty() ? nullptr : spawnPoints.front().Get();
    const engine::Vec3 at = spawn ? spawn->position() : engine::Vec3{};
    const engine::Quat turn = spawn ? spawn->rotation() : engine::Quat::identity;
    // The room makes the car for every player, this device included; the copy
    // arrives with the room's answer and hands itself to the arena when it starts.
    objects_->Instantiate("Cars/" + carName, at, turn);
    return nullptr;
}

void NetRoomController::DestroyPlayerCar() {
    if (NetView* v = primaryNetView.Get(); v && objects_) objects_->Destroy(*v);
}

// Views come in id order, so this is the lowest id owned here. Scene views are not searched, and 0
// means none, since view ids in use start at 1.
int NetRoomController::FirstOwnedViewID() const {
    if (!objects_) return 0;
    for (NetView* v : objects_->Views())
        if (v->IsMine()) return v->viewID;
    return 0;
}

void NetRoomController::RejoinScene(const std::string& scene) {
    Network* n = network();
    if (!n || !n->inRoom()) return;
    if (n->isMasterClient()) n->LoadLevel(scene);
}

// In a room this only begins the way out: OnLeftRoom follows and closes the connection. Outside a
// room no such callback is due, so the scene is loaded at once.
void NetRoomController::Disconnect(const std::string& scene) {
    sceneToLoadOnQuit = scene;
    Network* n = network();
    if (n && n->inRoom()) {
        n->LeaveRoom(false);
        return;
    }
    engine::SceneManager::LoadSceneAsync(sceneToLoadOnQuit);
}

void NetRoomController::OnLeftRoom() {
    if (Network* n = network()) n->Disconnect();
}

void NetRoomController::OnCreatedRoom() {
    if (MyGameData* profile = MyGameData::control.Get())
        if (Network* n = network()) n->SetLocalPlayerProperties({{"RoomCreator", profile->PlayFabID}});
}

void NetRoomController::OnDisconnected(const std::string& cause) {
    engine::Log::Info("NetRoomController: disconnected: " + cause);
    Network* n = network();
    // The kind of disconnect is known only from the wording of the cause, so this match depends on
    // the network layer keeping "timed out" in its message.
    const bool timedOut = cause.find("timed out") != std::string::npos;
    if (timedOut && !reconnecting_ && n) {
        // One attempt only: a second time-out goes to the menu.
        reconnecting_ = true;
        if (n->ReconnectAndRejoin()) {
            engine::Log::Info("Reconnected");
            return;
        }
        engine::Log::Info("Reconnect Failed");
    }
    engine::SceneManager::LoadSceneAsync("MainMenuSimple");
}

void NetRoomController::OnJoinedRoom() {
    updateplayerlist = true;
    LetCarsPassThrough();
}

void NetRoomController::LetCarsPassThrough() { engine::Physics::IgnoreLayerCollision(kVehicleLayer, kVehicleLayer); }

void NetRoomController::OnPlayerEnteredRoom(const NetworkPlayer& player) {
    engine::Log::Info("MP: " + CleanChatText(player.nickName) + " entered the room");
    updateplayerlist = true;
    StartCoroutine(AfterMembershipChange());
}

void NetRoomController::OnPlayerLeftRoom(const NetworkPlayer& player) {
    engine::Log::Info("MP: " + CleanChatText(player.nickName) + " left the room" +
                      (player.isInactive ? ", may rejoin" : ""));
    updateplayerlist = true;
    StartCoroutine(AfterMembershipChange());
}

// Scores are read from these properties, so the boards are refreshed at once. The player list is
// not marked for rebuilding, and its rows keep the HP they were built with until the next rebuild.
void NetRoomController::OnPlayerPropertiesUpdate(const NetworkPlayer&, const Properties&) {
    engine::Log::Info("Player Properties Updated");
    RefreshScoreScreens();
}

// The list is marked once by the callback and again here, after five seconds. Room and master
// client may have changed during the wait, which is why DestroyOrphans checks both afresh instead
// of relying on the state at the start.
engine::Routine NetRoomController::AfterMembershipChange() {
    co_await engine::WaitForSeconds(5);
    updateplayerlist = true;
    if (Compass* compass = engine::FindObjectOfType<Compass>()) compass->UpdateTrackingObjects();
    DestroyOrphans();
    RefreshScoreScreens();
}

// Only the master client acts, so the devices do not all send the same request. A player who is
// back in the list when the wait ends keeps their objects.
void NetRoomController::DestroyOrphans() {
    Network* n = network();
    if (!n || !n->isMasterClient() || !objects_) return;
    const NetworkRoom& room = *n->currentRoom();
    // Goes by the creator, not the owner, so a view handed to someone else still goes when its
    // maker has left. Views returns its own vector, so the layer's map can change while this loop
    // runs.
    for (NetView* v : objects_->Views())
        if (!room.players.count(v->creatorActor)) objects_->Destroy(*v);
}

ENGINE_REGISTER_COMPONENT(NetRoomController) {
    using C = NetRoomController;
    // The strings are the names by which these members are found through reflection. When a member
    // is renamed in code, its string has to stay as it is for existing references by name to go on
    // working.
    type.Field<&C::spawnPoints>("spawnPoints")
        .Field<&C::sceneToLoadOnQuit>("sceneToLoadOnQuit")
        .Field<&C::chatButtons>("chatButtons")
        .Field<&C::playerListButton>("playerListButton")
        .Field<&C::MPRoomText>("MPRoomText")
        .Field<&C::MPPlayerListButton>("MPPlayerListButton")
        .Field<&C::MPPlayerListPanel>("MPPlayerListPanel")
        .Field<&C::MPPlayerList>("MPPlayerList")
        .Field<&C::MPChatButton>("MPChatButton")
        .Field<&C::MPChatPanel>("MPChatPanel")
        .Field<&C::MPChatText>("MPChatText")
        .Field<&C::MPChatVisibility>("MPChatVisibility")
        .Field<&C::MPChatInput>("MPChatInput")
        .Field<&C::MPPlayerDetailsPanel>("MPPlayerDetailsPanel")
        .Method<&C::SendChatMessage>("SendChatMessage")
        .Method<&C::ShowPlayerList>("ShowPlayerList")
        .Method<&C::ShowChatPanel>("ShowChatPanel")
        .Method<&C::ToggleChatVisibility>("ToggleChatVisibility")
        .Method<&C::TogglePlayerNames>("TogglePlayerNames")
        .Method<&C::ClosePlayerDetails>("ClosePlayerDetails")
        .Method<&C::Disconnect>("Disconnect");
}

/*
 * Works the online lobby through its buttons and methods against a room server on loopback, and
 * checks both what the player sees and what the global Network reports. A second Network, held by
 * OtherPlayer, acts as the remote host or guest; Until pumps it along with the game's frames. The
 * usual order is to connect the lobby, add the other player, let it create its room, and only then
 * have the lobby search or join. The parsing of the server setting and the scene reload in a room
 * are tested as well.
 */
#include "game/online/multiplayer/multiplayer_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_driver.h"
#include "game/online/multiplayer/multiplayer_reload.h"
#include "game/online/multiplayer/room_list_entry.h"
#include "game/online/online_settings.h"
#include "services/rooms/network.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

using services::rooms::Network;
using services::rooms::RoomOptions;

constexpr const char* kPanel = "Canvas/MultiplayerSetupPanel";

// Another player on the lobby's loopback server: a bare Network of its own,
// pumped by the fixture's frames.
struct OtherPlayer final : services::rooms::NetworkCallbacks {
    Network network;
    // Neither flag is ever cleared, so a player that has joined once cannot be waited on for a
    // second room; the tests add a new one instead.
    bool connected = false, joined = false;
    std::set<std::string> listed;
    void OnConnectedToMaster() override { connected = true; }
    // Updates are applied on top of the names already known: a removed or hidden room is taken
    // out, any other put in. Since this is a set, a room reported twice does no harm.
    void OnRoomListUpdate(const std::vector<services::rooms::RoomInfo>& rooms) override {
        for (const auto& r : rooms) {
            if (r.removed || !r.isVisible)
                listed.erase(r.name);
            else
                listed.insert(r.name);
        }
    }
    void OnJoinedRoom() override { joined = true; }
};

// The track is stored as a property and also named for the lobby, which is where rooms are listed
// and matched. A player's place lasts one minute and an empty room three, far longer than a wait
// in these tests, so a room outlives a host that is dropped.
RoomOptions Room(const std::string& track, int maxPlayers, bool visible = true) {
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

class LobbyFixture : public ::testing::Test {
protected:
    MenuFixture menu;

    // Null while the panel cannot be found. Tests dereference the result directly, so the online
    // panel must have been opened first.
    MultiplayerSetup* lobby() const {
        engine::GameObject* go = engine::UiDriver::Find(kPanel);
        return go ? go->GetComponent<MultiplayerSetup>() : nullptr;
    }
    // Panel("LoginPanel") gives "Canvas/MultiplayerSetupPanel/LoginPanel".
    std::string Panel(const std::string& name) const { return std::string(kPanel) + "/" + name; }

    // Runs frames until `done` or about five seconds of polling.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 2500; ++i) {
            menu.Frames(1);
            // The engine's frames do not drive this second connection, so without this call its
            // callbacks would not arrive. The condition is tested after the frame, so at least one
            // frame runs even when it already holds.
            if (other) other->network.BeginFrame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Opens the online panel with a stored name and waits for the track panel.
    void ConnectAs(const std::string& name) {
        // The name is stored before the button is pressed, because opening the panel with a valid
        // stored name connects at once instead of asking for one.
        engine::Prefs::Current().SetString("PlayerName", name);
        menu.Press("Canvas/ScreenSpaceUI/btnMultiplayer");
        ASSERT_TRUE(Until([&] { return Network::Current().inLobby(); })) << "the lobby never connected";
    }
    // Connects a further player to the same local server as the lobby, under the game's own build
    // version. A player added earlier is destroyed when this one takes its place, unless the test
    // has moved it elsewhere.
    void AddOther(const std::string& name) {
        other = std::make_unique<OtherPlayer>();
        auto port = engine::Engine::Current().GetOrAddSubsystem<LocalRoomServer>().EnsureRunning();
        ASSERT_TRUE(port);
        other->network.settings.port = *port;
        other->network.gameVersion = engine::BuildVersion();
        other->network.nickName = name;
        // Both players live in one process, so this one must not load scenes when its room changes
        // them.
        other->network.automaticallySyncScene = false;
        // Registered before connecting, so the callback that sets `connected` is not missed.
        other->network.AddCallbackTarget(other.get());
        ASSERT_TRUE(other->network.ConnectUsingSettings());
        ASSERT_TRUE(Until([&] { return other->connected; }));
    }
    // An empty name leaves the choice to the server; the test then reads it from the room. It
    // needs a player fresh from AddOther, since `joined` stays set after the first room.
    void OtherHosts(const std::string& name, const RoomOptions& options) {
        ASSERT_TRUE(other->network.CreateRoom(name, options));
        ASSERT_TRUE(Until([&] { return other->joined; })) << "the other player's room " << name;
    }
    std::vector<std::string> Dialogs() const {
        std::vector<std::string> out;
        // Title and message are joined with a bar, as in "Error|text", so one comparison covers
        // both.
        for (const auto& d : engine::Platform::Current().dialogs().open()) out.push_back(d.def.title + "|" + d.def.message);
        return out;
    }
    void TypeName(const std::string& typed) {
        engine::InputField* field = engine::UiDriver::Find(Panel("LoginPanel/NameInput"))->GetComponent<engine::InputField>();
        field->SetText(typed);
        menu.Press(Panel("LoginPanel/btnConnect"));
    }

    // Declared after the menu and so destroyed before it, which ends the second connection while
    // the engine and its local server still exist.
    std::unique_ptr<OtherPlayer> other;
};

TEST_F(LobbyFixture, WithoutANameTheLoginPanelOpensAndTheBackStepIsTheLobbys) {
    menu.Press("Canvas/ScreenSpaceUI/btnMultiplayer");
    EXPECT_TRUE(menu.Shown(Panel("LoginPanel")));
    EXPECT_FALSE(menu.Shown(Panel("LoadingPanel")));
    // This value hands the back step to the lobby itself; once the track panel is showing, it is
    // "Multiplayer" instead.
    EXPECT_EQ(menu.menu()->BackMenuAction, "Multiplayer2");
    EXPECT_FALSE(Network::Current().isConnected());
}

TEST_F(LobbyFixture, NameEntryCleansRefusesAndConnects) {
    menu.Press("Canvas/ScreenSpaceUI/btnMultiplayer");
    // A name is cleaned first and measured afterwards: "<b>!!</b>" keeps only its two letters and
    // is too short, while "a b!c" becomes "abc", just long enough. The alphabet has 26 letters,
    // one over the limit.
    struct Case { const char* typed; const char* cleaned; bool accepted; } cases[] = {
        {"ab", "ab", false},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz", false},
        {"<b>!!</b>", "bb", false},
        {"a b!c", "abc", true},
    };
    // The accepted name has to come last, because it is stored and starts the connection, which
    // the refused cases check has not happened.
    for (const Case& c : cases) {
        TypeName(c.typed);
        EXPECT_EQ(engine::UiDriver::Find(Panel("LoginPanel/NameInput"))->GetComponent<engine::InputField>()->text(), c.cleaned)
            << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(menu.TextAt(Panel("LoginPanel/NameStatus")), "Player Name must be betweet 3 and 25 Characters.")
                << c.typed;
            // The default "none" tells a name that was never stored from one stored as empty.
            EXPECT_EQ(engine::Prefs::Current().GetString("PlayerName", "none"), "none") << c.typed;
            EXPECT_FALSE(Network::Current().isConnected()) << c.typed;
        }
    }
    EXPECT_EQ(engine::Prefs::Current().GetString("PlayerName", ""), "abc");
    ASSERT_TRUE(Until([&] { return Network::Current().inLobby(); }));
    EXPECT_EQ(Network::Current().nickName, "abc");
    EXPECT_TRUE(menu.Shown(Panel("LevelPanel")));
    EXPECT_FALSE(menu.Shown(Panel("LoadingPanel")));
    EXPECT_EQ(menu.TextAt(Panel("ConnectionStatus")), "Connection Status: Connected (127.0.0.1)");
}

TEST_F(LobbyFixture, AStoredNameWithForbiddenCharactersGoesBackToTheNameEntry) {
    // The space is not allowed. A stored name is not cleaned on the way in: it is shown as it is
    // for the player to correct, and nothing connects.
    engine::Prefs::Current().SetString("PlayerName", "Ace Driver");
    menu.Press("Canvas/ScreenSpaceUI/btnMultiplayer");
    EXPECT_TRUE(menu.Shown(Panel("LoginPanel")));
    EXPECT_EQ(engine::UiDriver::Find(Panel("LoginPanel/NameInput"))->GetComponent<engine::InputField>()->text(), "Ace Driver");
    EXPECT_FALSE(Network::Current().isConnected());
}

TEST_F(LobbyFixture, TrackChoiceAndTheBackStep) {
    ConnectAs("Racer_1");
    // "moon" is not a known map, so the track is "burnoutcity".
    struct Case { const char* map; const char* track; } cases[] = {
        {"raceway", "raceway"}, {"suburbs", "suburbs"}, {"burnoutcity", "burnoutcity"}, {"moon", "burnoutcity"}};
    for (const Case& c : cases) {
        lobby()->SetMultiplayerMap(c.map);
        EXPECT_EQ(lobby()->roomtrackname, c.track) << c.map;
        EXPECT_TRUE(menu.Shown(Panel("DefaultPanel"))) << c.map;
        EXPECT_FALSE(menu.Shown(Panel("LevelPanel"))) << c.map;
    }
    menu.Press(Panel("DefaultPanel/btnHost"));
    EXPECT_TRUE(menu.Shown(Panel("HostPanel")));
    // The back step goes to the track choice, not to the panel from which the host panel was
    // opened.
    menu.Escape();
    EXPECT_TRUE(menu.Shown(Panel("LevelPanel")));
    EXPECT_FALSE(menu.Shown(Panel("HostPanel")));
    EXPECT_EQ(menu.menu()->BackMenuAction, "Multiplayer");
}

TEST_F(LobbyFixture, TheKeypadTakesFourDigits) {
    ConnectAs("Racer_1");
    lobby()->ShowJoin();
    // The cases share one code and build on each other: a backspace on nothing, "123", then
    // "1234", a fifth digit that is ignored, and a backspace back to "123". Joining is possible
    // only with all four digits.
    struct Case { std::vector<std::string> keys; const char* code; bool joinable; } cases[] = {
        {{"backspace"}, "", false},
        {{"1", "2", "3"}, "123", false},
        {{"4"}, "1234", true},
        {{"5"}, "1234", true},
        {{"backspace"}, "123", false},
    };
    auto* join = engine::UiDriver::Find(Panel("JoinPanel/btnJoinRoom"))->GetComponent<engine::Button>();
    for (const Case& c : cases) {
        for (const std::string& k : c.keys) lobby()->DoKeypad(k);
        EXPECT_EQ(lobby()->enteredRoomCode, c.code) << c.code;
        EXPECT_EQ(menu.TextAt(Panel("JoinPanel/CodeBox/textRoomCode")), c.code);
        EXPECT_EQ(join->interactable, c.joinable) << c.code;
    }
}

TEST_F(LobbyFixture, RoomRowsShowOpenVisibleRoomsWithTheirCodes) {
    ConnectAs("Racer_1");
    AddOther("Host_2");
    OtherHosts("5678", Room("raceway", 6));
    other = nullptr;  // leaves the room to its time to live: still listed, empty
    AddOther("Host_3");
    // A hidden room, which must not get a row; with three rooms on the server, two rows are
    // expected.
    OtherHosts("1234", Room("heatfest", 8, false));
    other = nullptr;
    AddOther("Host_4");
    // Hosted without a code, so its row shows the track alone, with no brackets.
    OtherHosts("", Room("suburbs", 8));
    lobby()->ShowRooms();
    ASSERT_TRUE(Until([&] { return lobby()->roomListEntries.size() == 2; }));
    std::vector<std::string> rows;
    for (auto& [name, row] : lobby()->roomListEntries) {
        RoomListEntry* entry = row.Get()->GetComponent<RoomListEntry>();
        rows.push_back(entry->RoomNameText.Get()->text + " " + entry->RoomPlayersText.Get()->text);
    }
    // Sorted because one room's name is chosen by the server, so the order of the entries is not
    // known beforehand.
    std::sort(rows.begin(), rows.end());
    // The first room reads "0 / 6" because its host has gone, though the room itself is still
    // kept.
    EXPECT_EQ(rows, (std::vector<std::string>{"raceway (5678) 0 / 6", "suburbs 1 / 8"}));
}

TEST_F(LobbyFixture, QuickJoinMeetsOnlyEightPlayerRoomsOfTheTrack) {
    ConnectAs("Racer_1");
    AddOther("Host_2");
    // The track matches but the size does not, so the quick join has to pass this room by.
    OtherHosts("4444", Room("burnoutcity", 4));
    lobby()->SetMultiplayerMap("burnoutcity");
    menu.Press(Panel("DefaultPanel/btnQuickJoin"));
    ASSERT_TRUE(Until([&] { return Network::Current().inRoom(); }));
    const auto* room = Network::Current().currentRoom();
    EXPECT_NE(room->name, "4444");
    EXPECT_EQ(room->options.maxPlayers, 8);
    // With no room to meet in, the lobby opened one of its own with eight places and is therefore
    // its master.
    EXPECT_TRUE(Network::Current().isMasterClient());
    EXPECT_EQ(lobby()->SceneToLoad, "20 Event - Practice Arena");
    EXPECT_EQ(engine::Prefs::Current().GetInt("RejoinAttempt", -1), 0);
}

TEST_F(LobbyFixture, QuickJoinFindsAnEightPlayerRoomOfTheChosenTrack) {
    // The track must be owned, or the lobby would leave the room again as soon as it had joined.
    menu.profile->SetInventoryCount("track|trackraceway", "track|trackraceway", 1);
    ConnectAs("Racer_1");
    AddOther("Host_2");
    OtherHosts("", Room("burnoutcity", 8));
    const std::string wrongTrack = other->network.currentRoom()->name;
    // Moved out rather than replaced, so the first host stays alive and its room remains a
    // possible wrong match while AddOther fills the slot again.
    auto first = std::move(other);
    AddOther("Host_3");
    OtherHosts("", Room("raceway", 8));
    const std::string meeting = other->network.currentRoom()->name;
    lobby()->SetMultiplayerMap("raceway");
    lobby()->QuickJoin();
    ASSERT_TRUE(Until([&] { return Network::Current().inRoom(); }));
    EXPECT_EQ(Network::Current().currentRoom()->name, meeting) << "not " << wrongTrack;
    EXPECT_FALSE(Network::Current().isMasterClient());
}

TEST_F(LobbyFixture, ATrackNotOwnedLeavesTheRoomForGood) {
    ConnectAs("Racer_1");
    AddOther("Host_2");
    // The profile has not been given this track, so the join itself works and the refusal comes
    // afterwards, from inside the room.
    OtherHosts("4321", Room("raceway", 8));
    lobby()->ShowJoin();
    for (const char* k : {"4", "3", "2", "1"}) lobby()->DoKeypad(k);
    menu.Press(Panel("JoinPanel/btnJoinRoom"));
    ASSERT_TRUE(Until([&] { return !Dialogs().empty(); }));
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"Cannot Join|This session is using a Track you don't own"}));
    ASSERT_TRUE(Until([&] { return !Network::Current().inRoom(); }));
    // A leave for good takes the player off the host's list; an inactive one would stay on it.
    EXPECT_TRUE(Until([&] { return other->network.currentRoom()->players.size() == 1; }))
        << "the player must not stay an inactive member";
    EXPECT_FALSE(menu.Shown("Canvas/LoadingPanel"));
}

TEST_F(LobbyFixture, AnOwnedTrackKeepsTheRoom) {
    menu.profile->SetInventoryCount("track|trackraceway", "track|trackraceway", 1);
    ConnectAs("Racer_1");
    AddOther("Host_2");
    OtherHosts("4321", Room("raceway", 8));
    lobby()->JoinListedRoom("4321");
    ASSERT_TRUE(Until([&] { return Network::Current().inRoom(); }));
    // The ownership check follows the join, so a few more frames are run to see that the player is
    // not sent out again.
    menu.Frames(5);
    EXPECT_TRUE(Network::Current().inRoom());
    EXPECT_EQ(lobby()->SceneToLoad, "50 Event - Racetrack Freeroam");
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(LobbyFixture, AHostedCodeInUseReturnsToTheLobbyWithAMessage) {
    ConnectAs("Racer_1");
    // Seeding the generator lets the test learn the code in advance: the first draw after seed 7
    // is the one the lobby will make, and the other player takes that code first.
    engine::Random::Current().InitState(7);
    const std::string code = std::to_string(engine::Random::Current().Range(1000, 9999));
    AddOther("Host_2");
    OtherHosts(code, Room("burnoutcity", 8));
    // The same seed again, so the lobby draws the code already in use. Another draw between here
    // and the press would give a different one; the check of "MPRoomName" confirms that it
    // matches.
    engine::Random::Current().InitState(7);
    lobby()->SetMultiplayerMap("burnoutcity");
    lobby()->ShowHost();
    menu.Press(Panel("HostPanel/btnHostRoom"));
    EXPECT_EQ(engine::Prefs::Current().GetString("MPRoomName", ""), code);
    ASSERT_TRUE(Until([&] { return !Dialogs().empty(); }));
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_TRUE(Dialogs()[0].starts_with("Error|32766: ")) << Dialogs()[0];
    EXPECT_FALSE(menu.Shown("Canvas/LoadingPanel"));
    // The player is back where hosting and joining are offered, with the chosen track's panel
    // still usable.
    EXPECT_TRUE(menu.Shown(Panel("DefaultPanel")));
}

TEST_F(LobbyFixture, APrivateHostedRoomIsUnlistedButJoinableByCode) {
    ConnectAs("Racer_1");
    lobby()->SetMultiplayerMap("suburbs");
    lobby()->ShowHost();
    engine::UiDriver::Find(Panel("HostPanel/sliderPlayerLimit"))->GetComponent<engine::Slider>()->SetValue(5);
    EXPECT_EQ(menu.TextAt(Panel("HostPanel/PlayerLimit")), "Player Limit (5)");
    engine::UiDriver::Find(Panel("HostPanel/tglPrivate"))->GetComponent<engine::Toggle>()->SetIsOn(true);
    menu.Press(Panel("HostPanel/btnHostRoom"));
    ASSERT_TRUE(Until([&] { return Network::Current().inRoom(); }));
    // A copy, so the values can still be compared while further frames run.
    const services::rooms::NetworkRoom room = *Network::Current().currentRoom();
    EXPECT_EQ(room.name, engine::Prefs::Current().GetString("MPRoomName", ""));
    EXPECT_EQ(room.options.maxPlayers, 5);
    EXPECT_FALSE(room.options.isVisible);
    EXPECT_EQ(lobby()->SceneToLoad, "53 Event - Southeast Freeroam");

    AddOther("Guest_2");
    // Joins the lobby only to receive the room list, and leaves it again before joining the room
    // by name.
    ASSERT_TRUE(other->network.JoinLobby());
    ASSERT_TRUE(Until([&] { return other->network.inLobby(); }));
    menu.Frames(10);
    EXPECT_EQ(other->listed.count(room.name), 0u) << "a private room is never listed";
    ASSERT_TRUE(other->network.LeaveLobby());
    ASSERT_TRUE(other->network.JoinRoom(room.name));
    ASSERT_TRUE(Until([&] { return other->joined; }));
}

TEST_F(LobbyFixture, ARejoinGoesBackToTheRoomJoinedNotTheCodeTyped) {
    ConnectAs("Racer_1");
    AddOther("Host_2");
    OtherHosts("1111", Room("burnoutcity", 8));
    lobby()->ShowJoin();
    // No room has this code, so the join fails, but 2222 has now been typed. A rejoin that used
    // the typed code would go there instead of to 1111.
    for (const char* k : {"2", "2", "2", "2"}) lobby()->DoKeypad(k);
    lobby()->ClientJoin();
    ASSERT_TRUE(Until([&] { return !Dialogs().empty(); }));
    EXPECT_TRUE(Dialogs()[0].starts_with("Error|32758: ")) << Dialogs()[0];

    lobby()->JoinListedRoom("1111");
    ASSERT_TRUE(Until([&] { return Network::Current().inRoom(); }));
    lobby()->LeaveMultiplayer();
    ASSERT_TRUE(Until([&] { return !Network::Current().inRoom(); }));
    // The same room a second time: the RejoinAttempt of 1 checked below shows that this counted as
    // a rejoin and not as a first join.
    lobby()->JoinListedRoom("1111");
    ASSERT_TRUE(Until([&] { return Network::Current().inRoom(); }));
    EXPECT_EQ(Network::Current().currentRoom()->name, "1111");
    EXPECT_EQ(engine::Prefs::Current().GetInt("RejoinAttempt", 0), 1);
}

TEST_F(LobbyFixture, ATrackSceneThatDoesNotLoadReturnsToTheLobby) {
    const std::string scene = FindMultiplayerTrack("dustfest")->scene;
    // The test needs a track whose scene is missing, so it is skipped where the content includes
    // it.
    if (engine::SceneManager::Exists(scene)) GTEST_SKIP() << scene << " is in the content: it loads";
    // Ownership is granted so that the failed load, and not the refusal of a track not owned, is
    // what ends the join.
    menu.profile->SetInventoryCount("track|trackdustfestfreeroam", "track|trackdustfestfreeroam", 1);
    ConnectAs("Racer_1");
    lobby()->SetMultiplayerMap("dustfest");
    lobby()->QuickJoin();
    ASSERT_TRUE(Until([&] { return !Dialogs().empty(); }));
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"Error|The track \"" + scene + "\" could not be loaded."}));
    ASSERT_TRUE(Until([&] { return !Network::Current().inRoom(); }));
    EXPECT_FALSE(menu.Shown("Canvas/LoadingPanel"));
    EXPECT_TRUE(menu.Shown(Panel("DefaultPanel")));
    EXPECT_EQ(menu.ActiveScene(), "MainMenuSimple");
}

TEST_F(LobbyFixture, ADropWhileJoiningReturnsToTheNameEntry) {
    ConnectAs("Racer_1");
    AddOther("Host_2");
    OtherHosts("3333", Room("burnoutcity", 4));
    lobby()->SetMultiplayerMap("burnoutcity");
    lobby()->ShowRooms();
    // A row must exist before the drop, or the checks that rows and cached rooms are cleared would
    // prove nothing.
    ASSERT_TRUE(Until([&] { return lobby()->roomListEntries.size() == 1; }));
    menu.menu()->ShowLoadingScreen(true);
    // The callback is called directly instead of cutting the connection, which makes the moment
    // and the reason text certain.
    lobby()->OnDisconnected("timed out");
    // Lets the destroyed rows leave the hierarchy before the children are counted.
    menu.Frames(2);
    EXPECT_FALSE(menu.Shown("Canvas/LoadingPanel"));
    EXPECT_TRUE(menu.Shown(Panel("LoginPanel")));
    EXPECT_TRUE(lobby()->cachedRoomList.empty());
    EXPECT_TRUE(lobby()->roomListEntries.empty());
    EXPECT_EQ(engine::UiDriver::Find(Panel("RoomPanel/RoomListContent"))->transform().childCount(), 0) << "the rows are gone";
    EXPECT_EQ(menu.TextAt(Panel("ConnectionStatus")), "Connection Status: Disconnected (timed out)");
}

TEST_F(LobbyFixture, MPLockedStopsEveryJoin) {
    ConnectAs("Racer_1");
    // Locked after connecting, so it is the join calls that are stopped and not the way into the
    // lobby.
    menu.profile->MPLocked = 1;
    lobby()->QuickJoin();
    lobby()->HostJoin();
    lobby()->JoinListedRoom("1111");
    for (const char* k : {"1", "1", "1", "1"}) lobby()->DoKeypad(k);
    lobby()->ClientJoin();
    // The refusals are silent, so there is nothing to wait for; thirty frames give a join that
    // slipped through time to happen.
    menu.Frames(30);
    EXPECT_FALSE(Network::Current().inRoom());
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_FALSE(menu.Shown("Canvas/LoadingPanel"));
}

TEST(OnlineSettingsRoomServer, HostAndPortAreSplitOrRefused) {
    // The port must be a whole number from 1 to 65535, so both ends are tried along with 0 and
    // 65536. The last entry has too many digits for an int and must be refused, not wrapped round.
    struct Case { const char* text; bool ok; const char* host; int port; } cases[] = {
        {"127.0.0.1:5055", true, "127.0.0.1", 5055}, {"rooms.example.net:1", true, "rooms.example.net", 1},
        {"rooms:65535", true, "rooms", 65535},        {"rooms:65536", false, "", 0},
        {"rooms:0", false, "", 0},                    {"rooms", false, "", 0},
        {":5055", false, "", 0},                      {"rooms:", false, "", 0},
        {"rooms:50x5", false, "", 0},                 {"rooms:-5", false, "", 0},
        {"rooms:99999999999", false, "", 0},
    };
    for (const Case& c : cases) {
        // A host other than either expected result: a refused text must leave it as it was.
        std::string host = "unchanged";
        int port = -1;
        EXPECT_EQ(OnlineSettings::SplitHostPort(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_EQ(host, "unchanged") << c.text;
        }
    }
}

void WriteOnlineSettings(const std::string& json) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the function returns. It must be written before the lobby is opened.
    std::ofstream(engine::Platform::Current().dataFolder() / "online.json") << json;
}

TEST_F(LobbyFixture, TheRoomServerNamedInTheSettingsIsTheOneReached) {
    // A server apart from the local one the lobby would otherwise start; its port goes into the
    // settings file.
    services::rooms::RoomServer named{services::rooms::RoomServerConfig{}};
    named.Start();
    WriteOnlineSettings("{\"roomServer\": \"127.0.0.1:" + std::to_string(named.port()) + "\"}");
    ConnectAs("Racer_1");
    EXPECT_EQ(Network::Current().settings.port, named.port());
    // AddOther would itself create the local server, so this test does without a second player.
    EXPECT_EQ(engine::Engine::Current().FindSubsystem<LocalRoomServer>(), nullptr) << "no local server when one is named";
    named.Stop();
}

TEST_F(LobbyFixture, AMalformedRoomServerSettingIsReportedAndNothingConnects) {
    // The port is missing, which is one of the forms SplitHostPort refuses.
    WriteOnlineSettings("{\"roomServer\": \"127.0.0.1\"}");
    engine::Prefs::Current().SetString("PlayerName", "Racer_1");
    menu.Press("Canvas/ScreenSpaceUI/btnMultiplayer");
    menu.Frames(10);
    // The stored name is valid, so only the setting can have kept the game from connecting.
    EXPECT_FALSE(Network::Current().isConnected());
    EXPECT_EQ(menu.TextAt(Panel("ConnectionStatus")), "Connection Status: the room server setting is not host:port");
    EXPECT_TRUE(menu.Shown(Panel("LoginPanel")));
}

TEST_F(LobbyFixture, MultiplayerReloadLoadsTheStoredSceneForTheRoom) {
    Network& network = Network::Current();
    // The lobby panel is not used here, so the test does by itself what the panel would: start the
    // server, then set port, version and name before connecting.
    network.settings.port = *engine::Engine::Current().GetOrAddSubsystem<LocalRoomServer>().EnsureRunning();
    network.gameVersion = engine::BuildVersion();
    network.nickName = "Master_1";
    network.automaticallySyncScene = false;  // the room's scene is checked, not loaded
    ASSERT_TRUE(network.ConnectUsingSettings());
    ASSERT_TRUE(Until([&] { return network.isConnected(); }));
    ASSERT_TRUE(network.CreateRoom("7777", Room("burnoutcity", 8)));
    ASSERT_TRUE(Until([&] { return network.inRoom(); }));
    // The empty case runs first, while the room has no scene yet; after the second one the room
    // keeps "Some Arena".
    struct Case { const char* stored; const char* scene; } cases[] = {{"", ""}, {"Some Arena", "Some Arena"}};
    for (const Case& c : cases) {
        engine::Prefs::Current().SetString("ReloadMultiplayer", c.stored);
        engine::GameObject::Create("Reload")->AddComponent<MultiplayerReload>();
        if (std::string(c.stored).empty())
            menu.Frames(30);  // long enough for a load to have come back
        else
            Until([&] { return network.currentRoom()->scene == c.scene; });
        EXPECT_EQ(network.currentRoom()->scene, c.scene) << "stored \"" << c.stored << "\"";
    }
}

}  // namespace

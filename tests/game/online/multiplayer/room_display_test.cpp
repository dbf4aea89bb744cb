// The room's display pieces on their own: the compass's bearings and strip,
// the details panel's mute switch, a score board and the offline hider. The
// pieces that need a room are in net_room_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/online/multiplayer/compass.h"
#include "game/online/multiplayer/net_car_sync.h"
#include "game/online/multiplayer/net_objects.h"
#include "game/online/multiplayer/net_room_controller.h"
#include "game/online/multiplayer/player_details_panel.h"
#include "game/online/multiplayer/score_screen.h"
#include "game/online/multiplayer/toggle_multiplayer_object.h"
#include "tests/game/online/multiplayer/room_engine_settings.h"

namespace {

// Covers the room's display components without a connection: each test builds its objects in code,
// runs engine frames by hand and reads the resulting fields, transforms and texts. The fixture's
// network is never connected, and controllers made through Room() are bound to the fixture's
// NetObjects. References between components are mostly set before the first frame, because that
// frame builds the compass markers, links the panel to its controller and hides what is not for
// offline play. TearDown destroys the controllers while the NetObjects they were bound to still
// exist; members go in reverse order, so the engine outlives both objects and network.
struct Display : ::testing::Test {
    engine::Engine engine{RoomEngineSettings()};
    services::rooms::Network network;  // never connected: the arena played offline
    NetObjects objects{network};

    NetRoomController* Room() {
        auto* rc = engine::GameObject::Create("MultiplayerController")->AddComponent<NetRoomController>();
        rc->Bind(objects);
        return rc;
    }
    engine::GameObject* Car(engine::Vec3 at) {
        engine::GameObject* car = engine::GameObject::Create("Car");
        car->transform().SetPosition(at);
        car->AddComponent<NetCarSync>();
        return car;
    }
    void TearDown() override {
        for (NetRoomController* rc : engine::FindObjectsOfType<NetRoomController>(true))
            engine::Object::DestroyImmediate(&rc->gameObject());
    }
};

// Vectors are (east, north), so a positive angle is clockwise seen from above: heading (1, 0) with
// the car at (0, -2) gives +90. Two edges are fixed here: straight behind is +180, not -180, and a
// zero vector on either side gives 0.
TEST(CompassBearing, SignedDegreesFromTheHeadingRightIsPositive) {
    struct Case { engine::Vec2 forward, toCar; float angle; const char* what; } cases[] = {
        {{0, 1}, {0, 10}, 0, "straight ahead"},
        {{0, 1}, {5, 0}, 90, "to the right"},
        {{0, 1}, {-5, 0}, -90, "to the left"},
        {{0, 1}, {0, -3}, 180, "straight behind counts as right"},
        {{0, 1}, {1, 1}, 45, "ahead and to the right"},
        {{1, 0}, {0, -2}, 90, "heading east, the car south of the player"},
        {{0, 1}, {0, 0}, 0, "the player's own car"},
        {{0, 0}, {3, 4}, 0, "no heading"},
    };
    for (const Case& c : cases) EXPECT_NEAR(Compass::SignedAngle(c.forward, c.toCar), c.angle, 1e-3f) << c.what;
}

TEST_F(Display, TheCompassPlacesAMarkerPerCarAndShrinksThoseOfCarsGone) {
    engine::GameObject* canvas = engine::CreateUiObject("Canvas", nullptr);
    engine::GameObject* stripObject = engine::CreateUiObject("Strip", &canvas->transform());
    // The strip's width sets the scale: 720 units over 360 degrees makes the compassUnit of 2
    // checked below.
    engine::RectTransform::Of(&stripObject->transform())->SetSizeDelta({720, 48});
    auto* strip = stripObject->AddComponent<engine::RawImage>();
    engine::GameObject* me = Car({0, 0, 0});
    engine::GameObject* right = Car({10, 0, 0});
    engine::GameObject* behind = Car({0, 0, -10});
    auto* compass = engine::GameObject::Create("Compass")->AddComponent<Compass>();
    compass->compassImage = strip;
    compass->iconTemplate = engine::Resources::Load("Online/CompassMarker");
    // The first frame finds the three cars and makes a marker for each under the strip, so the
    // cars, the image and the template must all be in place before it.
    engine.RunFrame();
    ASSERT_FLOAT_EQ(compass->compassUnit, 2);
    ASSERT_EQ(compass->questMarkers.size(), 3u);
    EXPECT_EQ(stripObject->transform().childCount(), 3);

    // Without a player nothing moves.
    engine.RunFrame();
    // The full rectangle means the strip has not been scrolled; the markers likewise sit at the
    // centre.
    EXPECT_EQ(strip->uvRect(), engine::Rect(0, 0, 1, 1));
    for (const PlayerMarker& m : compass->questMarkers)
        EXPECT_EQ(engine::RectTransform::Of(&m.marker->transform())->anchoredPosition(), engine::Vec2(0, 0));

    compass->FollowPlayer(&me->transform());
    me->transform().SetRotation(engine::Quat::Euler(0, 90, 0));  // facing east: the right car is ahead
    engine.RunFrame();
    // The strip scrolls by the heading as a share of the full circle: 90 / 360 = 0.25.
    EXPECT_NEAR(strip->uvRect().x, 0.25f, 1e-4f);
    // Looks the marker up by its car, so the checks do not depend on the order of questMarkers. A
    // car without a marker gives -999, far from the expected positions, and fails the comparison.
    auto x = [&](engine::GameObject* car) {
        for (const PlayerMarker& m : compass->questMarkers)
            if (m.car.Get() == car->GetComponent<NetCarSync>())
                return engine::RectTransform::Of(&m.marker->transform())->anchoredPosition().x;
        return -999.0f;
    };
    // The player's own car is at zero distance, which counts as angle 0 and keeps its marker in
    // the centre.
    EXPECT_NEAR(x(me), 0, 1e-3f);
    EXPECT_NEAR(x(right), 0, 1e-2f);
    EXPECT_NEAR(x(behind), 2 * 90, 1e-2f) << "south of a player facing east lies to the right";

    // Two frames follow, so the compass updates at least once with the car gone even if the
    // removal takes effect only at the end of a frame.
    engine::Object::Destroy(behind);
    engine.RunFrame();
    engine.RunFrame();
    int shrunk = 0;
    // Each comparison adds 0 or 1, so the sum counts the markers scaled to zero.
    for (const PlayerMarker& m : compass->questMarkers) shrunk += m.marker->transform().localScale() == engine::Vec3{};
    EXPECT_EQ(shrunk, 1) << "the marker stays until the next rebuild";
    // The rebuild replaces the list at once, which is why its size is checked before the next
    // frame and the strip's children only after it.
    compass->UpdateTrackingObjects();
    EXPECT_EQ(compass->questMarkers.size(), 2u);
    engine.RunFrame();
    EXPECT_EQ(stripObject->transform().childCount(), 2) << "the old markers went with the rebuild";
}

TEST_F(Display, MutingAndUnmutingFromTheDetailsPanel) {
    NetRoomController* rc = Room();
    engine::GameObject* panelObject = engine::GameObject::Create("Details");
    auto* panel = panelObject->AddComponent<PlayerDetailsPanel>();
    auto text = [&](const char* name) {
        auto* t = engine::GameObject::Create(name)->AddComponent<engine::Text>();
        t->transform().SetParent(&panelObject->transform());
        return t;
    };
    panel->playernicknametext = text("Nickname");
    panel->playerplayfabidtext = text("ID");
    panel->playerhptext = text("HP");
    panel->muteicon = engine::GameObject::Create("Mute")->AddComponent<engine::Image>();
    rc->MPPlayerDetailsPanel = panel;
    engine.RunFrame();
    // The test never sets this link itself; the panel has to find the controller during the first
    // frame.
    ASSERT_EQ(panel->mpRoomController.Get(), rc);

    // The power is shown as a whole number rounded to nearest, so 412.6 reads "413".
    rc->ShowPlayerDetails("Bob_22", "B0B22CLOUD", 412.6f);
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_EQ(panel->playernicknametext->text, "Bob_22");
    EXPECT_EQ(panel->playerplayfabidtext->text, "B0B22CLOUD");
    EXPECT_EQ(panel->playerhptext->text, "413");
    EXPECT_FALSE(panel->playermuted);
    EXPECT_FALSE(panel->muteicon->gameObject().activeSelf());

    // Two full rounds, so that a second mute must work after an unmute and leave the list as the
    // first did.
    struct Step { bool muted; bool listed; } steps[] = {{true, true}, {false, false}, {true, true}, {false, false}};
    for (auto [muted, listed] : steps) {
        panel->MutePlayer();
        EXPECT_EQ(panel->playermuted, muted);
        EXPECT_EQ(panel->muteicon->gameObject().activeSelf(), muted);
        // Counting rather than searching also catches a name entered twice.
        EXPECT_EQ(std::count(rc->IgnoredPlayers.begin(), rc->IgnoredPlayers.end(), "Bob_22"), listed ? 1 : 0);
    }
    // The last step left the panel unmuted, so the muted state seen next can only come from
    // reading this list when the panel opens.
    rc->IgnoredPlayers = {"Bob_22"};
    rc->ShowPlayerDetails("Bob_22", "", 0);
    EXPECT_TRUE(panel->playermuted) << "reopened on a muted player";
    EXPECT_TRUE(panel->muteicon->gameObject().activeSelf());
    EXPECT_EQ(panel->playerhptext->text, "") << "no power prints as nothing";
    rc->ClosePlayerDetails();
    EXPECT_FALSE(panelObject->activeSelf());
}

TEST_F(Display, OfflineTheBoardsAndTheRoomsControlsAreHidden) {
    NetRoomController* rc = Room();
    auto* board = engine::GameObject::Create("Board")->AddComponent<ScoreScreen>();
    board->textHolder = board->gameObject().AddComponent<engine::TextMesh>();
    board->linkedZone = "DonutZone";
    board->gameObject().AddComponent<ToggleMultiplayerObject>();
    engine::GameObject* compassFrame = engine::GameObject::Create("CompassFrame");
    compassFrame->AddComponent<ToggleMultiplayerObject>();
    engine::GameObject* players = engine::GameObject::Create("btnPlayers");
    // Assigned before the frame because the controller hides its own button, while the board and
    // the compass frame are hidden by their ToggleMultiplayerObject.
    rc->MPPlayerListButton = players;
    engine.RunFrame();
    EXPECT_FALSE(rc->IsOnline);
    EXPECT_FALSE(board->gameObject().activeSelf());
    EXPECT_FALSE(compassFrame->activeSelf());
    EXPECT_FALSE(players->activeSelf());
    board->rc = rc;
    // Called directly on a board whose object is already inactive: the text is still written, and
    // with no scores for the zone only the heading line remains.
    board->RefreshScores();
    EXPECT_EQ(board->textHolder->text, "Score Board\n") << "a zone without scores";
}

}  // namespace

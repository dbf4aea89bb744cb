// Timed challenges: the result arithmetic, and a scripted run from the main
// menu's challenge list through the course to the paid result.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/challenge_ghost.h"
#include "game/events/challenge_manager.h"
#include "game/events/challenge_rules.h"
#include "game/events/challenge_status.h"
#include "game/events/challenges.h"
#include "game/events/checkpoint.h"
#include "game/events/ghost_player.h"
#include "game/events/ghost_recorder.h"
#include "game/events/rigid_cone.h"
#include "game/events/scene_controller_challenge.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

using namespace challenge_rules;

// The tests check the result arithmetic against small tables, then play whole challenges through
// the game's own objects. OpenChallenge walks the menu to the challenge scene, and the other
// helpers need the car that scene spawns, so it comes first. Time passes through the fixture's
// Seconds and Frames, while gates and cones are mostly struck by calling their trigger and
// collision handlers directly. Outcomes are read back from the UI texts, the preferences, the
// profile and, for ghosts, the file kept in the data folder.
TEST(ChallengeRules, TotalsPlacingsStarsAndPrizes) {
    // A cone costs 5 s, so 42.3 s with 2 cones makes 52.3 s. A negative cone count adds nothing
    // and takes nothing off: 12 s with -3 cones stays 12 s.
    struct Total { float run; int cones; float total; } totals[] = {
        {42.3f, 2, 52.3f}, {42.3f, 0, 42.3f}, {10, 1, 15}, {0, 5, 25}, {12, -3, 12}};
    for (const Total& c : totals)
        EXPECT_NEAR(TotalTime(c.run, c.cones), c.total, 1e-4f) << c.run << " s with " << c.cones << " cones";

    // The limits 16, 21 and 28 belong to the better place: 16 s is still first and 16.01 s is
    // second. Stars run opposite to the placing, from three for first down to none for fourth.
    struct Place { float time; int placing; int stars; } places[] = {
        {15.99f, 1, 3}, {16, 1, 3}, {16.01f, 2, 2}, {21, 2, 2}, {21.5f, 3, 1}, {28, 3, 1}, {28.01f, 4, 0}, {9999, 4, 0}};
    for (const Place& c : places) {
        EXPECT_EQ(Placing(c.time, 16, 21, 28), c.placing) << c.time << " s";
        EXPECT_EQ(StarsFor(Placing(c.time, 16, 21, 28)), c.stars) << c.time << " s";
    }

    // The stored count is the larger of the stars held and won, capped at three, so 7 held with 1
    // won comes back as 3.
    struct Stars { int held, won, stored; } stars[] = {{0, 1, 1}, {3, 1, 3}, {2, 3, 3}, {3, 0, 3}, {0, 0, 0}, {7, 1, 3}};
    for (const Stars& c : stars) EXPECT_EQ(StarsToStore(c.held, c.won), c.stored) << c.held << " held, " << c.won << " won";

    // The product is cut towards zero, not rounded: 333 x 1.5 = 499.5 pays 499, and the negative
    // prize gives -499. A result too big for an int, here 8,000,000,000, stops at 2147483647, and
    // a multiplier that is not a number pays 0.
    struct Prize { int prize; float multiplier; int paid; } prizes[] = {
        {1000, 1.5f, 1500}, {1000, 1, 1000}, {333, 1.5f, 499}, {-333, 1.5f, -499}, {1000, 0, 0},
        {2000000000, 4, 2147483647}, {1000, std::nanf(""), 0}};
    for (const Prize& c : prizes)
        EXPECT_EQ(ScaledPrize(c.prize, c.multiplier), c.paid) << c.prize << " x " << c.multiplier;

    EXPECT_TRUE(BeatsBest(52.3f, kMissingBestTime)) << "a first run always stores its time";
    // Equalling the best time does not beat it; the comparison is strict.
    EXPECT_FALSE(BeatsBest(30, 30));
    EXPECT_FALSE(BeatsBest(31, 30));
}

// The main menu with a profile owning one car, driven through the challenge list.
class ChallengeRun : public ::testing::Test {
protected:
    // googletest builds a new ChallengeRun for each test, so this member is constructed anew each
    // time as well.
    MenuFixture f;

    static constexpr const char* kScene = "10 Event - Challenge";

    // Looked up on every call rather than stored, because a restart brings new objects. The result
    // can be null, which OpenChallenge checks before the tests use it.
    ChallengeStatus* status() const { return engine::FindObjectOfType<ChallengeStatus>(); }
    SceneControllerChallenge* setUp() const { return engine::FindObjectOfType<SceneControllerChallenge>(); }
    // A path that leads nowhere, or to an object without a Button, counts as not usable, so a
    // false answer does not tell these cases from a closed entry.
    bool ButtonUsable(const std::string& path) const {
        engine::GameObject* go = engine::UiDriver::Find(path);
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        return button && button->interactable;
    }

    // Returns void because the ASSERT macros need that. They leave this helper and not the calling
    // test.
    void OpenChallenge(int entry) {
        f.Press("Canvas/ScreenSpaceUI/btnBurnout");
        f.Press("Canvas/BurnoutSelectPanel/btnTimeChallenges");
        f.Press("Canvas/ChallengeSelectPanel/Entry" + std::to_string(entry));
        f.Press("Canvas/ChallengeSelectPanel/StartChallenge");
        // The scene change takes effect some frames after the press. The wait stops as soon as the
        // scene is active and gives up after ten frames, which the next check then reports.
        for (int i = 0; i < 10 && f.ActiveScene() != kScene; ++i) f.Frames(1);
        ASSERT_EQ(f.ActiveScene(), kScene);
        // One more frame runs in the new scene before the lookups below, which expect the car to
        // be spawned already.
        f.Frames(1);
        ASSERT_NE(status(), nullptr);
        ASSERT_NE(setUp(), nullptr);
        ASSERT_NE(setUp()->spawnedCar(), nullptr);
    }

    // The car must be spawned before this is called, since the result of spawnedCar is used
    // without a check.
    engine::Collider* CarCollider() const {
        return setUp()->spawnedCar()->GetComponentInChildren<engine::Collider>(true);
    }

    // Drives through every gate of the course in order, as the physics reports a car entering each trigger.
    void PassGates(ChallengeManager& course) {
        // The order matters: passing one gate raises the next, so a gate reached out of turn would
        // fail the check that it stands.
        for (std::size_t i = 0; i < course.Checkpoints.size(); ++i) {
            engine::Collider* trigger = course.Checkpoints[i].Get();
            ASSERT_NE(trigger, nullptr);
            ASSERT_TRUE(trigger->gameObject().activeInHierarchy()) << "gate " << i << " stands when reached";
            trigger->GetComponent<Checkpoint>()->OnTriggerEnter(*CarCollider());
            // A second collider of the same car entering in the same step changes nothing.
            trigger->GetComponent<Checkpoint>()->OnTriggerEnter(*CarCollider());
            // The trigger sits on a child of the gate, so it is the trigger's parent that is
            // switched off.
            EXPECT_FALSE(trigger->transform().parent()->gameObject().activeSelf()) << "gate " << i << " falls";
            // The last gate has no successor, so this bound keeps the index inside the list. With
            // three gates it holds for gates 0 and 1, and the race flag must still be 0 after
            // both.
            if (i + 1 < course.Checkpoints.size()) {
                EXPECT_TRUE(course.Checkpoints[i + 1]->transform().parent()->gameObject().activeSelf());
                EXPECT_EQ(course.RaceEndFlag, 0);
            }
        }
        EXPECT_EQ(course.RaceEndFlag, 1);
    }

    // Knocks over the first n cones. The index is not checked, so n must not exceed the number of
    // cones on the course.
    void HitCones(ChallengeManager& course, int n) {
        // The collision carries no more than the car's collider; contact points and speed stay at
        // their defaults.
        engine::Collision hit;
        hit.collider = CarCollider();
        for (int i = 0; i < n; ++i) {
            auto* cone = course.Cones[static_cast<std::size_t>(i)]->GetComponent<RigidCone>();
            cone->OnCollisionEnter(hit);
            cone->OnCollisionEnter(hit);  // a second touch of a knocked cone costs nothing more
        }
    }
};

// Follows one run with round numbers: about 10 s on the clock plus two cones at 5 s each gives
// about 20 s. That is over 16 and within 21, so the run comes second, earns two stars and is paid
// $1,200.
TEST_F(ChallengeRun, FromTheMenuToThePaidResult) {
    EXPECT_TRUE(ButtonUsable("Canvas/ChallengeSelectPanel/Entry0"));
    EXPECT_FALSE(ButtonUsable("Canvas/ChallengeSelectPanel/Entry1")) << "the second course needs two stars";
    EXPECT_EQ(engine::UiDriver::Find("Canvas/ChallengeSelectPanel/Entry1/Number")->GetComponent<engine::Text>()->color,
              engine::Color(0.5f, 0.5f, 0.5f, 1)) << "a closed entry's number is grey";
    // Cash is compared as a difference, so the test does not depend on what the profile starts
    // with.
    const int cashBefore = f.profile->coins;
    OpenChallenge(0);
    ChallengeStatus* cs = status();
    ChallengeManager* course = setUp()->ChallengeArray[0].Get();
    ASSERT_NE(course, nullptr);
    EXPECT_TRUE(course->gameObject().activeSelf());
    EXPECT_FALSE(setUp()->ChallengeArray[1]->gameObject().activeSelf());
    EXPECT_EQ(cs->LevelName, "Challenge - Cone Slalom");
    EXPECT_EQ(cs->ScoreToBeat1, 16);
    EXPECT_EQ(f.TextAt("CarUI/TrackIntroPanel/Brief/txtScoreToBeat1"), "16 sec");

    // Without the start button the intro never starts.
    f.Seconds(12);
    // Twelve seconds is longer than the ten that pass between pressing btnReady and the first
    // countdown text, so an intro that started by itself would show here.
    EXPECT_FALSE(f.Shown("CarUI/txtRaceStart5"));
    EXPECT_FALSE(cs->CarController->CarEnabled);
    EXPECT_FLOAT_EQ(cs->TimerRace, 0);

    f.Press("CarUI/TrackIntroPanel/Brief/btnReady");
    // The countdown's 5 appears ten seconds after the press; the extra 0.05 s steps just past that
    // moment.
    f.Seconds(10.05f);
    EXPECT_TRUE(f.Shown("CarUI/txtRaceStart5"));
    EXPECT_FALSE(f.Shown("CarUI/TrackIntroPanel"));
    EXPECT_TRUE(cs->CarController->CarEnabled);
    // GO follows five seconds later, about 15 s after the press. The race clock runs from there,
    // which is why ten more seconds bring it close to 10.
    f.Seconds(5);
    EXPECT_TRUE(f.Shown("CarUI/txtRaceStartGo"));
    f.Seconds(10);
    const float run = cs->TimerRace;
    EXPECT_NEAR(run, 10, 0.1f);

    // The cones are hit before the gates because the last gate ends the race.
    HitCones(*course, 2);
    EXPECT_EQ(course->ConesHit(), 2);
    PassGates(*course);
    // PassGates calls the handlers between frames, so frames must run before the status has taken
    // up the course's end flag.
    f.Frames(2);
    EXPECT_TRUE(cs->ended());
    EXPECT_FALSE(cs->CarController->CarEnabled);
    // Read again after the finish, since the clock may have moved on from the earlier reading
    // while those frames ran.
    const float ranTo = cs->TimerRace;
    f.Seconds(2);
    EXPECT_FLOAT_EQ(cs->TimerRace, ranTo) << "the clock stops at the last gate";
    EXPECT_FALSE(f.Shown("CarUI/FinishPanel"));
    // The results come about five seconds after the finish: not yet at 2 s, there at 5.1 s.
    f.Seconds(3.1f);
    ASSERT_TRUE(cs->resultsShown());
    EXPECT_EQ(f.TextAt("CarUI/FinishPanel/txtPenalty"), "10.00s");
    // The time that counts is the stopped clock plus the penalty, and the same sum is later stored
    // as the best time.
    EXPECT_NEAR(cs->TimerFinish, ranTo + 10, 1e-3f);
    // With no time stored yet, the panel shows zero and not the value that marks a missing time.
    EXPECT_EQ(f.TextAt("CarUI/FinishPanel/txtPreviousBest"), "0.00s");
    EXPECT_EQ(f.TextAt("CarUI/FinishPanel/txtPosition"), "2nd");
    EXPECT_EQ(f.TextAt("CarUI/FinishPanel/txtReward"), "$1,200");

    cs->PrepareFinish();  // paid once, however often the finish is asked for
    f.Press("CarUI/FinishPanel/btnFinish");
    for (int i = 0; i < 10 && f.ActiveScene() != "MainMenuSimple"; ++i) f.Frames(1);
    ASSERT_EQ(f.ActiveScene(), "MainMenuSimple");
    f.Frames(1);
    // A second payment from the extra PrepareFinish call above would make this 2400.
    EXPECT_EQ(f.profile->coins, cashBefore + 1200);
    engine::Prefs& prefs = engine::Prefs::Current();
    EXPECT_EQ(prefs.GetInt("Stars: Challenge - Cone Slalom Stars", 0), 2);
    EXPECT_NEAR(prefs.GetFloat("High Score: Challenge - Cone Slalom High Score", 0), ranTo + 10, 1e-3f);
    EXPECT_EQ(prefs.GetInt("Total Money", 0), 1200);
    EXPECT_EQ(prefs.GetInt("Total Events", 0), 1);
    EXPECT_EQ(f.profile->OwnedCars[0].CarLevelPoints, 600);
    EXPECT_TRUE(ButtonUsable("Canvas/ChallengeSelectPanel/Entry1")) << "two stars open the second course";
    // The won stars show white on the entry, the rest grey, once the list is opened.
    f.Press("Canvas/ScreenSpaceUI/btnBurnout");
    f.Press("Canvas/BurnoutSelectPanel/btnTimeChallenges");
    const engine::Color white(1, 1, 1, 1), grey(0.5f, 0.5f, 0.5f, 1);
    // Entry i belongs to the object named Star i+1: two stars were won, so Star1 and Star2 are
    // white and Star3 is grey.
    const engine::Color expected[] = {white, white, grey};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* star = engine::UiDriver::Find("Canvas/ChallengeSelectPanel/Entry0/Star" + std::to_string(i + 1));
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->GetComponent<engine::Image>()->color, expected[i]) << "star " << i + 1;
    }
    for (const char* entry : {"Entry0", "Entry1"}) {
        engine::GameObject* number = engine::UiDriver::Find(std::string("Canvas/ChallengeSelectPanel/") + entry + "/Number");
        EXPECT_EQ(number->GetComponent<engine::Text>()->color, white) << entry << " is enabled";
    }
}

// A run of about 45 s on the Stadium Loop comes third, worth one star, against three stars and 25
// s already stored. The prize is still paid, but neither record may change.
TEST_F(ChallengeRun, ASlowerRunKeepsTheStarsAndTheBestTime) {
    engine::Prefs& prefs = engine::Prefs::Current();
    prefs.SetInt("Stars: Challenge - Stadium Loop Stars", 3);
    prefs.SetFloat("High Score: Challenge - Stadium Loop High Score", 25);
    // These two stars on the first course are what opens Entry1.
    prefs.SetInt("Stars: Challenge - Cone Slalom Stars", 2);
    // The menu is loaded again after the preferences are written, so that its entries are set up
    // from them.
    f.Load("MainMenuSimple");
    ASSERT_TRUE(ButtonUsable("Canvas/ChallengeSelectPanel/Entry1"));
    const int cashBefore = f.profile->coins;
    OpenChallenge(1);
    ChallengeStatus* cs = status();
    ChallengeManager* course = setUp()->ChallengeArray[1].Get();
    EXPECT_TRUE(course->gameObject().activeSelf());
    EXPECT_EQ(cs->Prize3, 900) << "the loop pays half as much again";
    f.Press("CarUI/TrackIntroPanel/Brief/btnReady");
    // Fifteen seconds lead up to GO, and the other 45 are the run itself.
    f.Seconds(15 + 45);
    PassGates(*course);
    f.Seconds(5.2f);
    ASSERT_TRUE(cs->resultsShown());
    EXPECT_EQ(cs->CurrentPlacing(), 3);
    EXPECT_EQ(f.TextAt("CarUI/FinishPanel/txtPreviousBest"), "25.00s");
    // Leaving by restart instead of finish shows that the prize does not depend on which button
    // closes the panel.
    f.Press("CarUI/FinishPanel/btnRestart");
    f.Frames(3);
    EXPECT_EQ(f.profile->coins, cashBefore + 900);
    EXPECT_EQ(prefs.GetInt("Stars: Challenge - Stadium Loop Stars", 0), 3) << "stars never go down";
    EXPECT_FLOAT_EQ(prefs.GetFloat("High Score: Challenge - Stadium Loop High Score", 0), 25);
}

// Here no handler is called by hand: the overlap of car and trigger has to be found and reported
// by the physics itself.
TEST_F(ChallengeRun, TheCarDrivenIntoAGateTriggersItInThePhysics) {
    OpenChallenge(0);
    ChallengeManager* course = setUp()->ChallengeArray[0].Get();
    engine::GameObject& start = course->Checkpoints[0]->transform().parent()->gameObject();
    engine::GameObject& next = course->Checkpoints[1]->transform().parent()->gameObject();
    ASSERT_TRUE(start.activeSelf());
    // At the start the second gate is still down; it rises when the first is taken.
    ASSERT_FALSE(next.activeSelf());
    f.Frames(5);
    EXPECT_TRUE(start.activeSelf()) << "a gate ahead of the car stands";
    // The gate comes to the car: the physics reports the car inside its trigger.
    start.transform().SetPosition(setUp()->spawnedCar()->transform().position());
    // Moving the gate does nothing by itself; frames must run before the physics notices the
    // overlap.
    f.Frames(5);
    EXPECT_FALSE(start.activeSelf());
    EXPECT_TRUE(next.activeSelf());
    EXPECT_EQ(course->Checkpoints[0]->GetComponent<Checkpoint>()->HitFlag, 1);
}

// Opened straight into the scene (no menu choice in the preferences), the intro card
// names the course driven, and its results are kept under that name.
TEST(ChallengeOpenedDirectly, TheIntroCardNamesTheCourse) {
    struct Case { int id; const char* name; const char* details; } cases[] = {
        {0, "Cone Slalom", "Weave through the gates"}, {1, "Stadium Loop", "A long loop round the arena"}};
    for (const Case& c : cases) {
        // A fresh fixture per case keeps one course's preferences and scene from reaching the
        // next. The course id is stored before the scene loads, because the scene picks its course
        // from it.
        MenuFixture f(MenuSetup{.run = false});
        engine::Prefs::Current().SetInt("ChallengeID", c.id);
        f.Load("10 Event - Challenge");
        f.Frames(1);
        auto* cs = engine::FindObjectOfType<ChallengeStatus>();
        ASSERT_NE(cs, nullptr);
        EXPECT_EQ(f.TextAt("CarUI/TrackIntroPanel/Brief/ChallengeName"), c.name);
        // Just the beginning is compared, as the full description may go on after these words.
        EXPECT_TRUE(cs->ChallengeDesc && cs->ChallengeDesc->text.starts_with(c.details)) << c.name;
        // LevelName is the middle part of the preference keys, as in "Stars: Challenge - Cone
        // Slalom Stars", so a wrong name would put results under another course.
        EXPECT_EQ(cs->LevelName, std::string("Challenge - ") + c.name);
    }
}

TEST_F(ChallengeRun, LeavingBeforeTheResultsPaysNothing) {
    OpenChallenge(0);
    const int cashBefore = f.profile->coins;
    // Leaves without the results having been prepared, the step that pays and stores stars in a
    // finished run.
    status()->FinishLevel();
    f.Frames(3);
    EXPECT_EQ(f.profile->coins, cashBefore);
    EXPECT_EQ(engine::Prefs::Current().GetInt("Stars: Challenge - Cone Slalom Stars", 0), 0);
}

}  // namespace

namespace {

TEST_F(ChallengeRun, ARunIsKeptAsAGhostThatTheNextRunReplays) {
    OpenChallenge(0);
    ChallengeStatus* cs = status();
    auto* keeper = engine::FindObjectOfType<ChallengeGhost>();
    ASSERT_NE(keeper, nullptr);
    f.Press("CarUI/TrackIntroPanel/Brief/btnReady");
    // Just past GO, so the clock and the recording have begun. The replay below waits equally
    // long, which lines up its seconds with the samples taken here.
    f.Seconds(15.1f);
    ASSERT_GT(cs->TimerRace, 0);
    ASSERT_NE(keeper->recorder(), nullptr) << "the run is recorded from GO";
    EXPECT_EQ(keeper->ghost(), nullptr) << "a first run has no ghost to race";
    // Away from the start on the throttle with a turn in, the car's path sampled each second.
    f.input.Hold(engine::Key::W);
    f.input.Hold(engine::Key::D);
    // Element s holds the car's position s + 1 seconds after sampling began.
    std::vector<engine::Vec3> driven;
    for (int s = 0; s < 6; ++s) {
        f.Seconds(1);
        // The turn ends after two seconds while the throttle stays on, so the path has both a bend
        // and a straighter part.
        if (s == 1) f.input.Release(engine::Key::D);
        driven.push_back(cs->CarController->transform().position());
    }
    f.input.Release(engine::Key::W);
    // Without real movement the ghost comparison below would pass even for a ghost that stood
    // still.
    ASSERT_GT(engine::Vec3::Distance(driven.front(), driven.back()), 10) << "the car drove off";
    // The rest of the course, gate by gate (the drive may have taken the first already).
    ChallengeManager& course = *setUp()->ChallengeArray[0].Get();
    // A gate already taken is inactive and is skipped. Each one passed raises the next, so a
    // single pass in order reaches the end.
    for (const auto& gate : course.Checkpoints)
        if (gate && gate->gameObject().activeInHierarchy()) gate->GetComponent<Checkpoint>()->OnTriggerEnter(*CarCollider());
    ASSERT_EQ(course.RaceEndFlag, 1);
    f.Seconds(5.2f);
    ASSERT_TRUE(cs->resultsShown());
    EXPECT_TRUE(keeper->saved());
    const std::filesystem::path file = ChallengeGhost::GhostPath(engine::Platform::Current().dataFolder(), cs->LevelName);
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    // Six seconds at 0.08 s apart give 75 samples, so more than 60 leaves some room.
    EXPECT_GT(LoadGhost(file).size(), 60u) << "six seconds and more at a sample every 0.08 s";

    f.Press("CarUI/FinishPanel/btnRestart");
    f.Frames(3);
    // The restart brings new objects, so the status and the keeper are looked up again and the old
    // pointers are not used past this point.
    cs = status();
    keeper = engine::FindObjectOfType<ChallengeGhost>();
    ASSERT_NE(keeper, nullptr);
    f.Press("CarUI/TrackIntroPanel/Brief/btnReady");
    f.Seconds(15.1f);
    ASSERT_NE(keeper->ghost(), nullptr) << "the kept run comes back as a ghost";
    engine::GameObject* ghost = keeper->ghostCar();
    for (const engine::Collider* c : ghost->GetComponentsInChildren<engine::Collider>(true))
        EXPECT_FALSE(c->enabled()) << "the ghost touches nothing: " << c->gameObject().name;
    // The player waits at the start; the ghost drives the kept run, within a couple of metres.
    for (int s = 0; s < 6; ++s) {
        f.Seconds(1);
        EXPECT_LT(engine::Vec3::Distance(ghost->transform().position(), driven[static_cast<std::size_t>(s)]), 2.5f)
            << "second " << s + 1;
    }
    // The ghost has ended far from the first sample, while the waiting player is still near it.
    EXPECT_LT(engine::Vec3::Distance(cs->CarController->transform().position(), driven.front()), 
              engine::Vec3::Distance(ghost->transform().position(), driven.front())) << "the player stayed behind";
}

TEST_F(ChallengeRun, ADamagedGhostIsNotReplayedAndTheNextFinishedRunReplacesIt) {
    OpenChallenge(0);
    ChallengeStatus* cs = status();
    const std::filesystem::path file = ChallengeGhost::GhostPath(engine::Platform::Current().dataFolder(), cs->LevelName);
    // No run has been kept yet, so the ghost's folder may not exist.
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the game reads it.
    std::ofstream(file, std::ios::binary) << "GHST but cut short";
    // If this 1 s still stood as the time to beat, a run that is no quicker would not be kept, and
    // the damaged file would remain.
    engine::Prefs::Current().SetFloat(ChallengeGhost::GhostTimeKey(cs->LevelName), 1);
    auto* keeper = engine::FindObjectOfType<ChallengeGhost>();
    f.Press("CarUI/TrackIntroPanel/Brief/btnReady");
    f.Seconds(16);
    EXPECT_EQ(keeper->ghost(), nullptr) << "no ghost from damaged bytes";
    EXPECT_FALSE(engine::Prefs::Current().HasKey(ChallengeGhost::GhostTimeKey(cs->LevelName)))
        << "the damaged ghost's time no longer stands";
    PassGates(*setUp()->ChallengeArray[0].Get());
    f.Seconds(5.2f);
    ASSERT_TRUE(cs->resultsShown());
    EXPECT_TRUE(keeper->saved()) << "a slower run than the damaged ghost's 1 s still replaces it";
    EXPECT_FALSE(LoadGhost(file).empty());
}

}  // namespace

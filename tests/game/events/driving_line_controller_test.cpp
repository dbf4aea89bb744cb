// The driving-line guide on slots laid out in code: which chevrons show for a
// car where, the off-line rule and taking the line up again, the progress
// rule, the loop seam and jump, the small pool, the dashed strip, and the
// authoring operations on marker children over a ground plane, and the test
// level's guide following the event car.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/events/driving_line_controller.h"
#include "game/events/game_status.h"
#include "tests/game/events/event_fixture.h"

using engine::Vec3;

namespace {

// Slot s lies at z = s * 10, so a car's z divided by 10 gives its place on the line: z 52 is
// nearest to slot 5.
constexpr float kSpacing = 10;   // metres between slots along +z

// Owns an engine and one guide with a straight row of slots, and steps the guide by hand instead
// of running frames. Tests change the guide's settings after construction, which works for values
// read in a step but not for what Start() has already built.
class GuideFixture {
public:
    explicit GuideFixture(int slots, bool looping = false, int displayCount = 15) {
        guide = engine::GameObject::Create("DrivingLine")->AddComponent<DrivingLineController>();
        guide->useTemplateMarkers = true;
        guide->lineSettings.looping = looping;
        guide->displaySettings.chevonDisplayCount = displayCount;
        for (int s = 0; s < slots; ++s) {
            driving_line::InternalChevronMarkers slot;
            slot.position = {0, 0, s * kSpacing};
            slot.up = Vec3::up;
            slot.forward = Vec3::forward;
            guide->chevronMarkers.push_back(slot);
        }
        // Start() comes after the slots and display count are set, because it sizes the pool from
        // them: twice the display count, so 30 entries for the default 15.
        guide->Start();
    }
    // Lists the slots flagged to show, in ascending order. A slot can be in this list without a
    // chevron when the pool has run out; Bound() counts those that do have one.
    std::vector<int> Active() const {
        std::vector<int> out;
        for (int s = 0; s < static_cast<int>(guide->chevronMarkers.size()); ++s)
            if (guide->chevronMarkers[s].active) out.push_back(s);
        return out;
    }
    int Bound() const {
        int n = 0;
        // A negative poolIndex means the slot holds no pool entry.
        for (const auto& slot : guide->chevronMarkers) n += slot.poolIndex >= 0;
        return n;
    }
    // Makes one guide step with the car on the line at x = 0. Tests that need the car off the line
    // call ChevronStep directly.
    void DriveAt(float z, Vec3 heading = Vec3::forward, float dt = 1.0f / 60) {
        guide->ChevronStep({0, 0, z}, heading, false, dt);
    }

    // Declared with an initialiser so that it is running before the constructor body creates the
    // guide's object.
    engine::Engine engine{engine::EngineSettings{}};
    DrivingLineController* guide = nullptr;
};

std::vector<int> Range(int from, int to) {   // from .. to - 1
    std::vector<int> out;
    for (int i = from; i < to; ++i) out.push_back(i);
    return out;
}

}  // namespace

// The run starts two slots behind the anchor, clamped to slot 0, and has up to 15 slots: anchor 5
// shows 3 to 17. At anchor 17 it would be 15 to 29, but the line ends at 19, which leaves five.
TEST(DrivingLineGuide, OpenLineShowsARunFromTwoBehindTheCar) {
    struct Case { float z; int anchor; std::vector<int> shown; } cases[] = {
        {0, 0, Range(0, 15)},
        {52, 5, Range(3, 18)},
        {172, 17, Range(15, 20)},   // near the end fewer chevrons are left to show
        {175, 18, Range(16, 20)},   // halfway between two slots the later one anchors
        {190, 19, Range(17, 20)},
    };
    for (const Case& c : cases) {
        // A fresh guide for each case keeps an earlier pathIndex from influencing the search.
        GuideFixture f(20);
        f.DriveAt(c.z);
        EXPECT_EQ(f.guide->pathIndex, c.anchor) << "car at z " << c.z;
        EXPECT_EQ(f.Active(), c.shown) << "car at z " << c.z;
        EXPECT_EQ(f.Bound(), static_cast<int>(c.shown.size())) << "car at z " << c.z;
    }
}

TEST(DrivingLineGuide, OffTheLineForThreeSecondsHidesItAndTheHeadingBringsItBack) {
    GuideFixture f(20);
    f.DriveAt(50);
    ASSERT_TRUE(f.guide->showMarkerLine);
    // The car stands 100 m to the side. 170 frames are about 2.83 s, still under the limit; the 20
    // that follow bring the total to about 3.17 s.
    for (int frame = 0; frame < 170; ++frame) f.guide->ChevronStep({100, 0, 50}, Vec3::forward, false, 1.0f / 60);
    EXPECT_TRUE(f.guide->showMarkerLine) << "under 3 s the chevrons stay";
    EXPECT_EQ(f.Bound(), 15);
    for (int frame = 0; frame < 20; ++frame) f.guide->ChevronStep({100, 0, 50}, Vec3::forward, false, 1.0f / 60);
    EXPECT_FALSE(f.guide->showMarkerLine);
    EXPECT_TRUE(f.guide->reaquireLine);
    EXPECT_TRUE(f.Active().empty());
    EXPECT_EQ(f.guide->FreePoolEntries(), 30) << "every pool entry is free again";
    // The plain search window finds the line again at once; the heading check is the fallback
    // when that window is empty, as with the forward-only window below.
    f.DriveAt(120);
    EXPECT_TRUE(f.guide->showMarkerLine);
    EXPECT_EQ(f.guide->pathIndex, 12);
}

// Isolates the heading fallback: the forward-only window starts at slot 0 and cannot reach slot
// 15, so the direction of travel decides whether the line is taken up again.
TEST(DrivingLineGuide, ReacquireNeedsAHeadingWithinNinetyDegrees) {
    GuideFixture f(20);
    f.guide->displaySettings.dontSkipAhead = true;   // window of 10 from slot 0
    f.guide->reaquireLine = true;
    f.DriveAt(150, Vec3::back);
    EXPECT_FALSE(f.guide->showMarkerLine) << "slot 15 is out of the window and faces away";
    // This heading is about 79 degrees off the line, just inside the limit, while Vec3::back is
    // 180 degrees off.
    f.DriveAt(150, Vec3{1, 0, 0.2f});
    EXPECT_TRUE(f.guide->showMarkerLine);
    EXPECT_EQ(f.guide->pathIndex, 15);
}

TEST(DrivingLineGuide, ProgressRuleNeverGoesBackNorSkipsTooFar) {
    GuideFixture f(40);
    f.guide->displaySettings.dontSkipAhead = true;
    f.guide->displaySettings.enforceDrivingLine = true;
    f.guide->displaySettings.chevronMaxSkipCount = 10;
    // Advances one slot per step, so each new slot falls inside the forward window.
    for (int s = 0; s <= 6; ++s) f.DriveAt(s * kSpacing);
    EXPECT_EQ(f.guide->pathIndex, 6);
    EXPECT_EQ(f.guide->maxPathIndexReached, 6);
    f.DriveAt(2 * kSpacing);   // backwards: held at the furthest slot reached
    EXPECT_EQ(f.guide->pathIndex, 6);
    // From slot 6 a skip of at most 10 reaches slot 16, so slot 30 cannot become the anchor even
    // though the car is right at it.
    f.DriveAt(30 * kSpacing);  // far ahead, outside the window: ignored
    EXPECT_EQ(f.guide->pathIndex, 6);
    // The furthest slot reached counts as the end when it equals the number asked for; one more is
    // not yet reached.
    EXPECT_TRUE(f.guide->HasReachedEnd(6));
    EXPECT_FALSE(f.guide->HasReachedEnd(7));
}

TEST(DrivingLineGuide, LoopingRunCrossesTheSeamAndJumpsToTheLoopSlot) {
    GuideFixture f(20, /*looping=*/true);
    f.guide->lineSettings.loopPoint = 1;     // the marker number
    f.guide->lineSettings.chevronLoop = 7;   // the slot that marker has
    // Slot 16 is close enough to the end of the 20 slots for the run ahead to continue at slot 0.
    f.DriveAt(16 * kSpacing);
    const std::vector<int> shown = f.Active();
    EXPECT_EQ(f.guide->pathIndex, 16);
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), 0) != shown.end()) << "the run goes on over the seam";
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), 19) == shown.end()) << "the seam slot is never shown";
    // Standing at the last slot triggers the jump: pathIndex becomes chevronLoop, although the car
    // itself is still at z = 190.
    f.DriveAt(19 * kSpacing);
    EXPECT_EQ(f.guide->pathIndex, 7) << "the loop starts over at the loop marker's slot";
    f.DriveAt(2 * kSpacing);
    // From slot 2 the run reaches back over the seam: slots 17 and 18 behind it, 19 shown as 0.
    EXPECT_EQ(f.Active(), Range(0, 19));
    // The furthest slot follows the jump back to 7 although the car had been at 16, and the later
    // visit to slot 2 does not lower it.
    EXPECT_EQ(f.guide->maxPathIndexReached, 7);
}

TEST(DrivingLineGuide, ForwardWindowWrapsOnAShortLoop) {
    // A window far longer than the line: every index it visits must come back onto a slot.
    GuideFixture f(5, /*looping=*/true);
    f.guide->displaySettings.dontSkipAhead = true;
    // From index 3 the window runs up to 26 on a line of five slots, so subtracting the length
    // once would still leave 21, off the end.
    f.guide->displaySettings.chevronMaxSkipCount = 23;
    f.guide->pathIndex = 3;
    f.DriveAt(2 * kSpacing);
    // Slot 2 lies behind the starting index 3, and a forward-only search can find it only by
    // wrapping round.
    EXPECT_EQ(f.guide->pathIndex, 2);
    // Slot 4 is the seam of this loop and stays hidden.
    for (int s : f.Active()) EXPECT_LT(s, 4);
}

TEST(DrivingLineGuide, ASmallPoolLeavesTheSurplusSlotsEmpty) {
    GuideFixture f(30, false, /*displayCount=*/3);   // a pool of 6
    // Raising the count after Start() does not enlarge the pool: ten slots become active, six get
    // an entry and four wait without one.
    f.guide->displaySettings.chevonDisplayCount = 10;
    f.DriveAt(100);
    EXPECT_EQ(f.Active().size(), 10u);
    EXPECT_EQ(f.Bound(), 6);
    EXPECT_EQ(f.guide->FreePoolEntries(), 0);
    f.guide->displaySettings.chevonDisplayCount = 3;
    f.DriveAt(100);   // fewer to show: the entries freed go to slots still waiting
    EXPECT_EQ(f.Bound(), 3);
}

// Checks the nearest-slot search, the two distance limits and the pose for putting a car back on
// the line. z = 15 is exactly midway between slots 1 and 2.
TEST(DrivingLineGuide, ClosestSlotAndResetPose) {
    GuideFixture f(6);
    EXPECT_EQ(f.guide->GetClosestMarker({0, 0, 15}), 2) << "a tie goes to the later slot";
    EXPECT_FLOAT_EQ(f.guide->maxMarkerDistance, 25);
    // This limit is a squared length, 1,225, whereas maxMarkerDistance is a plain one. Compare it
    // with squared distances only.
    EXPECT_FLOAT_EQ(f.guide->checkMarkerDistance, 35 * 35);
    // Slot 5 is the last of six and has no next slot to face, so its direction comes from slot 4.
    f.guide->maxPathIndexReached = 5;
    const auto [at, rotation] = f.guide->FindResetPosition();
    EXPECT_NEAR(at.z, 50, 1e-4f);
    EXPECT_NEAR((rotation * Vec3::forward).z, 1, 1e-4f) << "the last slot looks on from the one before";
}

// Feeds the strip 60 samples whose uvY drops to 0 at every tenth one, and checks that the joins
// starting there are left out of the triangles.
TEST(DrivingLineGuide, StripIsDashedByTheSampleValues) {
    engine::Engine engine{engine::EngineSettings{}};
    auto* guide = engine::GameObject::Create("Strip")->AddComponent<DrivingLineController>();
    guide->lineSettings.lodResolution = 1;
    guide->lineSettings.highLodDrawDistance = 40;
    guide->displaySettings.displayDistance = 40;
    for (int i = 0; i < 60; ++i) {
        driving_line::InternalPathMarkers s;
        s.center = {0, 0, i * 0.5f};
        s.uvY = (i % 10) / 10.0f;   // 0, 0.1 .. 0.9: the values below 0.05 are gaps
        guide->pathMarkers.push_back(s);
    }
    guide->Start();
    guide->StripStep({0, 0, 0});
    EXPECT_EQ(guide->pathIndex, 0);
    ASSERT_TRUE(guide->roadMesh);
    // 40 samples, 39 joins; a join from a sample of value 0 draws nothing.
    int quads = 0;
    // Samples 0, 10, 20 and 30 start no quad, which leaves 39 - 4 = 35 quads, or 210 indices.
    for (int s = 0; s < 39; ++s) quads += (s % 10) != 0;
    EXPECT_EQ(guide->tris.size(), static_cast<std::size_t>(quads * 6));
    // Two vertices for each of the 40 samples: a gap removes triangles but keeps its vertices, so
    // the numbering stays regular.
    EXPECT_EQ(guide->vertices.size(), 80u);
    guide->StripStep({500, 0, 0});   // nowhere near: the strip goes
    EXPECT_EQ(guide->pathIndex, -1);
    EXPECT_FALSE(guide->meshRendered);
}

// Walks the authoring steps in the order they depend on: collect the child markers, snap them to
// the ground, then build the path from the snapped positions. Building before snapping would leave
// the samples at the markers' height of 3.
TEST(DrivingLineGuide, AuthoringBuildsFromTheChildrenOverTheGround) {
    engine::Engine engine{engine::EngineSettings{}};
    engine::GameObject::Create("Ground")->AddComponent<engine::PlaneCollider>();
    auto* line = engine::GameObject::Create("DrivingLine");
    const Vec3 points[] = {{0, 3, 0}, {0, 3, 20}, {20, 3, 20}};
    const char* names[] = {"Start", "Corner", "End_S"};
    for (int i = 0; i < 3; ++i) {
        auto* marker = engine::GameObject::Create(names[i]);
        marker->transform().SetParent(&line->transform(), false);
        marker->transform().SetPosition(points[i]);
    }
    auto* guide = line->AddComponent<DrivingLineController>();
    guide->RebuildMarkerList();
    ASSERT_EQ(guide->rawMarkers.size(), 3u);
    EXPECT_TRUE(guide->rawMarkers[0].curved);
    EXPECT_FALSE(guide->rawMarkers[2].curved) << "a name with _S is a straight marker";
    guide->GroundPoints();
    EXPECT_NEAR(line->transform().GetChild(0)->position().y, 0, 1e-3f) << "snapped to the ground";
    guide->BuildDrivingPath();
    EXPECT_EQ(guide->rawMarkers[0].startIndex, 0);
    // Two markers 20 m apart give 200 samples, so the second leg starts at 200 and the two legs
    // total 400.
    EXPECT_EQ(guide->rawMarkers[1].startIndex, 200);
    EXPECT_EQ(guide->pathMarkers.size(), 400u);
    EXPECT_EQ(guide->chevronMarkers.size(), 4u);
    for (const auto& s : guide->pathMarkers) ASSERT_NEAR(s.center.y, 0, 1e-3f);

    // Now the other direction: the curved flags are changed and CheckMarkerSettings writes them
    // back to the object names, adding _S for a straight marker and removing it for a curved one.
    guide->rawMarkers[0].curved = false;
    guide->rawMarkers[2].curved = true;
    guide->CheckMarkerSettings();
    EXPECT_EQ(line->transform().GetChild(0)->gameObject().name, "Start_S");
    EXPECT_EQ(line->transform().GetChild(2)->gameObject().name, "End");
}

// Uses the real test level instead of slots built in code, so the guide must register itself,
// build its path and pick up the car while the scene runs.
TEST(DrivingLineGuide, TheTestLevelGuideFollowsTheEventCar) {
    EventFixture f(EventSetup{.scene = kTestLevelScene});
    ASSERT_NE(f.status, nullptr);
    DrivingLineController* guide = f.status->drivingLineController.Get();
    ASSERT_NE(guide, nullptr) << "the guide registers with the scene's burnout controller";
    EXPECT_GT(guide->pathMarkers.size(), 600u) << "built from its eight markers round the pad";
    // A value above -1 shows that a loop position was found on the path.
    EXPECT_GT(guide->lineSettings.loopPathPoint, -1);
    f.Frames(2);
    ASSERT_TRUE(guide->car);
    EXPECT_GE(guide->pathIndex, 0) << "the car starts on the line";
    EXPECT_TRUE(guide->meshRendered);
    EXPECT_FALSE(guide->tris.empty());
    f.status->disableDrivingLines = true;
    // The flag takes effect in the guide's update, so a frame has to pass before the strip is
    // gone.
    f.Frames(1);
    EXPECT_FALSE(guide->meshRendered) << "switched off by its controller";
}

// Follows the editor through its states: hovering highlights a node, a click locks it, hovering
// then selects a point on the locked node, a second click holds it, and dragging moves it.
// Cancelling restores the position from before the drag, and a click on empty ground unlocks.
TEST(DrivingLineGuide, NodeEditorPicksLocksDragsAndCancels) {
    engine::Engine engine{engine::EngineSettings{}};
    auto* line = engine::GameObject::Create("DrivingLine");
    for (int i = 0; i < 3; ++i) {
        auto* marker = engine::GameObject::Create("M" + std::to_string(i) + "_S");
        marker->transform().SetParent(&line->transform(), false);
        marker->transform().SetPosition({0, 0, i * 10.0f});
    }
    auto* guide = line->AddComponent<DrivingLineController>();
    guide->RefreshMarkerList();
    const std::size_t before = guide->pathMarkers.size();
    // Two straight legs of 10 m with 10 samples per metre.
    ASSERT_EQ(before, 200u);
    guide->SetEditNodes();
    const Vec3 down{0, -1, 0};
    // The ray starts 20 m up and points straight down, so the pointer lands at the given x and z:
    // here 1 m from node 1, and in the next step 5 m from it.
    guide->SetMousePosition({1, 20, 10}, down);   // no colliders: the zero plane answers
    EXPECT_EQ(guide->nodeEditor.highlightNode, 1);
    guide->SetMousePosition({5, 20, 10}, down);
    EXPECT_EQ(guide->nodeEditor.highlightNode, -1) << "outside the pick radius";
    guide->SetMousePosition({0.5f, 20, 20}, down);
    guide->MouseClick();
    ASSERT_TRUE(guide->nodeEditor.isLocked);
    EXPECT_EQ(guide->nodeEditor.lockedNode, 2);
    guide->SetMousePosition({0, 20, 20}, down);
    // With the pointer exactly on the locked node, point 0 is selected: the node itself, not one
    // of its handles.
    EXPECT_EQ(guide->nodeEditor.lockedSelectNodePoint, 0);
    guide->MouseClick();
    ASSERT_TRUE(guide->nodeEditor.mouseHold);
    guide->SetMousePosition({0, 20, 30}, down);
    // DragNode moves the marker to the last pointer position, so SetMousePosition has to come
    // first.
    guide->DragNode();
    EXPECT_NEAR(line->transform().GetChild(2)->position().z, 30, 1e-4f) << "the marker follows the pointer";
    // The last leg now runs from z = 10 to 30, so the line is 30 m long and has 300 samples.
    EXPECT_EQ(guide->pathMarkers.size(), 300u) << "the path is rebuilt to the new end";
    guide->CancelDragNode();
    EXPECT_NEAR(line->transform().GetChild(2)->position().z, 20, 1e-4f) << "back where it was";
    // Cancelling rebuilds the path as well as moving the marker, which brings the count back to
    // 200.
    EXPECT_EQ(guide->pathMarkers.size(), before);
    guide->SetMousePosition({9, 20, 0}, down);
    guide->MouseClick();   // far from the node and its handles: unlocked, highlighting again
    EXPECT_FALSE(guide->nodeEditor.isLocked);
    EXPECT_TRUE(guide->nodeEditor.isHighlight);
}

// Builds the mesh for the whole line as a separate object beside the guide, under the same parent,
// and checks its name, place, size and reuse.
TEST(DrivingLineGuide, TotalMeshJoinsEverySpacingthSample) {
    engine::Engine engine{engine::EngineSettings{}};
    auto* track = engine::GameObject::Create("Track");
    auto* line = engine::GameObject::Create("DrivingLine");
    line->transform().SetParent(&track->transform(), false);
    auto* guide = line->AddComponent<DrivingLineController>();
    for (int i = 0; i < 120; ++i) {
        driving_line::InternalPathMarkers s;
        s.center = {0, 0, i * 0.1f};
        guide->pathMarkers.push_back(s);
    }
    guide->GenerateTotalMesh();
    engine::GameObject* obj = guide->meshGenerator.meshObj.Get();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->name, "Track Driving Line");
    EXPECT_EQ(obj->transform().parent(), &track->transform());
    const auto mesh = guide->meshGenerator.meshFilter->GetSharedMesh();
    ASSERT_TRUE(mesh);
    // Of the 120 samples every 50th is used, with two vertices each. Samples 101 to 119 fall short
    // of the next step and add nothing.
    EXPECT_EQ(mesh->vertexCount(), 6) << "samples 0, 50 and 100";
    EXPECT_NEAR(mesh->vertices()[0].y, 5, 1e-5f) << "raised by the height offset";
    // The absolute value leaves open which side of the line the first vertex is on.
    EXPECT_NEAR(std::abs(mesh->vertices()[0].x), 3, 1e-5f) << "the width on each side";
    guide->GenerateTotalMesh();   // again: the same object keeps its pieces
    EXPECT_EQ(guide->meshGenerator.meshObj.Get(), obj);
    // A second filter here would mean that the repeat run added components instead of reusing
    // them.
    EXPECT_EQ(obj->GetComponents<engine::MeshFilter>().size(), 1u);
}

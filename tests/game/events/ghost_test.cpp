// Ghost runs on the real driving model: a car on the test pad records, the
// same car on a fresh pad replays; the registry's lock step and chain; the
// ghost file and its refusal of damaged bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/key.h"
#include "game/events/ghost_controller.h"
#include "game/events/ghost_frame_data.h"
#include "game/events/ghost_player.h"
#include "game/events/ghost_recorder.h"
#include "tests/game/car/drive_fixture.h"

namespace {

using drive_test::DriveFixture;
using engine::Key;

// One recorded drive, kept after its car is gone. The frames are the recorder's samples at every
// fourth physics step, while the path holds all 250 positions, so a replay can be measured against
// where the car really went between samples.
struct RecordedRun {
    std::vector<GhostFrameData> frames;
    std::vector<engine::Vec3> path;  // the car's position after every physics step
};

// Five seconds on the pad: up to 12 m/s on a part throttle, then a held right turn.
RecordedRun Record() {
    // The fixture lives only as long as this call, so whatever the tests need must be copied into
    // the run before returning.
    DriveFixture f;
    auto* recorder = f.car->gameObject().AddComponent<GhostRecorder>();
    f.car->CarEnabled = true;
    f.car->automaticTrans = true;
    RecordedRun run;
    for (int step = 0; step < 250; ++step) {
        // Full throttle up to 10.4 m/s, then easing off: at 12 m/s the term is 0 + 0.2, a light
        // throttle to hold speed, and from 12.4 m/s it clamps to 0.
        f.car->directinputThrottle = std::clamp((12 - f.Speed()) * 0.5f + 0.2f, 0.0f, 1.0f);
        // Half way, after 2.5 s, so the run has a straight and a bend. The key stays down to the
        // end, which is why the last sample still shows steering.
        if (step == 125) f.input.Hold(Key::D);
        f.Frames(1);
        // Read after the step, so entry 0 is the position at the end of step 1, the same step at
        // which the recorder takes its first sample.
        run.path.push_back(f.Position());
    }
    run.frames = recorder->ghostData;
    return run;
}

// The drive is simulated on the first call and shared from then on, so tests can run alone or in
// any order. It is handed out as const because a change by one test would reach the others.
const RecordedRun& PadRun() {
    static const RecordedRun run = Record();
    return run;
}

// Distance from a point to the recorded per-step path.
float DistanceToPath(engine::Vec3 p, const std::vector<engine::Vec3>& path) {
    // A path of fewer than two points has no segment and returns this huge value, which fails a
    // tolerance check instead of passing it.
    float best = 1e9f;
    // Written as i + 1 < size because size - 1 would wrap round on an empty path.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const engine::Vec3 a = path[i], ab = path[i + 1] - a;
        const float len = ab.sqrMagnitude();
        // Projects p on the segment, with len being the squared length. For a = (0,0,0), b =
        // (0,0,2) and p = (1,0,3), t is 6 / 4 = 1.5, clamped to 1, so the distance is taken to b,
        // about 1.41. Equal neighbours, as from a car standing still, give len 0; t = 0 then
        // avoids the division.
        const float t = len > 0 ? std::clamp(engine::Vec3::Dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, engine::Vec3::Distance(p, a + ab * t));
    }
    return best;
}

// The count follows 1 + (steps - 1) / 4 in whole numbers: 4 steps give 1 sample, 5 give 2, 40 give
// 10. Later samples are 4 steps of 0.02 s apart, hence 0.08 s.
TEST(GhostRecorder, SamplesEveryFourthStepAndTheFirstCarriesNoTime) {
    // steps run -> samples taken (at steps 1, 5, 9, ...).
    const struct {
        int steps;
        std::size_t samples;
    } cases[] = {{1, 1}, {4, 1}, {5, 2}, {9, 3}, {40, 10}};
    for (const auto& c : cases) {
        DriveFixture f;
        auto* recorder = f.car->gameObject().AddComponent<GhostRecorder>();
        f.Frames(c.steps);
        // Must stop the test on a mismatch, since sample 0 is read next and an empty list has
        // none.
        ASSERT_EQ(recorder->ghostData.size(), c.samples) << c.steps << " steps";
        EXPECT_EQ(recorder->ghostData[0].timeSinceDelta, 0) << c.steps << " steps";
        for (std::size_t i = 1; i < recorder->ghostData.size(); ++i)
            EXPECT_NEAR(recorder->ghostData[i].timeSinceDelta, 0.08f, 1e-5f) << c.steps << " steps, sample " << i;
    }
}

TEST(GhostRecorder, SamplesThePoseSteeringGearAndRpmOfTheDrive) {
    const RecordedRun& run = PadRun();
    // Samples fall at steps 1, 5, ... 249 of the 250, which makes 1 + 249 / 4 = 63.
    ASSERT_EQ(run.frames.size(), 63u);
    const GhostFrameData& last = run.frames.back();
    EXPECT_GT(last.car.velocity.magnitude(), 3) << "the car was moving";
    EXPECT_GT(last.car.steering, 0.5f) << "the right turn was held";
    EXPECT_GT(last.rpm, 0);
    EXPECT_GE(last.car.gear, 1);
    // Guards against a recorder that stores one pose over and over: the ends of the run must lie
    // well apart.
    EXPECT_GT(engine::Vec3::Distance(run.frames.front().car.position, last.car.position), 10);
    EXPECT_NE(last.wheels[0].y, 0) << "wheel visual position";
}

// HasMoved compares the car with a stored reference pose and takes the new pose as reference when
// it reports a move. The order of the checks matters, as each one starts from the reference left
// by the one before.
TEST(GhostRecorder, HasMovedAfterAMetreADegreeOrASteeringChange) {
    DriveFixture f;
    auto* recorder = f.car->gameObject().AddComponent<GhostRecorder>();
    engine::Transform& t = f.car->transform();
    const engine::Vec3 p = t.position();
    EXPECT_FALSE(recorder->HasMoved());
    t.SetPosition(p + engine::Vec3{0.9f, 0, 0});
    EXPECT_FALSE(recorder->HasMoved()) << "under a metre";
    // Measured from p, not from the 0.9 m position. Had the refused call moved the reference, this
    // would be a step of 0.2 m and report nothing.
    t.SetPosition(p + engine::Vec3{1.1f, 0, 0});
    EXPECT_TRUE(recorder->HasMoved());
    EXPECT_FALSE(recorder->HasMoved()) << "the reference moved with it";
    t.SetRotation(t.rotation() * engine::Quat::AngleAxis(1.5f, engine::Vec3::up));
    EXPECT_TRUE(recorder->HasMoved()) << "turned 1.5 degrees";
    f.car->inputSteering += 0.2f;
    EXPECT_TRUE(recorder->HasMoved()) << "steering";
    // Trunc rounds to the given number of decimals; cutting off would give 1.234 here.
    EXPECT_FLOAT_EQ(GhostRecorder::Trunc(1.23456f, 3), 1.235f);
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties: one goes down to 12,
    // the other up to 38. Decimals such as 0.135 are not exact and would not test the tie rule.
    EXPECT_FLOAT_EQ(GhostRecorder::Trunc(0.125f, 2), 0.12f) << "halves go to the even neighbour";
    EXPECT_FLOAT_EQ(GhostRecorder::Trunc(0.375f, 2), 0.38f) << "halves go to the even neighbour";
}

TEST(GhostPlayer, ReplaysWithinOneSampleSpacingOfTheRecordedPath) {
    const RecordedRun& run = PadRun();
    // The tolerance is the widest gap between two samples, about 12 m/s x 0.08 s = 0.96 m at full
    // speed, because between samples the player has no record of the path.
    float spacing = 0;
    for (std::size_t i = 1; i < run.frames.size(); ++i)
        spacing = std::max(spacing, engine::Vec3::Distance(run.frames[i - 1].car.position, run.frames[i].car.position));
    // Shows that the recorded car really moved; with a standing car the path check below would
    // prove nothing.
    ASSERT_GT(spacing, 0.5f);

    DriveFixture f;
    f.car->CarEnabled = true;
    auto* ghost = f.car->gameObject().AddComponent<GhostPlayer>();
    f.Frames(1);
    // Starting exactly on frame 0 skips the drive-in phase, so the path check holds from the first
    // step.
    ASSERT_TRUE(ghost->Play(run.frames, run.frames[0].car.position));
    EXPECT_FALSE(ghost->driveToTarget) << "started on frame 0";
    // The replay sets the pose itself, so neither physics forces nor the driving model may move
    // the car at the same time.
    EXPECT_TRUE(f.body->isKinematic);
    EXPECT_FALSE(f.car->enabled()) << "the driving model is off";
    // The samples span 62 x 0.08 = 4.96 s and 270 steps last 5.4 s, which leaves time to reach the
    // end and stay there.
    for (int step = 0; step < 270; ++step) {
        f.Frames(1);
        ASSERT_LT(DistanceToPath(f.Position(), run.path), spacing) << "step " << step;
    }
    EXPECT_EQ(ghost->index, static_cast<int>(run.frames.size()) - 1) << "reached the end of the run";
    // The index ends on the last frame, 62, but the car rests near frame 60: its position trails
    // the index.
    EXPECT_LT(engine::Vec3::Distance(f.Position(), run.frames[run.frames.size() - 3].car.position), spacing)
        << "parked at the end";
    EXPECT_GT(f.car->inputSteering, 0.5f) << "the steering input is replayed";
}

TEST(GhostPlayer, AFarStartDrivesInAlongItsForwardAtTwiceTheRecordedSpeed) {
    const RecordedRun& run = PadRun();
    DriveFixture f;
    f.car->CarEnabled = true;
    auto* ghost = f.car->gameObject().AddComponent<GhostPlayer>();
    f.Frames(1);
    const engine::Vec3 target = run.frames[0].car.position;
    // Six metres behind the first frame, far enough for the player to drive in before it replays.
    const engine::Vec3 start = target + engine::Vec3{0, 0, -6};
    ASSERT_TRUE(ghost->Play(run.frames, start));
    ASSERT_TRUE(ghost->driveToTarget);
    // Finds the frame the player should aim at. The car stands still at first, and such frames
    // give no useful speed. The search ends because the recorded run does get above 1 m/s.
    int first = 0;
    while (run.frames[static_cast<std::size_t>(first)].car.velocity.magnitude() <= 1) ++first;
    EXPECT_EQ(ghost->index, first) << "aims at the first moving frame";
    const engine::Vec3 before = f.Position();
    f.Frames(1);
    // The drive-in speed is read two frames past the index. At 3 m/s there, one step of 0.02 s at
    // double speed covers 0.12 m.
    const float speed = run.frames[static_cast<std::size_t>(first) + 2].car.velocity.magnitude();
    EXPECT_NEAR(engine::Vec3::Distance(before, f.Position()), 2 * 0.02f * speed, 1e-3f);
}

TEST(GhostPlayer, WithoutARunItWaitsAndReadsNothing) {
    // A recorder on the same object holds no frame when the player starts.
    DriveFixture f;
    f.car->CarEnabled = true;
    // Added before the player, so the player finds a recorder whose list is still empty.
    f.car->gameObject().AddComponent<GhostRecorder>();
    auto* ghost = f.car->gameObject().AddComponent<GhostPlayer>();
    f.Frames(10);
    EXPECT_FALSE(ghost->started());
    EXPECT_TRUE(f.car->enabled()) << "the car still drives";
    // An empty run is refused through the return value and leaves the player as it was, so a later
    // Play with real frames still works.
    EXPECT_FALSE(ghost->Play({}));
    EXPECT_FALSE(ghost->started());
    // A run cut short under a replay that had gone past its end parks the ghost.
    ASSERT_TRUE(ghost->Play(PadRun().frames, PadRun().frames[0].car.position));
    f.Frames(40);
    // 40 steps are ten sample intervals, so the replay is well past index 1, the last one left.
    // The player must check its index against the present size on later steps, not just when Play
    // is called.
    ghost->ghostData.resize(2);
    const engine::Vec3 parked = f.Position();
    f.Frames(10);
    EXPECT_EQ(f.Position().x, parked.x);
}

// Under lock step a ghost moves on by one frame for a release, and a release is used up when
// taken. Time that passes without one is not made up later.
TEST(GhostController, LockStepAdvancesAtMostOneFramePerRelease) {
    const RecordedRun& run = PadRun();
    DriveFixture f;
    f.car->CarEnabled = true;
    auto* registry = engine::GameObject::Create("Ghosts")->AddComponent<GhostController>();
    registry->allowGhostControl = true;
    auto* ghost = f.car->gameObject().AddComponent<GhostPlayer>();
    // One frame lets the registry become the instance and the ghost take over its lock-step
    // setting, both of which are checked next.
    f.Frames(1);
    ASSERT_EQ(GhostController::instance(), registry);
    ASSERT_TRUE(ghost->allowGhostControl);
    ASSERT_TRUE(ghost->Play(run.frames, run.frames[0].car.position));
    // Five sample intervals go by, enough to advance a free-running ghost.
    f.Frames(20);
    EXPECT_EQ(ghost->index, 0) << "never released";
    // NextFrame releases the ghost chosen here, so the choice must come before the first release.
    registry->activeGhost = ghost->ghostId;
    for (int release = 1; release <= 3; ++release) {
        registry->NextFrame();
        f.Frames(12);  // three frame intervals of stepping
        EXPECT_EQ(ghost->index, release) << "release " << release;
    }
}

// Identifiers are given in creation order from 0. Nine ghosts are one more than the slots can
// serve, so ghost 8 gets no lock step and must not wait for a release that cannot come.
TEST(GhostController, IdentifiersPastTheSlotTableRunFreely) {
    engine::LogCapture log;
    DriveFixture f;
    auto* registry = engine::GameObject::Create("Ghosts")->AddComponent<GhostController>();
    registry->allowGhostControl = true;
    std::vector<GhostPlayer*> ghosts;
    for (int i = 0; i < 9; ++i) {
        auto* go = engine::GameObject::Create("Ghost" + std::to_string(i));
        ghosts.push_back(go->AddComponent<GhostPlayer>());
    }
    f.Frames(1);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ghosts[static_cast<std::size_t>(i)]->ghostId, i);
        EXPECT_EQ(ghosts[static_cast<std::size_t>(i)]->allowGhostControl, i < GhostController::kLockStepSlots)
            << "ghost " << i;
    }
    registry->activeGhost = 8;
    registry->NextFrame();  // no slot: refused, nothing written past the table
    // Both ends of the range are tested: 8 lies past the table and -1 before it, and either must
    // answer false without reading a slot.
    EXPECT_FALSE(registry->TakeRelease(8));
    EXPECT_FALSE(registry->TakeRelease(-1));
    // The refused release must not have landed in another ghost's slot either.
    for (bool flag : registry->playFrame) EXPECT_FALSE(flag);
}

// SetDriftTrain moves the registered ghosts from the waiting list into a table ordered by index
// and links neighbours. Registering as 2, 0, 1 shows that the index decides, not the order of
// arrival.
TEST(GhostController, TheDriftTrainOrdersByIndexWhateverTheRegistrationOrder) {
    DriveFixture f;
    auto* registry = engine::GameObject::Create("Ghosts")->AddComponent<GhostController>();
    // registration order -> index
    const int order[] = {2, 0, 1};
    // Starts as three null pointers filled by index; the scene owns the ghosts.
    std::vector<GhostPlayer*> byIndex(3);
    for (int index : order) {
        auto* go = engine::GameObject::Create("Ghost" + std::to_string(index));
        byIndex[static_cast<std::size_t>(index)] = go->AddComponent<GhostPlayer>();
        registry->RegisterGhost(byIndex[static_cast<std::size_t>(index)], index);
    }
    registry->SetDriftTrain(true);
    EXPECT_TRUE(registry->setDriftTrain);
    EXPECT_EQ(registry->ghostCount, 3);
    EXPECT_TRUE(registry->ghostList.empty());
    for (std::size_t k = 0; k < 3; ++k) {
        GhostPlayer* g = byIndex[k];
        EXPECT_EQ(g->chaseIndex, static_cast<int>(k));
        EXPECT_EQ(registry->ghosts[k].ghost.Get(), g);
        // The chase target is the ghost one place ahead and the lead target the one behind: ghost
        // 1 gets 0 and 2. The first has nobody to chase and the last nobody behind, so those links
        // are null.
        EXPECT_EQ(g->chaseTarget.Get(), k > 0 ? &byIndex[k - 1]->transform() : nullptr) << k;
        EXPECT_EQ(g->leadTarget.Get(), k < 2 ? &byIndex[k + 1]->transform() : nullptr) << k;
    }
}

// A ghost stops advancing while its lead target, the one following it, is too far back, and goes
// on once that one catches up.
TEST(GhostPlayer, WaitsWhenTheGhostBehindFallsFarBack) {
    const RecordedRun& run = PadRun();
    DriveFixture f;
    f.car->CarEnabled = true;
    auto* ghost = f.car->gameObject().AddComponent<GhostPlayer>();
    auto* behind = engine::GameObject::Create("Behind");
    behind->transform().SetPosition(run.frames[0].car.position + engine::Vec3{0, 0, -60});
    f.Frames(1);
    ASSERT_TRUE(ghost->Play(run.frames, run.frames[0].car.position));
    ghost->leadTarget = &behind->transform();
    // 0.6 s is more than seven sample intervals, so an index still at 0 means the ghost was held,
    // not that it had no time to move.
    f.Frames(30);
    EXPECT_EQ(ghost->index, 0) << "held while the one behind is 60 m back";
    behind->transform().SetPosition(run.frames[0].car.position);
    f.Frames(30);
    EXPECT_GT(ghost->index, 0);
}

TEST(GhostFile, ARunSavedAndLoadedReplaysTheSameFrames) {
    const RecordedRun& run = PadRun();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ghost_file_test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "best.ghost";
    SaveGhost(file, run.frames);
    const std::vector<GhostFrameData> loaded = LoadGhost(file);
    ASSERT_EQ(loaded.size(), run.frames.size());
    // Comparing the encoded bytes covers whatever the format stores in all frames at once. A field
    // the encoder dropped would be missing on both sides, so two values are also compared directly
    // below.
    EXPECT_EQ(EncodeGhost(loaded), EncodeGhost(run.frames));
    // Compared exactly, without tolerance: floats must come back from the file bit for bit.
    EXPECT_EQ(loaded[7].car.position.x, run.frames[7].car.position.x);
    EXPECT_EQ(loaded[7].wheels[2].rotation.w, run.frames[7].wheels[2].rotation.w);
    // No temporary file may stay beside the ghost once the save has finished.
    EXPECT_FALSE(std::filesystem::exists(dir / "best.ghost.tmp"));
    std::filesystem::remove_all(dir);
}

TEST(GhostFile, DamagedBytesAreRefusedWithTheReason) {
    const std::vector<std::uint8_t> good = EncodeGhost(PadRun().frames);
    // Takes the bytes by value, so the caller's copy stays as it was. Without a fitting checksum,
    // altered content would be refused for the checksum and the later checks would never be
    // reached.
    auto refit = [](std::vector<std::uint8_t> b) {  // a valid checksum over altered content
        std::uint32_t h = 2166136261u;
        // The FNV-1a hash over all but the last four bytes, which hold the checksum itself. The
        // 32-bit overflow in the multiplication is part of the hash.
        for (std::size_t i = 0; i + 4 < b.size(); ++i) h = (h ^ b[i]) * 16777619u;
        // Stored low byte first, the order in which the decoder reads it.
        for (int i = 0; i < 4; ++i) b[b.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h >> (8 * i));
        return b;
    };
    std::vector<std::uint8_t> flipped = good, cut = good, magic = good, version = good, nan = good;
    flipped[100] ^= 0x40;
    // The last four bytes are now run data read as a checksum, so a short file fails there before
    // its frames are parsed.
    cut.resize(good.size() - 50);
    // Not refitted, yet the expected reason is the file type: the magic is checked before the
    // checksum.
    magic[0] = 'X';
    version[4] = 9;
    // Low byte first, these four bytes form 0x7FC00000, a quiet NaN.
    nan[12] = 0x00, nan[13] = 0x00, nan[14] = 0xC0, nan[15] = 0x7F;  // frame 0's time: NaN
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a ghost file"},
        {"flipped bit", flipped, "checksum"},
        {"cut short", cut, "checksum"},
        {"wrong magic", magic, "not a ghost file"},
        {"other version", refit(version), "version 9"},
        {"non-finite time", refit(nan), "non-finite"},
    };
    for (const auto& c : cases) {
        try {
            (void)DecodeGhost(c.bytes);
            // Records the failure and goes on, so one accepted case does not hide the others.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const GhostFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // A missing file raises the same error type as a damaged one, so a caller needs one handler
    // for both.
    EXPECT_THROW((void)LoadGhost("/nonexistent/dir/none.ghost"), GhostFileError);
}

}  // namespace

// Tyre-slap decals and the contact counters, on the car of the test pad with the
// real physics: walls, close-call zones and burnout pads placed in its way.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/projected_decal.h"
#include "game/car/judge/pad_use_script.h"
#include "tests/game/car/drive_fixture.h"

namespace drive_test {
namespace {

using Decal = engine::ProjectedDecal;

// The object is created first and parented afterwards, so it is active from the start. Decals and
// the crash sound have to sit under the car for it to find them in its own hierarchy.
engine::GameObject* Child(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    return go;
}

// A box placed in the world, built while inactive so that its shape is read once complete.
engine::GameObject* Box(const std::string& name, engine::Vec3 position, engine::Vec3 size, bool trigger,
                        const std::string& tag = "Untagged") {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetActive(false);
    go->tag = tag;
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    go->SetActive(true);
    return go;
}

// Extends the drive fixture with the crash sound and particle template that a counted contact
// uses. Both are assigned in the constructor, before any frame runs. Tests that need decals must
// call AddDecals before their first Frames or Run call, or the car starts with empty lists.
struct ContactsFixture : DriveFixture {
    // The car is set up on the first frame; decals added before it are collected then.
    ContactsFixture() {
        auto* sound = Child(car->gameObject(), "HardCrash")->AddComponent<engine::AudioSource>();
        // The contact tests read isPlaying as proof that a hit was counted, so the sound must not
        // start by itself.
        sound->playOnAwake = false;
        sound->clip = "Audio/HardCrash";
        car->HardCrash = sound;
        engine::GameObject* crash = engine::Resources::Load("Effects/CrashParticles");
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a missing template is
        // reported by throwing, which fails the test before its body runs.
        if (!crash) throw std::runtime_error("no crash particle template");
        // This is the component on the loaded template, not on an object in the scene. A counted
        // contact makes a copy of it, and Spawned looks for that copy by name.
        car->CollisionParticles = crash->GetComponent<engine::ParticleSystem>();
    }

    // Decals named side + level, added in the order given.
    std::vector<Decal*> AddDecals(const std::vector<std::string>& names) {
        // The result keeps the order of the names, and the tests address decals by that position.
        // The pointers are raw, so an entry must not be used once its object has been destroyed.
        std::vector<Decal*> out;
        for (const std::string& name : names) out.push_back(Child(car->gameObject(), name)->AddComponent<Decal>());
        return out;
    }

    // Moves the car straight ahead (its forward) at `speed` until `seconds` have passed.
    void Drive(float speed, float seconds) {
        // A frame counts as 0.02 s, so 0.6 s gives 30 frames and 0.02 s gives exactly one.
        // Fractions of a frame are cut off.
        for (int frame = 0; frame < int(seconds * 50); ++frame) {
            // The whole velocity is replaced before each frame, so the driving model and friction
            // cannot slow the car between steps. A speed of 0 therefore holds the car in place
            // while time passes, and a negative speed reverses it.
            body->SetVelocity(car->transform().forward() * speed);
            Frames(1);
        }
    }

    // Counts the particle copies in the scene by the name a cloned template receives. Renaming the
    // template breaks this count and the Find call in the wall test.
    int Spawned() const {
        int n = 0;
        for (engine::GameObject* go : engine::GameObject::AllObjects(true))
            if (go->name == "CrashParticles(Clone)") ++n;
        return n;
    }
};

// Names alternate left and right by level, so level n has its left decal at index 2(n - 1) and its
// right one at 2n - 1. Level 3, for example, is at indices 4 and 5, which the tests below use
// directly.
std::vector<std::string> FourPairs() {
    std::vector<std::string> names;
    for (int level = 1; level <= 4; ++level) {
        names.push_back("TyreSlapLeft" + std::to_string(level));
        names.push_back("TyreSlapRight" + std::to_string(level));
    }
    return names;
}

TEST(TyreSlap, EachLevelShowsItsPairOnly) {
    // A shownPair of -1 means that no pair may be visible. Level n shows pair n - 1, while 0, 5
    // and -1 lie outside the four pairs and must show nothing instead of reading past the lists.
    struct Case { int level; int shownPair; } cases[] = {{0, -1}, {1, 0}, {3, 2}, {4, 3}, {5, -1}, {-1, -1}};
    for (auto [level, shownPair] : cases) {
        ContactsFixture f;
        std::vector<Decal*> decals = f.AddDecals(FourPairs());
        f.car->TyreSlapLevel = level;
        // A single frame must be enough both to collect the decals and to show the right pair.
        f.Frames(1);
        ASSERT_EQ(f.car->TyreSlapLeft.size(), 4u);
        ASSERT_EQ(f.car->TyreSlapRight.size(), 4u);
        for (int pair = 0; pair < 4; ++pair) {
            EXPECT_EQ(f.car->TyreSlapLeft[std::size_t(pair)].Get(), decals[std::size_t(2 * pair)]);
            EXPECT_EQ(f.car->TyreSlapRight[std::size_t(pair)].Get(), decals[std::size_t(2 * pair + 1)]);
            for (int side = 0; side < 2; ++side)
                EXPECT_EQ(decals[std::size_t(2 * pair + side)]->gameObject().activeSelf(), pair == shownPair)
                    << "level " << level << ", pair " << pair << ", side " << side;
        }
    }
}

// With the right list empty no level has a complete pair, so even levels 1 to 4 leave the left
// decals hidden. "Sticker" belongs to neither side, yet it has to be hidden as well.
TEST(TyreSlap, DecalsOnOneSideOnlyShowNothing) {
    for (int level = 0; level <= 4; ++level) {
        ContactsFixture f;
        std::vector<Decal*> decals =
            f.AddDecals({"TyreSlapLeft1", "TyreSlapLeft2", "TyreSlapLeft3", "TyreSlapLeft4", "Sticker"});
        f.car->TyreSlapLevel = level;
        f.Frames(2);
        EXPECT_EQ(f.car->TyreSlapLeft.size(), 4u);
        EXPECT_TRUE(f.car->TyreSlapRight.empty());
        for (Decal* d : decals) EXPECT_FALSE(d->gameObject().activeSelf()) << d->gameObject().name << " at " << level;
    }
}

TEST(TyreSlap, StartUpProjectsEveryDecalOnePerFrameAndSkipsHiddenOnes) {
    ContactsFixture f;
    std::vector<Decal*> decals = f.AddDecals(FourPairs());
    Decal* hidden = f.AddDecals({"TyreSlapLeft5"}).front();
    // Hidden before the first frame, so the collection passes it by: the left list stays at four
    // entries and the decal is never projected.
    hidden->gameObject().SetActive(false);
    f.car->TyreSlapLevel = 2;
    f.Frames(1);
    EXPECT_EQ(decals[0]->rebuildCount(), 1) << "the first at once";
    EXPECT_EQ(decals[2]->rebuildCount(), 0) << "the next one frame later";
    // One of the eight decals was projected in the first frame, leaving seven. Eight more frames
    // cover them with one to spare, and a count of exactly 1 also shows that none is projected
    // twice.
    f.Frames(8);
    for (Decal* d : decals) EXPECT_EQ(d->rebuildCount(), 1) << d->gameObject().name << ", shown or not";
    EXPECT_EQ(hidden->rebuildCount(), 0);
    EXPECT_EQ(f.car->TyreSlapLeft.size(), 4u) << "a hidden decal is not collected";
}

TEST(TyreSlap, CollectingAgainAppendsTheShownPairBehindAndLevelsKeepTheirPlaces) {
    ContactsFixture f;
    std::vector<Decal*> decals = f.AddDecals(FourPairs());
    f.car->TyreSlapLevel = 2;
    f.Frames(10);
    // By now only the level 2 pair is active, so a second collection finds just those two decals.
    // Each list grows from 4 to 5 entries, with the repeated decal at index 4.
    f.car->PrepareTyreSlap();
    ASSERT_EQ(f.car->TyreSlapLeft.size(), 5u);
    ASSERT_EQ(f.car->TyreSlapRight.size(), 5u);
    EXPECT_EQ(f.car->TyreSlapLeft[4].Get(), decals[2]);
    EXPECT_EQ(f.car->TyreSlapRight[4].Get(), decals[3]);
    EXPECT_TRUE(decals[2]->gameObject().activeSelf() && decals[3]->gameObject().activeSelf());
    // Level 3 must still read index 2 of each list, which is decals 4 and 5. The level 2 pair is
    // now listed twice and must end up hidden despite its second entry.
    f.car->TyreSlapLevel = 3;
    f.Frames(1);
    for (std::size_t i = 0; i < decals.size(); ++i)
        EXPECT_EQ(decals[i]->gameObject().activeSelf(), i == 4 || i == 5) << decals[i]->gameObject().name;
}

TEST(TyreSlap, TheRebuildReprojectsOnlyShownDecalsAndHidesEach) {
    ContactsFixture f;
    std::vector<Decal*> decals = f.AddDecals(FourPairs());
    f.car->TyreSlapLevel = 3;
    f.Frames(10);
    // Start-up has projected each decal once, so this pass raises only the visible level 3 pair to
    // 2. The later call with both flags false adds one for every decal, giving 3 for that pair and
    // 2 for the rest.
    f.car->ApplyTyreSlap(true, true);
    f.Frames(10);
    for (std::size_t i = 0; i < decals.size(); ++i)
        EXPECT_EQ(decals[i]->rebuildCount(), i == 4 || i == 5 ? 2 : 1) << decals[i]->gameObject().name;
    f.car->ApplyTyreSlap(false, false);
    f.Frames(10);
    for (Decal* d : decals) EXPECT_EQ(d->rebuildCount(), d == decals[4] || d == decals[5] ? 3 : 2) << "every decal";
}

// The pass is skipped while nothing it depends on changed; each kind of change
// must still bring the shown pair back to the level's.
TEST(TyreSlap, ShownPairIsPutRightAfterEveryKindOfChange) {
    ContactsFixture f;
    std::vector<Decal*> decals = f.AddDecals(FourPairs());
    f.car->TyreSlapLevel = 2;
    f.Frames(10);
    // Checks every decal still in the list, so a stray visible one fails as surely as a missing
    // one. The list is captured by reference, which lets the erase further down take effect here.
    // Passing two nulls means that all must be hidden.
    auto expectShown = [&](Decal* left, Decal* right, const char* after) {
        for (Decal* d : decals)
            EXPECT_EQ(d->gameObject().activeSelf(), d == left || d == right) << d->gameObject().name << " " << after;
    };
    expectShown(decals[2], decals[3], "at level 2");
    // Breaks the state both ways without touching the level: a level 4 decal is shown and the left
    // one of level 2 is hidden. One frame has to undo both.
    decals[6]->gameObject().SetActive(true);
    decals[2]->gameObject().SetActive(false);
    f.Frames(1);
    expectShown(decals[2], decals[3], "after other code showed and hid decals");
    // Level 2 reads index 1 of each list. After the swap the left entry there is decals[6], while
    // the right list still gives decals[3], so the expected pair is a mixed one.
    std::swap(f.car->TyreSlapLeft[1], f.car->TyreSlapLeft[3]);
    f.Frames(1);
    expectShown(decals[6], decals[3], "after the list was reordered");
    f.car->TyreSlapLevel = 1;
    f.Frames(1);
    expectShown(decals[0], decals[1], "after the level changed");
    engine::Object::Destroy(&decals[0]->gameObject());
    f.Frames(2);
    // The destroyed decal's pointer must leave the list before expectShown dereferences it. The
    // remaining right decal of level 1 has lost its partner and must be hidden too.
    decals.erase(decals.begin());
    expectShown(nullptr, nullptr, "after the shown left decal was destroyed");
}

TEST(TyreSlap, CleaningAtLevelZeroLeavesEveryDecalHidden) {
    ContactsFixture f;
    std::vector<Decal*> decals = f.AddDecals(FourPairs());
    f.car->TyreSlapLevel = 1;
    f.Frames(10);
    ASSERT_TRUE(decals[0]->gameObject().activeSelf());
    // No frame may run between this line and the rebuild. A frame at level 0 would hide the first
    // pair, and a rebuild limited to shown decals would then have nothing to project.
    f.car->TyreSlapLevel = 0;
    f.car->ApplyTyreSlap(true, true);
    EXPECT_EQ(decals[0]->rebuildCount(), 2) << "the first decal, still shown, at once";
    f.Frames(10);
    for (Decal* d : decals) EXPECT_FALSE(d->gameObject().activeSelf()) << d->gameObject().name;
}

TEST(HardContact, DrivingIntoAWallCountsPlaysAndSpawnsAtTheContact) {
    ContactsFixture f;
    // Contacts in the first 2 s are not counted, so the car settles for 2.5 s before the wall
    // appears.
    f.Run(2.5f);
    const engine::Vec3 forward = f.car->transform().forward();
    const engine::Vec3 ahead = f.Position() + forward * 6.0f;
    Box("Wall", {ahead.x, 1, ahead.z}, {10, 2, 1}, false);
    // Advances one frame at a time and stops at the first counted hit, so the sound and the
    // particle copy are examined right after the contact. The limit of 100 frames at 8 m/s allows
    // 16 m, well beyond the 6 m to the wall.
    for (int frame = 0; frame < 100 && f.car->HitCount == 0; ++frame) f.Drive(8, 0.02f);
    ASSERT_EQ(f.car->HitCount, 1);
    EXPECT_TRUE(f.car->HardCrash->isPlaying());
    engine::GameObject* copy = engine::GameObject::Find("CrashParticles(Clone)");
    ASSERT_NE(copy, nullptr);
    // Only the distance along the driving direction is measured, because the contact may lie
    // anywhere across the wall's width. The wall's near face is 0.5 m from its centre, so a limit
    // of 1 m leaves some room.
    EXPECT_LT(std::abs(engine::Vec3::Dot(copy->transform().position() - ahead, forward)), 1.0f) << "at the wall";
    EXPECT_TRUE(copy->GetComponent<engine::ParticleSystem>()->isPlaying());
    EXPECT_LT(engine::Vec3::Dot(copy->transform().up(), forward), -0.9f) << "up along the normal, back toward the car";
    // Holds the car at the wall for 25 frames, during which a contact counted per frame would push
    // the total above 1.
    f.Drive(0, 0.5f);
    EXPECT_EQ(f.car->HitCount, 1) << "resting against the wall is one contact";
    f.Run(1);
    EXPECT_EQ(f.Spawned(), 0) << "the finished copy is removed";
}

// The rail camera is reached by its registered name; where the build has none,
// a component of that name with the one field the contact writes stands in.
struct RailCameraStandIn final : engine::Behaviour {
    float shakeDuration = 0;
};

engine::Component* AddRailCamera(engine::GameObject& go) {
    // Type registration outlasts a single fixture, so the second round of the calling test finds
    // the name already there and must not register it again.
    if (!engine::TypeInfo::Find("RailMove"))
        engine::RegisterComponentType<RailCameraStandIn>("RailMove", [](engine::TypeRegistrar<RailCameraStandIn>& type) {
            type.Field<&RailCameraStandIn::shakeDuration>("shakeDuration");
        });
    return go.AddComponent("RailMove");
}

// Gives direct access to the field through reflection, whichever type is registered under the
// name. That type needs a float field called shakeDuration, and the reference is valid only while
// the component exists.
float& ShakeOf(engine::Component& rail) {
    const engine::FieldInfo* field = engine::TypeInfo::Of(rail)->FindField("shakeDuration");
    return *static_cast<float*>(field->address(rail));
}

TEST(HardContact, ShakesTheRailCameraThatIsRendering) {
    for (bool rendering : {true, false}) {
        ContactsFixture f;
        engine::GameObject* cameraObject = engine::GameObject::Create("RailCamera");
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        engine::Component* rail = AddRailCamera(*cameraObject);
        ASSERT_NE(rail, nullptr);
        f.Run(2.5f);
        ASSERT_EQ(engine::Camera::current(), camera);
        if (!rendering) {
            // Another camera draws last: the rail camera is not the one showing.
            engine::GameObject* other = engine::GameObject::Create("Other");
            other->AddComponent<engine::Camera>()->depth = 5;
            f.Frames(1);
            ASSERT_NE(engine::Camera::current(), camera);
        }
        // Cleared just before the approach, so that a value read afterwards can only come from
        // what happened during the drive.
        ShakeOf(*rail) = 0;
        const engine::Vec3 ahead = f.Position() + f.car->transform().forward() * 3.0f;
        Box("Wall", {ahead.x, 1, ahead.z}, {10, 2, 1}, false);
        for (int frame = 0; frame < 100 && f.car->HitCount == 0; ++frame) f.Drive(8, 0.02f);
        ASSERT_EQ(f.car->HitCount, 1);
        if (rendering) EXPECT_GT(ShakeOf(*rail), 0.45f);
        else EXPECT_EQ(ShakeOf(*rail), 0);
    }
}

TEST(TyreSlap, InTheWarehouseCollectingAgainProjectsOnlyTheShownPair) {
    // The third scene name contains the warehouse name but is not equal to it, and must get the
    // ordinary behaviour. This pins the check to the full name.
    struct Case { const char* scene; bool onlyShown; } cases[] = {
        {"06 - Car Warehouse", true}, {"ZZTestDrive", false}, {"06 - Car Warehouse (copy)", false}};
    for (const Case& c : cases) {
        ContactsFixture f;
        std::vector<Decal*> decals = f.AddDecals(FourPairs());
        f.car->TyreSlapLevel = 2;
        f.Frames(10);
        // Set only after start-up has projected every decal once, so the scene name affects the
        // second collection alone. Hidden decals then stay at 1 in the warehouse and reach 2
        // elsewhere, while the shown pair reaches 1 + 2 = 3 in every scene.
        f.car->CurrentSceneName = c.scene;
        f.car->PrepareTyreSlap();
        f.Frames(10);
        for (Decal* d : decals) {
            const bool shown = d == decals[2] || d == decals[3];
            // Collected twice, the shown pair is projected twice in one sequence.
            const int expected = shown ? 3 : (c.onlyShown ? 1 : 2);
            EXPECT_EQ(d->rebuildCount(), expected) << c.scene << ": " << d->gameObject().name;
        }
    }
}

TEST(TyreSlap, ADestroyedDecalHidesItsPairAndTheRebuildSkipsIt) {
    ContactsFixture f;
    std::vector<Decal*> decals = f.AddDecals(FourPairs());
    f.car->TyreSlapLevel = 2;
    f.Frames(10);
    ASSERT_TRUE(decals[3]->gameObject().activeSelf());
    // Takes effect at once, so decals[2] dangles from here on and the loops below step over index
    // 2. The right decal of level 2 is still checked: it must be hidden, yet the full rebuild must
    // reach it.
    engine::Object::DestroyImmediate(&decals[2]->gameObject());  // the left decal of level 2
    f.Frames(1);
    for (std::size_t i = 0; i < decals.size(); ++i)
        if (i != 2) {
            EXPECT_FALSE(decals[i]->gameObject().activeSelf()) << "a pair shows only whole: " << i;
        }
    f.car->ApplyTyreSlap(false, false);
    f.Frames(10);
    for (std::size_t i = 0; i < decals.size(); ++i)
        if (i != 2) {
            EXPECT_EQ(decals[i]->rebuildCount(), 2) << decals[i]->gameObject().name;
        }
}

// A contact handed over directly, so that its own collider can be chosen.
TEST(HardContact, ContactsOnTheCarsParentOrWithLostPartsAreSafe) {
    struct Case { const char* what; bool onParent; bool partsLost; int hits; } cases[] = {
        {"own collider", false, false, 1},
        {"collider of the car's parent", true, false, 0},
        {"crash sound and particles destroyed", false, true, 1},
    };
    for (const Case& c : cases) {
        ContactsFixture f;
        f.Run(2.5f);
        // The carrier sits 5 m below the car and the wall 20 m away, so neither touches it
        // physically. The only contact is the one built by hand.
        engine::GameObject* carrier = Box("Carrier", f.Position() + engine::Vec3{0, -5, 0}, {1, 1, 1}, false);
        f.car->transform().SetParent(&carrier->transform());
        engine::GameObject* wall = Box("Wall", f.Position() + engine::Vec3{0, 0, 20}, {1, 1, 1}, false);
        if (c.partsLost) {
            // Assigning a particle system and then destroying it leaves the car with a reference
            // to a lost object, which differs from a field that was never set. The crash sound is
            // lost the same way, and the hit must still be counted.
            engine::GameObject* debris = Child(*wall, "Debris");
            f.car->CollisionParticles = debris->AddComponent<engine::ParticleSystem>();
            engine::Object::DestroyImmediate(debris);
            engine::Object::DestroyImmediate(&f.car->HardCrash->gameObject());
        }
        engine::Collision hit;
        hit.gameObject = wall;
        hit.collider = wall->GetComponent<engine::Collider>();
        hit.relativeVelocity = {0, 0, 8};
        // The contact's own collider decides the case. Once the car is parented to the carrier, a
        // contact can name the carrier's collider, and such a hit does not belong to the car.
        engine::Collider* own = c.onParent ? carrier->GetComponent<engine::Collider>()
                                           : f.car->GetComponentInChildren<engine::Collider>();
        ASSERT_NE(own, nullptr) << c.what;
        hit.contacts.push_back({f.Position(), {0, 0, -1}, own, hit.collider, 0});
        f.car->OnCollisionEnter(hit);
        EXPECT_EQ(f.car->HitCount, c.hits) << c.what;
        f.Frames(1);
        EXPECT_EQ(f.Spawned(), c.hits == 1 && !c.partsLost ? 1 : 0) << c.what;
    }
}

TEST(HardContact, SoftEarlyOrTyreContactsCountNothing) {
    // Each row breaks one condition for a counted hit and keeps the others. In the first, 0.2 s of
    // settling plus 1.2 s of driving ends at 1.4 s, so the whole approach lies within the first 2
    // s.
    struct Case { const char* what; float settle; float speed; const char* tag; } cases[] = {
        {"within the first 2 s", 0.2f, 8, "Untagged"},
        {"at 1.5 m/s", 2.5f, 1.5f, "Untagged"},
        {"against a tyre stack", 2.5f, 8, "TyreCollision"},
    };
    for (const Case& c : cases) {
        ContactsFixture f;
        f.Run(c.settle);
        const engine::Vec3 ahead = f.Position() + f.car->transform().forward() * 3.0f;
        Box("Wall", {ahead.x, 1, ahead.z}, {10, 2, 1}, false, c.tag);
        f.Drive(c.speed, 1.2f);
        // The car starts at least 3 m from the wall's centre, so this fails if it never moved.
        // Without it, the zero counts below would prove nothing.
        EXPECT_LT((f.Position() - ahead).magnitude(), 3.0f) << c.what << ": the car reached the wall";
        EXPECT_EQ(f.car->HitCount, 0) << c.what;
        EXPECT_FALSE(f.car->HardCrash->isPlaying()) << c.what;
        EXPECT_EQ(f.Spawned(), 0) << c.what;
    }
}

TEST(CloseCall, PassingCleanlyCountsOnceAfterASecond) {
    ContactsFixture f;
    f.Run(2.5f);
    const engine::Vec3 ahead = f.Position() + f.car->transform().forward() * 3.0f;
    Box("Zone", {ahead.x, 1, ahead.z}, {10, 2, 1}, true, "CloseCallTrigger");
    // 0.6 s at 6 m/s covers 3.6 m, enough to enter the zone but too short for the one-second check
    // to finish. The pass is therefore in progress and not yet counted.
    f.Drive(6, 0.6f);
    EXPECT_EQ(f.car->CloseCallInProgress, 1);
    EXPECT_EQ(f.car->CloseCallCount, 0);
    f.Drive(0, 1);
    EXPECT_EQ(f.car->CloseCallCount, 1);
    EXPECT_EQ(f.car->CloseCallInProgress, 0);
}

TEST(CloseCall, AHitWithinTheSecondCancelsItAndASecondZoneAddsNothing) {
    ContactsFixture f;
    f.Run(2.5f);
    const engine::Vec3 start = f.Position(), forward = f.car->transform().forward();
    auto at = [&](float metres) { engine::Vec3 p = start + forward * metres; return engine::Vec3{p.x, 1, p.z}; };
    // At 6 m/s: the first zone at ~0.3 s, the second at ~0.5 s, the wall at ~0.8 s.
    Box("Zone1", at(2), {10, 2, 0.2f}, true, "CloseCallTrigger");
    Box("Zone2", at(3), {10, 2, 0.2f}, true, "CloseCallTrigger");
    Box("Wall", at(7), {10, 2, 1}, false);
    f.Drive(6, 1.0f);
    EXPECT_EQ(f.car->HitCount, 1);
    // Waits past the end of both possible checks. The first would finish at about 1.3 s and the
    // second at about 1.5 s, so a check that survived the hit at 0.8 s would show up in the count.
    f.Drive(0, 2);
    EXPECT_EQ(f.car->HitCount, 1);
    EXPECT_EQ(f.car->CloseCallCount, 0);
    EXPECT_EQ(f.car->CloseCallInProgress, 0);
}

TEST(CloseCall, ACheckStoppedWithTheCarDoesNotBlockLaterOnes) {
    ContactsFixture f;
    f.Run(2.5f);
    const engine::Vec3 start = f.Position(), forward = f.car->transform().forward();
    auto at = [&](float metres) { engine::Vec3 p = start + forward * metres; return engine::Vec3{p.x, 1, p.z}; };
    Box("Zone1", at(2), {10, 2, 0.2f}, true, "CloseCallTrigger");
    f.Drive(6, 0.6f);
    ASSERT_EQ(f.car->CloseCallInProgress, 1);
    f.car->gameObject().SetActive(false);  // stops its running check
    f.Frames(1);
    f.car->gameObject().SetActive(true);
    // The stopped check can no longer clear its own mark, so switching the car off and on must
    // leave it at 0. Otherwise the next zone would be taken for one already being checked.
    EXPECT_EQ(f.car->CloseCallInProgress, 0);
    Box("Zone2", f.Position() + forward * 2.0f + engine::Vec3{0, 0.5f, 0}, {10, 2, 0.2f}, true, "CloseCallTrigger");
    f.Drive(6, 0.6f);
    f.Drive(0, 1.5f);
    // Only the second zone's check ran to its end. The interrupted one must not be counted later,
    // which would make 2.
    EXPECT_EQ(f.car->CloseCallCount, 1);
    // A check still running when the scene goes is dropped with the car.
    Box("Zone3", f.Position() + forward * 1.0f + engine::Vec3{0, 0.5f, 0}, {10, 2, 0.2f}, true, "CloseCallTrigger");
    f.Drive(6, 0.4f);
    EXPECT_EQ(f.car->CloseCallInProgress, 1);
}

TEST(CloseCall, ASlowPassStartsNoCheck) {
    ContactsFixture f;
    f.Run(2.5f);
    const engine::Vec3 ahead = f.Position() + f.car->transform().forward() * 1.5f;
    Box("Zone", {ahead.x, 1, ahead.z}, {10, 2, 1}, true, "CloseCallTrigger");
    // At 4 m/s the car covers 4 m, well past the zone at 1.5 m, so speed is what rules the pass
    // out. The tests at 6 m/s do start a check.
    f.Drive(4, 1);
    f.Drive(0, 1.5f);
    EXPECT_EQ(f.car->CloseCallCount, 0);
}

TEST(PadUse, APadCountsItsMultiplierOnceAfterTheTipIn) {
    for (int tipIn : {0, 1}) {
        ContactsFixture f;
        f.Run(2.5f);
        f.judge->TipInComplete = tipIn;
        const engine::Vec3 ahead = f.Position() + f.car->transform().forward() * 2.0f;
        engine::GameObject* pad = Box("Pad", {ahead.x, 0.5f, ahead.z}, {10, 1, 1}, true, "PadUseTrigger");
        pad->AddComponent<PadUseScript>()->Multiplier = 3;
        f.Drive(5, 1);
        // The pad is crossed twice at the same speed. After the tip-in the first crossing adds 3
        // and switches the pad off, so the way back adds nothing and the total is 3, not 6. Before
        // the tip-in both crossings leave the pad active.
        f.Drive(-5, 1);  // back over it
        EXPECT_EQ(f.car->PadUseCounter, tipIn ? 3 : 0) << "tip-in " << tipIn;
        EXPECT_EQ(pad->activeSelf(), tipIn == 0) << "tip-in " << tipIn;
    }
}

// The multiplier comes from the pad's script, so without one nothing is added. Switching the pad
// off must not depend on that script.
TEST(PadUse, APadWithoutItsScriptStillGoes) {
    ContactsFixture f;
    f.Run(2.5f);
    f.judge->TipInComplete = 1;
    const engine::Vec3 ahead = f.Position() + f.car->transform().forward() * 2.0f;
    engine::GameObject* pad = Box("Pad", {ahead.x, 0.5f, ahead.z}, {10, 1, 1}, true, "PadUseTrigger");
    f.Drive(5, 1);
    EXPECT_EQ(f.car->PadUseCounter, 0);
    EXPECT_FALSE(pad->activeSelf());
}

// Reads the shipped car templates directly, without placing them in the scene. The fixture is here
// only to have the engine running.
TEST(TyreSlap, EveryCarTemplateCarriesFourPairsACrashSoundAndParticles) {
    DriveFixture f;
    const std::vector<engine::GameObject*> cars = engine::Resources::LoadAll("Cars");
    ASSERT_FALSE(cars.empty());
    for (engine::GameObject* source : cars) {
        const std::string& name = source->name;
        const auto* car = source->GetComponent<VehicleController>();
        ASSERT_NE(car, nullptr) << name;
        EXPECT_TRUE(car->HardCrash) << name;
        EXPECT_TRUE(car->CollisionParticles) << name;
        int left = 0, right = 0;
        for (Decal* d : source->GetComponentsInChildren<Decal>(true)) {
            // The search result is added as 0 or 1. The name may hold the text anywhere, so the
            // level digit does not matter here, only that each side has exactly four.
            left += d->gameObject().name.find("TyreSlapLeft") != std::string::npos;
            right += d->gameObject().name.find("TyreSlapRight") != std::string::npos;
        }
        EXPECT_EQ(left, 4) << name;
        EXPECT_EQ(right, 4) << name;
    }
}

}  // namespace
}  // namespace drive_test

namespace {

// Settings for a test that runs its own engine on a small content folder instead of using the
// drive fixture. The fixed step keeps each RunFrame call at 0.02 s.
engine::EngineSettings SlapSettings() {
    engine::EngineSettings s;
    s.contentDirectory = GAME_SOURCE_DIR "/tests/game/car/content";
    s.fixedFrameTime = 0.02f;
    return s;
}

// The judge's free-roam rule raises the level when both rear tyres have burst and
// shows the new pair itself, without waiting for the driving model's frame.
TEST(TyreSlap, TheFreeRoamRiseShowsTheNextPairAtOnce) {
    engine::Engine engine(SlapSettings());
    // Cleared before the scene loads, so that values saved by an earlier test cannot influence the
    // components as they start.
    engine::Prefs::Current().DeleteAll();
    engine::SceneManager::LoadScene("Freeroam Slap");
    engine::GameObject* go = engine::GameObject::Find("Car");
    auto* car = go->GetComponent<VehicleController>();
    auto* judge = go->GetComponent<PlayerStatus>();
    car->TyreSlapLevel = 1;
    engine.RunFrame();
    // Find does not return inactive objects, so a null result is the proof that the second pair is
    // hidden. Afterwards the decals are reached through the car's lists, which hold hidden ones
    // too.
    engine::GameObject* second = engine::GameObject::Find("Car/TyreSlapLeft2");
    EXPECT_EQ(second, nullptr) << "level 1 shows the first pair only";
    car->SetEnabled(false);  // its own frame step would show the pair as well
    // Both sides are set together because the rule needs both tyres burst. The single frame that
    // follows must raise the level from 1 to 2, mark the burst as applied and swap the visible
    // pair.
    judge->tirePoppedLeft = judge->tirePoppedRight = 1;
    engine.RunFrame();
    EXPECT_EQ(car->TyreSlapLevel, 2);
    EXPECT_EQ(judge->tirePoppedApplied, 1);
    ASSERT_EQ(car->TyreSlapLeft.size(), 2u);
    EXPECT_TRUE(car->TyreSlapLeft[1]->gameObject().activeSelf());
    EXPECT_TRUE(car->TyreSlapRight[1]->gameObject().activeSelf());
    EXPECT_FALSE(car->TyreSlapLeft[0]->gameObject().activeSelf());
}

}  // namespace

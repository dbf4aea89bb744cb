// Skid-mark strips: the ring of sections and its mesh, and the marks the test
// car's wheels lay on the pad with the real physics.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/car/effects/skidmarks.h"
#include "tests/game/car/drive_fixture.h"
#include "tests/game/events/event_fixture.h"

namespace drive_test {
namespace {

using engine::Vec3;

// A strip object built like the scenes' one, at the given quality preference (none: unset).
template <class Strip>
struct StripFixture {
    // Preferences are shared by the tests of one process, so the key is written or deleted every
    // time. It has to happen before the strip is activated, because the size of the ring is
    // decided then.
    explicit StripFixture(int quality = -100, Vec3 at = {}) : engine(Settings()) {
        if (quality == -100) engine::Prefs::Current().DeleteKey("Quality");
        else engine::Prefs::Current().SetInt("Quality", quality);
        engine::GameObject* go = engine::GameObject::Create("Strip");
        go->SetActive(false);
        go->transform().SetPosition(at);
        filter = go->AddComponent<engine::MeshFilter>();
        strip = go->AddComponent<Strip>();
        go->SetActive(true);
    }
    engine::Mesh& Mesh() const { return *filter->GetSharedMesh(); }
    void Frames(int n) { engine.RunFrames(n); }

    // The member has the same name as the namespace. This works because only namespaces and types
    // are considered in front of a double colon.
    engine::Engine engine;
    engine::MeshFilter* filter = nullptr;
    Strip* strip = nullptr;
};

// A straight strip along +z on flat ground, one section per metre.
template <class Strip>
int LayStrip(Strip& strip, int sections, float z0 = 0, float intensity = 0.5f) {
    // Each section is handed the index of the one before, which is what joins them into a strip,
    // and -1 starts a new one. The returned index lets a caller carry on; with no sections it is
    // -1.
    int last = -1;
    for (int i = 0; i < sections; ++i) last = strip.AddSkidMark({0, 0, z0 + float(i)}, Vec3::up, intensity, last);
    return last;
}

TEST(Skidmarks, RingSizeFollowsTheQualityPreference) {
    struct Case { int quality; int ring; };
    // The rows fit 1024 * (quality + 1) with the quality held to 0 to 5: 2 gives 3072, -4 counts
    // as 0 and 40 as 5. An unset preference behaves like 2.
    for (const Case c : {Case{-100, 3072}, Case{0, 1024}, Case{2, 3072}, Case{5, 6144}, Case{-4, 1024}, Case{40, 6144}}) {
        StripFixture<Skidmarks> f(c.quality);
        EXPECT_EQ(f.strip->maxMarks, c.ring) << "quality " << c.quality;
        EXPECT_EQ(f.strip->skidmarks.size(), std::size_t(c.ring));
        // A section has room for one quad, four corners and two triangles of three indices.
        EXPECT_EQ(f.strip->vertices.size(), std::size_t(c.ring) * 4);
        EXPECT_EQ(f.strip->triangles.size(), std::size_t(c.ring) * 6);
    }
}

TEST(Skidmarks, SectionsAreLiftedClampedAndJoinedAcrossTheTrack) {
    StripFixture<Skidmarks> f(0);
    Skidmarks& s = *f.strip;
    EXPECT_EQ(s.AddSkidMark({1, 0, 0}, Vec3::up, -0.1f, -1), -1) << "negative intensity adds nothing";
    EXPECT_EQ(s.numMarks, 0);
    EXPECT_FALSE(s.updated);

    // The intensity of 3 is above the range on purpose, to be cut to 1 below.
    const int first = s.AddSkidMark({0, 0, 0}, Vec3::up, 3.0f, -1);
    // The direction across the track needs two points, so the edges of both sections are settled
    // only when this one is added.
    const int second = s.AddSkidMark({0, 0, 2}, Vec3::up, 0.4f, first);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(s.updated);
    const Skidmarks::markSection& a = s.skidmarks[0];
    const Skidmarks::markSection& b = s.skidmarks[1];
    EXPECT_FLOAT_EQ(a.intensity, 1) << "clamped";
    EXPECT_FLOAT_EQ(b.intensity, 0.4f);
    EXPECT_FLOAT_EQ(b.pos.y, 0.02f) << "lifted by the ground offset";
    EXPECT_EQ(a.lastIndex, -1);
    EXPECT_EQ(b.lastIndex, 0);
    // Across the track: d × n, for d along +z and n up, points to -x.
    EXPECT_NEAR(b.posl.x, -0.1375f, 1e-5f);
    EXPECT_NEAR(b.posr.x, 0.1375f, 1e-5f);
    EXPECT_FLOAT_EQ(b.tangent.w, 1);
    // The start of a strip takes its edges from the next centre: its first quad has no length.
    EXPECT_EQ(a.posl.z, b.posl.z);
    EXPECT_EQ(a.posr.z, b.posr.z);
    EXPECT_EQ(a.tangent.x, b.tangent.x);
    EXPECT_EQ(s.GetSkidMark(1).z, 2);

    // A section on top of its predecessor has no direction across the track.
    const int third = s.AddSkidMark({0, 0, 2}, Vec3::up, 0.4f, second);
    // With both points equal the direction is zero, and the two edges fall together on the centre
    // at x = 0 instead of becoming invalid numbers.
    EXPECT_EQ(s.skidmarks[std::size_t(third)].posl.x, 0);
    EXPECT_EQ(s.skidmarks[std::size_t(third)].posr.x, 0);
}

TEST(Skidmarks, RebuildDrawsOneQuadPerJoinedSectionOnlyWhenMarksWereAdded) {
    StripFixture<Skidmarks> f(0);
    Skidmarks& s = *f.strip;
    // Three joined sections make two quads, since the first of a strip has nothing behind it.
    LayStrip(s, 3, 0, 0.5f);
    s.AddSkidMark({5, 0, 0}, Vec3::up, 0.9f, -1);  // a new strip: no quad yet
    // Adding sections only marks the strip as changed. The mesh is rebuilt once in the next frame,
    // however many were added.
    f.Frames(1);
    EXPECT_FALSE(s.updated);
    EXPECT_TRUE(s.skidmake);
    EXPECT_EQ(s.QuadCount(), 2);
    const engine::Mesh& mesh = f.Mesh();
    ASSERT_EQ(mesh.vertexCount(), 4 * 2) << "the mesh holds the quads drawn, not the whole ring";
    const std::vector<std::uint32_t> tris = mesh.triangles();
    const std::vector<std::uint32_t> firstTwo(tris.begin(), tris.begin() + 12);
    // The second quad repeats the index pattern of the first with 4 added. Of its corners the
    // first two belong to the older section and the last two to the newer.
    EXPECT_EQ(firstTwo, (std::vector<std::uint32_t>{0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5}));
    // Second quad: from section 1 to section 2.
    EXPECT_NEAR(mesh.vertices()[4].z, 1, 1e-5f);
    EXPECT_NEAR(mesh.vertices()[6].z, 2, 1e-5f);
    // The strength of the mark is carried in the alpha of the vertex colours.
    EXPECT_FLOAT_EQ(mesh.colors()[4].a, 0.5f);
    EXPECT_EQ(mesh.uv()[7], (engine::Vec2{1, 1}));
    EXPECT_EQ(mesh.normals()[5], Vec3::up);

    // The version number changes with a rebuild, so an equal number after three frames shows that
    // the mesh was not written again.
    const std::uint64_t version = mesh.version();
    f.Frames(3);
    EXPECT_EQ(mesh.version(), version) << "no marks added: no rebuild";
}

TEST(Skidmarks, FullRingOverwritesTheOldestAndItsQuadDisappears) {
    StripFixture<Skidmarks> f(0);
    Skidmarks& s = *f.strip;
    // Exactly fills the ring with sections 0 to 1023 without overwriting one.
    int last = LayStrip(s, 1024);
    f.Frames(1);
    // Section 0 is still held but is the next to go: the quad from it to section 1 is not drawn.
    EXPECT_EQ(s.QuadCount(), 1022) << "every section but the first two joins its predecessor";
    EXPECT_EQ(f.Mesh().triangleCount(), 2u * 1022);
    EXPECT_TRUE(s.Holds(0)) << s.numMarks << " " << s.maxMarks << " " << s.skidmarks.size();

    // Indices go on counting and do not wrap. The slot is the index modulo the ring size, so 1024
    // goes into slot 0 and pushes section 0 out.
    last = s.AddSkidMark({0, 0, 1024}, Vec3::up, 0.5f, last);
    EXPECT_EQ(last, 1024);
    EXPECT_FALSE(s.Holds(0));
    EXPECT_EQ(s.GetSkidMark(1024).z, 1024) << "in the first slot";
    f.Frames(1);
    // The ring now holds 1 to 1024. The quad from 1 to 2 is dropped because 1 is next to go, and
    // the one from 1023 to 1024 is new, so the count stays the same.
    EXPECT_EQ(s.QuadCount(), 1022) << "the quad that joined the next two is gone, the new one drawn";
    EXPECT_NEAR(f.Mesh().vertices()[0].z, 1023, 1e-4f) << "slot 0 now draws from 1023 to 1024";
    EXPECT_NEAR(f.Mesh().vertices()[2].z, 1024, 1e-4f);

    // A strip continued from a section the ring no longer holds starts afresh.
    const int stale = s.AddSkidMark({9, 0, 0}, Vec3::up, 0.5f, 0);
    EXPECT_EQ(s.skidmarks[std::size_t(stale % 1024)].lastIndex, -1);
    const int bogus = s.AddSkidMark({9, 0, 1}, Vec3::up, 0.5f, 999999);
    EXPECT_EQ(s.skidmarks[std::size_t(bogus % 1024)].lastIndex, -1);
    // Asking for a negative index gives the zero vector and does not read outside the ring.
    EXPECT_EQ(s.GetSkidMark(-5), Vec3{});
}

TEST(Skidmarks, NoTriangleOfAnOverwrittenStripRemainsAfterTheRingWraps) {
    struct Case { const char* name; int isolated; int newStrip; } cases[] = {
        {"only isolated sections after the strip", 1024, 0},
        {"a new strip laid over the old one's slots", 1000, 24},
        {"the ring wrapped twice", 2048, 6},
    };
    // The old strip takes slots 0 to 19. In the second case 1000 single sections bring the count
    // to 1020, so the new strip fills the last four slots and then runs over those same twenty. In
    // the third the ring has gone round twice and the new strip starts in slot 2068 - 2048 = 20.
    for (const Case& c : cases) {
        StripFixture<Skidmarks> f(0);
        Skidmarks& s = *f.strip;
        LayStrip(s, 20, 0);  // the old strip runs along x = 0
        f.Frames(1);
        ASSERT_EQ(s.QuadCount(), 19) << c.name;
        // Single sections push the old strip out without drawing anything, so every triangle left
        // afterwards can be judged by its position.
        for (int i = 0; i < c.isolated; ++i) s.AddSkidMark({50, 0, float(i)}, Vec3::up, 0.5f, -1);
        int last = -1;
        for (int i = 0; i < c.newStrip; ++i) last = s.AddSkidMark({100, 0, float(i)}, Vec3::up, 0.5f, last);
        f.Frames(1);
        // The new strip's first section has no quad, so 24 sections give 23. The case without a
        // new strip must leave an empty mesh.
        const int expected = c.newStrip > 1 ? c.newStrip - 1 : 0;
        EXPECT_EQ(s.QuadCount(), expected) << c.name;
        const engine::Mesh& mesh = f.Mesh();
        EXPECT_EQ(mesh.triangleCount(), 2u * static_cast<std::size_t>(expected)) << c.name;
        for (std::uint32_t index : mesh.triangles()) {
            ASSERT_LT(index, mesh.vertices().size()) << c.name;
            // The three groups lie at x = 0, 50 and 100, so a leftover vertex is unmistakable. The
            // tolerance leaves room for the half width of 0.1375.
            EXPECT_NEAR(mesh.vertices()[index].x, 100, 0.2f) << c.name << ": vertex " << index << " is not of the new strip";
        }
    }
}

// Sections are added in world positions and go into the mesh as they are. An object left at its
// starting place would draw them shifted by that much.
TEST(Skidmarks, StripObjectsMoveToTheWorldOrigin) {
    StripFixture<Skidmarks> marks(0, {3, 1, -2});
    marks.Frames(1);
    EXPECT_EQ(marks.strip->transform().position(), Vec3{});
    StripFixture<SmokeMaker> smoke(0, {0, 5, 0});
    smoke.Frames(1);
    EXPECT_EQ(smoke.strip->transform().position(), Vec3{});
}

TEST(SmokeMaker, MeshHoldsExactlyTheQuadsDrawn) {
    // Quality 5 would give the skid marks 6144 sections, so 1024 here shows that the preference is
    // ignored.
    StripFixture<SmokeMaker> f(5);
    SmokeMaker& s = *f.strip;
    EXPECT_EQ(s.maxMarks, 1024) << "the smoke ring does not scale with quality";
    LayStrip(s, 4);
    s.AddSkidMark({3, 0, 0}, Vec3::up, 0.3f, -1);
    f.Frames(1);
    EXPECT_FALSE(s.updated);
    // Four joined sections give three quads, and the single one gives none: 3 * 4 vertices and 3 *
    // 6 indices.
    EXPECT_EQ(f.Mesh().vertexCount(), 12);
    EXPECT_EQ(f.Mesh().triangles().size(), 18u);
    EXPECT_EQ(f.Mesh().colors().size(), 12u);
}

TEST(SkidmarkRules, MarkStrength) {
    struct Case { float slip, brake, speed, strength; };
    // The locked rows return the car's speed as it is, 6 for a speed of 6; cutting it to 1 is left
    // to AddSkidMark. They also show that the lock is decided before the slip limit, because a
    // slip of 0.8 would otherwise give 0.
    const Case cases[] = {
        {0.15f, 0, 0, 0.15f},   // below the start value: the caller lays nothing
        {0.5f, 0, 0, 0.5f},
        {0.7f, 0, 0, 0.7f},     // at the limit still marks
        {0.8f, 0, 0, 0},        // past the limit: nothing
        {1.0f, 0, 0, 0},
        {0.8f, 1200, 6, 6},     // locked wheel: the car's speed
        {0.1f, 1200, 0.1f, 0.1f},
        {0.8f, 1000, 6, 0},     // 1000 N·m is not locked
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(skidmark_rules::MarkStrength(c.slip, 0.7f, c.brake, c.speed), c.strength)
            << c.slip << " " << c.brake;
}

// ---- on the pad ----

struct MarksFixture : DriveFixture {
    MarksFixture() {
        marks = engine::FindObjectOfType<Skidmarks>();
        // The wheels are collected in child order, and Marks later indexes the list with the tyre
        // constants. The two orders have to agree.
        for (engine::WheelPhysics* w : car->gameObject().GetComponentsInChildren<engine::WheelPhysics>())
            wheelMarks.push_back(w->gameObject().GetComponent<WheelSkidmarks>());
        if (!marks || wheelMarks.size() != 4) throw std::runtime_error("the pad lacks its skid marks");
    }
    WheelSkidmarks& Marks(int tyre) const { return *wheelMarks[std::size_t(tyre)]; }

    // Sections of the strip that ends at `last`, newest first.
    std::vector<Skidmarks::markSection> Strip(int last) const {
        std::vector<Skidmarks::markSection> out;
        // Follows the links back towards the start of the strip. It ends at -1, or where an older
        // section has been overwritten, since its slot then belongs to another one.
        while (last != -1 && marks->Holds(last)) {
            out.push_back(marks->skidmarks[std::size_t(last % marks->maxMarks)]);
            last = out.back().lastIndex;
        }
        return out;
    }

    // Up to speed, then the foot brake, which locks the front wheels.
    void BrakeFrom(float speed, std::vector<int>* frontStrips = nullptr, float frontLeftHealth = 100) {
        // One second lets the car settle on its wheels before it is moved.
        Run(1);
        judge->tireHealth_FL = frontLeftHealth;
        for (int frame = 0; frame < 10; ++frame) {
            // The speed is imposed for ten frames so that the wheels are turning with the car when
            // the brake comes on. After that the car is left to the physics.
            body->SetVelocity(car->transform().forward() * speed);
            Frames(1);
        }
        input.Hold(engine::Key::S);
        for (int frame = 0; frame < 200; ++frame) {
            Frames(1);
            // Recorded every frame because the index falls back to -1 when a strip ends, after
            // which the wheel no longer knows where it was.
            if (frontStrips) frontStrips->push_back(Marks(FL).lastSkidmark);
        }
        input.Release(engine::Key::S);
    }

    Skidmarks* marks = nullptr;
    std::vector<WheelSkidmarks*> wheelMarks;
};

TEST(WheelSkidmarks, LockedFrontWheelsLayStripsAMetreApartOnTheGround) {
    MarksFixture f;
    std::vector<int> history;
    f.BrakeFrom(15, &history);
    EXPECT_EQ(f.Marks(FL).wheel_col.Get(), &f.Wheel(FL));
    EXPECT_EQ(f.Marks(FL).skidmarks.Get(), f.marks);
    EXPECT_EQ(f.Marks(RR).skidCallerRigidBody.Get(), f.body);
    int longest = -1;
    std::size_t best = 0;
    // Braking may leave several strips, so the longest is picked from the recorded indices. An
    // index of -1 gives an empty strip and cannot win.
    for (int last : history)
        if (f.Strip(last).size() > best) best = f.Strip(last).size(), longest = last;
    const std::vector<Skidmarks::markSection> strip = f.Strip(longest);
    ASSERT_GE(strip.size(), 3u) << "a braking strip of several metres";
    // The strip comes newest first, so i + 1 is the section laid just before i. A wheel adds one
    // only after moving more than a metre from the last.
    for (std::size_t i = 0; i + 1 < strip.size(); ++i) {
        EXPECT_GT((strip[i].pos - strip[i + 1].pos).magnitude(), 1.0f) << "spaced over a metre";
        EXPECT_NEAR(strip[i].pos.y, 0.02f, 0.05f) << "on the pad";
        EXPECT_GE(strip[i].intensity, 0);
        EXPECT_LE(strip[i].intensity, 1);
    }
    EXPECT_EQ(f.Marks(FL).lastSkidmark, -1) << "the strip ends once the car stopped";
    EXPECT_GT(f.marks->QuadCount(), 0);
}

TEST(WheelSkidmarks, SceneMarksDestroyedMidSlideEndEveryStrip) {
    MarksFixture f;
    f.Run(1);
    for (int frame = 0; frame < 10; ++frame) {
        f.body->SetVelocity(f.car->transform().forward() * 15);
        f.Frames(1);
    }
    f.input.Hold(engine::Key::S);
    f.Frames(15);
    // Without a strip in progress the -1 expected below would prove nothing.
    ASSERT_NE(f.Marks(FL).lastSkidmark, -1) << "sliding on locked front wheels";
    // Destroyed in the middle of a slide, so the wheels have to drop both their reference and the
    // index into a ring that no longer exists.
    engine::Object::DestroyImmediate(&f.marks->gameObject());
    f.Frames(5);
    for (const WheelSkidmarks* w : f.wheelMarks) {
        EXPECT_EQ(w->skidmarks.Get(), nullptr);
        EXPECT_EQ(w->lastSkidmark, -1);
    }
}

TEST(WheelSkidmarks, BurstTyresLeaveNoMark) {
    struct Case { float health; bool marks; };
    // The limit lies at 5: a tyre at exactly 5 leaves nothing, one at 5.5 does.
    for (const Case c : {Case{0, false}, Case{5, false}, Case{5.5f, true}, Case{100, true}}) {
        MarksFixture f;
        f.BrakeFrom(15, nullptr, c.health);
        int fl = 0, fr = 0;
        // The marks laid here are far fewer than the ring holds, so counting from 0 reaches each
        // section.
        for (int i = 0; i < f.marks->numMarks; ++i) {
            // In the car's own space a negative x is the left side, which tells the two front
            // tyres apart. The right one stays healthy and serves as proof that the braking was
            // hard enough to mark.
            const float x = f.car->transform().InverseTransformPoint(f.marks->GetSkidMark(i)).x;
            (x < 0 ? fl : fr) += 1;
        }
        EXPECT_GT(fr, 2) << c.health;
        EXPECT_EQ(fl > 0, c.marks) << "health " << c.health << ": " << fl << " sections";
    }
}

TEST(WheelSkidmarks, SpinningOnTheSpotAddsOneSectionPerWheel) {
    MarksFixture f;
    f.Run(1);
    f.input.Hold(engine::Key::S);
    f.input.Hold(engine::Key::W);
    f.Run(2);
    EXPECT_GT(f.Marks(RL).wheelSlipAmount, 0.7f);
    EXPECT_EQ(f.marks->numMarks, 0) << "spinning past the slip limit marks nothing";
    // The spinning tyres are past the default limit of 0.7. Raising it to 1 brings the same spin
    // inside the window without changing the driving.
    for (int tyre : {RL, RR}) f.Marks(tyre).maxSlipValue = 1;
    f.Run(3);
    EXPECT_EQ(f.marks->numMarks, 2) << "one section per rear wheel, the car stays within a metre of it";
    EXPECT_NE(f.Marks(RL).lastSkidmark, -1);
}

TEST(WheelSkidmarks, MirroredRearWheelsMarkWhileTheirSmokeIsHeavy) {
    for (const bool heavy : {true, false}) {
        MarksFixture f;
        f.Run(1);
        // The flag goes on all four wheels but only the rear ones are told whether their smoke is
        // heavy, so the marks counted below are theirs.
        for (WheelSkidmarks* w : f.wheelMarks) w->networkSkids = true;
        f.Marks(RL).doNetworkSkidmark = heavy;
        f.Marks(RR).doNetworkSkidmark = heavy;
        // At a speed of 10 a frame covers 0.2 m, so a spacing of over a metre needs about six
        // frames. Fifty frames allow about eight sections per rear wheel, above the five required.
        for (int frame = 0; frame < 50; ++frame) {
            f.body->SetVelocity(f.car->transform().forward() * 10);
            f.Frames(1);
        }
        if (!heavy) {
            EXPECT_EQ(f.marks->numMarks, 0);
            EXPECT_EQ(f.Marks(RL).lastSkidmark, -1);
            continue;
        }
        const std::vector<Skidmarks::markSection> strip = f.Strip(f.Marks(RL).lastSkidmark);
        ASSERT_GE(strip.size(), 5u);
        EXPECT_GE(f.marks->numMarks, 10);
        // Mirrored marks use fixed values, straight up and full strength, in place of a measured
        // contact and slip.
        EXPECT_EQ(strip[0].normal, Vec3::up);
        EXPECT_FLOAT_EQ(strip[0].intensity, 1);
        EXPECT_GT((strip[0].pos - strip[1].pos).magnitude(), 1.0f);
        EXPECT_LT(strip[0].pos.y, f.Wheel(RL).transform().position().y) << "below the wheel centre";
    }
}

}  // namespace
}  // namespace drive_test

namespace drive_test {
namespace {

// A four-wheeled cart on the engine's own wheel colliders; its front-left wheel feeds a smoke strip.
struct SmokeCart {
    SmokeCart() : engine(Settings()) {
        engine::GameObject::Create("Ground")->AddComponent<engine::PlaneCollider>();
        engine::GameObject* strip = engine::GameObject::Create("SmokeStrip");
        strip->AddComponent<engine::MeshFilter>();
        maker = strip->AddComponent<SmokeMaker>();
        engine::GameObject* cart = engine::GameObject::Create("Cart");
        cart->transform().SetPosition({0, 0.4f, 0});
        body = cart->AddComponent<engine::Rigidbody>();
        body->mass = 400;
        // A body at rest could otherwise fall asleep, and the wheels would stop being simulated
        // before the slide begins.
        body->canSleep = false;
        auto* box = cart->AddComponent<engine::BoxCollider>();
        box->center = {0, 0.3f, 0};
        box->size = {1.2f, 0.2f, 2};
        for (Vec3 at : {Vec3{-0.7f, 0, 1}, Vec3{0.7f, 0, 1}, Vec3{-0.7f, 0, -1}, Vec3{0.7f, 0, -1}}) {
            engine::GameObject* go = engine::GameObject::Create("Wheel");
            go->transform().SetParent(&cart->transform(), false);
            go->transform().SetLocalPosition(at);
            auto* w = go->AddComponent<engine::WheelCollider>();
            w->radius = 0.3f;
            w->suspensionDistance = 0.2f;
            // The front-left position comes first in the list, so the first wheel made gets the
            // smoke and the other three go without.
            if (!smoke) {
                smoke = go->AddComponent<WheelSmoke>();
                smoke->smokeMaker = maker;
            }
        }
        // One second lets the cart drop onto its suspension before its slip is measured.
        engine.RunFrames(50);
    }

    // Slides the cart sideways for one frame (one physics step).
    void Slide(float sideSpeed) {
        // Replaces the whole velocity each time, so friction cannot slow the slide from one call
        // to the next.
        body->SetVelocity(body->transform().right() * sideSpeed);
        engine.RunFrames(1);
    }

    engine::Engine engine;
    engine::Rigidbody* body = nullptr;
    SmokeMaker* maker = nullptr;
    WheelSmoke* smoke = nullptr;
};

TEST(WheelSmoke, SlidingWheelAddsASectionEveryStepWithinTheSlipWindow) {
    SmokeCart f;
    EXPECT_EQ(f.smoke->skidCaller.Get(), &f.body->gameObject()) << "the root object";
    EXPECT_EQ(f.maker->numMarks, 0) << "standing still";
    // The side slip builds up as the cart slides: below the start value, in the window, past the limit.
    int below = 0, within = 0, beyond = 0;
    for (int frame = 0; frame < 150; ++frame) {
        // The count and the last index are taken before the step, so the new section can be
        // compared with the one it should join.
        const int before = f.maker->numMarks, last = f.smoke->lastSkidmark;
        f.Slide(2);
        const float slip = f.smoke->wheelSlipAmount;
        // The lower end of the window is open and the upper closed: 0.2 adds nothing, 0.7 still
        // does.
        const bool marks = slip > 0.2f && slip <= 0.7f;
        (slip <= 0.2f ? below : marks ? within : beyond) += 1;
        // Unlike the skid marks, smoke has no minimum spacing: a frame inside the window adds
        // exactly one section however short the way.
        ASSERT_EQ(f.maker->numMarks, before + (marks ? 1 : 0)) << "frame " << frame << ", slip " << slip;
        if (!marks) {
            EXPECT_EQ(f.smoke->lastSkidmark, -1);
            continue;
        }
        // The index serves directly as the slot, since 150 frames cannot fill a ring of 1024.
        const SkidMarkSection& mark = f.maker->skidmarks[std::size_t(f.smoke->lastSkidmark)];
        // At the start of a strip the earlier index is -1, so the same comparison covers the first
        // section and the joined ones.
        EXPECT_EQ(mark.lastIndex, last) << "every step joins the strip";
        EXPECT_FLOAT_EQ(mark.intensity, slip);
    }
    // The rule above would hold trivially if the slip stayed in one range, so each of the three
    // must have been visited.
    EXPECT_GT(below, 0);
    EXPECT_GT(within, 3);
    EXPECT_GT(beyond, 0);
}

}  // namespace
}  // namespace drive_test

namespace {

// The event scenes carry the scene's skid marks and the spawned car's wheels lay into them.
TEST(SkidmarksInEvents, EverySpawnedWheelFindsTheScenesMarks) {
    for (const char* scene : {kPadScene, kTestLevelScene}) {
        EventSetup setup;
        setup.scene = scene;
        EventFixture f(setup);
        ASSERT_NE(f.car(), nullptr) << scene;
        auto* marks = engine::FindObjectOfType<Skidmarks>();
        ASSERT_NE(marks, nullptr) << scene;
        EXPECT_NE(marks->gameObject().GetComponent<engine::MeshFilter>()->GetSharedMesh(), nullptr);
        const std::vector<WheelSkidmarks*> wheels = f.car()->gameObject().GetComponentsInChildren<WheelSkidmarks>();
        ASSERT_EQ(wheels.size(), 4u) << scene;
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            // The child order of the wheels must match their tyre positions, because other code
            // picks a wheel by its place in this list.
            EXPECT_EQ(static_cast<std::size_t>(wheels[i]->tirePosition), i) << scene;
            // The wheels share the one strip object of the scene, so their marks go into a single
            // ring and a single mesh.
            EXPECT_EQ(wheels[i]->skidmarks.Get(), marks) << scene;
            EXPECT_EQ(wheels[i]->m_PlayerStatus.Get(), f.judge()) << scene;
            EXPECT_NE(wheels[i]->wheel_col.Get(), nullptr) << scene;
            EXPECT_EQ(wheels[i]->skidCallerRigidBody.Get(), f.car()->gameObject().GetComponent<engine::Rigidbody>());
        }
    }
}

}  // namespace

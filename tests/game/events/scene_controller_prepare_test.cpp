// The event scene set-up on the game's content: the car spawn procedure, the
// fixed-car level, the prizes and the display wiring.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "event_fixture.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/input_gatherer.h"

namespace {

// Counts cars by their driving component, whatever their name, so an extra or half-built car is
// noticed too.
int CarsInScene() { return static_cast<int>(engine::FindObjectsOfType<VehicleController>().size()); }

// The set-up runs while the fixture is built, so the checks can follow at once. They go from the
// profile's data on the car, through its assembly, to the display references that the set-up must
// fill in.
TEST(EventSetUp, SpawnsTheSelectedCarAssembledAndWired) {
    EventFixture f({.levelPoints = 3000});
    ASSERT_NE(f.car(), nullptr);
    const CarDetails* details = f.car()->GetComponent<CarDetails>();
    EXPECT_EQ(details->CarName, "Brawler");
    EXPECT_EQ(details->CarID, "car-1");
    EXPECT_EQ(details->CarLabel, "PLATE");
    EXPECT_EQ(details->CarLevelPoints, 3000);
    // The level points go to two places, the car's details and the shared game data, and both must
    // agree.
    EXPECT_EQ(MyGameData::control->CurrentCarLevelPoints, 3000);
    EXPECT_EQ(f.car()->GetComponent<CarCustomisation>()->CustomisationReady, 1);
    EXPECT_GT(f.car()->engineTorque, 0) << "the fitted engine set the torque";
    EXPECT_EQ(CarsInScene(), 1);
    // The scene's template cars must be removed after the spawn, or they would stay beside the
    // player's car.
    EXPECT_EQ(f.FindAny("CarCollection"), nullptr) << "the templates are gone";
    EXPECT_EQ(f.status->TimerStart, 75);

    const PlayerStatus& j = *f.judge();
    // The references have different types; turning each into a bool lets one loop check them all.
    for (bool wired : {bool(j.tachometerGear), bool(j.tachometerDrive), bool(j.tachometerSpeed), bool(j.tachometerNeedle),
                       bool(j.tachometerLaunchZone), bool(j.healthStatus), bool(j.TempNeedle), bool(j.ScoreText),
                       bool(j.ScoreImage), bool(j.ScoreImageInner), bool(j.ScoreTextInner), bool(j.TyreFrontRight),
                       bool(j.TyreFrontLeft), bool(j.TyreRearRight), bool(j.TyreRearLeft)})
        EXPECT_TRUE(wired);
    const VehicleController& c = *f.car();
    for (bool wired : {bool(c.steeringSlider), bool(c.SteerLeft), bool(c.SteerRight), bool(c.AccelSlider),
                       bool(c.AccelButton)})
        EXPECT_TRUE(wired);
    // The touch input must hold this very car, not a template that has since been removed.
    EXPECT_EQ(f.prepare->InputMobile->m_VehicleController.Get(), f.car());
    EXPECT_EQ(f.TextAt("CarUI/TrackIntroPanel/txtTrackName"), "Burnout Pad");
}

// The selected ID is looked up among the owned cars. Without a match nothing is spawned and
// ReadyToGo stays 0, which keeps the event from running without a car.
TEST(EventSetUp, NoOwnedCarWithTheSelectedIdSpawnsNothingAndStartsNothing) {
    // Must exist before the fixture, because the warning is written while the fixture is being
    // built.
    engine::LogCapture log;
    EventFixture f({.selectedID = "someone-else"});
    EXPECT_EQ(f.car(), nullptr);
    EXPECT_EQ(CarsInScene(), 0);
    EXPECT_EQ(f.status->ReadyToGo, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "selected ID \"someone-else\""));
}

// Here the ID does match an owned car, but the scene has no template of that name. The outcome is
// the same as for an unknown ID, with a warning and no dialog.
TEST(EventSetUp, AnOwnedCarWithoutATemplateInTheSceneSpawnsNothing) {
    engine::LogCapture log;
    EventFixture f({.carName = "Nonexistent"});
    EXPECT_EQ(CarsInScene(), 0);
    EXPECT_EQ(f.status->ReadyToGo, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the event does not start"));
}

// A template that lacks a needed part stops the set-up with an error dialog naming that part. The
// checks then make sure that nothing half-built is taken for a ready car.
TEST(EventSetUp, ABrokenCarTemplateShowsErrorAndTheEventDoesNotStart) {
    // Each case breaks one thing in the car template before the set-up reads it. Parts are removed
    // with DestroyImmediate, since an ordinary delayed destroy could leave them in place for the
    // spawn.
    struct Case {
        const char* name;
        const char* expected;    // in the dialog's message
        std::function<void(engine::GameObject&)> breakTemplate;
    } cases[] = {
        {"no engine holder", "engine holder",
         [](engine::GameObject& car) { engine::Object::DestroyImmediate(&car.transform().Find("CarMesh/Engine")->gameObject()); }},
        {"no rear-left wheel", "wheelTrans_RL",
         [](engine::GameObject& car) { car.GetComponent<VehicleController>()->wheelTrans_RL = {}; }},
        {"a wheel without its tyre", "wheelTrans_FR",
         [](engine::GameObject& car) {
             engine::Object::DestroyImmediate(&car.transform().Find("Wheel_FR/WheelFR/Tyre")->gameObject());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook runs during construction, so capturing the loop's case by reference is fine.
        // The assertion inside leaves just the lambda, which must therefore return void.
        EventFixture f({.beforeSetUp = [&] {
            engine::GameObject* source = engine::Resources::Load("Cars/Brawler");
            ASSERT_NE(source, nullptr);
            c.breakTemplate(*source);
        }});
        EXPECT_EQ(f.car(), nullptr);
        EXPECT_EQ(f.status->ReadyToGo, 0) << "the event does not start";
        const auto open = engine::Platform::Current().dialogs().open();
        // Stops the test if there is no dialog, as entry 0 is read next. Exactly one also means
        // the failure is not reported twice.
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].def.title, "Error");
        // The message must name the missing part, so that the author of the car can find it.
        EXPECT_NE(open[0].def.message.find(c.expected), std::string::npos) << open[0].def.message;
        ASSERT_EQ(open[0].def.buttons.size(), 1u);
        EXPECT_EQ(open[0].def.buttons[0].label, "Ok");
        for (const CarCustomisation* assembler : engine::FindObjectsOfType<CarCustomisation>())
            EXPECT_EQ(assembler->CustomisationReady, 0) << "no car passes for assembled";
        for (const VehicleController* car : engine::FindObjectsOfType<VehicleController>())
            EXPECT_FALSE(car->CarEnabled) << "the half-built car is not switched on";
        // The timer is read before the wait and compared after it, since an event that had started
        // would have changed it within 120 frames.
        const float timer = f.status->Timer;
        f.Frames(120);
        EXPECT_FLOAT_EQ(f.status->Timer, timer) << "the timeline does not run";
        EXPECT_TRUE(f.Shown("CarUI/TrackIntroPanel")) << "the driving display never opens";
        // Answering takes the dialog down, so it is not counted in the next case.
        EXPECT_TRUE(engine::Platform::Current().dialogs().AnswerOldest("Ok"));
    }
}

// The profile holds the same owned car three times. The search must stop at one match, or three
// cars would stand on the same spot.
TEST(EventSetUp, DuplicateOwnedCarsSpawnOneCar) {
    EventFixture f({.ownedCopies = 3});
    EXPECT_EQ(CarsInScene(), 1);
    EXPECT_EQ(f.status->ReadyToGo, 1);
}

// Some scenes bring their own car and ignore which one is selected: name, ID and plate come from
// the scene's row. The level points still come from the owned car.
TEST(EventSetUp, TheFixedCarLevelDrivesItsCarWithTheOwnedLevelPoints) {
    EventFixture f({.scene = kTestLevelScene, .levelPoints = 1234});
    ASSERT_NE(f.car(), nullptr);
    const CarDetails* details = f.car()->GetComponent<CarDetails>();
    EXPECT_EQ(details->CarName, "TestVehicle");
    EXPECT_EQ(details->CarID, "NA");
    EXPECT_EQ(details->CarLabel, "TEST");
    EXPECT_EQ(details->CarLevelPoints, 1234);
    EXPECT_EQ(MyGameData::control->CurrentCarLevelPoints, 1234);
    // The key ends in the car's ID, so all that is stored under it for this car goes to "NA".
    EXPECT_EQ(f.judge()->TyreSlapKey(), "TyreSlapLevel|NA");
}

// The money prizes are multiplied by the profile's receive multiplier: 3000 x 1.25 = 3750 and 200
// x 1.25 = 250. The reputation prize stays at 1500 in all three cases.
TEST(EventSetUp, PrizesScaledByTheReceiveMultiplier) {
    struct Case { float multiplier; int prize1, prize4; } cases[] = {{1, 3000, 200}, {1.25f, 3750, 250}, {0.5f, 1500, 100}};
    for (auto [multiplier, prize1, prize4] : cases) {
        EventFixture f({.receiveMultiplier = multiplier});
        EXPECT_EQ(f.status->Prize1, prize1) << multiplier;
        EXPECT_EQ(f.status->Prize4, prize4) << multiplier;
        EXPECT_EQ(f.status->PrizeXP1, 1500) << "reputation is not scaled";
        // The intro panel must show the scaled prize, written without a thousands separator.
        EXPECT_EQ(f.TextAt("CarUI/TrackIntroPanel/txtReward1"), "$" + std::to_string(prize1));
    }
}

// The note is the event's hour or the one after it, picked at random. Six seeds are tried and
// either text is accepted, so the test does not depend on which seed gives which.
TEST(EventSetUp, TrackNoteIsTheHourOrTheNext) {
    for (int seed = 1; seed <= 6; ++seed) {
        EventFixture f({.seed = seed});
        const std::string note = f.TextAt("CarUI/TrackIntroPanel/txtTrackNote");
        EXPECT_TRUE(note == "8:00pm" || note == "9:00pm") << note;
    }
    // Hour 0: the hour formats as an empty text.
    EventFixture f({.scene = kTestLevelScene});
    const std::string note = f.TextAt("CarUI/TrackIntroPanel/txtTrackNote");
    EXPECT_TRUE(note == ":00pm" || note == "1:00pm") << note;
}

// FixedCarOf looks a scene up by name and returns its row, or null for a scene that uses the
// player's own car, so callers must test the pointer before reading it. The names are C strings,
// hence the comparison by text.
TEST(EventSetUp, FixedCarLevelRows) {
    EXPECT_STREQ(SceneControllerPrepare::FixedCarOf("Corvane Tribute")->carName, "KRZephyr");
    EXPECT_STREQ(SceneControllerPrepare::FixedCarOf("The VH Van")->carLabel, "VEL");
    EXPECT_STREQ(SceneControllerPrepare::FixedCarOf("Test Level")->carID, "NA");
    EXPECT_EQ(SceneControllerPrepare::FixedCarOf("Burnout Pad"), nullptr);
}

}  // namespace

namespace {

TEST(EventSetUp, TheSceneReflectionMapReachesTheCar) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    const auto* assembler = f.car()->GetComponent<CarCustomisation>();
    ASSERT_NE(assembler->PaintMaterial(), nullptr);
    EXPECT_EQ(assembler->PaintMaterial()->GetTexture("_Cube"),
              engine::RenderSystem::Get().textures().Find("Textures/EventReflection"));
    // Needed beside the equality check: if the texture were missing from the store, both sides
    // there would be null and still compare equal.
    EXPECT_NE(assembler->PaintMaterial()->GetTexture("_Cube"), nullptr);
}

}  // namespace

namespace {

// An engine of `parts` child objects of `vertices` each under a holder; the
// cartoon-shaded ones are merged.
struct EngineParts {
    engine::GameObject* holder = nullptr;
    // One material is shared by all cartoon parts, so a value set on it by the merge can be read
    // back from here.
    std::shared_ptr<engine::Material> toon = std::make_shared<engine::Material>();
    std::shared_ptr<engine::Material> plain = std::make_shared<engine::Material>();

    // The two materials differ only in their names, so the name is what the merge has to go by.
    EngineParts() {
        toon->name = "ToonGeneric";
        plain->name = "Chrome";
        holder = engine::GameObject::Create("EngineHolder");
    }
    // Only the vertex count matters to the batching, so all vertices sit at the origin and no
    // triangles are set.
    void Add(int vertices, bool cartoon = true) {
        engine::GameObject* part = engine::GameObject::Create("Part");
        part->transform().SetParent(&holder->transform(), false);
        auto mesh = std::make_shared<engine::Mesh>("part");
        mesh->SetVertices(std::vector<engine::Vec3>(static_cast<std::size_t>(vertices)));
        part->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        part->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(cartoon ? toon : plain);
    }
    // Vertex counts of the merged meshes in child order, which lets a test check the size and the
    // order of the batches in one comparison.
    std::vector<int> MergedBatches() const {
        std::vector<int> out;
        for (engine::Transform* child : holder->transform().children())
            if (child->gameObject().name.starts_with("EngineMergeHolder"))
                out.push_back(child->gameObject().GetComponent<engine::MeshFilter>()->GetSharedMesh()->vertexCount());
        return out;
    }
};

// Parts are taken in order, and a batch closes when the next part would take it over 40000. Ten
// parts of 10000 give 4 + 4 + 2. With 30000, 50000, 5000 the big part stands alone, and the 5000
// does not go back to the first batch although it would fit.
TEST(EventSetUp, EngineMeshesMergeInBatchesOfAtMost40000Vertices) {
    struct Case { std::vector<int> parts; std::vector<int> batches; const char* what; } cases[] = {
        {std::vector<int>(10, 10000), {40000, 40000, 20000}, "100000 over ten parts: three batches"},
        {{30000, 50000, 5000}, {30000, 50000, 5000}, "a part above the limit is a batch of its own"},
        {{1000, 2000}, {3000}, "a small engine is one mesh"},
    };
    for (const Case& c : cases) {
        EventFixture f;
        EngineParts engineParts;
        for (int v : c.parts) engineParts.Add(v);
        // Above the limit by itself, so if it were merged by mistake an extra batch of 70000 would
        // appear in the result.
        engineParts.Add(70000, false);  // not cartoon-shaded: left alone
        // Puts the test's engine in place of the spawned car's and calls the merge directly. The
        // merged meshes are there as soon as the call returns.
        f.prepare->EngineHolder = &engineParts.holder->transform();
        f.prepare->CombineTrees();
        EXPECT_EQ(engineParts.MergedBatches(), c.batches) << c.what;
        // The merge also sets the outline width on the shared cartoon material.
        EXPECT_FLOAT_EQ(engineParts.toon->GetFloat("_Outline"), 0.01f);
    }
}

// The first set-up succeeds, so the one dialog found later can only come from the second, which
// has no burnout controller to work with.
TEST(EventSetUp, AFailedSetUpOpensTheErrorDialogAndStartsNothing) {
    EventFixture f;
    ASSERT_NE(f.status, nullptr);
    // A second set-up in the scene, authored without its burnout controller.
    engine::GameObject* broken = engine::GameObject::Create("BrokenSetUp");
    broken->AddComponent<SceneControllerPrepare>();
    // Starts after the good set-up, so the log holds only what the broken one and its dialog
    // write.
    engine::LogCapture log;
    // The new component does its set-up on its first frame, not when it is added.
    f.Frames(1);
    const auto open = engine::Platform::Current().dialogs().open();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].def.title, "Error");
    EXPECT_NE(open[0].def.message.find("burnout controller"), std::string::npos) << open[0].def.message;
    ASSERT_EQ(open[0].def.buttons.size(), 1u);
    EXPECT_EQ(open[0].def.buttons[0].label, "Ok");
    EXPECT_TRUE(engine::Platform::Current().dialogs().AnswerOldest("Ok"));
    // The log line proves that the button's handler ran, not just that the dialog went away.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Debug, "Okay button pressed"));
    EXPECT_TRUE(engine::Platform::Current().dialogs().empty());
}

}  // namespace

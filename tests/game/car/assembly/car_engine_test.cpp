// Engine fitting: default parts by induction, sounds, flames, flap, material.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/car/assembly/part_details.h"
#include "game/car/effects/engine_effects.h"

namespace {

using List = std::vector<OwnedCarSelection>;

// Runs one engine through the three inductions and checks that the visible intake, the running
// sounds and the blow-off clip agree. The headers and the engine's own loop must be the same in
// all three.
TEST(CarEngine, DefaultPartsAndSoundsFollowTheInduction) {
    AssemblerFixture f;
    struct Case {
        const char* induction;
        const char* intake;
        bool blower, turbo;
    } cases[] = {{"NA", "Carb", false, false}, {"Blown", "Blower", true, false}, {"Turbo", "Turbo", false, true}};
    for (const Case& c : cases) {
        PlacedCar car = f.Build("Brawler", {Entry("EngineInductionType", "", c.induction)});
        const std::string engine = "CarMesh/Engine/Engine_V8Big(Clone)/";
        for (const char* intake : {"Carb", "Blower", "Turbo"})
            EXPECT_EQ(car.Shown(engine + intake), std::string(intake) == c.intake) << c.induction << " " << intake;
        EXPECT_TRUE(car.Shown(engine + "Headers")) << c.induction;
        VehicleController& vc = *car.controller;
        auto* player = car.Find("CarMesh/Engine/Engine_V8Big(Clone)")->GetComponent<engine::EngineSoundPlayer>();
        // Compares pointers: the controller has to refer to the sound player on the engine that
        // was just fitted, not to one from elsewhere on the car.
        EXPECT_EQ(vc.SoundController.Get(), player) << c.induction;
        EXPECT_EQ(player->maxRPMLimit, 8200) << c.induction;
        EXPECT_EQ(vc.engineSound->clip, "Audio/V8Big_Loop") << c.induction;
        EXPECT_TRUE(vc.engineSound->isPlaying()) << c.induction;
        EXPECT_EQ(vc.SuperchargerSound->isPlaying(), c.blower) << c.induction;
        EXPECT_EQ(vc.TurboSound->isPlaying(), c.turbo) << c.induction;
        // The blow-off sound gets a clip only with a turbo, and having a clip doesn't start it.
        // The supercharger and turbo sounds, by contrast, are already playing once the build is
        // done.
        EXPECT_EQ(vc.BOVSound->clip, c.turbo ? "Audio/BlowOff" : "") << c.induction;
        EXPECT_FALSE(vc.BOVSound->isPlaying()) << c.induction;
        // Fitted parts cast shadows but do not receive them.
        EXPECT_FALSE(car.Find(engine + "Headers/Model")->GetComponent<engine::MeshRenderer>()->receiveShadows);
    }
}

// Applies the same list twice and checks that what the controller holds belongs to the new engine.
// References to the old engine's flames have to be cleared during the refit, or the list would
// grow to two, one of them dead.
TEST(CarEngine, RefittingReplacesTheEngineAndItsFlames) {
    AssemblerFixture f;
    const List list{Entry("EnginePart", "Exhaust", "Zoomies")};
    PlacedCar car = f.Build("Brawler", list);
    VehicleController& vc = *car.controller;
    ASSERT_EQ(vc.exhaustBurstEngine.size(), 1u);
    EXPECT_TRUE(vc.disableInbuiltBackfire);
    EXPECT_EQ(vc.exhaustBurstCar.size(), 1u);  // the fitted exhaust's flame
    engine::ParticleSystem* firstFlame = vc.exhaustBurstEngine[0].Get();
    ASSERT_TRUE(firstFlame);
    // The ID is copied before the refit because the flame is destroyed together with its engine;
    // firstFlame must not be followed after the second ApplyCustomisations.
    const auto firstId = firstFlame->GetInstanceID();
    EXPECT_TRUE(firstFlame->transform().IsChildOf(car.Find("CarMesh/Engine/Engine_V8Big(Clone)/Zoomies")->transform()));
    car.assembler->ApplyCustomisations(list);
    // No frame is run between the refit and this check, so the old engine has to leave the holder
    // at once and can't wait for the end of the frame.
    EXPECT_EQ(car.assembler->EngineHolder->childCount(), 1);
    ASSERT_EQ(vc.exhaustBurstEngine.size(), 1u);
    EXPECT_TRUE(vc.exhaustBurstEngine[0]);
    EXPECT_NE(vc.exhaustBurstEngine[0]->GetInstanceID(), firstId);
    EXPECT_EQ(vc.exhaustBurstCar.size(), 1u);  // the fitted exhaust's flame
    for (const auto& flame : vc.exhaustBurstCar) EXPECT_TRUE(flame);
    // The flap of the fitted intake.
    ASSERT_TRUE(vc.engineFlaps);
    EXPECT_TRUE(vc.engineFlaps->transform().IsChildOf(car.Find("CarMesh/Engine/Engine_V8Big(Clone)/Carb")->transform()));
    PlacedCar turbo = f.Build("Wisp", {Entry("EngineInductionType", "", "Turbo")});
    // The turbo intake on this engine brings no flap, so the reference is empty, where the
    // Brawler's carburettor sets it. Without Zoomies there are no engine flames either.
    EXPECT_FALSE(turbo.controller->engineFlaps);
    EXPECT_TRUE(turbo.controller->exhaustBurstEngine.empty());
}

TEST(CarEngine, EachFittingPaintsTheEngineWithAFreshCopy) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {});
    auto first = car.assembler->EngineMaterial();
    ASSERT_TRUE(first);
    auto* cover = car.Find("CarMesh/Engine/Engine_V8Big(Clone)/CoverStock/Model")->GetComponent<engine::MeshRenderer>();
    auto* hidden = car.Find("CarMesh/Engine/Engine_V8Big(Clone)/Blower/Model")->GetComponent<engine::MeshRenderer>();
    auto* billet = car.Find("CarMesh/Engine/Engine_V8Big(Clone)/CoverBillet/Model")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(cover->GetSharedMaterial(), first);
    EXPECT_EQ(hidden->GetSharedMaterial(), first);   // hidden parts too
    // The engine copy doesn't go to all parts: the billet cover keeps the shared chrome from the
    // material table, while the stock cover and the hidden blower use the copy.
    EXPECT_EQ(billet->GetSharedMaterial(), engine::RenderSystem::Get().materials().Find("Materials/Chrome"));
    // Calls the fitting step directly, without applying a list. The engine material must be a
    // different object afterwards, so code that holds the earlier one has to ask for it again.
    car.assembler->SetEngineType();
    EXPECT_NE(car.assembler->EngineMaterial(), first);
}

TEST(CarEngine, SoundSetsAndInductionSounds) {
    AssemblerFixture f;
    // The sound set stands before the induction entry in the list, and the lumpy clips must still
    // be there once the supercharger is fitted.
    PlacedCar car = f.Build("Brawler", {Entry("EngineSound", "SoundSet", "V8Lumpy"),
                                        Entry("EngineInductionType", "", "Blown"),
                                        Entry("EngineSound", "Induction", "BlowerScream")});
    auto* player = car.controller->SoundController.Get();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->idleClip, "Audio/V8Lumpy_Idle");
    EXPECT_EQ(player->maxRPMClip, "Audio/V8Lumpy_Max");
    EXPECT_TRUE(player->enabled());
    EXPECT_EQ(car.controller->SuperchargerSound->clip, "Audio/BlowerScream");
    EXPECT_TRUE(car.controller->SuperchargerSound->isPlaying());

    PlacedCar stock = f.Build("Brawler", {Entry("EngineSound", "SoundSet", "Stock"), Entry("EngineSound", "SoundSet", "NoSuchSet")});
    // Neither Stock nor an unknown set name changes anything, so the player keeps the idle clip
    // that belongs to the engine model.
    EXPECT_EQ(stock.controller->SoundController->idleClip, "Audio/V8Big_Idle");
    // A turbo sound on a supercharged car does not apply; on a turbo car it is the blow-off, not started.
    PlacedCar wrong = f.Build("Brawler", {Entry("EngineInductionType", "", "Blown"), Entry("EngineSound", "Induction", "BovFlutter")});
    EXPECT_EQ(wrong.controller->SuperchargerSound->clip, "Audio/BlowerWhine");
    // Needs no induction entry, because this model's flat six is turbocharged by default.
    PlacedCar turbo = f.Build("KestrelGT", {Entry("EngineSound", "Induction", "BovFlutter")});
    EXPECT_EQ(turbo.controller->BOVSound->clip, "Audio/BovFlutter");
    EXPECT_FALSE(turbo.controller->BOVSound->isPlaying());
}

// The preview fits an engine without a parts list and without finishing the car: no sound player
// is handed to the controller, the torque stays 0 and the car isn't marked ready. A second preview
// removes the first engine.
TEST(CarEngine, CarYardPreviewShowsTheDefaultsOnly) {
    AssemblerFixture f;
    PlacedCar car = f.Place("Wisp");
    car.assembler->SetEngineTypeCarYard("FlatSix");
    EXPECT_TRUE(car.Shown("CarMesh/Engine/Engine_FlatSix(Clone)/Carb"));
    EXPECT_FALSE(car.Shown("CarMesh/Engine/Engine_FlatSix(Clone)/Turbo"));
    EXPECT_FALSE(car.controller->SoundController);
    EXPECT_EQ(car.assembler->CustomisationReady, 0);
    EXPECT_EQ(car.controller->engineTorque, 0);
    car.assembler->SetEngineTypeCarYard("RotaryTwin");
    EXPECT_FALSE(car.Find("CarMesh/Engine/Engine_FlatSix(Clone)"));
    EXPECT_TRUE(car.Find("CarMesh/Engine/Engine_RotaryTwin(Clone)"));
}

}  // namespace

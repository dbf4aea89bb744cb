// The parts list applied in order: body parts, the roof exception, repeat
// builds, material copies, the tyre-slap level, and values that do not parse.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "assembler_fixture.h"
#include "engine/core/log.h"
#include "engine/physics/wheel_physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/projected_decal.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "game/car/assembly/parts_list.h"

namespace {

using List = std::vector<OwnedCarSelection>;

// What a build leaves visible and set, for comparing two builds.
struct Snapshot {
    // Names of the active objects in the order the walk in Take meets them. Vector equality
    // compares element by element, so a change in that order makes two snapshots differ even when
    // the same objects are active.
    std::vector<std::string> shown;
    // Compared with exact float equality, with no tolerance: a repeat build has to arrive at the
    // same bits. A NaN in here would make a snapshot unequal even to itself, so it can't slip
    // through the comparison.
    std::vector<float> numbers;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Reduces a built car to the names of its active objects and a row of numbers. It has to run while
// the car's root and its paint material exist, since it reads both without checking them.
Snapshot Take(const PlacedCar& car) {
    Snapshot s;
    for (engine::GameObject* go : engine::GameObject::AllObjects(true)) {
        // Objects already marked for destruction are skipped, because they stay in the scene until
        // the frame ends. This is what lets a snapshot taken straight after a rebuild equal one
        // taken a frame later.
        if (!go->transform().IsChildOf(car.root->transform()) || go->destroyRequested()) continue;
        // Tyre-slap decals follow the driving model's level, shown until the car starts.
        if (go->GetComponent<engine::ProjectedDecal>()) continue;
        // activeInHierarchy also takes the parents into account, so a part under a switched-off
        // parent isn't listed. Only the bare name is stored: the two StockSteel wheels of one
        // axle, for instance, differ just by their place in the list.
        if (go->activeInHierarchy()) s.shown.push_back(go->name);
    }
    auto paint = car.assembler->PaintMaterial();
    engine::Color c = paint->GetColor("_Color");
    // Covers what a repeated build could let drift: the calculated figures, the paint, the rear
    // wheel and tyre sizes, the final drive and the gear count. The count is cast to float so that
    // it fits the same vector.
    s.numbers = {car.assembler->CalculateCarPower(), car.assembler->CalculateCarReliability(),
                 car.assembler->CalculateCarValue(), c.r, c.g, c.b, paint->GetFloat("_Type"),
                 car.assembler->WheelDiamRear, car.assembler->TyreDiamRear,
                 car.controller->wheelCollider_RL->tireRadius, car.controller->finalGearRatio,
                 static_cast<float>(car.controller->gearRatios.size())};
    return s;
}

// A list touching most kinds of state that could pile up when applied again: roof items, sizes,
// suspension height, engine parts and prices. The prices add up to 7,800; on the Brawler's 4,000
// base that is a value of 11,800, and entries kept from an earlier pass would raise it and break
// the comparison.
List ABusyList() {
    return {
        Floats("PrimaryColor", "MainColor", 0.9f, 0.1f, 0.1f, 0, 400),
        Entry("BodyPart", "Bonnet", "BonnetVented", 700),
        Entry("BodyPart", "Spoiler", "SpoilerWing", 900),
        Entry("BodyPart", "Roofs", "RoofRack", 300),
        Entry("BodyPart", "Roofs", "RoofLightBar", 300),
        Entry("SelectedWheels", "Front", "FiveSpoke", 800),
        Entry("SelectedWheels", "Rear", "FiveSpoke", 800),
        Floats("WheelSize", "SizeRear", 1.2f),
        Floats("TyreSize", "SizeRear", 1.5f),
        Floats("TyreSize", "WidthRear", 0.05f),
        Floats("Suspension", "Height", 0.4f),
        Entry("EngineInductionType", "", "Turbo", 2000),
        Entry("EnginePart", "Camshaft", "CamRace", 900),
        Entry("Gearbox", "Type", "6", 700),
        Floats("Tuning", "DiffRatio", 2),
    };
}

// With no entries the build still has to choose one default per group and finish. The table pairs
// a part that must be on with siblings that must be off, so a build that switches everything on or
// everything off fails.
TEST(CarCustomisation, AnEmptyListGivesTheTemplateDefaults) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {});
    ASSERT_TRUE(car);
    struct Case {
        const char* path;
        bool shown;
    } cases[] = {
        {"CarMesh/Parts/Bonnets/BonnetStock", true},     {"CarMesh/Parts/Bonnets/BonnetScoop", false},
        {"CarMesh/Parts/Spoilers/SpoilerNone", true},    {"CarMesh/Parts/Spoilers/SpoilerWing", false},
        {"CarMesh/Parts/Roofs/RoofStock", true},         {"CarMesh/Parts/Roofs/RoofRack", false},
        {"CarMesh/Parts/Exhausts/ExhaustStock", true},   {"CarMesh/Parts/Exhausts/ExhaustQuad", false},
        {"CarMesh/Engine/Engine_V8Big(Clone)/Carb", true}, {"CarMesh/Engine/Engine_V8Big(Clone)/Blower", false},
        {"CarMesh/Engine/Engine_V8Big(Clone)/Turbo", false}, {"CarMesh/Engine/Engine_V8Big(Clone)/Headers", true},
        {"CarMesh/Engine/Engine_V8Big(Clone)/Zoomies", false},
    };
    for (const Case& c : cases) {
        // The object has to exist before its visibility is checked. That way a row expecting a
        // hidden part stands for a part that is there and switched off, not for a path that leads
        // nowhere.
        ASSERT_TRUE(car.Find(c.path)) << c.path;
        EXPECT_EQ(car.Shown(c.path), c.shown) << c.path;
    }
    for (auto& plate : car.assembler->PlateText) {
        EXPECT_EQ(plate->text, "BRNOUT");
        EXPECT_EQ(plate->alignment, engine::TextAlignment::Center);
    }
    EXPECT_EQ(car.assembler->PaintMaterial()->GetColor("_Color").r, 0.8f);
    EXPECT_EQ(car.assembler->CustomisationReady, 1);
    // The assembler keeps the applied list in CarInformation, where the value calculation reads
    // its prices, so an empty list has to leave it empty.
    EXPECT_EQ(car.assembler->CarInformation.size(), 0u);
}

// Breaks a car in one of two places: before StartManual for the first three cases, or between
// StartManual and ApplyCustomisations for the last. In both, the error has to name the missing
// piece, and the car must stay not ready and without torque.
TEST(CarCustomisation, ATemplateWithoutWheelsOrEngineHolderFailsTheBuild) {
    struct Case {
        const char* name;
        const char* expected;   // in the error's message
        bool failsAtPreparation;
        std::function<void(engine::GameObject&)> breakCar;
    } cases[] = {
        {"template without engine holder", "engine holder", true,
         [](engine::GameObject& car) { engine::Object::DestroyImmediate(&car.transform().Find("CarMesh/Engine")->gameObject()); }},
        {"template without a front-left wheel", "wheelTrans_FL", true,
         [](engine::GameObject& car) { car.GetComponent<VehicleController>()->wheelTrans_FL = {}; }},
        {"template whose rear-right wheel has no tyre", "wheelTrans_RR", true,
         [](engine::GameObject& car) {
             // Removes the tyre beneath the wheel and leaves the controller's reference alone. The
             // message is still expected to name wheelTrans_RR, so the check has to look below the
             // wheel transform as well as at it.
             engine::Object::DestroyImmediate(&car.transform().Find("Wheel_RR/WheelRR/Tyre")->gameObject());
         }},
        {"engine holder lost after preparation", "engine holder", false,
         [](engine::GameObject& car) { car.GetComponent<CarCustomisation>()->EngineHolder = {}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssemblerFixture f;
        engine::GameObject* source = engine::Resources::Load("Cars/Brawler");
        ASSERT_NE(source, nullptr);
        // The car is instantiated by hand instead of through the fixture's Build, because breakCar
        // needs to run at a point between the steps that Build performs as one.
        engine::GameObject* car = engine::Instantiate(source);
        car->SetActive(true);
        auto* assembler = car->GetComponent<CarCustomisation>();
        auto* controller = car->GetComponent<VehicleController>();
        if (c.failsAtPreparation) c.breakCar(*car);
        std::string error;
        // Only CarAssemblyError is caught; another exception type escapes and gtest reports it. If
        // nothing is thrown, error stays empty, the search below finds no match and the case
        // fails.
        try {
            assembler->StartManual();
            if (!c.failsAtPreparation) c.breakCar(*car);
            assembler->ApplyCustomisations(List{Entry("BodyPart", "Bonnet", "BonnetScoop")});
        } catch (const CarAssemblyError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error: \"" << error << "\"";
        EXPECT_EQ(assembler->CustomisationReady, 0);
        EXPECT_EQ(controller->engineTorque, 0);
        EXPECT_TRUE(assembler->CarInformation.empty()) << "the list was not applied";
        // A null paint material shows that StartManual threw before it made its material copies.
        // The last case is left out because its preparation ran to the end before the holder was
        // taken away.
        if (c.failsAtPreparation) {
            EXPECT_EQ(assembler->PaintMaterial(), nullptr) << "the preparation changed nothing";
        }
    }
}

// Takes one snapshot after the first build, then compares it twice: directly after the second
// build, and again once a frame has run and the pending destructions have been carried out.
TEST(CarCustomisation, ApplyingTheSameListTwiceGivesTheSameCar) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", ABusyList());
    const Snapshot first = Take(car);
    car.assembler->ApplyCustomisations(ABusyList());
    EXPECT_EQ(Take(car), first);
    f.run().RunFrame();  // replaced wheel meshes are gone at the end of the frame
    EXPECT_EQ(Take(car), first);
    // Has to come after RunFrame, because replaced pieces can still hang under the wheel until the
    // frame ends. Three children mean one set of FiveSpoke pieces; a leftover set would raise the
    // count.
    EXPECT_EQ(car.Find("Wheel_RL/WheelRL/StockSteel")->transform().childCount(), 3);  // FiveSpoke has three pieces
    EXPECT_EQ(car.controller->exhaustBurstCar.size(), 1u);  // the fitted exhaust's flame, once
}

// Gives the same category and sub-category twice with different values for paint, bonnet and
// engine. Red followed by blue must end as pure blue, with red back at 0, so the later entry
// replaces the earlier one and doesn't blend with it.
TEST(CarCustomisation, LaterEntriesWinInListOrder) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {
        Floats("PrimaryColor", "MainColor", 1, 0, 0, 0),
        Floats("PrimaryColor", "MainColor", 0, 0, 1, 0),
        Entry("BodyPart", "Bonnet", "BonnetScoop"),
        Entry("BodyPart", "Bonnet", "BonnetVented"),
        Entry("EngineType", "EngineType", "FlatSix"),
        Entry("EngineType", "EngineType", "RotaryTwin"),
    });
    EXPECT_EQ(car.assembler->PaintMaterial()->GetColor("_Color").b, 1);
    EXPECT_EQ(car.assembler->PaintMaterial()->GetColor("_Color").r, 0);
    EXPECT_FALSE(car.Shown("CarMesh/Parts/Bonnets/BonnetScoop"));
    EXPECT_TRUE(car.Shown("CarMesh/Parts/Bonnets/BonnetVented"));
    EXPECT_EQ(car.details->EngineType, "RotaryTwin");
    EXPECT_TRUE(car.Find("CarMesh/Engine/Engine_RotaryTwin(Clone)"));
    // Find is used here where the bonnets use Shown: a replaced engine has to be gone from the
    // hierarchy, while a bonnet that lost out is merely hidden.
    EXPECT_FALSE(car.Find("CarMesh/Engine/Engine_FlatSix(Clone)"));
}

// Roof items are added to what is already on the roof, while other groups hold one part. The
// default roof goes only when the first BodyPart entry of the whole list is a roof item. With a
// bonnet first and a rack second, RoofStock and RoofRack are both visible.
TEST(CarCustomisation, RoofItemsAddUpAndOnlyTheFirstBodyEntryClearsTheDefaults) {
    AssemblerFixture f;
    struct Case {
        const char* label;
        List list;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    } cases[] = {
        {"two roof items", {Entry("BodyPart", "Roofs", "RoofRack"), Entry("BodyPart", "Roofs", "RoofScoop")},
         {"RoofRack", "RoofScoop"}, {"RoofStock", "RoofLightBar"}},
        {"a bonnet first keeps the default roof", {Entry("BodyPart", "Bonnet", "BonnetScoop"), Entry("BodyPart", "Roofs", "RoofRack")},
         {"RoofStock", "RoofRack"}, {"RoofScoop"}},
        {"an unknown roof item still clears", {Entry("BodyPart", "Roofs", "Sunroof")}, {}, {"RoofStock", "RoofRack"}},
        {"no roof entries", {Entry("BodyPart", "Spoiler", "SpoilerWing")}, {"RoofStock"}, {"RoofRack"}},
    };
    for (const Case& c : cases) {
        PlacedCar car = f.Build("Wisp", c.list);
        for (const char* item : c.shown) EXPECT_TRUE(car.Shown(std::string("CarMesh/Parts/Roofs/") + item)) << c.label << ": " << item;
        for (const char* item : c.hidden) EXPECT_FALSE(car.Shown(std::string("CarMesh/Parts/Roofs/") + item)) << c.label << ": " << item;
    }
}

// An unknown part name still clears its group, so the stock bonnet goes and nothing takes its
// place. An unknown group name such as Wing must neither stop the build nor disturb the groups
// that exist.
TEST(CarCustomisation, AnUnknownBodyPartLeavesItsGroupEmptyAndOtherGroupsAlone) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {Entry("BodyPart", "Bonnet", "BonnetMissing"), Entry("BodyPart", "Wing", "X")});
    EXPECT_FALSE(car.Shown("CarMesh/Parts/Bonnets/BonnetStock"));
    EXPECT_FALSE(car.Shown("CarMesh/Parts/Bonnets/BonnetScoop"));
    EXPECT_TRUE(car.Shown("CarMesh/Parts/FrontBars/FrontBarStock"));
}

TEST(CarCustomisation, AGroupChildWithoutARecordStaysHidden) {
    AssemblerFixture f;
    PlacedCar car = f.Place("Brawler");
    engine::GameObject* stray = engine::GameObject::Create("StrayBonnet");
    // The stray is attached after the car is placed and before the list is applied, so the reset
    // of the bonnet group is the step that meets it.
    stray->transform().SetParent(&car.Find("CarMesh/Parts/Bonnets")->transform());
    engine::LogCapture log;
    car.assembler->ApplyCustomisations(List{});
    // Checks the object's own flag. BonnetStock is visible below, so the group itself is on and
    // the stray has been switched off by itself.
    EXPECT_FALSE(stray->activeSelf());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Car Part missing PartDetails"));
    EXPECT_TRUE(car.Shown("CarMesh/Parts/Bonnets/BonnetStock"));
    EXPECT_TRUE(car.Shown("CarMesh/Parts/Spoilers/SpoilerNone"));  // the next groups are still reset
}

// Paints two cars of the same model red and green. If they shared a material, the second build
// would repaint the first car; the test checks the two copies, the authored material they come
// from, and the renderers that have to point at the copies.
TEST(CarCustomisation, EachCarPaintsItsOwnCopyOfTheMaterials) {
    AssemblerFixture f;
    PlacedCar a = f.Build("Brawler", {Floats("PrimaryColor", "", 1, 0, 0)});
    PlacedCar b = f.Build("Brawler", {Floats("PrimaryColor", "", 0, 1, 0)});
    // An assertion rather than an expectation, since the colour checks that follow mean nothing
    // when both cars hold the same material.
    ASSERT_NE(a.assembler->PaintMaterial(), b.assembler->PaintMaterial());
    EXPECT_EQ(a.assembler->PaintMaterial()->GetColor("_Color").r, 1);
    EXPECT_EQ(b.assembler->PaintMaterial()->GetColor("_Color").g, 1);
    auto& table = engine::RenderSystem::Get().materials();
    EXPECT_EQ(table.Find("Materials/CarPaintGeneric")->GetColor("_Color").r, 0.8f);  // the authored one is untouched
    auto* body = a.Find("CarMesh/Body")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(body->GetSharedMaterial(), a.assembler->PaintMaterial());
    // Wheels of a non-premium car get one copy per axle; a premium car keeps the shared one.
    auto* rimFront = a.Find("Wheel_FL/WheelFL/StockSteel/Rim")->GetComponent<engine::MeshRenderer>();
    auto* rimRear = a.Find("Wheel_RR/WheelRR/StockSteel/Rim")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(rimFront->GetSharedMaterial(), a.assembler->WheelMaterial("Front"));
    EXPECT_EQ(rimRear->GetSharedMaterial(), a.assembler->WheelMaterial("Rear"));
    // The axles need separate materials because wheel entries are written per axle, with Front and
    // Rear as sub-categories. With one shared copy, painting the front wheels would colour the
    // rear ones too.
    EXPECT_NE(a.assembler->WheelMaterial("Front"), a.assembler->WheelMaterial("Rear"));
    PlacedCar pro = f.Build("KestrelGT", {});
    auto* proRim = pro.Find("Wheel_FL/WheelFL/StockSteel/Rim")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(proRim->GetSharedMaterial(), table.Find("Materials/WheelCentre"));
    auto* lights = a.Find("CarMesh/Headlights")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(lights->GetSharedMaterial(), a.assembler->LightsMaterial());
    auto* tyre = a.Find("Wheel_FL/WheelFL/Tyre")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(tyre->GetSharedMaterial(), a.assembler->TyreMaterial());
}

// The level is kept in the range 0 to 4: a stored 9 becomes 4, a stored -1 becomes 0, and a car
// with nothing stored gets 0. The values 2 and 4 lie inside the range and pass through unchanged.
TEST(CarCustomisation, TyreSlapLevelComesFromThePreferencesClamped) {
    AssemblerFixture f;
    struct Case {
        bool stored;
        int value;
        int level;
    } cases[] = {{false, 0, 0}, {true, 2, 2}, {true, 9, 4}, {true, -1, 0}, {true, 4, 4}};
    for (const Case& c : cases) {
        PlacedCar car = f.Place("Brawler");
        // The preference key contains the car's ID, so each case uses an ID of its own and can't
        // read a level stored by an earlier one. The ID and the preference both have to be set
        // before ApplyCustomisations, which reads them.
        car.details->CarID = "car-" + std::to_string(c.value) + (c.stored ? "s" : "");
        if (c.stored) engine::Prefs::Current().SetInt("TyreSlapLevel|" + car.details->CarID, c.value);
        car.assembler->ApplyCustomisations(List{});
        EXPECT_EQ(car.controller->TyreSlapLevel, c.level) << c.value;
    }
}

// Records values from a stock build, applies a list of unusable entries and expects the same
// values again. The entries cover bad colour text, NaN, infinity, a number too long for an
// integer, an unknown name and a finite float outside the integer range.
TEST(CarCustomisation, ValuesThatDoNotParseLeaveTheCarAsItWas) {
    AssemblerFixture f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PlacedCar car = f.Build("Brawler", {});
    const engine::Color smoke = car.controller->wheelSmoke_RL->startColor;
    const engine::Color lettering = car.assembler->TyreMaterial()->color();
    const float tyreRadius = car.controller->wheelCollider_FL->tireRadius;
    const engine::Vec3 wheelScale = car.controller->wheelTrans_FL->localScale();
    const float camber = car.controller->wheelCollider_RL->camberTop;
    car.assembler->ApplyCustomisations(List{
        Entry("TyreColour", "Left", "zz12"),
        Entry("TyreDesignColour", "", "not a colour"),
        Floats("WheelSize", "SizeFront", nan),
        Floats("WheelSize", "WidthFront", inf),
        Floats("TyreSize", "SizeFront", nan),
        Floats("TyreSize", "WidthFront", 1),
        Floats("Suspension", "CamberRear", nan),
        Floats("Suspension", "Height", inf),
        Floats("PrimaryColor", "MainColor", nan, 0, 0, 0),
        Entry("Gearbox", "Type", "99999999999999999999"),
        Entry("TyreCompound", "Type", "Slicks"),
        Floats("Tuning", "Timing", 3e30f),
    });
    EXPECT_EQ(car.controller->wheelSmoke_RL->startColor.r, smoke.r);
    EXPECT_EQ(car.assembler->TyreMaterial()->color().g, lettering.g);
    // Exact equality also catches a NaN that got through, because NaN compares unequal to every
    // number, the recorded radius included.
    EXPECT_EQ(car.controller->wheelCollider_FL->tireRadius, tyreRadius);
    EXPECT_EQ(car.controller->wheelTrans_FL->localScale().x, wheelScale.x);
    EXPECT_EQ(car.controller->wheelCollider_RL->camberTop, camber);
    EXPECT_EQ(car.assembler->PaintMaterial()->GetColor("_Color").r, 0.8f);
    EXPECT_EQ(car.controller->tyreCompound, VehicleController::TyreCompound::Street);
    // The tune is held in whole units, and 3e30 is far beyond what an int can hold. Converting it
    // unchecked would be undefined behaviour in C++, so the entry has to be dropped and the timing
    // left at 0, which means unset.
    EXPECT_EQ(car.details->TuningIgnitionTiming, 0);
    EXPECT_FLOAT_EQ(car.assembler->CalculateCarPower(), 320);
    // Unusable entries are skipped one at a time and don't fail the build, unlike a missing wheel
    // or engine holder, so the car still ends up ready.
    EXPECT_EQ(car.assembler->CustomisationReady, 1);
    // Parsed values do apply.
    car.assembler->ApplyCustomisations(List{Entry("TyreColour", "Right", "FF8000"), Entry("TyreCompound", "Type", "Drag")});
    // The text is read as hexadecimal pairs: in FF8000 the green pair is 80, which is 128, giving
    // 128 / 255 or about 0.502. The Right sub-category reaches the right-hand wheel's smoke.
    EXPECT_FLOAT_EQ(car.controller->wheelSmoke_RR->startColor.g, 128 / 255.0f);
    EXPECT_EQ(car.controller->tyreCompound, VehicleController::TyreCompound::Drag);
}

// The writers edit a list in place. They look for the last entry with the same category and
// sub-category, and append a new one only if there is none.
TEST(PartsListWriters, UpdateTheLastMatchingEntryElseAppend) {
    using parts_list::List;
    List list{Floats("Tuning", "AFR", 120), Entry("BodyPart", "Bonnet", "BonnetScoop", 100), Floats("Tuning", "AFR", 125)};
    // Two AFR entries exist, at index 0 and index 2. The build lets later entries win, so the one
    // at index 2 has to change; writing to index 0 would leave the car on the old value.
    parts_list::WriteFloat(list, "Tuning", "AFR", 131);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].flOption1, 120);
    EXPECT_EQ(list[2].flOption1, 131);

    parts_list::WriteString(list, "BodyPart", "Bonnet", "BonnetVented", 350);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].strOption1, "BonnetVented");
    // The price is replaced together with the part, 100 becoming 350. Had the entry been appended
    // instead, both prices would count towards the car's value.
    EXPECT_EQ(list[1].value, 350);

    parts_list::WriteFloats(list, "WheelPaint", "Front", 0.1f, 0.2f, 0.3f, 0.9f);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3].Category, "WheelPaint");
    EXPECT_EQ(list[3].flOption4, 0.9f);
    // A float entry leaves its text option null, which is distinct from an empty string.
    EXPECT_TRUE(list[3].strOption1.IsNull());

    // Matching is exact: a null sub-category matches only a null one.
    OwnedCarSelection yard;
    // Sets the category alone, so the sub-category keeps its null default. The write with a null
    // sub-category then updates this entry at index 4, while the one with an empty string finds no
    // match and becomes index 5.
    yard.Category = "PrimaryColor";
    list.push_back(yard);
    parts_list::WriteFloats(list, "PrimaryColor", RecordString::Null(), 1, 0, 0, 0);
    parts_list::WriteFloats(list, "PrimaryColor", "", 0, 1, 0, 0);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[4].flOption1, 1);
    EXPECT_EQ(list[5].flOption2, 1);
    // The comparison respects case, so the lower-case category matches nothing and a seventh entry
    // is appended.
    parts_list::WriteFloats(list, "primarycolor", "", 0, 0, 1, 0);
    EXPECT_EQ(list.size(), 7u);
}

// Roof items skip the update step of the other writers, because a second item has to join the
// first instead of replacing it. Adding the same item twice therefore gives two entries.
TEST(PartsListWriters, RoofItemsAlwaysAppendAndComeOffOneByOne) {
    parts_list::List list;
    parts_list::AddRoofItem(list, "RoofRack", 150);
    parts_list::AddRoofItem(list, "RoofScoop", 200);
    parts_list::AddRoofItem(list, "RoofRack", 150);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(parts_list::RemoveRoofItem(list, "RoofRack"));
    ASSERT_EQ(list.size(), 2u);
    // Removal takes the last matching entry. From rack, scoop, rack it leaves rack, scoop; taking
    // the first match would have left scoop, rack. A name that isn't in the list returns false.
    EXPECT_EQ(list[0].strOption1, "RoofRack");
    EXPECT_EQ(list[1].strOption1, "RoofScoop");
    EXPECT_FALSE(parts_list::RemoveRoofItem(list, "RoofLightBar"));
    // A list written this way builds to the same roof.
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", list);
    EXPECT_TRUE(car.Shown("CarMesh/Parts/Roofs/RoofRack"));
    EXPECT_TRUE(car.Shown("CarMesh/Parts/Roofs/RoofScoop"));
    EXPECT_FALSE(car.Shown("CarMesh/Parts/Roofs/RoofStock"));
}

}  // namespace

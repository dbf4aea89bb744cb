// Paint finishes, liveries, wheels, tyres, suspension and plates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler_fixture.h"
#include "engine/physics/wheel_physics.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"

namespace {

using List = std::vector<OwnedCarSelection>;
// Passed for a number that a call should leave as it is.
constexpr float U = CarCustomisation::kUnchanged;

// A snapshot of the eight material properties that the finishes touch. The case rows fill it by
// position, so a new or moved field means changing Read and the rows together.
struct Paint {
    engine::Color color, color2, specular;
    float smoothness, metallic, power, blend;
    int type;
};

Paint Read(const engine::Material& m) {
    return {m.GetColor("_Color"), m.GetColor("_BaseColor2"), m.GetColor("_SpecularCol"),
            m.GetFloat("_BaseSmoothness"), m.GetFloat("_BaseMetallic"), m.GetFloat("_SpecularPower"),
            m.GetFloat("_Blend"), m.GetInt("_Type")};
}

// Compares channel by channel, so a failure shows which one differs, and the label tells which
// case or property it belongs to.
void ExpectColor(engine::Color a, engine::Color b, const std::string& label) {
    EXPECT_FLOAT_EQ(a.r, b.r) << label;
    EXPECT_FLOAT_EQ(a.g, b.g) << label;
    EXPECT_FLOAT_EQ(a.b, b.b) << label;
    EXPECT_FLOAT_EQ(a.a, b.a) << label;
}

TEST(CarBody, PaintFinishes) {
    AssemblerFixture f;
    const engine::Color red{1, 0, 0, 1}, grey{0.8f, 0.8f, 0.8f, 1}, white{1, 1, 1, 1}, none{0, 0, 0, 0};
    const engine::Color blue{0, 0, 1, 1}, green{0, 1, 0, 1};
    // The fourth float picks the finish. 0 is gloss and writes both colours; 1 is matt, which also
    // lowers smoothness to 0.05 and metallic to 0; 2 is pearl, which writes only _Color and leaves
    // _BaseColor2 to its own entry; 3 is unknown and leaves the authored grey. An entry with an
    // empty sub-category paints gloss even when its fourth float is 2. PearlAdjustments carries
    // smoothness, metallic and power in that order, and PearlAdjustments2 carries the blend.
    struct Case {
        const char* label;
        List list;
        Paint paint;
    } cases[] = {
        {"authored", {}, {grey, grey, white, 0.95f, 0.1f, 1, 1, 0}},
        {"gloss", {Floats("PrimaryColor", "MainColor", 1, 0, 0, 0)}, {red, red, white, 0.95f, 0.1f, 1, 1, 0}},
        {"matt", {Floats("PrimaryColor", "MainColor", 1, 0, 0, 1)}, {red, red, white, 0.05f, 0, 1, 1, 1}},
        {"pearl main colour only", {Floats("PrimaryColor", "MainColor", 1, 0, 0, 2)}, {red, grey, white, 0.95f, 0.1f, 1, 1, 2}},
        {"unknown finish", {Floats("PrimaryColor", "MainColor", 1, 0, 0, 3)}, {grey, grey, white, 0.95f, 0.1f, 1, 1, 0}},
        {"yard colour paints gloss", {Floats("PrimaryColor", "", 0, 0, 1, 2)}, {blue, blue, white, 0.95f, 0.1f, 1, 1, 0}},
        {"pearl layers",
         {Floats("PrimaryColor", "MainColor", 1, 0, 0, 2), Floats("PrimaryColor", "PearlSecondColor", 0, 0, 1, 2),
          Floats("PrimaryColor", "PearlThirdColor", 0, 1, 0, 2), Floats("PrimaryColor", "PearlAdjustments", 0.6f, 0.7f, 3, 2),
          Floats("PrimaryColor", "PearlAdjustments2", 0.25f, 0, 0, 2)},
         {red, blue, green, 0.6f, 0.7f, 3, 0.25f, 2}},
        {"pearl entries need finish 2",
         {Floats("PrimaryColor", "PearlSecondColor", 0, 0, 1, 0), Floats("PrimaryColor", "PearlAdjustments", 0.6f, 0.7f, 3, 1)},
         {grey, grey, white, 0.95f, 0.1f, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        // A new car is built for each row, so a finish from one row can't carry over into the
        // next.
        PlacedCar car = f.Build("Brawler", c.list);
        Paint p = Read(*car.assembler->PaintMaterial());
        ExpectColor(p.color, c.paint.color, std::string(c.label) + " _Color");
        ExpectColor(p.color2, c.paint.color2, std::string(c.label) + " _BaseColor2");
        ExpectColor(p.specular, c.paint.specular, std::string(c.label) + " _SpecularCol");
        EXPECT_FLOAT_EQ(p.smoothness, c.paint.smoothness) << c.label;
        EXPECT_FLOAT_EQ(p.metallic, c.paint.metallic) << c.label;
        EXPECT_FLOAT_EQ(p.power, c.paint.power) << c.label;
        EXPECT_FLOAT_EQ(p.blend, c.paint.blend) << c.label;
        EXPECT_EQ(p.type, c.paint.type) << c.label;
    }
    // Pearl with nothing given changes only the type.
    PlacedCar car = f.Build("Brawler", {});
    // A colour that is zero in all four channels, alpha included, counts as not given, just as U
    // does for the numbers.
    car.assembler->ApplyColorChange("Pearl", none, none, none, U, U, U, U);
    Paint p = Read(*car.assembler->PaintMaterial());
    ExpectColor(p.color, grey, "empty pearl");
    EXPECT_FLOAT_EQ(p.smoothness, 0.95f);
    EXPECT_EQ(p.type, 2);
}

TEST(CarBody, LiveriesByName) {
    AssemblerFixture f;
    auto& render = engine::RenderSystem::Get();
    PlacedCar car = f.Build("KestrelGT", {Entry("ProCarLivery", "ProCarLivery", "Stripes")});
    // The material is fetched once and read again after later changes, which works because
    // ApplyLiveryChange edits it in place. The renderer check below shows that the livery layer
    // draws with this same material.
    auto livery = car.assembler->LiveryMaterial();
    ASSERT_TRUE(livery);
    EXPECT_EQ(livery->mainTexture(), render.textures().Find("Textures/LiveryStripes"));
    EXPECT_EQ(car.Find("CarMesh/LiveryLayer")->GetComponent<engine::MeshRenderer>()->GetSharedMaterial(), livery);
    car.assembler->ApplyLiveryChange("Flames");
    // A livery brings its colour as well as its texture, both taken from the material named after
    // it.
    ExpectColor(livery->color(), render.materials().Find("Materials/LiveryFlames")->color(), "flames");
    EXPECT_EQ(livery->mainTexture(), render.textures().Find("Textures/LiveryFlames"));
    // An unknown name changes nothing, so the Flames texture stays.
    car.assembler->ApplyLiveryChange("NoSuchLivery");
    EXPECT_EQ(livery->mainTexture(), render.textures().Find("Textures/LiveryFlames"));
}

TEST(CarBody, WheelPaintOnEachAxle) {
    AssemblerFixture f;
    // The order of the entries matters to a maintainer: WheelPaint comes first and colours the
    // base, rim and nuts, then WheelPaintLips gives the lip its own green. The rear gets a nuts
    // entry alone, so its base keeps the authored 0.7 grey. "Middle" names neither axle and must
    // leave both materials as they are.
    PlacedCar car = f.Build("Brawler", {Floats("WheelPaint", "Front", 1, 0, 0, 0.9f), Floats("WheelPaintLips", "Front", 0, 1, 0, 0.2f),
                                        Floats("WheelPaintNuts", "Rear", 0, 0, 1, 0.3f), Floats("WheelPaint", "Middle", 1, 1, 0, 1)});
    auto front = car.assembler->WheelMaterial("Front");
    auto rear = car.assembler->WheelMaterial("Rear");
    ExpectColor(front->color(), {1, 0, 0, 1}, "front main");
    ExpectColor(front->GetColor("_Wheel_01_Color"), {1, 0, 0, 1}, "front rim");
    ExpectColor(front->GetColor("_Wheel_02_Color"), {0, 1, 0, 1}, "front lip");
    ExpectColor(front->GetColor("_Wheel_03_Color"), {1, 0, 0, 1}, "front nuts");
    // The fourth float of a wheel paint entry is a gloss value, not a finish: 0.9 goes to _Shine
    // for the whole wheel and 0.2 to the lip's own gloss.
    EXPECT_FLOAT_EQ(front->GetFloat("_Shine"), 0.9f);
    EXPECT_FLOAT_EQ(front->GetFloat("_Wheel_02_Gloss"), 0.2f);
    ExpectColor(rear->GetColor("_Wheel_03_Color"), {0, 0, 1, 1}, "rear nuts");
    ExpectColor(rear->color(), {0.7f, 0.7f, 0.7f, 1}, "rear main");
    EXPECT_FLOAT_EQ(rear->GetFloat("_Wheel_03_Gloss"), 0.3f);
}

TEST(CarBody, WheelDesignSwapsCopyTheDesignUnderBothWheels) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {Entry("SelectedWheels", "Front", "FiveSpoke")});
    for (const char* wheel : {"Wheel_FL/WheelFL", "Wheel_FR/WheelFR"}) {
        // StockSteel is the holder for the rim. A design swap keeps the holder and replaces its
        // children, so paths to it remain valid after the swap.
        engine::Transform* steel = &car.Find(std::string(wheel) + "/StockSteel")->transform();
        ASSERT_EQ(steel->childCount(), 3) << wheel;
        // The copied pieces must sit centred and unscaled in the holder, whatever their place in
        // the design they came from, and take the axle's material so that wheel paint reaches
        // them.
        for (engine::Transform* piece : steel->children()) {
            EXPECT_EQ(piece->localPosition().x, 0) << wheel;
            EXPECT_EQ(piece->localScale().x, 1) << wheel;
            EXPECT_EQ(piece->gameObject().GetComponent<engine::MeshRenderer>()->GetSharedMaterial(),
                      car.assembler->WheelMaterial("Front")) << wheel;
        }
    }
    EXPECT_EQ(car.Find("Wheel_RL/WheelRL/StockSteel")->transform().childCount(), 1);  // the rear keeps its rim
    // An unknown design still empties the holder, unlike an unknown livery, which keeps the old
    // one. The count is read without running a frame, so the old rim has to leave the holder at
    // once.
    car.assembler->SetWheel("Rear", "NoSuchWheel");
    EXPECT_EQ(car.Find("Wheel_RL/WheelRL/StockSteel")->transform().childCount(), 0);
    // An unknown axle is ignored, so the rear holder stays empty and gains no FiveSpoke pieces.
    car.assembler->SetWheel("Sideways", "FiveSpoke");
    EXPECT_EQ(car.Find("Wheel_RL/WheelRL/StockSteel")->transform().childCount(), 0);
}

TEST(CarBody, ProWheelSetsByName) {
    AssemblerFixture f;
    // Pro wheel sets are already on the car and are shown or hidden by name rather than copied.
    // Only the rear is named here, so the front keeps the authored ProSpoke.
    PlacedCar car = f.Build("KestrelGT", {Entry("ProCarWheels", "Rear", "ProMesh")});
    EXPECT_TRUE(car.Shown("Wheel_FL/WheelFL/ProSpoke"));
    EXPECT_FALSE(car.Shown("Wheel_FL/WheelFL/ProMesh"));
    for (const char* wheel : {"Wheel_RL/WheelRL", "Wheel_RR/WheelRR"}) {
        EXPECT_FALSE(car.Shown(std::string(wheel) + "/ProSpoke")) << wheel;
        EXPECT_TRUE(car.Shown(std::string(wheel) + "/ProMesh")) << wheel;
    }
}

TEST(CarBody, WheelAndTyreSizesDriveTheWheelRadii) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {});
    auto* fl = car.controller->wheelCollider_FL.Get();
    auto* rl = car.controller->wheelCollider_RL.Get();
    // The scale applies to the authored 0.32: 1.1 * 0.32 = 0.352, and the rim radius is 0.06 less,
    // 0.292. The two U arguments leave the width and the remaining value alone.
    car.assembler->ApplyWheelChange("Front", 1.1f, U, U);
    EXPECT_FLOAT_EQ(car.assembler->WheelDiamFront, 0.352f);
    EXPECT_FLOAT_EQ(fl->rimRadius, 0.292f);
    // The wheel and tyre "Diam" values are added as they stand, without halving, to give the
    // collider's radius.
    EXPECT_FLOAT_EQ(fl->tireRadius, 0.352f + car.assembler->TyreDiamFront);
    EXPECT_EQ(car.controller->wheelTrans_FL->localScale().x, 1);   // width kept
    EXPECT_FLOAT_EQ(car.controller->wheelTrans_FR->localScale().y, 1.1f);

    auto* tyreFilter = car.Find("Wheel_RL/WheelRL/Tyre")->GetComponent<engine::MeshFilter>();
    auto before = tyreFilter->GetSharedMesh();
    // The tyre scale works on the authored 0.08, so 2 gives 0.16. The tyre mesh is rebuilt too,
    // and the filter must point to a new mesh afterwards.
    car.assembler->ApplyTyreChange("Rear", 2, 0);
    EXPECT_FLOAT_EQ(car.assembler->TyreDiamRear, 0.16f);
    EXPECT_FLOAT_EQ(rl->tireRadius, 0.16f + car.assembler->WheelDiamRear);
    EXPECT_NE(tyreFilter->GetSharedMesh(), before);
    EXPECT_EQ(tyreFilter->GetSharedMesh()->vertexCount(), 21 * 21);

    // The last of the two operations decides nothing: the radius is always the sum.
    car.assembler->ApplyWheelChange("Rear", 0.9f, 1.2f, U);
    // 0.288 for the wheel plus the 0.16 left by the earlier tyre change gives 0.448, so resizing
    // the wheel must not reset the tyre.
    EXPECT_FLOAT_EQ(rl->tireRadius, 0.9f * 0.32f + 0.16f);
    EXPECT_EQ(car.controller->wheelTrans_RR->localScale().x, 1.2f);
}

TEST(CarBody, TyreSizesFromTheListWaitForBothValues) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {Floats("TyreSize", "SizeFront", 1.5f)});
    EXPECT_FLOAT_EQ(car.assembler->TyreDiamFront, 0.08f);  // authored; not rebuilt yet
    // A size without a width is only remembered, as the bare factor 1.5 and not as a finished
    // measure.
    EXPECT_FLOAT_EQ(car.assembler->LoadedTyreDiamFront, 1.5f);
    // With both values in one list the front is rebuilt: 1.5 * 0.08 = 0.12, which then goes into
    // the collider's radius on the right wheel as well.
    car.assembler->ApplyCustomisations(List{Floats("TyreSize", "SizeFront", 1.5f), Floats("TyreSize", "WidthFront", 0.1f)});
    EXPECT_FLOAT_EQ(car.assembler->TyreDiamFront, 1.5f * 0.08f);
    EXPECT_FLOAT_EQ(car.controller->wheelCollider_FR->tireRadius, 0.12f + car.assembler->WheelDiamFront);
    // The width shifts a point of the cloned shape, measured from OriginalPoints. Keeping the
    // originals untouched lets a later width start from the authored outline instead of adding to
    // the last one.
    EXPECT_FLOAT_EQ(car.assembler->TyreFL->CloneSplineShape->points[1].x, car.assembler->TyreFL->OriginalPoints[1].x - 0.1f);
    // The list names only the front, so the rear tyre keeps its authored size.
    EXPECT_FLOAT_EQ(car.assembler->TyreDiamRear, 0.08f);
}

TEST(CarBody, SuspensionGeometry) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {});
    auto* fl = car.controller->wheelCollider_FL.Get();
    auto* rr = car.controller->wheelCollider_RR.Get();
    // With both values unchanged, the call must not write the U marker itself into the collider.
    car.assembler->ApplySuspensionChange("Front", U, U);
    EXPECT_EQ(fl->camberTop, 0);
    EXPECT_EQ(fl->rimOffset, 0);
    // The second argument is the rim offset. Giving it alone must leave the camber and the other
    // axle at 0.
    car.assembler->ApplySuspensionChange("Rear", 0.02f, U);
    EXPECT_FLOAT_EQ(rr->rimOffset, 0.02f);
    EXPECT_EQ(rr->camberTop, 0);
    EXPECT_EQ(fl->rimOffset, 0);
    // One camber entry sets both the top and the bottom of the wheel, while height and tilt go to
    // the body mesh and not to the wheels.
    car.assembler->ApplyCustomisations(List{Floats("Suspension", "CamberFront", -3), Floats("Suspension", "Height", 0.3f),
                                            Floats("Suspension", "Tilt", 20)});
    EXPECT_FLOAT_EQ(fl->camberTop, -3);
    EXPECT_FLOAT_EQ(fl->camberBottom, -3);
    EXPECT_FLOAT_EQ(rr->rimOffset, 0.02f);   // earlier single operations stay until an entry changes them
    engine::Transform& body = car.assembler->CarMesh->transform();
    EXPECT_FLOAT_EQ(body.localPosition().y, 0.3f);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1. A tilt entry of 20 ends as a pitch of 92 degrees.
    EXPECT_NEAR(std::abs(engine::Quat::Dot(body.localRotation(), engine::Quat::Euler({92, 0, 0}))), 1, 1e-5f);
}

TEST(CarBody, TyreDesignsAndLettering) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {});
    // Fetched once before the loop; the designs and the lettering colour must keep changing this
    // same material.
    auto tyre = car.assembler->TyreMaterial();
    struct Case {
        const char* design;
        float offset;
    } cases[] = {{"Wall", 0.25f}, {"ThickWall", 1.0f}, {"Text", 0.5f}, {"Spiral", 0.5f}, {"None", 0.75f}};
    for (const Case& c : cases) {
        // The same car goes through all the designs, so the offset has to be set outright; adding
        // to the previous one would already fail at ThickWall with 1.25.
        car.assembler->ApplyCustomisations(List{Entry("TyreDesign", "", c.design)});
        EXPECT_FLOAT_EQ(tyre->mainTextureOffset().y, c.offset) << c.design;
        EXPECT_FLOAT_EQ(tyre->mainTextureOffset().x, 0) << c.design;
    }
    // The colour is given as six hex digits without a leading hash, and the result is opaque.
    car.assembler->ApplyTyreDesignColour("00FF00");
    ExpectColor(tyre->color(), {0, 1, 0, 1}, "lettering");
}

TEST(CarBody, NumberPlatesShowTheLabel) {
    AssemblerFixture f;
    // Place is used instead of Build because the label has to be set before ApplyCustomisations
    // writes it to the plates. An empty list is enough to trigger that.
    PlacedCar car = f.Place("Wisp");
    car.details->CarLabel = "SMOKY1";
    car.assembler->ApplyCustomisations(List{});
    for (auto& plate : car.assembler->PlateText) {
        EXPECT_EQ(plate->text, "SMOKY1");
        EXPECT_TRUE(plate->enableAutoSizing);
        EXPECT_EQ(plate->fontSizeMax, 36);
        EXPECT_EQ(plate->alignment, engine::TextAlignment::Center);
    }
}

}  // namespace

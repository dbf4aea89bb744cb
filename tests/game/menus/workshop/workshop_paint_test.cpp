/*
 * Exercises the paint side of the workshop: car finishes, liveries, cleaning, wheel paint and the
 * hex colour field. The pattern is to set sliders silently, call a Select method to preview the
 * colour on the car, then call a Set method to pay and store it. The results are read back from
 * the car's material, the profile's list and the coins. A preview changes the material but neither
 * the list nor the coins, and several tests depend on that split.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/ui/input_field.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/menus/workshop/color_info.h"
#include "tests/game/menus/workshop/workshop_fixture.h"

namespace {

// The values go in without change events, so the preview runs once, when the test calls it, and
// not on half-set colours after each slider.
void SetHsb(const engine::Ref<engine::Slider>& h, const engine::Ref<engine::Slider>& s,
            const engine::Ref<engine::Slider>& b, float H, float S, float V) {
    h->SetValueWithoutNotify(H);
    s->SetValueWithoutNotify(S);
    b->SetValueWithoutNotify(V);
}

// Compares red, green and blue within a small tolerance; alpha is left out.
bool Near(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
}

// A second car built from the stored list shows the same paint as the workshop's.
struct Rebuilt {
    // Applies a copy of the stored list to the fixture's own car and keeps the paint that results.
    // The car is changed by this, so values from before must be read first.
    explicit Rebuilt(WorkshopFixture& f) {
        f.assembler().ApplyCustomisations(std::vector<OwnedCarSelection>(f.list()));
        paint = f.assembler().PaintMaterial();
    }
    std::shared_ptr<engine::Material> paint;
};

TEST(WorkshopPaint, EachFinishIsStoredAndReadBackIntoTheSameMaterial) {
    // The number is what the material's _Type property must hold for that finish.
    struct Case { const char* finish; int type; } cases[] = {{"Gloss", 0}, {"Matt", 1}, {"Pearl", 2}};
    for (const Case& c : cases) {
        WorkshopFixture f;
        f.ws->ChangeMenus("Paint");
        f.ws->SelectPaintType(c.finish);
        auto* w = f.ws;
        if (c.type == 0) {
            SetHsb(w->HueSlider, w->SatSlider, w->BriSlider, 0.6f, 0.8f, 0.9f);
            w->SelectColor();
            EXPECT_EQ(f.Label(w->btnApplyPaint), "PAINT CAR    600");
            w->SetColor();
        } else if (c.type == 1) {
            SetHsb(w->HueSliderMatt, w->SatSliderMatt, w->BriSliderMatt, 0.6f, 0.8f, 0.9f);
            w->SelectColorMatt();
            w->SetColorMatt();
        } else {
            SetHsb(w->HueSliderPearl, w->SatSliderPearl, w->BriSliderPearl, 0.6f, 0.8f, 0.9f);
            // The second and third colours differ from the first, so a mix-up between the pearl
            // layers on the way to the list and back can be seen.
            SetHsb(w->Hue2SliderPearl, w->Sat2SliderPearl, w->Bri2SliderPearl, 0.1f, 1, 1);
            SetHsb(w->Hue3SliderPearl, w->Sat3SliderPearl, w->Bri3SliderPearl, 0.3f, 0.5f, 0.5f);
            w->ShineSliderPearl->SetValueWithoutNotify(0.7f);
            w->MetalSliderPearl->SetValueWithoutNotify(0.4f);
            w->CoatSliderPearl->SetValueWithoutNotify(0.2f);
            w->BlendSliderPearl->SetValueWithoutNotify(0.5f);
            w->SelectColorPearl1();
            w->SetColorPearl();
        }
        const engine::Color want = engine::Color::HSVToRGB(0.6f, 0.8f, 0.9f, false);
        const auto live = f.assembler().PaintMaterial();
        EXPECT_TRUE(Near(live->GetColor("_Color"), want)) << c.finish << " previewed on the car";
        // A pearl finish needs five entries for its extra colours and slider values; gloss and
        // matt fit in one.
        EXPECT_EQ(f.CountOf("PrimaryColor"), c.type == 2 ? 5 : 1) << c.finish;
        // The first number of the MainColor entry is the red channel.
        EXPECT_FLOAT_EQ(f.ws->GetArraySettingfloat("PrimaryColor", "MainColor", -1), want.r) << c.finish;
        // The values are copied out because live is a shared pointer to the material, and the
        // repaint below may write to that same object.
        const engine::Color liveColor = live->GetColor("_Color"), liveSecond = live->GetColor("_BaseColor2");
        const float liveShine = live->GetFloat("_BaseSmoothness"), liveMetal = live->GetFloat("_BaseMetallic");
        // Repaint the car with something else, then apply the stored list again.
        f.assembler().ApplyColorChange("Gloss", engine::Color::black, engine::Color::black, engine::Color::black, 99, 99, 99, 99);
        Rebuilt again(f);
        EXPECT_EQ(again.paint->GetInt("_Type"), c.type) << c.finish;
        EXPECT_TRUE(Near(again.paint->GetColor("_Color"), liveColor)) << c.finish;
        EXPECT_TRUE(Near(again.paint->GetColor("_BaseColor2"), liveSecond)) << c.finish;
        EXPECT_FLOAT_EQ(again.paint->GetFloat("_BaseSmoothness"), liveShine) << c.finish;
        EXPECT_FLOAT_EQ(again.paint->GetFloat("_BaseMetallic"), liveMetal) << c.finish;
        EXPECT_LT(f.profile->coins, 100000) << c.finish;
    }
}

TEST(WorkshopPaint, RepaintsKeepTheListTheSameLength) {
    WorkshopFixture f;
    f.ws->ChangeMenus("Paint");
    std::size_t afterGloss = 0, afterPearl = 0;
    for (int i = 0; i < 10; ++i) {
        f.ws->SelectPaintType("Pearl");
        f.ws->SetColorPearl();
        // The first round sets the lengths that the later rounds must match; growth in any round
        // would mean that a repaint adds entries instead of replacing them.
        if (i == 0) afterPearl = f.list().size();
        EXPECT_EQ(f.list().size(), afterPearl) << "pearl repaint " << i + 1;
        // Even rounds use gloss and odd ones matt, so pearl is left for both plain finishes.
        f.ws->SelectPaintType(i % 2 ? "Matt" : "Gloss");
        if (i % 2) f.ws->SetColorMatt();
        else f.ws->SetColor();
        if (i == 0) afterGloss = f.list().size();
        EXPECT_EQ(f.list().size(), afterGloss) << "repaint " << i + 1;
        // Going from pearl to a plain finish has to drop the four extra entries, or old pearl
        // settings would stay in the list.
        EXPECT_EQ(f.CountOf("PrimaryColor"), 1);
    }
    EXPECT_EQ(afterPearl, afterGloss + 4);
}

TEST(WorkshopPaint, NotEnoughCreditsKeepsThePreviewAndStoresNothing) {
    // One credit short of the 600 that a repaint costs.
    WorkshopFixture f({.cash = 599});
    f.ws->ChangeMenus("Paint");
    SetHsb(f.ws->HueSlider, f.ws->SatSlider, f.ws->BriSlider, 0.3f, 1, 1);
    f.ws->SelectColor();
    f.ws->SetColor();
    EXPECT_EQ(f.ws->NotificationText->text, "Not Enough Credits");
    EXPECT_EQ(f.CountOf("PrimaryColor"), 0);
    EXPECT_EQ(f.profile->coins, 599);
    // SelectColor had already put the colour on the car, and the refused purchase does not take it
    // off again.
    EXPECT_TRUE(Near(f.assembler().PaintMaterial()->GetColor("_Color"), engine::Color::HSVToRGB(0.3f, 1, 1, false)));
}

TEST(WorkshopPaint, CleaningAndPaintResetTheTyreSlap) {
    for (const char* action : {"clean", "paint"}) {
        // The level is stored under a key that ends in the car's ID, and it is written before the
        // scene loads because the car picks it up while being built.
        WorkshopFixture f({.beforeLoad = [] { engine::Prefs::Current().SetInt("TyreSlapLevel|car-1", 3); }});
        EXPECT_EQ(f.ws->LoadedCar->GetComponent<VehicleController>()->TyreSlapLevel, 3);
        f.ws->ChangeMenus("Paint");
        EXPECT_TRUE(f.ws->btnCleanPaint->interactable) << action;
        if (std::string(action) == "clean") f.ws->CleanCar();
        else f.ws->SetColor();
        // Both actions clear the dirt but are charged at their own price.
        EXPECT_EQ(f.profile->coins, 100000 - (std::string(action) == "clean" ? f.ws->PriceClean : f.ws->PricePaint));
        EXPECT_EQ(engine::Prefs::Current().GetInt("TyreSlapLevel|car-1", -1), 0) << action;
        EXPECT_FALSE(f.ws->btnCleanPaint->interactable) << action;
        // The reset has to reach the stored value and the car in the scene alike.
        EXPECT_EQ(f.ws->LoadedCar->GetComponent<VehicleController>()->TyreSlapLevel, 0) << action;
    }
}

TEST(WorkshopPaint, LiveriesWrapAndTheirGatesHold) {
    WorkshopFixture f({.carName = "KestrelGT"});
    ASSERT_EQ(f.assembler().liveryList.size(), 3u);
    f.ws->ChangeMenus("Paint");
    EXPECT_TRUE(f.Open(f.ws->PanelProCarPaint));
    EXPECT_FALSE(f.Open(f.ws->PanelNormalCarPaint)) << "a car that is not modifiable is not repainted";
    f.ws->ProCarLiveryNext("prev");
    // Three liveries make a ring: stepping back from index 0 gives 2, and stepping on from 2 gives
    // 0.
    EXPECT_EQ(f.ws->proCarLiveryIndex, 2);
    f.ws->ProCarLiveryNext("next");
    EXPECT_EQ(f.ws->proCarLiveryIndex, 0);
    EXPECT_TRUE(f.ws->btnApplyProCarLivery->interactable);
    f.ws->SetProCarLivery();
    EXPECT_EQ(f.ws->GetArraySettingString1("ProCarLivery", "ProCarLivery"), "Stripes");
    // A livery whose gate fails shows its message and cannot be applied.
    ProCarLivery* gated = f.assembler().liveryList[1].Get();
    // The gate is put on the livery at index 1 while index 0 is selected, so the single step below
    // lands on it and evaluates the new conditions.
    gated->premiumType = "event";
    gated->premiumCheckString = "Nowhere";
    gated->premiumValueCheck = 1;
    gated->premiumMessage = "Win an event to unlock";
    f.ws->ProCarLiveryNext("next");
    EXPECT_FALSE(f.ws->btnApplyProCarLivery->interactable);
    EXPECT_EQ(f.ws->txtProCarLiveryMessage->text, "Win an event to unlock");
    // Called directly, past the disabled button: the method itself has to refuse, so the livery
    // stored earlier stays.
    f.ws->SetProCarLivery();
    EXPECT_EQ(f.ws->GetArraySettingString1("ProCarLivery", "ProCarLivery"), "Stripes");
}

TEST(WorkshopPaint, WheelPaintStoresEachSectionWithItsGloss) {
    WorkshopFixture f;
    f.ws->ChangeMenus("WheelPaint");
    // The axle is chosen before painting because the entries are stored with its name as their
    // subcategory.
    f.ws->SetWheelLocation("Rear");
    // Hue 0 at full saturation and brightness is pure red, so the stored red channel is expected
    // to be 1 at the end.
    SetHsb(f.ws->WheelHueSlider, f.ws->WheelSatSlider, f.ws->WheelBriSlider, 0, 1, 1);
    SetHsb(f.ws->WheelNutsHueSlider, f.ws->WheelNutsSatSlider, f.ws->WheelNutsBriSlider, 0.66f, 1, 1);
    f.ws->WheelNutsChrSlider->SetValueWithoutNotify(0.25f);
    f.ws->SelectWheelColor();
    EXPECT_EQ(f.Label(f.ws->WheelbtnApplyPaint), "PAINT WHEELS  800");
    f.ws->SetWheelColor();
    EXPECT_EQ(f.profile->coins, 100000 - 800);
    const OwnedCarSelection* nuts = nullptr;
    for (const OwnedCarSelection& e : f.list())
        if (e.Category == "WheelPaintNuts" && e.SubCategory == "Rear") nuts = &e;
    ASSERT_NE(nuts, nullptr);
    // The gloss slider's value travels in the fourth number, after the three colour channels.
    EXPECT_FLOAT_EQ(nuts->flOption4, 0.25f);
    EXPECT_FLOAT_EQ(f.ws->GetArraySettingfloat("WheelPaint", "Rear", -1), 1) << "red centre";
}

TEST(ColorInfo, HexTextMovesTheSlidersAndBadTextIsIgnored) {
    WorkshopFixture f;
    f.ws->ChangeMenus("Paint");
    f.ws->SelectPaintType("Gloss");
    f.Frames(1);
    ColorInfo* info = engine::FindObjectOfType<ColorInfo>();
    ASSERT_NE(info, nullptr);
    // Makes sure that the component found is the one bound to the gloss sliders, since the checks
    // below read those.
    ASSERT_EQ(info->HueSlider.Get(), f.ws->HueSlider.Get());
    SetHsb(f.ws->HueSlider, f.ws->SatSlider, f.ws->BriSlider, 0.5f, 0.5f, 0.5f);
    engine::LogCapture log;
    // One text is too short, one has the right length but no hex digits, and one fails only at its
    // last character. None of them may move a slider.
    for (const char* bad : {"ff80", "zzzzzz", "12345g"}) {
        info->InputValueChanged(bad);
        EXPECT_FLOAT_EQ(f.ws->HueSlider->value(), 0.5f) << bad;
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "\"zzzzzz\" is not a colour"));
    info->InputValueChanged("ff8000");
    // ff8000 is red 255, green 128 and blue 0, so the hue is 128 / 255 of 60 degrees, about 30.1.
    // As a fraction of the circle that is 0.0837 against 0.0833 here, inside the tolerance.
    EXPECT_NEAR(f.ws->HueSlider->value(), 30.0f / 360, 1e-3f);
    EXPECT_FLOAT_EQ(f.ws->SatSlider->value(), 1);
    EXPECT_FLOAT_EQ(f.ws->BriSlider->value(), 1);
    EXPECT_EQ(f.CountOf("PrimaryColor"), 0) << "typing previews, it does not buy";
    EXPECT_EQ(f.profile->coins, 100000);
    f.Frames(1);
    // After a frame the field shows the colour in capitals, although it was typed in lower case.
    EXPECT_EQ(info->inputField->text(), "FF8000");
}

}  // namespace

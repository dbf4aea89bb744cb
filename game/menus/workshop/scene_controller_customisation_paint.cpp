// Paint in three finishes, liveries, cleaning and wheel paint.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/prefs/prefs.h"
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/menus/workshop/scene_controller_customisation.h"
#include "game/profile/my_game_data.h"

namespace {

using S = SceneControllerCustomisation;

void Show(const engine::Ref<engine::GameObject>& go, bool value) {
    if (engine::GameObject* g = go.Get()) g->SetActive(value);
}
void Usable(const engine::Ref<engine::Button>& b, bool value) {
    if (b) b->interactable = value;
}
// Enables a pay button and writes its price in one step. The colour previews call it, so the
// button becomes usable once there is something to pay for.
void Offer(const engine::Ref<engine::Button>& b, const std::string& text) {
    if (!b) return;
    b->interactable = true;
    if (auto* t = b->GetComponentInChildren<engine::Text>(true)) t->text = text;
}
// A slider that isn't assigned reads as 0 instead of stopping the preview.
float ValueOf(const engine::Ref<engine::Slider>& s) { return s ? s->value() : 0.0f; }

engine::Color Hsb(const engine::Ref<engine::Slider>& h, const engine::Ref<engine::Slider>& s,
                  const engine::Ref<engine::Slider>& b) {
    engine::Color c = engine::Color::HSVToRGB(ValueOf(h), ValueOf(s), ValueOf(b), false);
    // Forces full opacity, whatever alpha the conversion gives.
    c.a = 1;
    return c;
}

// The tracks of the brightness and saturation sliders show the colours they lead to.
void Tint(const engine::Ref<engine::Slider>& h, const engine::Ref<engine::Slider>& s,
          const engine::Ref<engine::Slider>& b) {
    // Gives null if the slider, its "Background" child or the image is missing, and that track is
    // then left as it is.
    auto background = [](const engine::Ref<engine::Slider>& slider) -> engine::Image* {
        engine::Transform* t = slider ? slider->transform().Find("Background") : nullptr;
        return t ? t->gameObject().GetComponent<engine::Image>() : nullptr;
    };
    // Brightness is held at 1 for its own track, and saturation at 1 for the other, so a track
    // shows its strongest colour. With the live value, a brightness of 0 would turn its own track
    // black and hide the hue.
    if (engine::Image* i = background(b)) i->color = engine::Color::HSVToRGB(ValueOf(h), ValueOf(s), 1, false);
    if (engine::Image* i = background(s)) i->color = engine::Color::HSVToRGB(ValueOf(h), 1, ValueOf(b), false);
}

// Splits a colour into hue, saturation and brightness and sets one slider for each. The notify
// flag decides whether listeners hear of it: false just moves the handles, true acts as if the
// player had dragged them.
void SetSliders(const engine::Ref<engine::Slider>& h, const engine::Ref<engine::Slider>& s,
                const engine::Ref<engine::Slider>& b, engine::Color c, bool notify) {
    float H = 0, Sat = 0, V = 0;
    engine::Color::RGBToHSV(c, H, Sat, V);
    for (auto [slider, v] : {std::pair{&h, H}, std::pair{&s, Sat}, std::pair{&b, V}}) {
        if (!*slider) continue;
        if (notify) (*slider)->SetValue(v);
        else (*slider)->SetValueWithoutNotify(v);
    }
}

void SetSlider(const engine::Ref<engine::Slider>& s, float v, bool notify) {
    if (!s) return;
    if (notify) s->SetValue(v);
    else s->SetValueWithoutNotify(v);
}

void Swatch(const engine::Ref<engine::Image>& image, engine::Color c) {
    if (image) image->color = c;
}

// A null car counts as not modifiable, so callers can pass LoadedCarDetails() without a check of
// their own.
bool Modifiable(const CarDetails* details) { return details && details->Modifiable == 1; }

}  // namespace

// Fills the menu from the paint now on the car. The normal paint and livery panels are decided
// separately, so a car may get either, both or neither.
void SceneControllerCustomisation::SetupPaintMenu() {
    for (auto b : {&S::btnApplyPaint, &S::btnApplyMattPaint, &S::btnApplyPearlPaint}) Usable(this->*b, false);
    const CarDetails* details = LoadedCarDetails();
    // The dirt level is kept in the preferences under a key with the car's ID, and a car without
    // an entry counts as 0. Cleaning is offered just when there is something to clean.
    const int slap = details ? engine::Prefs::Current().GetInt("TyreSlapLevel|" + details->CarID, 0) : 0;
    Usable(btnCleanPaint, slap > 0);
    Show(PanelNormalCarPaint, false);
    Show(PanelProCarPaint, false);
    CarCustomisation* assembler = Assembler();
    std::shared_ptr<engine::Material> paint = assembler ? assembler->PaintMaterial() : nullptr;
    if (Modifiable(details) && paint) {
        Show(PanelNormalCarPaint, true);
        for (auto p : {&S::PanelNormalCarPaintGloss, &S::PanelNormalCarPaintMatt, &S::PanelNormalCarPaintPearl})
            Show(this->*p, false);
        const engine::Color main = paint->GetColor("_Color");
        const engine::Color second = paint->GetColor("_BaseColor2");
        const engine::Color third = paint->GetColor("_SpecularCol");
        // Set without notifying: these values come from the car, so they must not set off a new
        // preview or enable a pay button. Gloss, matt and the first pearl colour all start from
        // the same main colour.
        SetSliders(HueSlider, SatSlider, BriSlider, main, false);
        SetSliders(HueSliderMatt, SatSliderMatt, BriSliderMatt, main, false);
        SetSliders(HueSliderPearl, SatSliderPearl, BriSliderPearl, main, false);
        SetSliders(Hue2SliderPearl, Sat2SliderPearl, Bri2SliderPearl, second, false);
        SetSliders(Hue3SliderPearl, Sat3SliderPearl, Bri3SliderPearl, third, false);
        SetSlider(MetalSliderPearl, paint->GetFloat("_BaseMetallic"), false);
        SetSlider(ShineSliderPearl, paint->GetFloat("_BaseSmoothness"), false);
        SetSlider(CoatSliderPearl, paint->GetFloat("_SpecularPower"), false);
        SetSlider(BlendSliderPearl, paint->GetFloat("_Blend"), false);
        Swatch(imgPearl1Swatch, main);
        Swatch(imgPearl2Swatch, second);
        Swatch(imgPearl3Swatch, third);
        // The numbers match the finish that the Set methods store with a paint: 0 for gloss, 1 for
        // matt, 2 for pearl. Any other value opens the gloss panel.
        const int finish = paint->GetInt("_Type");
        SelectPaintType(finish == 2 ? "Pearl" : finish == 1 ? "Matt" : "Gloss");
    }
    // The empty name makes SetProCarLivery do nothing until ProCarLiveryNext has shown a livery
    // the player may use.
    if (assembler && !assembler->liveryList.empty()) {
        Show(PanelProCarPaint, true);
        Usable(btnApplyProCarLivery, false);
        proCarLiveryIndex = 0;
        proCarLiveryName.clear();
    }
}

// Shows one finish panel and hides the others. The pay buttons go off too, so after changing
// finish the player has to pick a colour before paying.
void SceneControllerCustomisation::SelectPaintType(std::string type) {
    for (auto p : {&S::PanelNormalCarPaintGloss, &S::PanelNormalCarPaintMatt, &S::PanelNormalCarPaintPearl})
        Show(this->*p, false);
    for (auto b : {&S::btnApplyPaint, &S::btnApplyMattPaint, &S::btnApplyPearlPaint}) Usable(this->*b, false);
    if (type == "Gloss") Show(PanelNormalCarPaintGloss, true);
    else if (type == "Matt") Show(PanelNormalCarPaintMatt, true);
    else if (type == "Pearl") {
        Show(PanelNormalCarPaintPearl, true);
        // Pearl has four pages of its own, so it opens on the first one instead of whichever was
        // left showing.
        SelectPearlType("Color1");
    } else {
        engine::Log::Warning("No paint finish \"" + type + "\"");
    }
}

// Switches between the three colour pages and the adjustment page. An unknown name leaves all four
// hidden.
void SceneControllerCustomisation::SelectPearlType(std::string type) {
    for (auto p : {&S::PanelPearlColor1, &S::PanelPearlColor2, &S::PanelPearlColor3, &S::PanelPearlAdjust})
        Show(this->*p, false);
    if (type == "Color1") Show(PanelPearlColor1, true);
    else if (type == "Color2") Show(PanelPearlColor2, true);
    else if (type == "Color3") Show(PanelPearlColor3, true);
    else if (type == "Adjust") Show(PanelPearlAdjust, true);
}

// Previews gloss paint on the car and offers it at its price. Nothing is charged or stored until
// SetColor, which reads the same sliders again.
void SceneControllerCustomisation::SelectColor() {
    CarCustomisation* assembler = Assembler();
    if (!Modifiable(LoadedCarDetails()) || !assembler) return;
    const engine::Color c = Hsb(HueSlider, SatSlider, BriSlider);
    // Gloss has a single colour, so the second and third are passed as clear; the matt preview
    // does the same.
    assembler->ApplyColorChange("Gloss", c, engine::Color::clear, engine::Color::clear, 99, 99, 99, 99);
    Tint(HueSlider, SatSlider, BriSlider);
    Offer(btnApplyPaint, "PAINT CAR    " + std::to_string(PricePaint));
}

void SceneControllerCustomisation::SelectColorMatt() {
    CarCustomisation* assembler = Assembler();
    if (!Modifiable(LoadedCarDetails()) || !assembler) return;
    const engine::Color c = Hsb(HueSliderMatt, SatSliderMatt, BriSliderMatt);
    assembler->ApplyColorChange("Matt", c, engine::Color::clear, engine::Color::clear, 99, 99, 99, 99);
    Tint(HueSliderMatt, SatSliderMatt, BriSliderMatt);
    Offer(btnApplyMattPaint, "PAINT CAR    " + std::to_string(PricePaintMatt));
}

// Serves the whole pearl finish, not just its first colour: all three colours and the four
// adjustments are read and applied together, so a change to one slider keeps the others' values.
void SceneControllerCustomisation::SelectColorPearl1() {
    CarCustomisation* assembler = Assembler();
    if (!Modifiable(LoadedCarDetails()) || !assembler) return;
    const engine::Color c1 = Hsb(HueSliderPearl, SatSliderPearl, BriSliderPearl);
    const engine::Color c2 = Hsb(Hue2SliderPearl, Sat2SliderPearl, Bri2SliderPearl);
    const engine::Color c3 = Hsb(Hue3SliderPearl, Sat3SliderPearl, Bri3SliderPearl);
    // The argument order is metal, shine, coat, blend. SetColorPearl stores shine before metal, so
    // don't copy the order from one to the other.
    assembler->ApplyColorChange("Pearl", c1, c2, c3, ValueOf(MetalSliderPearl), ValueOf(ShineSliderPearl),
                                ValueOf(CoatSliderPearl), ValueOf(BlendSliderPearl));
    Tint(HueSliderPearl, SatSliderPearl, BriSliderPearl);
    Tint(Hue2SliderPearl, Sat2SliderPearl, Bri2SliderPearl);
    Tint(Hue3SliderPearl, Sat3SliderPearl, Bri3SliderPearl);
    Swatch(imgPearl1Swatch, c1);
    Swatch(imgPearl2Swatch, c2);
    Swatch(imgPearl3Swatch, c3);
    Offer(btnApplyPearlPaint, "PAINT CAR    " + std::to_string(PricePaintPearl));
}

namespace {

// Gloss and matt replace the paint with one "PrimaryColor"/"MainColor" entry at
// the place of the first paint entry; the other paint entries (a pearl paint's
// four) go. Rewriting them all in place instead would leave five main-colour
// entries, and each later pearl paint would append four more: the list grows
// with every repaint.
std::vector<OwnedCarSelection> WithSinglePaint(const std::vector<OwnedCarSelection>& list, engine::Color c,
                                               float finish) {
    std::vector<OwnedCarSelection> out;
    bool written = false;
    for (const OwnedCarSelection& e : list) {
        // Entries of other categories are copied through untouched and in order.
        if (e.Category != "PrimaryColor") {
            out.push_back(e);
            continue;
        }
        // Drops the later paint entries. For a list of engine, five pearl entries and wheels, the
        // result is engine, one "MainColor" and wheels.
        if (written) continue;
        // Starts from a copy, so fields not set below keep the values of the first paint entry.
        // That entry may be any of the paint ones, which is why SubCategory is set again.
        OwnedCarSelection paint = e;
        paint.SubCategory = "MainColor";
        paint.flOption1 = c.r;
        paint.flOption2 = c.g;
        paint.flOption3 = c.b;
        paint.flOption4 = finish;
        out.push_back(paint);
        written = true;
    }
    // Reached when the car has no paint entry yet, in which case one is added at the end.
    if (!written) {
        // The reference stays valid because nothing more is added to the vector before it is
        // returned.
        OwnedCarSelection& paint = out.emplace_back();
        paint.Category = "PrimaryColor";
        paint.SubCategory = "MainColor";
        paint.flOption1 = c.r;
        paint.flOption2 = c.g;
        paint.flOption3 = c.b;
        paint.flOption4 = finish;
    }
    return out;
}

}  // namespace

// Pays for the gloss colour and stores it. A new coat also removes the tyre dirt, as the matt and
// pearl versions do.
void SceneControllerCustomisation::SetColor() {
    PlayNavigate();
    // Ownership is tested first, so with no owned car Purchase isn't called and no money is taken.
    if (!LoadedOwnedCar() || !Purchase(PricePaint)) return;
    StoreCarInformation(WithSinglePaint(LoadedCarInformation, Hsb(HueSlider, SatSlider, BriSlider), 0));
    // Turned off so the same colour can't be paid for twice; moving a slider offers it again.
    Usable(btnApplyPaint, false);
    SaveProfile();
    ResetTyreSlap();
}

void SceneControllerCustomisation::SetColorMatt() {
    PlayNavigate();
    if (!LoadedOwnedCar() || !Purchase(PricePaintMatt)) return;
    // The 1 marks the entry as matt, where SetColor passes 0 for gloss.
    StoreCarInformation(WithSinglePaint(LoadedCarInformation, Hsb(HueSliderMatt, SatSliderMatt, BriSliderMatt), 1));
    Usable(btnApplyMattPaint, false);
    SaveProfile();
    ResetTyreSlap();
}

// A pearl finish doesn't fit in one entry, so it is spread over five with the same category and
// different subcategories. WithSinglePaint removes the extra ones when the car goes back to gloss
// or matt.
void SceneControllerCustomisation::SetColorPearl() {
    PlayNavigate();
    if (!LoadedOwnedCar() || !Purchase(PricePaintPearl)) return;
    const engine::Color c1 = Hsb(HueSliderPearl, SatSliderPearl, BriSliderPearl);
    const engine::Color c2 = Hsb(Hue2SliderPearl, Sat2SliderPearl, Bri2SliderPearl);
    const engine::Color c3 = Hsb(Hue3SliderPearl, Sat3SliderPearl, Bri3SliderPearl);
    // The fourth value is 2 in all five entries and marks them as pearl, which leaves three values
    // free in each.
    ApplyArraySettingsFloat("PrimaryColor", "MainColor", c1.r, c1.g, c1.b, 2);
    ApplyArraySettingsFloat("PrimaryColor", "PearlSecondColor", c2.r, c2.g, c2.b, 2);
    ApplyArraySettingsFloat("PrimaryColor", "PearlThirdColor", c3.r, c3.g, c3.b, 2);
    ApplyArraySettingsFloat("PrimaryColor", "PearlAdjustments", ValueOf(ShineSliderPearl), ValueOf(MetalSliderPearl),
                            ValueOf(CoatSliderPearl), 2);
    // Blend is the fourth adjustment and no longer fits beside the other three, hence this second
    // entry padded with zeros.
    ApplyArraySettingsFloat("PrimaryColor", "PearlAdjustments2", ValueOf(BlendSliderPearl), 0, 0, 2);
    Usable(btnApplyPearlPaint, false);
    SaveProfile();
    ResetTyreSlap();
}

// Charges for a wash and leaves the paint entries as they are; the dirt itself is removed by
// ResetTyreSlap.
void SceneControllerCustomisation::CleanCar() {
    PlayNavigate();
    if (!LoadedOwnedCar() || !Purchase(PriceClean)) return;
    SaveProfile();
    ResetTyreSlap();
}

// Dirt is held in two places, the saved preference and the car in the scene, and both have to be
// cleared. With just the first, the car would still look dirty; with just the second,
// SetupPaintMenu would offer cleaning again.
void SceneControllerCustomisation::ResetTyreSlap() {
    const CarDetails* details = LoadedCarDetails();
    if (!details) return;
    engine::Prefs::Current().SetInt("TyreSlapLevel|" + details->CarID, 0);
    Usable(btnCleanPaint, false);
    if (LoadedCar)
        if (auto* controller = LoadedCar->GetComponent<VehicleController>()) {
            // The level has to be 0 before ApplyTyreSlap is called, since the call takes no level
            // of its own.
            controller->TyreSlapLevel = 0;
            controller->ApplyTyreSlap(true, true);
        }
}

// Steps through the liveries and previews the one reached. Any word other than "prev" or "next"
// gives a step of 0, which shows the current livery again.
void SceneControllerCustomisation::ProCarLiveryNext(std::string move) {
    CarCustomisation* assembler = Assembler();
    if (!assembler || assembler->liveryList.empty()) return;
    const int step = move == "prev" ? -1 : move == "next" ? 1 : 0;
    const int last = static_cast<int>(assembler->liveryList.size()) - 1;
    int index = proCarLiveryIndex + step;
    // Wraps at both ends: with three liveries last is 2, so going on from 2 gives 3 and then 0,
    // and going back from 0 gives -1 and then 2.
    if (index > last) index = 0;
    if (index < 0) index = last;
    proCarLiveryIndex = index;
    const ProCarLivery* livery = assembler->liveryList[static_cast<std::size_t>(index)].Get();
    if (!livery) return;
    // Applied before the premium check, so a locked livery can be seen on the car though it can't
    // be chosen.
    assembler->ApplyLiveryChange(livery->liveryName);
    MyGameData* profile = MyGameData::control.Get();
    // Without a profile the livery counts as locked.
    const bool open = profile && profile->CheckPremiumContent(livery->premiumType, livery->premiumCheckString,
                                                               livery->premiumValueCheck);
    Usable(btnApplyProCarLivery, open);
    if (engine::Text* t = txtProCarLiveryMessage.Get()) t->text = open ? std::string() : livery->premiumMessage;
    // SetProCarLivery reads this name. Leaving it empty for a locked livery stops that method even
    // if it is called some other way than through the button.
    proCarLiveryName = open ? livery->liveryName : std::string();
}

// Stores the previewed livery on the car. There is no charge here; access was decided by the
// premium check when the livery was shown.
void SceneControllerCustomisation::SetProCarLivery() {
    if (proCarLiveryName.empty()) return;
    ApplyArraySettingsString("ProCarLivery", "ProCarLivery", proCarLiveryName, 0);
    Usable(btnApplyProCarLivery, false);
}

// Opens wheel paint for one axle and loads the sliders from that axle's wheel material.
void SceneControllerCustomisation::SetWheelLocation(std::string Location) {
    WheelLocation = Location;
    PlayNavigate();
    Show(PanelWheelPaint, true);
    ChangeWheelPaintSection("Centre");
    CarCustomisation* assembler = Assembler();
    // The location is stored even when it isn't an axle. The pay button is then disabled, and
    // SetWheelColor tests the name again before charging.
    if ((Location != "Front" && Location != "Rear") || !assembler) {
        Usable(WheelbtnApplyPaint, false);
        return;
    }
    FrameOnMarker(PanelWheelPaintWorldSpace, Location == "Front" ? "btnChangeFrontWheels" : "btnChangeRearWheels", kWheelFramingDistance);
    std::shared_ptr<engine::Material> m = assembler->WheelMaterial(Location);
    if (m) {
        // Unlike in the car paint menu, these updates do notify, so listeners react as if the
        // sliders had been dragged. The material holds centre, lip and nuts as sections 01, 02 and
        // 03.
        SetSliders(WheelHueSlider, WheelSatSlider, WheelBriSlider, m->GetColor("_Wheel_01_Color"), true);
        SetSlider(WheelChrSlider, m->GetFloat("_Wheel_01_Gloss"), true);
        SetSliders(WheelLipsHueSlider, WheelLipsSatSlider, WheelLipsBriSlider, m->GetColor("_Wheel_02_Color"), true);
        SetSlider(WheelLipsChrSlider, m->GetFloat("_Wheel_02_Gloss"), true);
        SetSliders(WheelNutsHueSlider, WheelNutsSatSlider, WheelNutsBriSlider, m->GetColor("_Wheel_03_Color"), true);
        SetSlider(WheelNutsChrSlider, m->GetFloat("_Wheel_03_Gloss"), true);
    }
    // Must stay after the slider updates: a listener that runs SelectWheelColor would enable the
    // button, although the player hasn't changed anything yet.
    Usable(WheelbtnApplyPaint, false);
}

// Changes which sliders are visible. The hidden sections keep their values, and SelectWheelColor
// and SetWheelColor still read them.
void SceneControllerCustomisation::ChangeWheelPaintSection(std::string type) {
    for (auto p : {&S::WheelCentrePaintPanel, &S::WheelLipsPaintPanel, &S::WheelNutsPaintPanel}) Show(this->*p, false);
    if (type == "Centre") Show(WheelCentrePaintPanel, true);
    else if (type == "Lip") Show(WheelLipsPaintPanel, true);
    else if (type == "Nuts") Show(WheelNutsPaintPanel, true);
}

// Previews all three sections on the chosen axle at once, whichever slider moved, and offers them
// for a single price.
void SceneControllerCustomisation::SelectWheelColor() {
    CarCustomisation* assembler = Assembler();
    if (!assembler) return;
    assembler->ApplyWheelColorChange(WheelLocation, Hsb(WheelHueSlider, WheelSatSlider, WheelBriSlider),
                                     ValueOf(WheelChrSlider));
    assembler->ApplyWheelLipsColorChange(WheelLocation, Hsb(WheelLipsHueSlider, WheelLipsSatSlider, WheelLipsBriSlider),
                                         ValueOf(WheelLipsChrSlider));
    assembler->ApplyWheelNutsColorChange(WheelLocation, Hsb(WheelNutsHueSlider, WheelNutsSatSlider, WheelNutsBriSlider),
                                         ValueOf(WheelNutsChrSlider));
    Tint(WheelHueSlider, WheelSatSlider, WheelBriSlider);
    Tint(WheelLipsHueSlider, WheelLipsSatSlider, WheelLipsBriSlider);
    Tint(WheelNutsHueSlider, WheelNutsSatSlider, WheelNutsBriSlider);
    Offer(WheelbtnApplyPaint, "PAINT WHEELS  " + std::to_string(PricePaintWheels));
}

void SceneControllerCustomisation::SetWheelColor() {
    PlayNavigate();
    // Tested before Purchase, so an unknown axle costs nothing.
    if (WheelLocation != "Front" && WheelLocation != "Rear") {
        engine::Log::Warning("No axle \"" + WheelLocation + "\" to paint the wheels of; nothing was charged");
        return;
    }
    if (!LoadedOwnedCar() || !Purchase(PricePaintWheels)) return;
    const engine::Color centre = Hsb(WheelHueSlider, WheelSatSlider, WheelBriSlider);
    const engine::Color lip = Hsb(WheelLipsHueSlider, WheelLipsSatSlider, WheelLipsBriSlider);
    const engine::Color nuts = Hsb(WheelNutsHueSlider, WheelNutsSatSlider, WheelNutsBriSlider);
    // The axle name is the subcategory, which keeps front and rear paint as separate entries. The
    // fourth value is the gloss slider, not a finish number as in the car's paint entries.
    ApplyArraySettingsFloat("WheelPaint", WheelLocation, centre.r, centre.g, centre.b, ValueOf(WheelChrSlider));
    ApplyArraySettingsFloat("WheelPaintLips", WheelLocation, lip.r, lip.g, lip.b, ValueOf(WheelLipsChrSlider));
    ApplyArraySettingsFloat("WheelPaintNuts", WheelLocation, nuts.r, nuts.g, nuts.b, ValueOf(WheelNutsChrSlider));
    Usable(WheelbtnApplyPaint, false);
    SaveProfile();
}

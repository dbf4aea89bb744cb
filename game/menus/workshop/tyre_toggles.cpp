/*
 * Ties each tyre toggle to one value in the workshop's settings, in two directions. Start looks up
 * the controller and the toggle through Bind; the first Update that has a controller reads the
 * stored value and hands it to Restore, which may switch the toggle on. ToggleChanged goes the
 * other way and writes the toggle's own value through the controller. DefaultSet parts the two
 * phases: once it is true, Update does nothing more.
 */
#include "game/menus/workshop/tyre_toggles.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/toggle.h"
#include "game/menus/workshop/scene_controller_customisation.h"

ENGINE_REGISTER_COMPONENT(SetTyreColour) {
    type.Field<&SetTyreColour::Controller>("Controller")
        .Field<&SetTyreColour::ColourString>("ColourString")
        .Field<&SetTyreColour::tgl>("tgl")
        .Field<&SetTyreColour::DefaultSet>("DefaultSet")
        .Method<&SetTyreColour::ToggleChanged>("ToggleChanged");
}
ENGINE_REGISTER_COMPONENT(SetTyreDesign) {
    type.Field<&SetTyreDesign::Controller>("Controller")
        .Field<&SetTyreDesign::DesignString>("DesignString")
        .Field<&SetTyreDesign::tgl>("tgl")
        .Field<&SetTyreDesign::DefaultSet>("DefaultSet")
        .Method<&SetTyreDesign::ToggleChanged>("ToggleChanged");
}
ENGINE_REGISTER_COMPONENT(SetTyreDesignColour) {
    type.Field<&SetTyreDesignColour::Controller>("Controller")
        .Field<&SetTyreDesignColour::DesignColourString>("DesignColourString")
        .Field<&SetTyreDesignColour::tgl>("tgl")
        .Field<&SetTyreDesignColour::DefaultSet>("DefaultSet")
        .Method<&SetTyreDesignColour::ToggleChanged>("ToggleChanged");
}

namespace {

// Shared by the three Start methods, so T needs Controller, tgl and gameObject(). With no object
// called SceneController, Controller is left as it was; while it is empty, Update returns each
// frame without using up DefaultSet.
template <class T>
void Bind(T& self) {
    if (engine::GameObject* go = engine::GameObject::Find("SceneController"))
        self.Controller = go->GetComponent<SceneControllerCustomisation>();
    self.tgl = self.gameObject().template GetComponent<engine::Toggle>();
}

// Switched on (with its handler) when the stored value is the toggle's own.
template <class T>
void Restore(T& self, const std::string& stored, const std::string& own) {
    if (self.DefaultSet) return;
    // Set before the comparison, so the stored value is tried once whether or not it matches, and
    // a later choice by the player is not overridden.
    self.DefaultSet = true;
    // An empty own value would equal an empty stored one, so it is barred from matching.
    if (engine::Toggle* t = self.tgl.Get(); t && !own.empty() && stored == own) t->SetIsOn(true);
}

bool On(const engine::Ref<engine::Toggle>& t) { return t && t->isOn(); }

}  // namespace

std::string SetTyreColour::Side() const {
    const std::string& name = gameObject().name;
    if (name.find("Left") != std::string::npos) return "Left";
    if (name.find("Right") != std::string::npos) return "Right";
    return "";
}

void SetTyreColour::Start() { Bind(*this); }

void SetTyreColour::Update() {
    if (DefaultSet || !Controller) return;
    const std::string side = Side();
    // With no side in the name an empty stored value goes in: nothing matches, yet DefaultSet is
    // still set.
    Restore(*this, side.empty() ? std::string() : Controller->GetArraySettingString1("TyreColour", side), ColourString);
}

void SetTyreColour::ToggleChanged() {
    const std::string side = Side();
    // A name without a side stops here too, as there is no key to store the colour under.
    if (!On(tgl) || !Controller || side.empty()) return;
    Controller->ApplyArraySettingsString("TyreColour", side, ColourString, 0);
}

void SetTyreDesign::Start() { Bind(*this); }

void SetTyreDesign::Update() {
    if (DefaultSet || !Controller) return;
    Restore(*this, Controller->GetArraySettingString1("TyreDesign", "TyreDesign"), DesignString);
}

void SetTyreDesign::ToggleChanged() {
    if (!On(tgl) || !Controller) return;
    Controller->ApplyArraySettingsString("TyreDesign", "TyreDesign", DesignString, 0);
    Controller->ApplyTyreDesign(DesignString);
}

void SetTyreDesignColour::Start() { Bind(*this); }

void SetTyreDesignColour::Update() {
    if (DefaultSet || !Controller) return;
    Restore(*this, Controller->GetArraySettingString1("TyreDesignColour", "TyreDesignColour"), DesignColourString);
}

void SetTyreDesignColour::ToggleChanged() {
    if (!On(tgl) || !Controller) return;
    Controller->ApplyArraySettingsString("TyreDesignColour", "TyreDesignColour", DesignColourString, 0);
    Controller->ApplyTyreDesignColour(DesignColourString);
}

#pragma once
// CarCustomisation: the assembler on every drivable car template. It turns the
// template, which carries every body part, wheel design and engine model of
// its model, into one owned car by applying that car's parts list in order and
// then fitting the engine. Scene controllers, the workshop, the dyno, the car
// yard and the network component call it; it does nothing per frame.
//
// Call order: StartManual once on a freshly placed car, then ApplyCustomisations
// and the single operations any number of times. Everything runs to completion
// inside the call. Material fields hold keys of the render system's material
// table; after StartManual they name this car's own copies, which the
// assembler keeps alive for as long as it lives.

#include <array>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "game/profile/save_records.h"

namespace engine {
class GameObject;
class TextMesh;
class Transform;
class Texture;
}  // namespace engine

class CarDetails;
class EngineMaterials;
class InductionSoundCollection;
class PlayerStatus;
class ProCarLivery;
class ProCarWheel;
class ProcCylinderTaper;
class RoofAnchor;
class VehicleController;

// A car template that lacks what the build needs: one of the driving model's
// four wheels, a wheel's tyre, or the engine holder "CarMesh/Engine". Thrown
// out of the build to the scene controller that called it, which reports it;
// the car is never left looking assembled.
class CarAssemblyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CarCustomisation final : public engine::Behaviour {
public:
    static constexpr float kUnchanged = 99.0f;   // a numeric argument that leaves its value as it is
    static constexpr float kWheelRadiusPerSize = 0.32f;
    static constexpr float kTyreDepthPerHeight = 0.08f;
    static constexpr float kRimInset = 0.06f;    // rim radius below the wheel radius, m
    static constexpr float kEngineMaxRPM = 8200;

    std::string MaterialCarPaintGeneric;
    std::string MaterialEngineBay;
    std::string MaterialWheelsFront;
    std::string MaterialWheelsRear;
    std::string MaterialEngine;                  // copied anew at each engine fitting
    std::string MaterialTyres;
    std::string MaterialLivery;                  // optional
    std::string MaterialLights;                  // optional
    std::vector<engine::Ref<ProCarLivery>> liveryList;
    engine::Ref<ProcCylinderTaper> TyreFL, TyreFR, TyreRL, TyreRR;
    std::vector<OwnedCarSelection> CarInformation;   // the parts list last applied
    engine::Ref<engine::GameObject> CarMesh;
    engine::Ref<engine::GameObject> WheelsCollectionGO;
    std::vector<engine::Ref<engine::Transform>> WheelsCollection;
    engine::Ref<engine::GameObject> EngineCollectionGO;
    std::vector<engine::Ref<engine::Transform>> EngineCollection;
    engine::Ref<EngineMaterials> EngineMaterialsArray;
    engine::Ref<engine::Transform> EngineHolder;
    std::string EngineTypeSelected;
    float WheelDiamFront = 0.32f;                // wheel (rim) radius of each axle, m
    float WheelDiamRear = 0.32f;
    float TyreDiamFront = 0;                     // tyre sidewall depth of each axle, m
    float TyreDiamRear = 0;
    float LoadedTyreDiamFront = kUnchanged;      // sidewall heights and widths from the parts list
    float LoadedTyreWidthFront = kUnchanged;
    float LoadedTyreDiamRear = kUnchanged;
    float LoadedTyreWidthRear = kUnchanged;
    int CustomisationReady = 0;                  // 1 once the engine is fitted and the power computed
    int TyreFireEnabled = 0;
    float TuningPowerAdjustment = 1;
    float TuningReliabilityAdjustment = 1;
    bool ToggleRoofsPartCleared = false;
    std::vector<engine::Ref<engine::TextMesh>> PlateText;   // the texts of the car's NumberPlate objects
    float gearboxReliability = 0;
    std::string engineSoundSet = "Stock";
    engine::Ref<InductionSoundCollection> inductionSoundCollection;
    std::string engineSoundInduction = "Stock";
    engine::Ref<RoofAnchor> roofAnchor;
    std::vector<engine::Ref<ProCarWheel>> ProWheelsFL, ProWheelsFR, ProWheelsRL, ProWheelsRR;

    // Preparation. Throws CarAssemblyError, changing nothing, for a template
    // without its wheels, tyres or engine holder.
    void StartManual();
    void InitCar();
    void InitEngineCollection();

    // The whole parts list, then the engine and the plates. An empty list gives
    // the template's defaults. Throws CarAssemblyError when the car has no
    // engine holder; CustomisationReady then stays as it was.
    void ApplyCustomisations(std::span<const OwnedCarSelection> PartsList);
    void ApplyCubeMap(std::shared_ptr<engine::Texture> MyCubeMap);

    // Body, paint, wheels, tyres, suspension, gearbox and plates. An axle is
    // "Front" or "Rear"; anything else does nothing.
    void ApplyColorChange(std::string_view type, engine::Color NewColor, engine::Color NewColor2,
                          engine::Color NewColor3, float metal, float shine, float coat, float blend);
    void ApplyLiveryChange(std::string_view liveryName);
    void ApplyWheelColorChange(std::string_view Location, engine::Color NewColor, float Chrome);
    void ApplyWheelLipsColorChange(std::string_view Location, engine::Color NewColor, float Chrome);
    void ApplyWheelNutsColorChange(std::string_view Location, engine::Color NewColor, float Chrome);
    void SetProCarWheels(std::string_view location, std::string_view objectname);
    void SetWheel(std::string_view Location, std::string_view WheelName);
    void ApplySuspension(float Adjustment);
    void ApplySuspensionTilt(float Adjustment);
    void ApplySuspensionChange(std::string_view Location, float Offset, float Camber);
    void ApplyWheelChange(std::string_view Location, float WheelDiameter, float WheelWidth, float Dish);
    void ApplyTyreChange(std::string_view Location, float SideWallHeight, float TyreWidth);
    void ApplyTyreDesign(std::string_view Design);
    void ApplyTyreDesignColour(std::string_view Colour);
    void SetGearbox(int Speeds);
    void SetDiffRatio(float ratio);
    void SetStability(float value);
    void SetNumberPlates();

    // Engine, power, reliability and value.
    void SetEngineType();
    float CalculateCarPower();
    float CalculateCarReliability();
    float CalculateCarValue() const;
    void SetEngineSoundSet(std::string_view resourceName);
    void SetEngineSoundInduction(std::string_view resourceName);
    void SetEngineTypeCarYard(std::string_view EngineName);

    // This car's copy of a material slot; null before StartManual or when the slot is empty.
    std::shared_ptr<engine::Material> PaintMaterial() const { return paint_; }
    std::shared_ptr<engine::Material> EngineBayMaterial() const { return engineBay_; }
    std::shared_ptr<engine::Material> WheelMaterial(std::string_view axle) const;
    std::shared_ptr<engine::Material> TyreMaterial() const { return tyres_; }
    std::shared_ptr<engine::Material> LiveryMaterial() const { return livery_; }
    std::shared_ptr<engine::Material> LightsMaterial() const { return lights_; }
    std::shared_ptr<engine::Material> EngineMaterial() const { return engine_; }

private:
    enum class Axle { None, Front, Rear };
    static Axle AxleOf(std::string_view location);

    CarDetails* Details() const;
    VehicleController* Controller() const;
    engine::Transform* WheelTransform(int wheel) const;   // 0..3: FL, FR, RL, RR

    void CheckTemplate() const;
    void RequireEngineHolder() const;
    void ResetBodyParts();
    void ApplyEntry(const OwnedCarSelection& entry);
    void ApplyPaintEntry(const OwnedCarSelection& entry);
    void ApplyBodyPart(std::string_view group, std::string_view item);
    void ApplyTyreSizeEntry(std::string_view subCategory, float value);
    void ApplyTyreSmokeColour(std::string_view side, std::string_view hex);
    void ApplyTyreSlapLevel();
    void SetWheelRadii(Axle axle);
    void PlaceEngine(std::string_view engineName, bool resetRotation);
    void ShowDefaultEngineParts(bool withSounds);
    void FitEngineParts();
    void CollectEngineEffects();
    void CloneEngineMaterial();
    void PaintWheel(std::string_view Location,
                              void (*apply)(engine::Material&, engine::Color, float), engine::Color c, float chrome);

    std::shared_ptr<engine::Material> paint_, engineBay_, wheelsFront_, wheelsRear_, engine_, tyres_, livery_, lights_;
    engine::Ref<engine::GameObject> fittedEngine_;
};

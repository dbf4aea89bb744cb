#pragma once
// SceneControllerDyno: the dyno room. It builds the selected owned car on the
// rolling road, runs power runs that plot torque and power on two line graphs
// with the peak horsepower read out, and stores the manual engine tune, the
// final drive, the stability and the engine and induction sounds in the car's
// parts list (saved at once). The scene's controls call the handlers directly.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vec.h"
#include "game/profile/save_records.h"

namespace engine {
class AudioSource;
class Button;
class GameObject;
class Image;
class LineGraph;
class Slider;
class Text;
class Toggle;
}  // namespace engine

class CarCustomisation;
class CarDetails;
class MyGameData;
class SoundSetCollection;
class SoundSetObject;
class VehicleController;

class SceneControllerDyno final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;
    using ButtonRef = Ref<engine::Button>;
    using SliderRef = Ref<engine::Slider>;

    static constexpr int kGraphPoints = 15;
    static constexpr int kTuningLevel = 5;            // car level that opens tuning and sounds
    static constexpr float kDiffRatioBase = 2.7f;     // stored ratio = slider * step + base
    static constexpr float kDiffRatioStep = 0.2f;
    static constexpr float kCarDiffOffset = 1.5f;     // the car adds this to the stored ratio
    static constexpr float kNeutralDiffRatio = 3.5f;
    static constexpr float kNeutralStability = 1;
    static constexpr int kTuneStartAFR = 130;
    static constexpr int kTuneStartTiming = 25;
    static constexpr const char* kWorkshopScene = "08 - Customisation";
    static constexpr const char* kLevelNotice = "Engine Tuning unlocked at Vehicle Level 5.";
    static constexpr const char* kTuningInfo =
        "Manual Tuning adjustment can get additional power if you find the engines sweet spot, it can also lower "
        "power if you are too far off. unlocked at Vehicle Level 5.";

    GameObjectRef CarCollection;
    std::vector<Ref<CarDetails>> CarList;
    GameObjectRef SceneCamera;
    GameObjectRef LoadedCar;
    Ref<VehicleController> LoadedCarController;
    int LoadedCarIndex = -1;
    std::vector<OwnedCarSelection> LoadedCarInformation;
    bool engineTuningActive = true;
    int check = 0;
    float CarPower = 0;
    Ref<engine::Text> NotificationText;
    Ref<engine::AudioSource> NavigateSound;
    float AppliedThrottle = 0;
    float ActualEngineTorque = 0;                     // the car's power, taken at the start of a run
    int hitmax = -1;                                  // -1 no run yet, 0 climbing, 1 past the limit
    engine::AnimationCurve BlownTorqueCurve, NATorqueCurve, TurboTorqueCurve;  // over rpm / (maxRPM - 500)
    engine::AnimationCurve CurrentTorqueCurve;
    // Authored keys of the three curves above: (time, value, in tangent, out tangent).
    std::vector<engine::Vec4> BlownTorqueCurveKeys, NATorqueCurveKeys, TurboTorqueCurveKeys;
    Ref<engine::LineGraph> PowerCurve, TorqueCurve;
    Ref<engine::Text> PowerLabel;
    float CurrentCarPower = 0, MaxCarPower = 0;
    Ref<engine::Toggle> TglCustomTune;
    SliderRef SliderIgnitionTiming, SliderAFR;
    GameObjectRef PanelNotification;
    SliderRef SliderDiffRatio, SliderStability;
    Ref<engine::Text> txtDiffRatio;
    std::vector<int> rpmSteps;                        // 15 rising values, one per graph point
    Ref<SoundSetCollection> EngineSoundsCollection;
    std::vector<Ref<SoundSetObject>> EngineSoundList;
    Ref<engine::Text> txtEngineSoundDescription;
    ButtonRef btnEngineSoundEquip;
    GameObjectRef pnlEngineSound;
    int selectedSoundSetID = 0;
    ButtonRef btnInductionSound;
    GameObjectRef pnlInductionSoundTurbo, pnlInductionSoundSupercharger;
    Ref<engine::Image> imgInductionSoundTurbo, imgInductionSoundSupercharger;
    GameObjectRef pnlInductionSoundTurboHolder, pnlInductionSoundSuperchargerHolder;
    GameObjectRef templateInductionSoundButton;
    std::string InductionSoundTypeSelected;
    ButtonRef btnInductionSoundTurboApply, btnInductionSoundSuperchargerApply;

    void Awake() override;                // builds the curves from their authored keys
    void Start() override;
    void FixedUpdate() override;          // advances the power run one physics step

    void StartPowerRun();
    void ToggleTuning(bool chk);
    void AdjustTiming(float Value);
    void AdjustAFR(float Value);
    void AdjustDiffRatio(float Value);
    void AdjustStability(float Value);
    void NextSoundSet();
    void PrevSoundSet();
    void ApplySoundSet();
    void ApplyInductionSound();
    void ShowInductionSoundTuning();
    void HideInductionSoundTuning();
    void ShowTuningInfo();
    void HideTuningInfo();
    void LoadCustomisation();

    // The slider position that stands for a stored final drive, and back.
    static float DiffRatioSliderValue(float storedRatio) { return (storedRatio - kDiffRatioBase) / kDiffRatioStep; }
    static float StoredDiffRatio(float sliderValue) { return sliderValue * kDiffRatioStep + kDiffRatioBase; }

    CarCustomisation* Assembler() const;
    CarDetails* LoadedCarDetails() const;

private:
    void BuildLoadedCar(MyGameData& profile);
    void SetupInductionSounds(const CarDetails& details);
    void UpdateGraphs();
    void ShowSoundSet();
    void ShowNotice(const char* message);
    // Writers' rule: the last entry of the pair is updated, else one is appended; then saved.
    void WriteFloat(const std::string& SubCategory, float value);
    void WriteString(const std::string& Category, const std::string& SubCategory, const std::string& value);
    void StoreList();

};

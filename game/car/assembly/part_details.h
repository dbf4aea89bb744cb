#pragma once
// PartDetails: the catalogue record on every selectable body part, on the root
// of every engine model and on each engine part under it.

#include <string>

#include "engine/core/component.h"

class PartDetails final : public engine::Component {
public:
    std::string PartType;              // "Engine" on an engine model's root
    int Price = 0;
    int EngineWeight = 0;
    int UnlockLevel = 0;
    int EngineNotAvailableToBuy = 0;
    int CarPartDefault = 0;            // 1: fitted when the parts list names none of its group
    std::string PartDescription;
    int EngineDefault = 0;             // 1: fitted by default on "NA"
    int EngineDefaultBlown = 0;
    int EngineDefaultTurbo = 0;
    int EngineStatic = 0;
    int EngineGenericPart = 0;
    std::string EngineClass;           // "4Cyl", "6Cyl", "8Cyl", ...
    int EngineHasTurboAvailable = 0;
    std::string EnginePartCategory;    // slot; the SubCategory of "EnginePart" entries
    int EnginePartSupportsBlower = 0;
    int EnginePartSupportsTurbo = 0;
    int EnginePartSupportsNA = 0;
    int EnginePartPower = 1;
    std::string EnginePartPowerType = "Static";  // "Static" adds horsepower, "Percentage" scales (100: none)
    float EngineReliability = 0;
    int AllowTyreFire = 0;
    std::string PartImage;             // sprite key
    std::string EngineSound;           // clip keys
    std::string EngineBlowerSound;
    std::string EngineTurboSound;
    std::string EngineBovSound;
    int IdealAFR = 0;
    int IdealIgnitionTiming = 0;
    std::string premiumCheckString;
    std::string premiumType;
    int premiumValueCheck = 0;
    std::string premiumMessage;
};

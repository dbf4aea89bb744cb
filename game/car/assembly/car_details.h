#pragma once
// CarDetails: the catalogue record on the root of every car template. Authored
// content; the build protocol writes CarID, CarLabel and CarLevelPoints, the
// parts list EngineType, EngineInductionType and the manual tune.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"

class CarDetails final : public engine::Component {
public:
    std::string CarType;               // "Wrecker", "Premium" or "Barn"
    std::string CarName;               // also the template's resource name under "Cars/"
    std::string CarID;
    std::string CarDescription;
    std::string CarLabel;              // number-plate text
    int CarLevelPoints = 0;
    int Price = 0;
    int UnlockLevel = 0;
    int Modifiable = 1;                // 0 closes the workshop's menus for the car
    int ModifiableProCar = 0;
    int ModifiableProCarWheels = 0;
    bool isNew = false;
    std::string EngineType;
    std::string DefaultEngineType;
    std::string EngineInductionType;   // "NA", "Blown" or "Turbo"
    std::string UnlockCode;
    std::string UnlockMessage;
    int Gears = 0;
    int BaseWeight = 0;
    int CarBodyType = 0;
    int TuningIgnitionTiming = 0;      // 0: no manual tune
    int TuningAFR = 0;                 // 0: no manual tune
    std::vector<int> AvailabilityDOW{1, 2, 3, 4, 5, 6, 7};  // day of week + 1, Sunday = 1
    std::string WebsiteLink;
    std::string WebsiteLinkImage;      // sprite key
    std::string CarImage;              // sprite key
    engine::Color CarYardColor;
};

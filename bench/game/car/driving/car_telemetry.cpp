// Telemetry of an authored car through the driving tests' scripted manoeuvres,
// headless: one table row per simulated second (speed, engine and wheel rpm,
// gear, slips, tyre health, rear smoke, skid sections laid), then the launch
// figures where the manoeuvre has them.
//
//   car_telemetry [car|all] [manoeuvre|all] [seconds]
//   car_telemetry Brawler brake-stand 10

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/game/car/manoeuvres.h"

namespace {

const std::vector<std::string> kCars = {"Brawler", "KestrelGT", "Wisp", "TestVehicle", ""};

float DefaultSeconds(drive_test::Manoeuvre m) {
    switch (m) {
        case drive_test::Manoeuvre::Launch: return 40;
        case drive_test::Manoeuvre::TopSpeed: return 60;
        case drive_test::Manoeuvre::Donut: return 10;
        default: return 5;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string carArg = argc > 1 ? argv[1] : "all";
    const std::string manoeuvreArg = argc > 2 ? argv[2] : "all";
    const float seconds = argc > 3 ? std::strtof(argv[3], nullptr) : 0;
    std::vector<std::string> cars;
    if (carArg == "all") cars = kCars;
    else cars = {carArg == "ZZTestDrive" ? std::string() : carArg};
    bool known = manoeuvreArg == "all";
    for (std::size_t m = 0; m < drive_test::kManoeuvreNames.size(); ++m) {
        if (manoeuvreArg != "all" && manoeuvreArg != drive_test::kManoeuvreNames[m]) continue;
        known = true;
        const auto manoeuvre = static_cast<drive_test::Manoeuvre>(m);
        for (const std::string& car : cars) {
            try {
                drive_test::ManoeuvreDriver driver(car, manoeuvre);
                drive_test::PrintTable(driver.Run(seconds > 0 ? seconds : DefaultSeconds(manoeuvre)), stdout);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", car.c_str(), e.what());
                return 1;
            }
            std::printf("\n");
        }
    }
    if (!known) {
        std::fprintf(stderr, "unknown manoeuvre \"%s\"; one of:", manoeuvreArg.c_str());
        for (auto name : drive_test::kManoeuvreNames) std::fprintf(stderr, " %s", std::string(name).c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    return 0;
}

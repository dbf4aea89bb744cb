#pragma once
// The engine classes of the event catalogue: the launch panel's four class
// slots, which car makes each eligible, which completion classes light it,
// the completion test and the launch argument grammar.

#include <array>
#include <string>
#include <string_view>

namespace event_classes {

inline constexpr std::array<std::string_view, 5> kClasses = {"6Cyl", "8Cyl", "Blown", "N/A", "None"};

struct ClassSlot {
    std::string_view launchClass;               // what the slot's button launches
    std::array<std::string_view, 2> completes;  // completion classes that light it; "" unused
};
inline constexpr std::array<ClassSlot, 4> kSlots = {{
    {"6Cyl", {"6Cyl", "4Cyl"}},
    {"8Cyl", {"8Cyl", ""}},
    {"Blown", {"Blown", "Turbo"}},
    {"N/A", {"N/A", ""}},
}};

// One of the five classes a launch may store.
bool IsKnownClass(std::string_view value);

// Slot index 0..3 is open to a car with this engine part class and induction.
bool SlotEligible(int slot, std::string_view engineClass, std::string_view induction);

// Class `levelClass` of scene `scene` is completed: the preference
// "Level Completed: " + scene + "||" + class is 1, or the profile's inventory
// holds ("EventCompleted", scene + "||" + class) at count 1.
bool GetClassComplete(std::string_view levelClass, std::string_view scene);
// A completion in any of the slot's completion classes.
bool SlotComplete(int slot, std::string_view scene);

// What a launch argument loads and stores: scene + "||" + class, scene + "&&"
// + suffix, or a bare scene.
struct Launch {
    std::string scene;
    std::string levelClass;
};
Launch ParseLaunch(std::string_view argument);

}  // namespace event_classes

/*
 * Describes save record classes to the serializer and builds object graphs that fit them. Members
 * are set by name, so a name used in a graph builder has to match the one registered for its
 * class. Profile assembles a whole save out of Car, Selection and Setting, and is meant for the
 * set from ProfileRecords; Nodes needs the wider set from RecordsWithNodes. Each call builds new
 * objects, so a test may alter its graph without affecting another.
 */
#pragma once

// The save records of a player profile as a record set, and a sample graph of
// them, shared by the serializer tests, the benchmark and the fuzz seeds.

#include <string>

#include "engine/serial/object.h"
#include "engine/serial/record_set.h"

namespace engine::serial::sample {

inline constexpr const char* kLibrary = "GameRecords, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

inline RecordSet ProfileRecords() {
    using T = MemberType;
    RecordSet records(kLibrary);
    // Classes name each other by string, so this one can refer to OwnedCar, OwnedPart and
    // PlayerSetting before they are registered below. The names must still match exactly.
    records.Register({"PlayerProgress",
                      {{"coins", T::Int32()},
                       {"cash", T::Int32()},
                       {"rep", T::Int32()},
                       {"SelectedCarID", T::String()},
                       {"OwnedCars", T::ArrayOf("OwnedCar")},
                       {"OwnedItems", T::ArrayOf("OwnedPart")},
                       {"sdate", T::String()},
                       {"pmade", T::Int32()},
                       {"othercur", T::Int32()},
                       {"installdate", T::DateTime()},
                       {"coinpur", T::Int32()},
                       {"ads_rw", T::Int32()},
                       {"ads_in", T::Int32()},
                       {"eventscomplete", T::Int32()},
                       {"settings", T::ListOf("PlayerSetting")}}});
    records.Register({"OwnedCar",
                      {{"CarName", T::String()},
                       {"EngineType", T::String()},
                       {"CarLabel", T::String()},
                       {"CarID", T::String()},
                       {"CarLevelPoints", T::Int32()},
                       {"CurrentFlag", T::Int32()},
                       {"PartsList", T::ArrayOf("OwnedCarSelection")},
                       {"WarehousePosition", T::Float()}}});
    records.Register({"OwnedCarSelection",
                      {{"Category", T::String()},
                       {"SubCategory", T::String()},
                       {"Object", T::String()},
                       {"strOption1", T::String()},
                       {"strOption2", T::String()},
                       {"strOption3", T::String()},
                       {"flOption1", T::Float()},
                       {"flOption2", T::Float()},
                       {"flOption3", T::Float()},
                       {"flOption4", T::Float()},
                       {"value", T::Float()}}});
    records.Register({"OwnedPart",
                      {{"PartType", T::String()}, {"Parent", T::String()}, {"ObjectName", T::String()}, {"count", T::Float()}}});
    // The settings member holds these in a list, not an array, so a profile exercises both kinds
    // of collection.
    records.Register({"PlayerSetting",
                      {{"setting", T::String()}, {"floatValue", T::Float()}, {"stringValue", T::String()}, {"boolValue", T::Bool()}}});
    return records;
}

// Sets five of the eleven registered members. The three string options and flOption2 to flOption4
// stay unset, so a round trip also covers members that the graph never filled in.
inline ObjectPtr Selection(const std::string& category, const std::string& sub, const std::string& object, float value) {
    auto s = Object::Make("OwnedCarSelection");
    s->Set("Category", category);
    s->Set("SubCategory", sub);
    s->Set("Object", object);
    s->Set("flOption1", 0.5f);
    s->Set("value", value);
    return s;
}

// The index makes the label and id distinct, while the name repeats every seven cars and every
// third car gets "NoEngine". Index 7 gives "Coupe0", "V8 Big Block", "car-7" and 3500 points.
// CurrentFlag is left unset.
inline ObjectPtr Car(int index, int partsCount) {
    auto car = Object::Make("OwnedCar");
    car->Set("CarName", "Coupe" + std::to_string(index % 7));
    car->Set("EngineType", index % 3 ? std::string("V8 Big Block") : std::string("NoEngine"));
    car->Set("CarLabel", "PLATE" + std::to_string(index));
    car->Set("CarID", "car-" + std::to_string(index));
    car->Set("CarLevelPoints", 500 * index);
    auto parts = ObjectArray::Make("OwnedCarSelection");
    // Subcategories repeat after twelve entries but object names do not: entry 13 is "Part1",
    // "Item13" with value 130.
    for (int p = 0; p < partsCount; ++p)
        parts->items.push_back(Selection("Body", "Part" + std::to_string(p % 12), "Item" + std::to_string(p), float(p * 10)));
    car->Set("PartsList", parts);
    car->Set("WarehousePosition", 99.0f);
    return car;
}

inline ObjectPtr Setting(const std::string& key, float f, const std::string* text, bool b) {
    auto s = Object::Make("PlayerSetting");
    s->Set("setting", key);
    s->Set("floatValue", f);
    // A null text leaves stringValue unset, which is not the same as setting it to an empty
    // string.
    if (text) s->Set("stringValue", *text);
    s->Set("boolValue", b);
    return s;
}

// The profile records plus a class that refers to itself, so streams can hold
// shared nodes, cycles and deep chains.
inline RecordSet RecordsWithNodes() {
    using T = MemberType;
    // This is a separate set returned by value, so adding Node here does not change what
    // ProfileRecords gives other callers.
    RecordSet records = ProfileRecords();
    records.Register({"Node",
                      {{"name", T::String()}, {"next", T::Object("Node")}, {"children", T::ArrayOf("Node")},
                       {"list", T::ListOf("Node")}}});
    return records;
}

// Three nodes: a shared child in an array, a list and a chain.
inline ObjectPtr Nodes() {
    // The leaf ends up referenced four times: by mid, twice by the array and once by the list. It
    // has no next of its own, so this graph has sharing but no cycle.
    auto leaf = Object::Make("Node");
    leaf->Set("name", "leaf");
    auto mid = Object::Make("Node");
    mid->Set("name", "mid");
    mid->Set("next", leaf);
    auto root = Object::Make("Node");
    root->Set("name", "root");
    root->Set("next", mid);
    // The null sits between real entries and the leaf appears twice, so a writer must keep
    // positions as well as identity.
    root->Set("children", ObjectArray::Make("Node", {leaf, nullptr, mid, leaf}));
    auto list = ObjectList::Make("Node");
    list->Add(leaf);
    list->Add(nullptr);
    root->Set("list", list);
    return root;
}

// A profile of `cars` cars with `partsPerCar` parts-list entries each, some
// inventory and three settings.
inline ObjectPtr Profile(int cars, int partsPerCar) {
    // Leaves coins, othercur, coinpur and ads_in unset; the read test relies on coins being unset
    // to check that it comes back as zero.
    auto root = Object::Make("PlayerProgress");
    root->Set("cash", 125000);
    root->Set("rep", 4200);
    // Matches the CarID that Car gives index 0, so it names an owned car as long as cars is at
    // least 1.
    root->Set("SelectedCarID", "car-0");
    auto owned = ObjectArray::Make("OwnedCar");
    for (int i = 0; i < cars; ++i) owned->items.push_back(Car(i, partsPerCar));
    root->Set("OwnedCars", owned);
    auto items = ObjectArray::Make("OwnedPart");
    // Always ten entries, whatever the arguments: the first five have the parent "EventCompleted",
    // the rest "Wheels", with counts from 1 to 10. PartType stays unset.
    for (int i = 0; i < 10; ++i) {
        auto part = Object::Make("OwnedPart");
        part->Set("Parent", i < 5 ? std::string("EventCompleted") : std::string("Wheels"));
        part->Set("ObjectName", "Entry" + std::to_string(i));
        part->Set("count", float(i + 1));
        items->items.push_back(part);
    }
    root->Set("OwnedItems", items);
    root->Set("sdate", "2019-12-01");
    root->Set("pmade", 3);
    root->Set("installdate", DateTime::FromCivil(2019, 12, 1));
    root->Set("ads_rw", 7);
    root->Set("eventscomplete", 12);
    // Filled through Add, not by pushing into items, because the list also tracks a version and a
    // capacity. The read test expects 3 and 4 after these three calls.
    auto settings = ObjectList::Make("PlayerSetting");
    std::string token = "b64tokenvalue==";
    settings->Add(Setting("MPLocked", 1, nullptr, false));
    settings->Add(Setting("AppleToken", 0, &token, false));
    settings->Add(Setting("Sound", 0, nullptr, true));
    root->Set("settings", settings);
    return root;
}

}  // namespace engine::serial::sample

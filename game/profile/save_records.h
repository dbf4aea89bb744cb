#pragma once
// The records of the save file, field for field in the order the stream lists
// them. They are plain values: the profile copies its state into a fresh
// PlayerProgress at each save and out of one at each load.
//
// Strings that the stream holds as null read back as empty strings, and an
// empty string is written as an empty string, never as null, so that readers
// which expect text always get some.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/text/date_time.h"

struct OwnedCarSelection {
    std::string Category;
    std::string SubCategory;
    std::string Object;
    std::string strOption1;
    std::string strOption2;
    std::string strOption3;
    float flOption1 = 0;
    float flOption2 = 0;
    float flOption3 = 0;
    float flOption4 = 0;
    float value = 0;  // resale value of the entry

    friend bool operator==(const OwnedCarSelection&, const OwnedCarSelection&) = default;
};

struct OwnedCar {
    std::string CarName;     // catalogue name, also the template's resource name
    std::string EngineType;  // "NoEngine" when none is fitted
    std::string CarLabel;    // number-plate text
    std::string CarID;
    std::int32_t CarLevelPoints = 0;
    std::int32_t CurrentFlag = 0;
    std::vector<OwnedCarSelection> PartsList;  // ordered, applied in order
    float WarehousePosition = 99;              // 99: not placed in the garage

    friend bool operator==(const OwnedCar&, const OwnedCar&) = default;
};

struct OwnedPart {
    std::string PartType;  // never set by the game
    std::string Parent;
    std::string ObjectName;
    float count = 0;  // holds whole numbers

    friend bool operator==(const OwnedPart&, const OwnedPart&) = default;
};

struct PlayerSetting {
    std::string setting;  // the key
    float floatValue = 0;  // integer settings live here too
    std::string stringValue;
    bool boolValue = false;

    friend bool operator==(const PlayerSetting&, const PlayerSetting&) = default;
};

struct PlayerProgress {
    std::int32_t coins = 0;  // always 0: the balance travels in cash
    std::int32_t cash = 0;
    std::int32_t rep = 0;
    std::string SelectedCarID;
    std::vector<OwnedCar> OwnedCars;
    std::vector<OwnedPart> OwnedItems;
    std::string sdate;  // time of the save as text; nothing reads it back
    std::int32_t pmade = 0;
    std::int32_t othercur = 0;
    engine::DateTime installdate;
    std::int32_t coinpur = 0;
    std::int32_t ads_rw = 0;
    std::int32_t ads_in = 0;
    std::int32_t eventscomplete = 0;
    std::optional<std::vector<PlayerSetting>> settings;  // empty optional: a null list

    friend bool operator==(const PlayerProgress&, const PlayerProgress&) = default;
};


namespace engine::serial {
class RecordSet;
}

// The record classes of the save file, registered in declaration order.
const engine::serial::RecordSet& SaveRecordSet();

// The save file's bytes for `progress`. Throws engine::serial::SerialError when
// the graph cannot be written.
std::vector<std::uint8_t> SerializePlayerProgress(const PlayerProgress& progress);

// Reads a save file. Null arrays come back empty and null entries inside them
// are dropped; a null settings list stays null. Throws
// engine::serial::SerialError for a damaged stream or a root of another class.
PlayerProgress DeserializePlayerProgress(std::span<const std::uint8_t> bytes);

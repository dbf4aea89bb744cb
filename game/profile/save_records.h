#pragma once
// The records of the save file, field for field in the order the stream lists
// them. The profile copies its state into a fresh PlayerProgress at each save
// and out of one at each load; the arrays (RecordArray) are shared, not
// copied, so nulls and shared entries survive a load and a save.
//
// Their text fields keep null apart from "" (RecordString): a record made
// fresh has null texts and writes them as null records, as the stream of a
// never-set field holds them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/text/date_time.h"
#include "game/profile/record_array.h"
#include "game/profile/record_string.h"

struct OwnedCarSelection {
    RecordString Category;
    RecordString SubCategory;
    RecordString Object;
    RecordString strOption1;
    RecordString strOption2;
    RecordString strOption3;
    float flOption1 = 0;
    float flOption2 = 0;
    float flOption3 = 0;
    float flOption4 = 0;
    float value = 0;  // resale value of the entry

    friend bool operator==(const OwnedCarSelection&, const OwnedCarSelection&) = default;
};

struct OwnedCar {
    RecordString CarName;     // catalogue name, also the template's resource name
    RecordString EngineType;  // "NoEngine" when none is fitted
    RecordString CarLabel;    // number-plate text
    RecordString CarID;
    std::int32_t CarLevelPoints = 0;
    std::int32_t CurrentFlag = 0;
    RecordArray<OwnedCarSelection> PartsList;  // ordered, applied in order
    float WarehousePosition = 99;              // 99: not placed in the garage

    friend bool operator==(const OwnedCar&, const OwnedCar&) = default;
};

struct OwnedPart {
    RecordString PartType;  // never set by the game
    RecordString Parent;
    RecordString ObjectName;
    float count = 0;  // holds whole numbers

    friend bool operator==(const OwnedPart&, const OwnedPart&) = default;
};

struct PlayerSetting {
    RecordString setting;  // the key
    float floatValue = 0;  // integer settings live here too
    RecordString stringValue;
    bool boolValue = false;

    friend bool operator==(const PlayerSetting&, const PlayerSetting&) = default;
};

// How a list was stored: the length of its backing store and its change
// count, with the number of entries read. Kept beside the entries so that a
// list written back unchanged keeps them, and one with entries appended grows
// from them as the platform list does. It is how the list was laid out, not
// what it holds: any two shapes compare equal.
struct ListShape {
    std::int32_t capacity = 0;
    std::int32_t version = 0;
    std::size_t count = 0;

    friend bool operator==(const ListShape&, const ListShape&) { return true; }
};

struct PlayerProgress {
    std::int32_t coins = 0;  // always 0: the balance travels in cash
    std::int32_t cash = 0;
    std::int32_t rep = 0;
    RecordString SelectedCarID;
    RecordArray<OwnedCar> OwnedCars;
    RecordArray<OwnedPart> OwnedItems;
    std::string sdate;  // time of the save as text; nothing reads it back
    std::int32_t pmade = 0;
    std::int32_t othercur = 0;
    engine::DateTime installdate;
    std::int32_t coinpur = 0;
    std::int32_t ads_rw = 0;
    std::int32_t ads_in = 0;
    std::int32_t eventscomplete = 0;
    std::optional<std::vector<PlayerSetting>> settings;  // empty optional: a null list
    ListShape settingsShape;                              // of the list read, if any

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

// Reads a save file. Arrays, their null entries and what they share come back
// as the file holds them; a null settings list stays null. What the read
// builds is bounded by the file's size: CountRecords of the result is at most
// RecordBudget(bytes.size()). Throws engine::serial::SerialError for a damaged
// stream, a root of another class, or a file that names its records far more
// often than a save does.
PlayerProgress DeserializePlayerProgress(std::span<const std::uint8_t> bytes);

// The most records a read of a file of `bytes` bytes may build: every record
// of a save costs well over 8 bytes of the file, and no save holds a million.
constexpr std::size_t RecordBudget(std::size_t bytes) { return std::min<std::size_t>(1u << 20, 64 + bytes / 8); }

// The records a PlayerProgress holds, each shared array and entry counted
// once, as they are held in memory: what a read of a file builds.
std::size_t CountRecords(const PlayerProgress& progress);

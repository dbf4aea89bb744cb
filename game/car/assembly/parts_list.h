#pragma once
// The one way writers (the workshop, the dyno, the car yard) change a car's
// parts list: the last entry of the same category and sub-category is updated
// in place, otherwise one is appended. Roof items are the exception: each
// fitted roof item is an entry of its own.

#include <string>
#include <vector>

#include "game/profile/record_string.h"
#include "game/profile/save_records.h"

class MyGameData;

namespace parts_list {

using List = std::vector<OwnedCarSelection>;

// The last entry whose Category and SubCategory equal these (exact; two nulls
// are equal), or null.
OwnedCarSelection* FindLast(List& list, const RecordString& category, const RecordString& subCategory);

// Sets strOption1 and value on the matching entry, or appends one with them.
void WriteString(List& list, const RecordString& category, const RecordString& subCategory,
                 const std::string& strOption1, float value);
// Sets flOption1 to flOption4 on the matching entry, or appends one with them.
void WriteFloats(List& list, const RecordString& category, const RecordString& subCategory, float flOption1,
                 float flOption2, float flOption3, float flOption4);
// The dyno's writer: flOption1 only.
void WriteFloat(List& list, const RecordString& category, const RecordString& subCategory, float flOption1);

// A fitted roof item always appends its own "BodyPart"/"Roofs" entry.
void AddRoofItem(List& list, const std::string& itemName, float value);
// Removes the entry of a roof item taken off (the last one naming it); false when none.
bool RemoveRoofItem(List& list, const std::string& itemName);

// Stores `list` as the car's parts list and saves the profile.
void Store(MyGameData& profile, OwnedCar& car, List list);

}  // namespace parts_list

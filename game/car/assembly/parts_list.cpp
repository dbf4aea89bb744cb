/*
 * Edits a car's parts list in memory and stores it in the profile. The Write functions go through
 * FindOrAppend, so they update the last matching entry or add one; roof items bypass it, because
 * they all share one category pair. Nothing is saved until Store is called.
 */
#include "game/car/assembly/parts_list.h"

#include "game/profile/my_game_data.h"

namespace parts_list {

// Scans to the end so that the last duplicate wins. The pointer goes stale once the list grows or
// is reassigned.
OwnedCarSelection* FindLast(List& list, const RecordString& category, const RecordString& subCategory) {
    OwnedCarSelection* found = nullptr;
    for (OwnedCarSelection& e : list)
        if (e.Category == category && e.SubCategory == subCategory) found = &e;
    return found;
}

namespace {

OwnedCarSelection& FindOrAppend(List& list, const RecordString& category, const RecordString& subCategory) {
    if (OwnedCarSelection* e = FindLast(list, category, subCategory)) return *e;
    OwnedCarSelection& added = list.emplace_back();
    added.Category = category;
    added.SubCategory = subCategory;
    return added;
}

}  // namespace

void WriteString(List& list, const RecordString& category, const RecordString& subCategory,
                 const std::string& strOption1, float value) {
    OwnedCarSelection& e = FindOrAppend(list, category, subCategory);
    // The float options of an existing entry stay as they were.
    e.strOption1 = strOption1;
    e.value = value;
}

void WriteFloats(List& list, const RecordString& category, const RecordString& subCategory, float flOption1,
                 float flOption2, float flOption3, float flOption4) {
    OwnedCarSelection& e = FindOrAppend(list, category, subCategory);
    e.flOption1 = flOption1;
    e.flOption2 = flOption2;
    e.flOption3 = flOption3;
    e.flOption4 = flOption4;
}

void WriteFloat(List& list, const RecordString& category, const RecordString& subCategory, float flOption1) {
    // Leaves flOption2 to flOption4 alone, unlike WriteFloats.
    FindOrAppend(list, category, subCategory).flOption1 = flOption1;
}

void AddRoofItem(List& list, const std::string& itemName, float value) {
    OwnedCarSelection& e = list.emplace_back();
    e.Category = "BodyPart";
    e.SubCategory = "Roofs";
    e.strOption1 = itemName;
    e.value = value;
}

bool RemoveRoofItem(List& list, const std::string& itemName) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->Category == "BodyPart" && it->SubCategory == "Roofs" && it->strOption1 == itemName) {
            // A reverse iterator's base() is one element further on, so it is advanced first: for
            // the last of three entries, next(it).base() points at index 2.
            list.erase(std::next(it).base());
            return true;
        }
    return false;
}

void Store(MyGameData& profile, OwnedCar& car, List list) {
    // Assigned before saving, so the save sees the new list when car belongs to this profile.
    car.PartsList = std::move(list);
    profile.Save();
}

}  // namespace parts_list

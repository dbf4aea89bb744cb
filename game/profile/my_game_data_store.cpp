// Inventory and settings store of the profile.
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "game/profile/encrypt_helper.h"
#include "game/profile/my_game_data.h"

namespace {

// Counts and integer settings are floats in the file. A damaged or hand-edited
// file may hold values no int can take; those saturate (NaN reads as 0) where
// a plain conversion would be undefined.
int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

void MyGameData::SetInventoryCount(const std::string& Parent, const std::string& PartName, int Count) {
    bool found = false;
    for (OwnedPart& item : OwnedItems)
        if (item.Parent == Parent && item.ObjectName == PartName) {
            item.count = static_cast<float>(Count);
            found = true;
        }
    if (!found) {
        OwnedPart item;
        item.Parent = Parent;
        item.ObjectName = PartName;
        item.count = static_cast<float>(Count);
        OwnedItems.push_back(std::move(item));
    }
}

int MyGameData::GetInventoryCount(const std::string& Parent, const std::string& PartName) const {
    for (std::size_t i = OwnedItems.size(); i-- > 0;) {
        const auto& item = OwnedItems.EntryAt(i);  // a null entry of a loaded file matches nothing
        if (item && item->Parent == Parent && item->ObjectName == PartName) return TruncateToInt(item->count);
    }
    return 0;
}

PlayerSetting* MyGameData::FindSetting(const std::string& key) {
    if (!settings) return nullptr;
    for (PlayerSetting& s : *settings)
        if (s.setting == key) return &s;
    return nullptr;
}

const PlayerSetting* MyGameData::FindSetting(const std::string& key) const {
    return const_cast<MyGameData*>(this)->FindSetting(key);
}

int MyGameData::LoadSettingInt(const std::string& key, int defaultValue) const {
    const PlayerSetting* s = FindSetting(key);
    return s ? TruncateToInt(s->floatValue) : defaultValue;
}

float MyGameData::LoadSettingFloat(const std::string& key, float defaultValue) const {
    const PlayerSetting* s = FindSetting(key);
    return s ? s->floatValue : defaultValue;
}

bool MyGameData::LoadSettingBool(const std::string& key, bool defaultValue) const {
    const PlayerSetting* s = FindSetting(key);
    return s ? s->boolValue : defaultValue;
}

std::string MyGameData::LoadSettingString(const std::string& key, const std::string& defaultValue,
                                          bool encrypt) const {
    if (!encrypt) {
        const PlayerSetting* s = FindSetting(key);
        return s ? s->stringValue.str() : defaultValue;
    }
    // The cipher is deterministic, so the enciphered key finds the entry.
    const PlayerSetting* s = FindSetting(EncryptHelper().Encrypt(key));
    if (!s) return defaultValue;
    try {
        return EncryptHelper().Decrypt(s->stringValue);
    } catch (const std::exception& e) {
        // A value written under another cipher configuration, or damaged: the
        // caller gets the default, as for a missing entry, and the entry stays.
        engine::Log::Warning("Enciphered setting cannot be read, using the default: " + std::string(e.what()));
        return defaultValue;
    }
}

void MyGameData::AddSettingInt(const std::string& key, int value) {
    if (!settings) return;
    if (PlayerSetting* s = FindSetting(key)) {
        s->floatValue = static_cast<float>(value);
        return;
    }
    PlayerSetting s;
    s.setting = key;
    s.floatValue = static_cast<float>(value);
    settings->push_back(std::move(s));
}

void MyGameData::AddSettingBool(const std::string& key, bool value) {
    if (!settings) return;
    if (PlayerSetting* s = FindSetting(key)) {
        s->boolValue = value;
        return;
    }
    PlayerSetting s;
    s.setting = key;
    s.boolValue = value;
    settings->push_back(std::move(s));
}

void MyGameData::AddSettingString(const std::string& key, const std::string& value, bool encrypt) {
    if (!settings) return;
    std::string storedKey = encrypt ? EncryptHelper().Encrypt(key) : key;
    std::string storedValue = encrypt ? EncryptHelper().Encrypt(value) : value;
    if (PlayerSetting* s = FindSetting(storedKey)) {
        s->stringValue = std::move(storedValue);
        return;
    }
    PlayerSetting s;
    s.setting = std::move(storedKey);
    s.stringValue = std::move(storedValue);
    settings->push_back(std::move(s));
}

// Levels, money, reputation, stars, content gates and the prize multiplier.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/text/number_format.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

namespace {

constexpr const char* kStarClasses[] = {"||6Cyl", "||8Cyl", "||N/A", "||Blown"};

// The square root of points / 500 in single precision, truncated: the level
// minus one. Callers keep points >= 0, since the root of a negative is NaN and
// converting NaN to int is undefined.
std::int64_t LevelBase(int points) {
    float x = static_cast<float>(points) / 500.0f;
    return static_cast<std::int64_t>(std::sqrt(x));
}

int LevelOf(int points) {
    if (points < 0) return 1;
    return static_cast<int>(LevelBase(points)) + 1;
}

int ProgressOf(int points) {
    if (points < 0) return 0;
    std::int64_t b = LevelBase(points);
    // 64-bit: the top level's upper threshold passes the range of int.
    std::int64_t lo = b * b * 500;
    std::int64_t hi = (b + 1) * (b + 1) * 500;
    float percent = (static_cast<float>(points) - static_cast<float>(lo)) /
                    (static_cast<float>(hi) - static_cast<float>(lo)) * 100.0f;
    // Near the top of the range the float rounding of points can step just
    // outside the level; the bar stays within it.
    return std::clamp(static_cast<int>(percent), 0, 99);
}

// Balances saturate rather than wrap: wrapping would turn a rich player poor.
std::int32_t Saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

int MyGameData::GetPlayerLevel() const { return LevelOf(rep); }
int MyGameData::GetPlayerLevelExternal(int rep) { return LevelOf(rep); }
int MyGameData::GetCarLevel() const { return LevelOf(CurrentCarLevelPoints); }
int MyGameData::GetCarLevelExternal(int points) { return LevelOf(points); }
int MyGameData::GetPlayerProgress() const { return ProgressOf(rep); }
int MyGameData::GetCarProgress() const { return ProgressOf(CurrentCarLevelPoints); }

void MyGameData::AddCash(int amount) { coins = Saturate(std::int64_t(coins) + amount); }
void MyGameData::SpendCash(int amount) { coins = Saturate(std::int64_t(coins) - amount); }

void MyGameData::AddPlayerRep(int amount) {
    int old = rep;
    rep = Saturate(std::int64_t(old) + amount);
    int level = LevelOf(rep);
    if (level == LevelOf(old)) return;
    // A level-up while analytics is not ready is not reported later.
    MyGameData* profile = control.Get();
    if (profile && profile->firebaseinit)
        services::Analytics().LogEvent("levelup_player", {{"level", engine::FormatNumber(level, "#")}});
}

int MyGameData::GetPlayerStars() const {
    // Counts come from the file; their sum saturates rather than overflow.
    std::int64_t stars = 0;
    for (const BurnoutEvent& series : EventsArray)
        for (const BurnoutEventDetails& event : series.Events)
            for (const char* cls : kStarClasses) stars += GetInventoryCount("EventCompleted", event.SceneName + cls);
    return Saturate(stars);
}

bool MyGameData::CheckPremiumContent(const std::string& type, const std::string& code, int valcheck) const {
    auto exists = [this](const char* parent, const std::string& name) {
        return std::any_of(OwnedItems.begin(), OwnedItems.end(),
                           [&](const OwnedPart& p) { return p.Parent == parent && p.ObjectName == name; });
    };
    if (type.empty() || type == "car") return true;
    if (type == "event") {
        std::int64_t count = 0;
        for (const char* cls : kStarClasses) count += GetInventoryCount("EventCompleted", code + cls);
        // A classless completion counts only towards the first star.
        if (valcheck == 1) count += GetInventoryCount("EventCompleted", code + "||None");
        return count >= valcheck;
    }
    if (type == "driver") return GetPlayerLevel() > valcheck;
    if (type == "carlevel") return GetCarLevel() >= valcheck;
    if (type == "social") return exists("Social", code);
    if (type == "FoundPart") return exists("FoundPart", code);
    return false;
}

bool MyGameData::CheckCarRequirements() const { return true; }

void MyGameData::SetReceiveMult(const std::string& value) {
    if (value == "stingyHC")
        receive_mult = 0.6f;
    else if (value == "generousHC")
        receive_mult = 1.4f;
    else
        receive_mult = 1.0f;  // "control" and anything unknown
}

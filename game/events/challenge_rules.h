#pragma once
// The arithmetic of a timed challenge's result, apart from the scene: the cone
// penalty, the placing against the three target times, the stars a placing
// wins, the course's scaling of the scene's prizes and the best-time rule.

#include <array>

namespace challenge_rules {

inline constexpr float kConePenalty = 5;       // seconds added per cone hit
inline constexpr float kMissingBestTime = 9999; // a course never run counts this as its best

// The run's total: the time from "GO" to the last gate plus the cone penalty.
float TotalTime(float runTime, int conesHit);

// 1 to 4: at or under the gold target is first, then silver, then bronze; slower is fourth.
int Placing(float totalTime, float gold, float silver, float bronze);

// 3, 2, 1 for the first three places, 0 for fourth.
int StarsFor(int placing);

// The stars to store: never fewer than those held.
int StarsToStore(int held, int won);

// A scene prize scaled by a course's multiplier, truncated toward zero.
int ScaledPrize(int scenePrize, float rewardMultiplier);

// Whether `totalTime` becomes the stored best (lower is better).
bool BeatsBest(float totalTime, float storedBest);

}  // namespace challenge_rules

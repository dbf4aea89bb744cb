/*
 * Pure functions from run time and cones hit to total, placing, stars and prize, with no state, so
 * each result depends on its arguments alone.
 */
#include "game/events/challenge_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace challenge_rules {

float TotalTime(float runTime, int conesHit) { return runTime + kConePenalty * static_cast<float>(std::max(conesHit, 0)); }

// The targets are tested from gold down, so they must ascend for each place to be reachable.
int Placing(float totalTime, float gold, float silver, float bronze) {
    if (totalTime <= gold) return 1;
    if (totalTime <= silver) return 2;
    if (totalTime <= bronze) return 3;
    return 4;
}

int StarsFor(int placing) { return placing >= 1 && placing <= 3 ? 4 - placing : 0; }

int StarsToStore(int held, int won) { return std::clamp(std::max(held, won), 0, 3); }

int ScaledPrize(int scenePrize, float rewardMultiplier) {
    const double scaled = static_cast<double>(scenePrize) * static_cast<double>(rewardMultiplier);
    // A damaged multiplier must not wrap the prize round to a huge or negative payout.
    if (!std::isfinite(scaled)) return 0;
    constexpr double kMax = std::numeric_limits<int>::max();
    // The clamp keeps the cast within int's range; 999 at 1.5 is 1498.5 and pays 1498.
    return static_cast<int>(std::clamp(std::trunc(scaled), -kMax, kMax));
}

bool BeatsBest(float totalTime, float storedBest) { return totalTime < storedBest; }

}  // namespace challenge_rules

/*
 * Clamps the level, so 9 becomes 5, and tells onChange even when it stays the same.
 */
#include "engine/platform/quality.h"

#include <algorithm>

namespace engine {

void Quality::SetLevel(int level, bool applyExpensiveChanges) {
    level_ = std::clamp(level, 0, kLevelCount - 1);
    if (onChange) onChange(level_, applyExpensiveChanges);
}

}  // namespace engine

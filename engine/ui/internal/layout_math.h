#pragma once
// Pure arithmetic of the layout groups, kept apart from the components so the
// rules read in one place: sizes in, slots out.

#include <vector>

#include "engine/math/vec.h"

namespace engine::ui_internal {

struct AxisItem {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
    float current = 0;      // the child's own size, used when the group does not control it
};

struct AxisSlot {
    float pos = 0;          // from the start edge of the inner area
    float size = 0;
};

struct AxisRules {
    float available = 0;    // inner size of the group on this axis
    float spacing = 0;      // between children (main axis only)
    float alignment = 0;    // 0 start, 0.5 middle, 1 end
    bool controlSize = false;
    bool forceExpand = false;
};

// Children placed one after another along the axis.
std::vector<AxisSlot> LayoutAlong(const std::vector<AxisItem>& items, const AxisRules& rules);
// Each child placed on its own across the axis.
std::vector<AxisSlot> LayoutAcross(const std::vector<AxisItem>& items, const AxisRules& rules);

}  // namespace engine::ui_internal

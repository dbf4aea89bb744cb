/*
 * Turns child sizes and group rules into positions and sizes on one axis, keeping no state between
 * calls. LayoutAlong first totals the sizes, then sizes the slots, then walks them to set
 * positions; LayoutAcross fits each child alone against the whole available length. Both return
 * one slot per item in the same order, so a caller can index slots and children together.
 */
#include "engine/ui/internal/layout_math.h"

#include <algorithm>

namespace engine::ui_internal {

std::vector<AxisSlot> LayoutAlong(const std::vector<AxisItem>& items, const AxisRules& rules) {
    std::vector<AxisSlot> slots(items.size());
    if (items.empty()) return slots;
    // The early return above matters here: size() is unsigned, and 0 - 1 would wrap to a huge
    // count.
    const float gaps = rules.spacing * static_cast<float>(items.size() - 1);

    float totalMin = gaps, totalPreferred = gaps, totalFlexible = 0;
    for (const auto& it : items) {
        const float flexible = rules.forceExpand ? std::max(it.flexible, 1.0f) : it.flexible;
        const float own = rules.controlSize ? it.preferred : it.current;
        totalMin += rules.controlSize ? it.min : it.current;
        totalPreferred += std::max(own, rules.controlSize ? it.min : own);
        totalFlexible += flexible;
    }

    // Between minimum and preferred sizes when space is short; extra space beyond
    // the preferred total goes to flexible children.
    float minToPreferred = 0;
    // Two controlled children with min 50 and preferred 100 in 150 units give (150 - 100) / (200 -
    // 100) = 0.5, so each gets 75. Below the minimum total they stay at min and overflow. Equal
    // totals skip the division by zero.
    if (totalPreferred > totalMin)
        minToPreferred = std::clamp((rules.available - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    const float extra = std::max(0.0f, rules.available - totalPreferred);
    const float perFlexible = totalFlexible > 0 ? extra / totalFlexible : 0;

    float used = gaps;
    std::vector<float> slotSize(items.size()), childSize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        const float flexible = rules.forceExpand ? std::max(it.flexible, 1.0f) : it.flexible;
        if (rules.controlSize) {
            const float pref = std::max(it.preferred, it.min);
            childSize[i] = it.min + (pref - it.min) * minToPreferred + flexible * perFlexible;
            slotSize[i] = childSize[i];
        } else {
            childSize[i] = it.current;
            slotSize[i] = it.current + flexible * perFlexible;
        }
        used += slotSize[i];
    }

    // Flexible slots that took the extra space fill the axis and start at 0. Otherwise the
    // remainder is split by alignment, and may be negative: 100 available, 140 used and alignment
    // 0.5 start at -20.
    float pos = totalFlexible > 0 && extra > 0 ? 0 : (rules.available - used) * rules.alignment;
    for (std::size_t i = 0; i < items.size(); ++i) {
        slots[i].size = childSize[i];
        // Only an uncontrolled child can be smaller than its slot: 40 in a slot of 100 at
        // alignment 0.5 sits 30 in.
        slots[i].pos = pos + (slotSize[i] - childSize[i]) * rules.alignment;
        pos += slotSize[i] + rules.spacing;
    }
    return slots;
}

std::vector<AxisSlot> LayoutAcross(const std::vector<AxisItem>& items, const AxisRules& rules) {
    std::vector<AxisSlot> slots(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        float size = it.current;
        if (rules.controlSize) {
            // min wins over the available length in both branches. The inner std::max keeps the
            // upper bound from falling below min, which std::clamp requires.
            const bool expand = rules.forceExpand || it.flexible > 0;
            size = expand ? std::max(it.min, rules.available)
                          : std::clamp(rules.available, it.min, std::max(it.min, it.preferred));
        }
        slots[i].size = size;
        slots[i].pos = (rules.available - size) * rules.alignment;
    }
    return slots;
}

}  // namespace engine::ui_internal

#pragma once
// Colours as text: HTML notation in, six or eight upper-case hex digits out.

#include <string>
#include <string_view>

#include "engine/math/color.h"

namespace engine::ColorUtility {

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (either case). On failure returns
// false and sets color to clear (0, 0, 0, 0), which callers then apply as is.
bool TryParseHtmlString(std::string_view text, Color& color);
// The same digits with or without the leading '#', six or eight of them.
bool TryParseHex(std::string_view text, Color& color);

// Channels clamped to [0, 1], times 255, rounded half to even: 0.5 -> "80".
std::string ToHtmlStringRGB(Color color);
std::string ToHtmlStringRGBA(Color color);

}  // namespace engine::ColorUtility

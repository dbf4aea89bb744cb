#pragma once

#include <string>
#include <string_view>

namespace engine::serial::utf8 {

// Returns the text with every ill-formed UTF-8 sequence replaced by U+FFFD, as
// the platform's decoder does, so no malformed text reaches game code.
std::string Sanitize(std::string_view bytes);

// Whether the text holds no ill-formed sequence (Sanitize would return it unchanged).
bool IsWellFormed(std::string_view bytes);

}  // namespace engine::serial::utf8

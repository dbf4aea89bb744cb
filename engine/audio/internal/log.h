#pragma once
// One place where the audio module reports content and call errors.

#include <string_view>

namespace engine::audio_internal {

void LogError(std::string_view message);
void LogWarning(std::string_view message);

}  // namespace engine::audio_internal

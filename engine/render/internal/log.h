#pragma once
// One place where the render module reports content and call errors.

#include <string_view>

namespace engine::render_internal {

void LogError(std::string_view message);
void LogWarning(std::string_view message);

}  // namespace engine::render_internal

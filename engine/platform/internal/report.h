#pragma once
// Where the platform layer's messages go until a run's log takes them.

#include <string_view>

namespace engine::platform_internal {

enum class ReportLevel { Info, Warning, Error };
void Report(ReportLevel level, std::string_view message);

}  // namespace engine::platform_internal

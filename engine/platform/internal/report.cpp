/*
 * Prints a message to stderr as a line such as "[warning] text".
 */
#include "engine/platform/internal/report.h"

#include <cstdio>

namespace engine::platform_internal {

void Report(ReportLevel level, std::string_view message) {
    const char* tag = level == ReportLevel::Error ? "error" : level == ReportLevel::Warning ? "warning" : "info";
    // The precision bounds the read, as a string_view need not end in a null.
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

}  // namespace engine::platform_internal

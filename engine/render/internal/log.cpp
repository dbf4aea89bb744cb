/*
 * Writes each message to stderr as one line, prefixed with its severity.
 */
#include "engine/render/internal/log.h"

#include <cstdio>

namespace engine::render_internal {

void LogError(std::string_view message) {
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "[render] error: %.*s\n", static_cast<int>(message.size()), message.data());
}

void LogWarning(std::string_view message) {
    std::fprintf(stderr, "[render] warning: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace engine::render_internal

/*
 * Writes audio messages to stderr under a severity prefix; the explicit length in %.*s handles
 * views without a terminating null.
 */
#include "engine/audio/internal/log.h"

#include <cstdio>

namespace engine::audio_internal {

void LogError(std::string_view message) {
    std::fprintf(stderr, "[audio] error: %.*s\n", static_cast<int>(message.size()), message.data());
}

void LogWarning(std::string_view message) {
    std::fprintf(stderr, "[audio] warning: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace engine::audio_internal

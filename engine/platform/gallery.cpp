/*
 * Turns away a screenshot that has no valid width or no saver, and otherwise returns the saver's
 * own result.
 */
#include "engine/platform/gallery.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

bool Gallery::SaveScreenshot(std::string_view fileName, int width) {
    // Checked first, so a bad width is reported in a headless run too.
    if (width < 1) {
        Log::Warning("photo \"" + std::string(fileName) + "\" not saved: width " + std::to_string(width) +
                     " is not positive");
        return false;
    }
    if (!saver_) {
        Log::Warning("photo \"" + std::string(fileName) + "\" not saved: there is no screen to capture");
        return false;
    }
    return saver_(fileName, width);
}

}  // namespace engine

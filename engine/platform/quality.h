#pragma once
// The engine's quality level, 0 (lowest) to 5, which the game's settings pick
// and its effects read.

#include <array>
#include <functional>
#include <string_view>

namespace engine {

class Quality {
public:
    static constexpr int kLevelCount = 6;
    static constexpr std::array<std::string_view, kLevelCount> kNames = {
        "Very Low", "Low", "Medium", "High", "Very High", "Ultra"};

    explicit Quality(int level = 2) { SetLevel(level, false); }

    int level() const { return level_; }
    // Levels outside 0..5 are clamped into it. Expensive changes (such as
    // anti-aliasing) are only applied by a backend when asked for.
    void SetLevel(int level, bool applyExpensiveChanges = true);

    std::function<void(int level, bool applyExpensiveChanges)> onChange;

private:
    int level_ = 2;
};

}  // namespace engine

#pragma once
// How many threads this process runs, once a pool that was just started has
// come up: a server's workers start after it listens, a moment after Start.

#include <chrono>
#include <filesystem>
#include <thread>

namespace testing_support {

inline int SettledThreadCount() {
    auto count = [] {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
        return n;
    };
    int last = count();
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int now = count();
        if (now == last) break;
        last = now;
    }
    return last;
}

}  // namespace testing_support

#pragma once
// A dial needle's local rotation, written each frame from one angle. A write is
// a function of the angle and the rotation it finds; once a write left the
// rotation exactly as it found it, writing that angle to that rotation again
// would too, so the repeat is skipped (and the pose keeps its change stamp).

#include <cstring>

#include "engine/core/transform.h"
#include "engine/math/quat.h"

class NeedleTurn {
public:
    // write(transform, degrees) sets the local rotation from the angle and, at
    // most, the local rotation it finds.
    template <class Write>
    void Apply(engine::Transform& needle, float degrees, Write&& write) {
        const engine::Quat found = needle.localRotation();
        if (settled_ && Same(degrees, degrees_) && Same(found, written_)) return;
        write(needle, degrees);
        written_ = needle.localRotation();
        degrees_ = degrees;
        settled_ = Same(written_, found);
    }

private:
    template <class T>
    static bool Same(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

    engine::Quat written_{};
    float degrees_ = 0;
    bool settled_ = false;
};

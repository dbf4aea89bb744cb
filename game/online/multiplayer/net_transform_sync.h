#pragma once
// NetTransformSync: carries an object's pose across a room. The owner streams
// its position and rotation; a copy eases toward the latest pose, carried
// forward by the speed between the last two samples for at most
// maxExtrapolation seconds, so that a car keeps moving between samples and
// stops where its owner stopped when they stop coming.

#include <optional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "game/online/multiplayer/net_objects.h"

class NetTransformSync final : public engine::Behaviour, public NetObserved {
public:
    float followRate = 12;          // per second: how fast a copy closes on the predicted pose
    float maxExtrapolation = 0.3f;  // seconds a copy carries on past its last sample
    static constexpr float kMaxCoordinate = 100000;  // metres from the origin a pose may lie
    static constexpr float kMaxSpeed = 150;          // metres per second between samples

    void Update() override;
    void OnDestroy() override;

    // Forget the samples (a copy being rebuilt); the next one is taken as it comes.
    void Clear();
    // Restart the copy's clock, so that old samples predict nothing.
    void ResetLocalTime();
    // Puts the object at the pose at once, with nothing to ease from.
    void Teleport(engine::Vec3 position, engine::Quat rotation);

    std::string WriteState() override;
    void ReadState(std::string_view bytes) override;
    int refusedSamples() const { return refused_; }

private:
    struct Sample {
        engine::Vec3 position;
        engine::Quat rotation;
        float time = 0;  // local real time of arrival
    };
    std::optional<Sample> last_, previous_;
    float clock_ = 0;
    int refused_ = 0;
};

#pragma once
// RotateByAxis: swings its object between its authored pose and that pose
// turned by `anglelimit` about one local axis, on real time, so the swing
// goes on while the game is paused. One full swing takes 2 / m_frequency s.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class Transform;
}

class RotateByAxis final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> trn;
    float speed = 1;                         // not read
    std::string axis = "Y";                  // "X", "Y" or "Z"
    float anglelimit = 70;                   // degrees
    engine::Vec3 m_from, m_to;               // local Euler angles of the two ends
    float m_frequency = 1;                   // swings per two seconds

    void Awake() override;
    void Update() override;
};

/*
 * Awake works out the two end rotations from the authored pose, and Update blends between them by
 * a sine of real time. For a valid axis, Awake overwrites the authored m_from and m_to.
 */
#include "game/scenery/rotate_by_axis.h"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"

ENGINE_REGISTER_COMPONENT(RotateByAxis) {
    type.Field<&RotateByAxis::speed>("speed")
        .Field<&RotateByAxis::axis>("axis")
        .Field<&RotateByAxis::anglelimit>("anglelimit")
        .Field<&RotateByAxis::m_from>("m_from")
        .Field<&RotateByAxis::m_to>("m_to")
        .Field<&RotateByAxis::m_frequency>("m_frequency");
}

void RotateByAxis::Awake() {
    trn = &transform();
    engine::Vec3 turn;
    if (axis == "X") turn = engine::Vec3::right;
    else if (axis == "Y") turn = engine::Vec3::up;
    else if (axis == "Z") turn = engine::Vec3::forward;
    else {
        // Both ends stay as authored (zero unless given), so the object holds that pose.
        engine::Log::Warning("RotateByAxis on " + gameObject().name + ": axis \"" + axis +
                             "\" is none of X, Y, Z; the object holds its end angles");
        return;
    }
    // The object is turned out, read, turned back and read again, so m_from is the turned end and
    // m_to the authored pose.
    transform().Rotate(turn * anglelimit, engine::Space::Self);
    m_from = transform().localEulerAngles();
    transform().Rotate(turn * -anglelimit, engine::Space::Self);
    m_to = transform().localEulerAngles();
}

void RotateByAxis::Update() {
    engine::Transform* t = trn.Get();
    if (!t) return;
    // The sine is mapped from -1..1 to 0..1. With m_frequency 1 the blend is 0.5 at 0 s, 1 at 0.5
    // s and 0 at 1.5 s.
    const float blend =
        (std::sin(engine::Time::realtimeSinceStartup() * std::numbers::pi_v<float> * m_frequency) + 1) / 2;
    t->SetLocalRotation(engine::Quat::Lerp(engine::Quat::Euler(m_from), engine::Quat::Euler(m_to), blend));
}

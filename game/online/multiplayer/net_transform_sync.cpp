/*
 * Packs an object's pose into a fixed 20-byte sample on the owner's side and turns such samples
 * back into smooth motion on the copies. ReadState checks a sample and shifts it into last_ and
 * previous_, stamped with clock_; Update advances that clock, predicts a target from the two and
 * eases toward it. The owner's own object is not moved here.
 */
#include "game/online/multiplayer/net_transform_sync.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"

namespace {

// Low byte first whatever the machine's byte order, as GetFloat expects: 1.0f (0x3F800000) goes
// out as 00 00 80 3F.
void PutFloat(std::string& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

float GetFloat(std::string_view in, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Three 4-byte floats of position, then four 2-byte rotation components. WriteState and ReadState
// must both keep to this layout.
constexpr std::size_t kSampleBytes = 12 + 8;

}  // namespace

std::string NetTransformSync::WriteState() {
    const engine::Transform& t = transform();
    const engine::Vec3 p = t.position();
    const engine::Quat q = t.rotation();
    std::string out;
    for (float f : {p.x, p.y, p.z}) PutFloat(out, f);
    // A unit quaternion needs no more than 16 bits a component for a car body.
    for (float f : {q.x, q.y, q.z, q.w}) {
        // The clamp keeps rounding errors beyond 1 from overflowing 16 bits. For example, 0.5
        // gives 16383.5, rounded to 16384 (0x4000) and sent as 00 40.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767));
        out.push_back(static_cast<char>(static_cast<std::uint16_t>(v) & 0xff));
        out.push_back(static_cast<char>(static_cast<std::uint16_t>(v) >> 8));
    }
    return out;
}

void NetTransformSync::ReadState(std::string_view bytes) {
    if (bytes.size() != kSampleBytes) {
        ++refused_;
        return;
    }
    const engine::Vec3 p{GetFloat(bytes, 0), GetFloat(bytes, 4), GetFloat(bytes, 8)};
    float c[4];
    for (int i = 0; i < 4; ++i) {
        const auto lo = static_cast<unsigned char>(bytes[12 + 2 * i]), hi = static_cast<unsigned char>(bytes[13 + 2 * i]);
        c[i] = static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)))) / 32767;
    }
    const engine::Quat q{c[0], c[1], c[2], c[3]};
    const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    // A squared length under 0.25 means a quaternion shorter than half a unit, all zeros included,
    // which gives no sound rotation to normalize. A refused sample leaves the stored ones as they
    // were.
    if (!finite || std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate || std::fabs(p.z) > kMaxCoordinate ||
        engine::Quat::Dot(q, q) < 0.25f) {
        ++refused_;
        return;
    }
    previous_ = last_;
    last_ = Sample{p, engine::Quat::Normalize(q), clock_};
}

void NetTransformSync::Update() {
    clock_ += engine::Time::unscaledDeltaTime();
    NetView* view = gameObject().GetComponent<NetView>();
    if (!last_ || !view || view->IsMine()) return;
    engine::Vec3 target = last_->position;
    // Two samples read between the same two updates carry equal times; the test avoids dividing by
    // zero.
    if (previous_ && last_->time > previous_->time) {
        engine::Vec3 velocity = (last_->position - previous_->position) / (last_->time - previous_->time);
        // A jump (a reset, a teleport) is not a speed to carry on at.
        if (velocity.magnitude() > kMaxSpeed) velocity = {};
        // Samples 2 m and 0.1 s apart give 20 m/s: 0.05 s after the last one the target lies 1 m
        // ahead, and at the 0.3 s limit it stays 6 m ahead.
        target = target + velocity * std::min(clock_ - last_->time, maxExtrapolation);
    }
    // At rate 12 a 1/60 s frame closes a fifth of the gap; the clamp keeps a long frame from
    // overshooting.
    const float k = std::clamp(engine::Time::deltaTime() * followRate, 0.0f, 1.0f);
    engine::Transform& t = transform();
    t.SetPositionAndRotation(engine::Vec3::Lerp(t.position(), target, k),
                             engine::Quat::Slerp(t.rotation(), last_->rotation, k));
}

void NetTransformSync::OnDestroy() {
    if (NetView* view = gameObject().GetComponent<NetView>()) view->Forget(this);
}

void NetTransformSync::Clear() {
    last_.reset();
    previous_.reset();
}

void NetTransformSync::ResetLocalTime() {
    clock_ = 0;
    if (last_) last_->time = 0;
    previous_.reset();
}

void NetTransformSync::Teleport(engine::Vec3 position, engine::Quat rotation) {
    transform().SetPositionAndRotation(position, rotation);
    Clear();
}

ENGINE_REGISTER_COMPONENT(NetTransformSync) {
    using N = NetTransformSync;
    type.Field<&N::followRate>("followRate").Field<&N::maxExtrapolation>("maxExtrapolation");
}

#pragma once
// Rubber left on the ground: strips of quads laid along the path of a slipping
// tyre. Skidmarks (one per scene) is fed by WheelSkidmarks on the cars' wheels;
// SmokeMaker is the same strip fed by WheelSmoke, for the engine's own wheel collider.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/zeroed_array.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace engine {
class GameObject;
class Mesh;
class Rigidbody;
class WheelCollider;
class WheelPhysics;
}  // namespace engine

class PlayerStatus;

// One section of a strip: a point on the ground with its edges and opacity.
struct SkidMarkSection {
    engine::Vec3 pos;
    engine::Vec3 normal;
    engine::Vec4 tangent;                        // across-track direction, w = 1
    engine::Vec3 posl, posr;
    float intensity = 0;                         // 0..1
    int lastIndex = -1;                          // previous section of the strip; -1 starts one
};

// The scene's skid marks: a ring of sections rebuilt into one world-space mesh.
class Skidmarks final : public engine::Behaviour {
public:
    using markSection = SkidMarkSection;

    int maxMarks = 1024;                         // scaled by the quality preference at creation
    float markWidth = 0.275f;
    float groundOffset = 0.02f;
    float minDistance = 0.1f;
    int numMarks = 0;                            // sections ever added
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<markSection> skidmarks;
    // Room for the whole ring; pages no quad was ever written to stay untouched.
    engine::ZeroedArray<engine::Vec3> vertices, normals;
    engine::ZeroedArray<engine::Vec4> tangents;
    engine::ZeroedArray<engine::Color> colors;
    engine::ZeroedArray<engine::Vec2> uvs;
    engine::ZeroedArray<std::uint32_t> triangles;
    bool updated = false;                        // marks added since the last rebuild
    bool skidmake = false;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    // Returns the new section's running number, or -1 for a negative intensity.
    int AddSkidMark(engine::Vec3 pos, engine::Vec3 normal, float intensity, int lastIndex);
    // Centre of section `index`; zero for a number the ring never held.
    engine::Vec3 GetSkidMark(int index) const;
    // Whether section `index` is still in the ring.
    bool Holds(int index) const;
    int QuadCount() const { return quads_; }

private:
    int quads_ = 0;                              // quads drawn by the last rebuild
};

// The smoke strip: the same sections, arrays sized to the quads at each rebuild.
class SmokeMaker final : public engine::Behaviour {
public:
    using markSection = SkidMarkSection;

    int maxMarks = 1024;
    float markWidth = 0.275f;
    float groundOffset = 0.02f;
    float minDistance = 0.1f;
    int numMarks = 0;
    std::vector<markSection> skidmarks;
    bool updated = false;
    bool skidmake = false;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    int AddSkidMark(engine::Vec3 pos, engine::Vec3 normal, float intensity, int lastIndex);
};

// Which tyre of the car a wheel carries.
enum class TirePosition { FL = 0, FR = 1, RL = 2, RR = 3 };

// Lays the skid marks of one wheel of a car.
class WheelSkidmarks final : public engine::Behaviour {
public:
    engine::Ref<PlayerStatus> m_PlayerStatus;
    TirePosition tirePosition = TirePosition::FL;
    engine::Ref<engine::GameObject> skidCaller;
    engine::Ref<engine::Rigidbody> skidCallerRigidBody;
    float wheelFwdSlip = 0, wheelSideSlip = 0, wheelSlipAmount = 0;
    float startSlipValue = 0.2f;
    float maxSlipValue = 0.7f;
    engine::Ref<Skidmarks> skidmarks;
    int lastSkidmark = -1;
    engine::Ref<engine::WheelPhysics> wheel_col;
    bool doNetworkSkidmark = false;              // a mirrored car's rear wheel smokes heavily
    bool networkSkids = false;                   // the car is mirrored from another player

    void Start() override;
    void FixedUpdate() override;

private:
    void NetworkSkidmark(float dt);
    void Lay(engine::Vec3 point, engine::Vec3 normal, float intensity);
};

// Feeds a SmokeMaker from a wheel collider of the engine.
class WheelSmoke final : public engine::Behaviour {
public:
    engine::Ref<PlayerStatus> m_PlayerStatus;
    engine::Ref<engine::GameObject> skidCaller;
    float wheelFwdSlip = 0, wheelSideSlip = 0, wheelSlipAmount = 0;
    float startSlipValue = 0.2f;
    float maxSlipValue = 0.7f;
    engine::Ref<SmokeMaker> smokeMaker;
    int lastSkidmark = -1;
    engine::Ref<engine::WheelCollider> wheel_col;

    void Start() override;
    void FixedUpdate() override;
};

namespace skidmark_rules {
// Mark strength of a tyre: its slip amount, none far beyond the slip limit,
// the car's forward speed when the wheel is locked by its brake.
float MarkStrength(float slipAmount, float maxSlipValue, float brakeTorque, float forwardSpeed);
}  // namespace skidmark_rules

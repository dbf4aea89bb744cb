/*
 * Turns wheel slip into strips of quads on the ground, for tyre marks and for smoke. In each fixed
 * step a wheel component reads its ground hit, rates the slip with MarkStrength and adds a section
 * to a Skidmarks or SmokeMaker ring. It keeps the returned index and passes it back with the next
 * section, which links the two; -1 ends the strip. Several wheels can thus share one ring. In
 * LateUpdate the ring's owner rebuilds its mesh if sections were added since the last time.
 */
#include "game/car/effects/skidmarks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_physics.h"
#include "engine/platform/quality.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/car/judge/player_status.h"

using engine::Vec3;
using engine::Vec4;

// The variable exists so that its initialiser registers the names at start-up.
[[maybe_unused]] const bool tirePositionRegistered = engine::RegisterEnum<TirePosition>(
    "TirePosition", {{"FL", TirePosition::FL}, {"FR", TirePosition::FR}, {"RL", TirePosition::RL},
                     {"RR", TirePosition::RR}});

ENGINE_REGISTER_COMPONENT(Skidmarks) {
    type.Field<&Skidmarks::maxMarks>("maxMarks")
        .Field<&Skidmarks::markWidth>("markWidth")
        .Field<&Skidmarks::groundOffset>("groundOffset")
        .Field<&Skidmarks::minDistance>("minDistance");
}

ENGINE_REGISTER_COMPONENT(SmokeMaker) {
    type.Field<&SmokeMaker::maxMarks>("maxMarks")
        .Field<&SmokeMaker::markWidth>("markWidth")
        .Field<&SmokeMaker::groundOffset>("groundOffset")
        .Field<&SmokeMaker::minDistance>("minDistance");
}

ENGINE_REGISTER_COMPONENT(WheelSkidmarks) {
    type.Field<&WheelSkidmarks::m_PlayerStatus>("m_PlayerStatus")
        .Field<&WheelSkidmarks::tirePosition>("tirePosition")
        .Field<&WheelSkidmarks::skidCaller>("skidCaller")
        .Field<&WheelSkidmarks::startSlipValue>("startSlipValue")
        .Field<&WheelSkidmarks::maxSlipValue>("maxSlipValue")
        .Field<&WheelSkidmarks::doNetworkSkidmark>("doNetworkSkidmark")
        .Field<&WheelSkidmarks::networkSkids>("networkSkids");
}

ENGINE_REGISTER_COMPONENT(WheelSmoke) {
    type.Field<&WheelSmoke::m_PlayerStatus>("m_PlayerStatus")
        .Field<&WheelSmoke::startSlipValue>("startSlipValue")
        .Field<&WheelSmoke::maxSlipValue>("maxSlipValue")
        .Field<&WheelSmoke::smokeMaker>("smokeMaker");
}

namespace {

constexpr int kLockedBrakeTorque = 1000;
constexpr float kMarkSpacing = 1.0f;             // metres between the sections of a strip

// Section indices are running counts, not positions: in a ring of 4, section 9 lies in slot 1.
// Callers keep the running index, so that InRing can tell a section from one that later took its
// slot.
int Slot(int index, int ring) { return index % ring; }

// Sections the ring holds once `numMarks` were added: the last `ring` of them.
bool InRing(int index, int numMarks, int ring) { return index >= 0 && index < numMarks && index >= numMarks - ring; }

// Adds one section to a ring of sections; shared by both strip kinds.
int AddSection(std::vector<SkidMarkSection>& ring, int& numMarks, bool& updated, float markWidth, float groundOffset,
               Vec3 pos, Vec3 normal, float intensity, int last) {
    // The -1 goes back to the caller as its last index, so a rejected section also breaks the
    // strip.
    if (intensity < 0 || ring.empty()) return -1;
    intensity = std::min(intensity, 1.0f);
    const int size = static_cast<int>(ring.size());
    // A predecessor the ring no longer holds (or never held) would join the strip to a stranger's section.
    // The slot being taken holds section numMarks - size, which this one replaces.
    if (last != -1 && (!InRing(last, numMarks, size) || last == numMarks - size)) last = -1;
    // With a ring of 4 and 10 sections added so far, the new section is number 10 and takes slot
    // 2, where section 6 was.
    SkidMarkSection& mark = ring[static_cast<std::size_t>(Slot(numMarks, size))];
    mark.intensity = intensity;
    mark.normal = normal;
    mark.pos = pos + normal * groundOffset;
    // A section with -1 here draws no quad of its own, so the edges left in the slot by its former
    // holder stay unseen until a following section fills them in.
    mark.lastIndex = last;
    if (last != -1) {
        SkidMarkSection& prev = ring[static_cast<std::size_t>(Slot(last, size))];
        const Vec3 d = mark.pos - prev.pos;
        // The cross product of the driving direction and the ground normal points across the
        // strip. It vanishes when both sections share a point or lie along the normal; the tangent
        // is then zero and the strip has no width there, instead of dividing by zero.
        Vec3 t = Vec3::Cross(d, normal);
        t = t.magnitude() > 0.00001f ? t.normalized() : Vec3{};
        const Vec3 half = t * (markWidth * 0.5f);
        mark.posl = mark.pos + half;
        mark.posr = mark.pos - half;
        mark.tangent = Vec4{t.x, t.y, t.z, 1};
        // The first section of a strip had no direction when it was added, so it takes its edges
        // and tangent from this one.
        if (prev.lastIndex == -1) {
            prev.tangent = mark.tangent;
            prev.posl = mark.posl;
            prev.posr = mark.posr;
        }
    }
    updated = true;
    // Returns the index of the section just written and then counts it; the caller hands this
    // index back as `last`.
    return numMarks++;
}

// A section draws its quad while its predecessor is newer than the oldest
// section of a full ring: that one is the next to be overwritten, so a quad
// ending in it would join a section about to be replaced.
bool DrawsQuad(int lastIndex, int numMarks, int ring) {
    // In a ring of 4 with 10 sections added, a predecessor of 7 or 8 qualifies and 6 does not.
    // Before the ring is full the lower bound is negative and excludes no real index.
    return lastIndex != -1 && lastIndex < numMarks && lastIndex > numMarks - ring;
}

// Calls quad(k, prev, mark) for every section that draws a quad.
template <class Quad>
int ForEachQuad(const std::vector<SkidMarkSection>& ring, int numMarks, Quad&& quad) {
    const int size = static_cast<int>(ring.size());
    int k = 0;
    // Walks the slots in storage order, not by age; each section knows its predecessor, so the
    // order does not matter. Until the ring is full, numMarks stops the loop before the unused
    // slots.
    for (int i = 0; i < numMarks && i < size; ++i) {
        const SkidMarkSection& mark = ring[static_cast<std::size_t>(i)];
        if (!DrawsQuad(mark.lastIndex, numMarks, size)) continue;
        // k rises only for quads that are drawn, so they are packed without gaps and the returned
        // count is also the length in use.
        quad(k++, ring[static_cast<std::size_t>(Slot(mark.lastIndex, size))], mark);
    }
    return k;
}

// Views of arrays owned by the caller, which must outlive this object and hold four vertices and
// six indices for each quad written.
struct QuadArrays {
    std::span<Vec3> vertices;
    std::span<Vec3> normals;
    std::span<Vec4> tangents;
    std::span<engine::Color> colors;
    std::span<engine::Vec2> uvs;
    std::span<std::uint32_t> triangles;

    void Write(int k, const SkidMarkSection& prev, const SkidMarkSection& mark) {
        const auto v = static_cast<std::size_t>(k) * 4;
        const auto t = static_cast<std::size_t>(k) * 6;
        vertices[v] = prev.posl; vertices[v + 1] = prev.posr; vertices[v + 2] = mark.posl; vertices[v + 3] = mark.posr;
        normals[v] = normals[v + 1] = prev.normal;
        normals[v + 2] = normals[v + 3] = mark.normal;
        tangents[v] = tangents[v + 1] = prev.tangent;
        tangents[v + 2] = tangents[v + 3] = mark.tangent;
        // The colour is black throughout and the intensity travels in alpha, so a strip fades
        // between two sections of different strength.
        colors[v] = colors[v + 1] = engine::Color{0, 0, 0, prev.intensity};
        colors[v + 2] = colors[v + 3] = engine::Color{0, 0, 0, mark.intensity};
        uvs[v] = {0, 0}; uvs[v + 1] = {1, 0}; uvs[v + 2] = {0, 1}; uvs[v + 3] = {1, 1};
        const auto b = static_cast<std::uint32_t>(v);
        // Quad 1 owns vertices 4 to 7 and gets the triangles 4, 6, 5 and 6, 7, 5. Both run the
        // same way round, so they face the same side.
        triangles[t] = b; triangles[t + 1] = b + 2; triangles[t + 2] = b + 1;
        triangles[t + 3] = b + 2; triangles[t + 4] = b + 3; triangles[t + 5] = b + 1;
    }
};

// Gives the mesh the first `quads` quads only. The arrays hold room for the
// whole ring, and past the quads drawn now they keep older quads: once the ring
// has wrapped those belong to overwritten strips and must not be drawn.
void Upload(engine::Mesh& mesh, const QuadArrays& a, int quads) {
    const auto v = static_cast<std::size_t>(quads) * 4;
    const auto t = static_cast<std::size_t>(quads) * 6;
    // The old content goes first, because a shorter vertex list would leave the previous triangles
    // pointing past its end.
    mesh.Clear();
    mesh.AssignVertices(a.vertices.first(v));
    mesh.AssignNormals(a.normals.first(v));
    mesh.AssignTangents(a.tangents.first(v));
    mesh.AssignTriangles(a.triangles.first(t));
    mesh.AssignColors(a.colors.first(v));
    mesh.AssignUVs(0, a.uvs.first(v));
    mesh.RecalculateBounds();
}

// The mesh is built in world coordinates.
void MoveToOrigin(engine::Transform& t) {
    if (t.position().magnitude() > 0.00001f) t.SetPosition({});
}

// Slips of a ground hit; an airborne wheel has none.
void ReadSlips(const engine::WheelPhysicsHit& hit, bool grounded, float& fwd, float& side, float& amount) {
    // A forward slip of -0.6 and a sideways slip of 0.8 become 0.3 and 0.4, an amount of 0.7. The
    // hit is not read for an airborne wheel, where GetGroundHit reported no contact.
    fwd = grounded ? std::fabs(hit.forwardSlip) * 0.5f : 0.0f;
    side = grounded ? std::fabs(hit.sidewaysSlip) * 0.5f : 0.0f;
    amount = std::min(fwd + side, 1.0f);
}

float TyreHealth(const PlayerStatus& judge, TirePosition tyre) {
    switch (tyre) {
        case TirePosition::FL: return judge.tireHealth_FL;
        case TirePosition::FR: return judge.tireHealth_FR;
        case TirePosition::RL: return judge.tireHealth_RL;
        case TirePosition::RR: return judge.tireHealth_RR;
    }
    // Reached for a value outside the enum; the zero counts as a worn-out tyre, which leaves no
    // marks.
    return 0;
}

Vec3 BodyVelocity(const engine::Rigidbody* body) { return body ? body->velocity() : Vec3{}; }

}  // namespace

// Slip above maxSlipValue is damped: with a maximum of 0.3, a slip of 0.4 becomes 0.4 * 0.2 =
// 0.08, and from 0.5 upwards the result is 0. Brake torque above the locked limit overrides this,
// and the speed itself is then compared with the caller's start value, so a locked wheel marks
// while the car moves.
float skidmark_rules::MarkStrength(float slipAmount, float maxSlipValue, float brakeTorque, float forwardSpeed) {
    float v = slipAmount;
    if (v > maxSlipValue) v *= 1 - std::min(2 * v, 1.0f);
    if (brakeTorque > kLockedBrakeTorque) v = forwardSpeed;
    return v;
}

// ---- Skidmarks ----

void Skidmarks::Awake() {
    const int quality = std::clamp(engine::Prefs::Current().GetInt("Quality", 2), 0, engine::Quality::kLevelCount - 1);
    // Scales the authored count in place: a quality of 2 triples it. The lower bound of 1 keeps
    // the ring from being empty.
    maxMarks = std::max(maxMarks, 1) * (quality + 1);
    const auto n = static_cast<std::size_t>(maxMarks);
    skidmarks.assign(n, markSection{});
    // A section draws at most one quad, so room for n quads lasts for the whole life of the ring
    // and LateUpdate allocates nothing here.
    vertices = engine::ZeroedArray<Vec3>(n * 4);
    normals = engine::ZeroedArray<Vec3>(n * 4);
    tangents = engine::ZeroedArray<Vec4>(n * 4);
    colors = engine::ZeroedArray<engine::Color>(n * 4);
    uvs = engine::ZeroedArray<engine::Vec2>(n * 4);
    triangles = engine::ZeroedArray<std::uint32_t>(n * 6);
    if (auto* filter = gameObject().GetComponent<engine::MeshFilter>()) {
        mesh = filter->GetSharedMesh();
        // A mesh already on the filter is reused; a new one is handed to the filter so that both
        // refer to the same object.
        if (!mesh) {
            mesh = std::make_shared<engine::Mesh>("Skidmarks");
            filter->SetSharedMesh(mesh);
        }
        mesh->MarkDynamic();
    }
}

void Skidmarks::Start() { MoveToOrigin(transform()); }

int Skidmarks::AddSkidMark(Vec3 pos, Vec3 normal, float intensity, int lastIndex) {
    return AddSection(skidmarks, numMarks, updated, markWidth, groundOffset, pos, normal, intensity, lastIndex);
}

bool Skidmarks::Holds(int index) const { return InRing(index, numMarks, static_cast<int>(skidmarks.size())); }

// The index is reduced to its slot, so an overwritten section yields the position of its successor
// there. Holds tells whether the index is still valid. A negative index gives the zero vector.
Vec3 Skidmarks::GetSkidMark(int index) const {
    if (index < 0 || skidmarks.empty()) return {};
    return skidmarks[static_cast<std::size_t>(Slot(index, static_cast<int>(skidmarks.size())))].pos;
}

void Skidmarks::LateUpdate() {
    skidmake = true;
    if (!updated) return;
    // Many sections may arrive between two frames; the flag folds them into one rebuild.
    updated = false;
    QuadArrays arrays{vertices, normals, tangents, colors, uvs, triangles};
    quads_ = ForEachQuad(skidmarks, numMarks, [&](int k, const markSection& prev, const markSection& mark) {
        arrays.Write(k, prev, mark);
    });
    if (mesh) Upload(*mesh, arrays, quads_);
}

// ---- SmokeMaker ----

void SmokeMaker::Awake() { skidmarks.assign(static_cast<std::size_t>(std::max(maxMarks, 1)), markSection{}); }

void SmokeMaker::Start() { MoveToOrigin(transform()); }

int SmokeMaker::AddSkidMark(Vec3 pos, Vec3 normal, float intensity, int lastIndex) {
    return AddSection(skidmarks, numMarks, updated, markWidth, groundOffset, pos, normal, intensity, lastIndex);
}

void SmokeMaker::LateUpdate() {
    skidmake = true;
    if (!updated) return;
    updated = false;
    auto* filter = gameObject().GetComponent<engine::MeshFilter>();
    std::shared_ptr<engine::Mesh> mesh = filter ? filter->GetMesh() : nullptr;
    if (!mesh) return;
    // This first pass only counts, so that the arrays can be sized exactly. The ring does not
    // change before the second pass, which therefore produces the same number of quads.
    const int quads = ForEachQuad(skidmarks, numMarks, [](int, const markSection&, const markSection&) {});
    const auto n = static_cast<std::size_t>(quads);
    // Every element is written, and a frame's arrays are made again the next:
    // the heap's reused pages serve them better than fresh ones.
    std::vector<Vec3> vertices(n * 4), normals(n * 4);
    std::vector<Vec4> tangents(n * 4);
    std::vector<engine::Color> colors(n * 4);
    std::vector<engine::Vec2> uvs(n * 4);
    std::vector<std::uint32_t> triangles(n * 6);
    QuadArrays arrays{vertices, normals, tangents, colors, uvs, triangles};
    ForEachQuad(skidmarks, numMarks, [&](int k, const markSection& prev, const markSection& mark) {
        arrays.Write(k, prev, mark);
    });
    Upload(*mesh, arrays, quads);
}

// ---- WheelSkidmarks ----

void WheelSkidmarks::Start() {
    wheel_col = gameObject().GetComponent<engine::WheelPhysics>();
    skidmarks = engine::FindObjectOfType<Skidmarks>();
    skidCallerRigidBody = skidCaller ? skidCaller->GetComponent<engine::Rigidbody>() : nullptr;
}

// Callers must have checked skidmarks. While the point is within kMarkSpacing of the last section
// nothing is added and the strip stays open: at 20 m/s with steps of 0.02 s the wheel moves 0.4 m
// a step, so about every third step adds a section.
void WheelSkidmarks::Lay(Vec3 point, Vec3 normal, float intensity) {
    if (lastSkidmark != -1 && Vec3::Distance(point, skidmarks->GetSkidMark(lastSkidmark)) <= kMarkSpacing) return;
    lastSkidmark = skidmarks->AddSkidMark(point, normal, intensity, lastSkidmark);
}

void WheelSkidmarks::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime();
    if (networkSkids) {
        NetworkSkidmark(dt);
        return;
    }
    engine::WheelPhysics* wheel = wheel_col.Get();
    engine::WheelPhysicsHit hit;
    const bool grounded = wheel && wheel->GetGroundHit(hit);
    ReadSlips(hit, grounded, wheelFwdSlip, wheelSideSlip, wheelSlipAmount);
    const PlayerStatus* judge = m_PlayerStatus.Get();
    // Without a judge the health is 0, which stops the wheel from marking.
    const float health = judge ? TyreHealth(*judge, tirePosition) : 0.0f;
    const float v = skidmark_rules::MarkStrength(wheelSlipAmount, maxSlipValue, wheel ? wheel->brakeTorque : 0.0f,
                                                 judge ? judge->currentVelocity : 0.0f);
    // An airborne wheel has no ground to mark, not even when it is locked.
    if (!grounded || health <= 5 || v <= startSlipValue || !skidmarks) {
        // Forgetting the last section makes the next mark start a new strip, with no quad across
        // the gap.
        lastSkidmark = -1;
        return;
    }
    // The point is moved ahead by four steps of the car's motion, 1.6 m at 20 m/s and 0.02 s. The
    // darkness is the plain slip amount; the value from MarkStrength decided only whether to mark.
    Lay(hit.point + BodyVelocity(skidCallerRigidBody.Get()) * (dt * 4), hit.normal, wheelSlipAmount);
}

void WheelSkidmarks::NetworkSkidmark(float dt) {
    // Switching the flag off ends the strip, so the next smoke phase begins a fresh one.
    if (!doNetworkSkidmark || !skidmarks) {
        lastSkidmark = -1;
        return;
    }
    const float radius = wheel_col ? wheel_col->tireRadius : 0.0f;
    // No ground contact is read here, so the height is estimated from the wheel: a radius of 0.35
    // puts the mark 0.49 below its centre.
    const Vec3 point = transform().position() - Vec3{0, 1.4f * radius, 0} +
                       BodyVelocity(skidCallerRigidBody.Get()) * (dt * 4);
    // A mirrored wheel computes no slips; it marks only while its smoke is heavy, so the mark is solid.
    Lay(point, Vec3::up, 1.0f);
}

// ---- WheelSmoke ----

void WheelSmoke::Start() {
    skidCaller = &transform().root().gameObject();
    wheel_col = gameObject().GetComponent<engine::WheelCollider>();
}

void WheelSmoke::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime();
    engine::WheelCollider* wheel = wheel_col.Get();
    engine::WheelHit hit;
    const bool grounded = wheel && wheel->GetGroundHit(hit);
    ReadSlips(hit, grounded, wheelFwdSlip, wheelSideSlip, wheelSlipAmount);
    const PlayerStatus* judge = m_PlayerStatus.Get();
    const float v = skidmark_rules::MarkStrength(wheelSlipAmount, maxSlipValue, wheel ? wheel->brakeTorque : 0.0f,
                                                 judge ? judge->currentVelocity : 0.0f);
    // Tyre health plays no part here, so a tyre too worn to mark can still smoke.
    if (!grounded || v <= startSlipValue || !smokeMaker) {
        lastSkidmark = -1;
        return;
    }
    const engine::Rigidbody* body = skidCaller ? skidCaller->GetComponent<engine::Rigidbody>() : nullptr;
    // Adds a section in every step without the spacing that Lay keeps, and leads by two steps of
    // motion instead of four.
    lastSkidmark = smokeMaker->AddSkidMark(hit.point + BodyVelocity(body) * (dt * 2), hit.normal, wheelSlipAmount,
                                           lastSkidmark);
}

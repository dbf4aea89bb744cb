#pragma once
// Body dents: whatever enters or stays in the trigger box on this object pushes
// the nearby vertices of the object's mesh toward its centre; a repair, when
// something sets `repairVehicle`, eases them out again.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class BoxCollider;
class Collider;
class Mesh;
class MeshCollider;
class MeshFilter;
}  // namespace engine

struct ImpactObjects {
    std::int64_t instanceId = 0;       // instance number of the other object's transform
    engine::Vec3 lastPosition;         // where that object last dented the mesh
};

class VehicleDamage final : public engine::Behaviour {
public:
    engine::Ref<engine::MeshFilter> filter;
    engine::Ref<engine::BoxCollider> boxCollider;
    engine::Ref<engine::MeshCollider> meshCollider;
    float hitDistance = 0.5f;               // squared, mesh units
    float maxImpactStrength = 0.2f;
    float minUpdateDamageDistance = 0.01f;  // squared
    float timeToRepair = 0.5f;
    bool showDebug = false;
    bool repairVehicle = false;
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<engine::Vec3> vertices;
    std::vector<engine::Vec3> originVertices;
    std::vector<engine::Vec3> damageOffset;
    std::vector<ImpactObjects> impacts;
    float repairTime = 0;                   // accumulated over every repair
    bool meshFound = false;
    bool updateMesh = false;
    int vCount = 0;
    std::vector<engine::Vec3> damagePoints;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Dents around the world point `point`.
    void Damage(engine::Vec3 point);

    // The given component when set, else this object's one, else a new one.
    template <class T>
    T* CreateType(T* given) {
        if (given) return given;
        if (T* own = gameObject().GetComponent<T>()) return own;
        return gameObject().AddComponent<T>();
    }

private:
    void WriteMesh(const std::vector<engine::Vec3>& positions);
};

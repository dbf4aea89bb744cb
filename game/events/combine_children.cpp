#include "game/events/combine_children.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/core/subsystem.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

ENGINE_REGISTER_COMPONENT(CombineChildren) {}

namespace {

bool SameLook(const engine::Material& a, const engine::Material& b) {
    if (a.shader != b.shader) return false;
    const engine::Color ca = a.color(), cb = b.color();
    const float dr = ca.r - cb.r, dg = ca.g - cb.g, db = ca.b - cb.b, da = ca.a - cb.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// Content materials outlive scene loads, so a fold mark is counted per scene
// from the name the material had before its first mark: loading a scene again
// names its materials as the first load did. The records live with the engine
// run, as the materials do.
class FoldMarks final : public engine::Subsystem {
public:
    void Mark(const std::shared_ptr<engine::Material>& material, std::uint32_t scene) {
        auto it = records_.find(material.get());
        if (it == records_.end()) {
            std::erase_if(records_, [](const auto& entry) { return entry.second.material.expired(); });
            it = records_.emplace(material.get(), Record{}).first;
        }
        Record& record = it->second;
        const bool known = record.material.lock() == material && material->name == record.Named();
        if (!known) record = {material, material->name, scene, 0};   // new, or renamed by someone else since
        if (record.scene != scene) {
            record.scene = scene;
            record.marks = 0;
        }
        ++record.marks;
        material->name = record.Named();
    }

private:
    struct Record {
        std::weak_ptr<engine::Material> material;
        std::string base;
        std::uint32_t scene = 0;
        int marks = 0;
        std::string Named() const { return base + std::string(static_cast<std::size_t>(marks), 'R'); }
    };
    // By address; the weak handle tells a material from a later one at the same address.
    std::unordered_map<const engine::Material*, Record> records_;
};

}  // namespace

void CombineChildren::Awake() { ProcessMeshes(); }

void CombineChildren::ProcessMeshes(engine::GameObject* obj) {
    engine::GameObject& root = obj ? *obj : gameObject();
    while (ProcessPass(root)) {
    }
}

bool CombineChildren::ProcessPass(engine::GameObject& obj) {
    std::vector<std::shared_ptr<engine::Material>> materials;
    std::vector<std::vector<engine::CombineInstance>> instances;   // per material
    std::vector<engine::MeshFilter*> merged;
    std::size_t total = 0;
    bool capped = false;

    for (engine::MeshFilter* filter : obj.GetComponentsInChildren<engine::MeshFilter>()) {
        const std::string& name = filter->gameObject().name;
        if (name == kOutputName) continue;                      // an earlier pass's output
        const std::shared_ptr<engine::Mesh> mesh = filter->GetSharedMesh();
        if (!mesh || mesh->vertexCount() == 0) continue;
        const engine::MeshRenderer* renderer = filter->GetComponent<engine::MeshRenderer>();
        if (!renderer) {
            engine::Log::Error("MeshFilter does not have a coresponding MeshRenderer.");
            continue;
        }
        const std::vector<std::shared_ptr<engine::Material>> shared = renderer->GetSharedMaterials();
        if (static_cast<int>(shared.size()) != mesh->subMeshCount()) {
            engine::Log::Error("Mismatch between material count and submesh count. Is this the correct MeshRenderer?");
            continue;
        }
        // The running total counts the whole mesh once per sub-mesh taken.
        const std::size_t cost = mesh->triangleCount() * shared.size();
        if (cost >= kTriangleCap) {
            // Alone it fills a batch: merging it would only move it, and
            // capping on it would repeat the pass for ever.
            engine::Log::Warning("CombineChildren: " + name + " is too big to merge; it stays as it is");
            continue;
        }
        if (total + cost >= kTriangleCap) {
            capped = true;                                      // it waits, whole, for the next pass
            break;
        }
        total += cost;
        for (int i = 0; i < mesh->subMeshCount(); ++i) {
            const std::shared_ptr<engine::Material>& material = shared[static_cast<std::size_t>(i)];
            std::size_t slot = 0;
            while (slot < materials.size() && materials[slot] != material) ++slot;
            if (slot == materials.size()) {
                materials.push_back(material);
                instances.emplace_back();
            }
            instances[slot].push_back({mesh, i, renderer->localToWorldMatrix()});
        }
        merged.push_back(filter);
    }
    if (merged.empty()) return false;

    // One mesh per material in world space, then those joined side by side:
    // sub-mesh k carries material k.
    std::vector<engine::CombineInstance> perMaterial;
    for (const auto& group : instances) {
        auto piece = std::make_shared<engine::Mesh>();
        piece->CombineMeshes(group, true, true);
        perMaterial.push_back({piece, 0, engine::Mat4::identity});
    }
    auto combined = std::make_shared<engine::Mesh>(std::string(kOutputName));
    combined->CombineMeshes(perMaterial, false, false);

    engine::GameObject* output = engine::GameObject::Create(kOutputName);
    output->transform().SetParent(&obj.transform(), true);
    output->AddComponent<engine::MeshFilter>()->SetSharedMesh(combined);

    for (engine::MeshFilter* filter : merged) {
        engine::GameObject& source = filter->gameObject();
        if (source.name.find("New Game Object") != std::string::npos) continue;
        if (&source == &obj || source.transform().childCount() > 0) {
            filter->SetSharedMesh(nullptr);
            continue;
        }
        // Hidden now, so a later pass can't take it again; gone at the end of the frame,
        // as a scene being built is not to lose objects under the loader.
        source.SetActive(false);
        engine::Object::Destroy(&source);
    }

    // Equal-looking materials share the first slot that has the look; the kept
    // material's name carries an "R" for each slot it serves in this scene.
    FoldMarks& marks = engine::Engine::Current().GetOrAddSubsystem<FoldMarks>();
    for (std::size_t i = 0; i < materials.size(); ++i) {
        std::size_t j = 0;
        while (j < i && !(materials[j] && materials[i] && SameLook(*materials[j], *materials[i]))) ++j;
        materials[i] = materials[j];
        if (materials[i]) marks.Mark(materials[i], obj.scene().id());
    }
    auto* renderer = output->GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = output->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterials(materials);
    // Sources' meshes made at run time go with their last holder; nothing to sweep here.
    return capped;
}

/*
 * Swaps a renderer's material keys for those of lightened copies and later swaps them back. The
 * saved key list doubles as the highlighted flag, so a second Highlight cannot lighten the copies
 * again.
 */
#include "game/menus/workshop/part_outline.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

ENGINE_REGISTER_COMPONENT(PartOutline) {}

bool PartOutline::Highlight() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer || highlighted()) return renderer != nullptr;
    auto& table = engine::RenderSystem::Get().materials();
    original_ = renderer->sharedMaterials;
    std::vector<std::string> lit;
    for (const std::string& key : original_) {
        std::shared_ptr<engine::Material> source = table.Find(key);
        // A key with no material is passed on unchanged, which keeps the slots in order.
        if (!source) {
            lit.push_back(key);
            continue;
        }
        std::shared_ptr<engine::Material> copy = engine::Material::Instantiate(*source);
        const engine::Color c = copy->color();
        // A channel of 0.2 becomes 0.2 + 0.8 * 0.45 = 0.56; alpha is kept.
        copy->SetMainColor({c.r + (1 - c.r) * kLighten, c.g + (1 - c.g) * kLighten, c.b + (1 - c.b) * kLighten, c.a});
        copies_.push_back(copy);
        lit.push_back(table.KeyOf(copy));
    }
    renderer->sharedMaterials = std::move(lit);
    return true;
}

void PartOutline::Restore() {
    if (!highlighted()) return;
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->sharedMaterials = original_;
    // Cleared only after the renderer has its own keys back.
    original_.clear();
    copies_.clear();
}

void PartOutline::OnDestroy() { Restore(); }

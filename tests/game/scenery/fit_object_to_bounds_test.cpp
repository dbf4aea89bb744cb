// The fitting tool: parts hide themselves; a change in the number of children
// puts every part back to its unscaled pose and reports the width ratio.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/scenery/fit_object_to_bounds.h"
#include "game/scenery/scalable_part.h"

namespace {

engine::GameObject* Box(const char* name, engine::Vec3 scale) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetLocalScale(scale);
    go->AddComponent<engine::MeshFilter>()->sharedMesh = "Primitives/Cube";
    go->AddComponent<engine::MeshRenderer>();
    return go;
}

TEST(FitObjectToBounds, ResetsItsPartsWhenItsChildrenChangeAndMeasuresTheRatio) {
    engine::Engine engine;
    auto* frame = Box("Frame", {4, 1, 1});
    auto* fit = frame->AddComponent<FitObjectToBounds>();
    EXPECT_NEAR(fit->width, 4, 1e-4f);
    EXPECT_NEAR(fit->height, 1, 1e-4f);
    engine.RunFrame();                          // no children yet: nothing to do
    EXPECT_EQ(fit->childcount, 0);

    auto* part = Box("Part", {2, 1, 1});
    auto* scalable = part->AddComponent<ScalablePart>();
    EXPECT_FALSE(scalable->renderer.Get()->enabled()) << "a part hides itself";
    part->transform().SetParent(&frame->transform(), false);
    part->transform().SetLocalPosition({3, 2, 1});
    part->transform().SetLocalScale({2, 1, 1});
    part->SetActive(false);                     // inactive parts are fitted too
    engine.RunFrame();
    EXPECT_EQ(fit->childcount, 1);
    EXPECT_EQ(part->transform().localScale(), engine::Vec3::one);
    EXPECT_EQ(part->transform().localPosition(), engine::Vec3::zero);
    EXPECT_NEAR(fit->RatioTo(2), 2, 1e-5f);
    EXPECT_EQ(fit->RatioTo(0), 0) << "a part of no width gives no ratio, not a division by zero";

    part->transform().SetLocalPosition({1, 1, 1});
    engine.RunFrame();
    EXPECT_EQ(part->transform().localPosition(), engine::Vec3(1, 1, 1)) << "same children: left alone";
}

}  // namespace

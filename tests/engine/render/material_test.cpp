/*
 * Checks how a material stores values by property name, how its copies are named and what a
 * property copy leaves alone. Reading a name that was not set gives a default: a clear colour, or
 * a texture scale of 1. Clones and instances start from the source's values and then change on
 * their own, while a property copy replaces values but keeps the target's name and shader.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Material, PropertiesOfEachKindWithDefaults) {
    Material m("Custom/CarPaint");
    m.name = "CarPaintGeneric";
    EXPECT_FALSE(m.HasProperty("_Color"));
    EXPECT_TRUE(m.GetColor("_Color") == Color::clear);
    EXPECT_TRUE(m.GetTextureScale("_MainTex") == Vec2(1, 1));

    m.SetColor("_Color", Color::red);
    m.SetFloat("_BaseSmoothness", 0.95f);
    m.SetInt("_Type", 2);
    auto tex = std::make_shared<Texture2D>(2, 2);
    m.SetTexture("_Cube", tex);
    // The offset is stored under _MainTex, which is enough for that property to exist.
    m.SetMainTextureOffset({0, 0.75f});

    EXPECT_TRUE(m.color() == Color::red);
    EXPECT_FLOAT_EQ(m.GetFloat("_BaseSmoothness"), 0.95f);
    EXPECT_EQ(m.GetInt("_Type"), 2);
    EXPECT_FLOAT_EQ(m.GetFloat("_Type"), 2);             // integers share the float store
    EXPECT_EQ(m.GetTexture("_Cube"), tex);
    EXPECT_TRUE(m.GetTextureOffset("_MainTex") == Vec2(0, 0.75f));
    EXPECT_EQ(m.mainTexture(), nullptr);                  // an offset alone sets no texture
    EXPECT_TRUE(m.HasProperty("_MainTex"));
}

TEST(Material, CopiesAreNamedAsTheEngineNamesThemAndIndependent) {
    Material source;
    source.name = "Lights";
    source.SetFloat("_Emissive", 1);
    auto clone = Material::Instantiate(source);
    auto instance = Material::MakeInstance(source);
    EXPECT_EQ(clone->name, "Lights(Clone)");
    EXPECT_EQ(instance->name, "Lights (Instance)");
    // Written after both copies were made, so a float store shared with either the source or the
    // instance would show up as a 0 in the checks below.
    clone->SetFloat("_Emissive", 0);
    EXPECT_FLOAT_EQ(source.GetFloat("_Emissive"), 1);
    EXPECT_FLOAT_EQ(instance->GetFloat("_Emissive"), 1);
}

TEST(Material, CopyPropertiesKeepsNameAndShader) {
    Material livery("Livery/Shader");
    livery.name = "Livery";
    livery.SetColor("_Color", Color::blue);
    Material pro("Other/Shader");
    pro.name = "ProLivery";
    pro.SetColor("_Color", Color::green);
    pro.SetFloat("_Gloss", 0.3f);
    livery.CopyPropertiesFromMaterial(pro);
    EXPECT_EQ(livery.name, "Livery");
    EXPECT_EQ(livery.shader, "Livery/Shader");
    EXPECT_TRUE(livery.color() == Color::green);
    EXPECT_FLOAT_EQ(livery.GetFloat("_Gloss"), 0.3f);
    // Taken after the real copy, which may raise the version, so that only the self-copy can make
    // the two differ.
    std::uint64_t v = livery.version();
    livery.CopyPropertiesFromMaterial(livery);            // self-copy is a no-op
    EXPECT_EQ(livery.version(), v);
}

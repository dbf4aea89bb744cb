#pragma once
// A material: a shader name and named properties (colours and vectors, floats and
// integers, textures with offset and scale). Renderers share materials through
// std::shared_ptr; code that must not change what others see takes a copy first
// (Material::Instantiate, or a renderer's own instance).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
public:
    std::string name;
    std::string shader = "Standard";                       // shader name; looked up by a backend

    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    // A copy named as the engine names clones: "<name>(Clone)".
    static std::shared_ptr<Material> Instantiate(const Material& source);
    // A copy for one renderer: "<name> (Instance)".
    static std::shared_ptr<Material> MakeInstance(const Material& source);

    // Properties. Reading one that was never set gives the default (black-transparent,
    // 0, no texture, offset 0, scale 1); HasProperty tells them apart.
    bool HasProperty(std::string_view property) const;
    void SetColor(std::string_view property, Color value);
    Color GetColor(std::string_view property) const;
    void SetVector(std::string_view property, Vec4 value);
    Vec4 GetVector(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    // Integers share the float store, as the engine keeps them; reads truncate.
    void SetInt(std::string_view property, int value) { SetFloat(property, static_cast<float>(value)); }
    int GetInt(std::string_view property) const { return static_cast<int>(GetFloat(property)); }
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetTextureOffset(std::string_view property, Vec2 offset);
    Vec2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vec2 scale);
    Vec2 GetTextureScale(std::string_view property) const;

    // The main colour and texture ("_Color", "_MainTex").
    Color color() const { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    Vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vec2 o) { SetTextureOffset("_MainTex", o); }
    Vec2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(Vec2 s) { SetTextureScale("_MainTex", s); }

    // Takes every property of the source; name and shader stay.
    void CopyPropertiesFromMaterial(const Material& source);

    // Names of the properties of each kind, sorted, for content checks and backends.
    std::vector<std::string> ColorPropertyNames() const;
    std::vector<std::string> FloatPropertyNames() const;
    std::vector<std::string> TexturePropertyNames() const;

    std::uint64_t version() const { return version_; }     // raised by every change

private:
    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        Vec2 offset{0, 0};
        Vec2 scale{1, 1};
    };
    TextureSlot& Slot(std::string_view property);
    const TextureSlot* FindSlot(std::string_view property) const;

    std::map<std::string, Vec4, std::less<>> vectors_;     // colours and vectors
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
    std::uint64_t version_ = 0;
};

}  // namespace engine

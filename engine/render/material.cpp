/*
 * Keeps a material's properties in three maps by name: vectors, floats and textures, with colours
 * stored as vectors. Setters add a missing entry and raise version_; getters never insert and fall
 * back to a default. The two factories copy the whole source, so the copy has its own property
 * maps but points to the same textures.
 */
#include "engine/render/material.h"

namespace engine {

std::shared_ptr<Material> Material::Instantiate(const Material& source) {
    auto copy = std::make_shared<Material>(source);
    copy->name = source.name + "(Clone)";
    // The copy constructor also brought the source's counter along; a new material counts its own
    // changes from 0.
    copy->version_ = 0;
    return copy;
}

std::shared_ptr<Material> Material::MakeInstance(const Material& source) {
    auto copy = std::make_shared<Material>(source);
    copy->name = source.name + " (Instance)";
    copy->version_ = 0;
    return copy;
}

bool Material::HasProperty(std::string_view p) const {
    // A texture slot created only by setting an offset or a scale counts as well, even though its
    // texture is still null.
    return vectors_.find(p) != vectors_.end() || floats_.find(p) != floats_.end() || textures_.find(p) != textures_.end();
}

void Material::SetColor(std::string_view p, Color v) { SetVector(p, {v.r, v.g, v.b, v.a}); }

Color Material::GetColor(std::string_view p) const {
    Vec4 v = GetVector(p);
    return {v.x, v.y, v.z, v.w};
}

void Material::SetVector(std::string_view p, Vec4 v) {
    auto it = vectors_.find(p);
    // std::less<> lets find take the string_view directly, so a std::string is built only when the
    // entry is new.
    if (it == vectors_.end()) vectors_.emplace(std::string(p), v);
    else it->second = v;
    ++version_;
}

Vec4 Material::GetVector(std::string_view p) const {
    auto it = vectors_.find(p);
    return it == vectors_.end() ? Vec4::zero : it->second;
}

void Material::SetFloat(std::string_view p, float v) {
    auto it = floats_.find(p);
    if (it == floats_.end()) floats_.emplace(std::string(p), v);
    else it->second = v;
    ++version_;
}

float Material::GetFloat(std::string_view p) const {
    auto it = floats_.find(p);
    return it == floats_.end() ? 0.0f : it->second;
}

Material::TextureSlot& Material::Slot(std::string_view p) {
    auto it = textures_.find(p);
    if (it == textures_.end()) it = textures_.emplace(std::string(p), TextureSlot{}).first;
    // Raised here on behalf of the caller, which writes through the returned reference at once.
    // Read through FindSlot instead, or a mere query would add an entry and count as a change.
    ++version_;
    return it->second;
}

const Material::TextureSlot* Material::FindSlot(std::string_view p) const {
    auto it = textures_.find(p);
    return it == textures_.end() ? nullptr : &it->second;
}

void Material::SetTexture(std::string_view p, std::shared_ptr<Texture> t) { Slot(p).texture = std::move(t); }

std::shared_ptr<Texture> Material::GetTexture(std::string_view p) const {
    const TextureSlot* s = FindSlot(p);
    return s ? s->texture : nullptr;
}

void Material::SetTextureOffset(std::string_view p, Vec2 o) { Slot(p).offset = o; }

Vec2 Material::GetTextureOffset(std::string_view p) const {
    const TextureSlot* s = FindSlot(p);
    return s ? s->offset : Vec2{0, 0};
}

void Material::SetTextureScale(std::string_view p, Vec2 sc) { Slot(p).scale = sc; }

Vec2 Material::GetTextureScale(std::string_view p) const {
    const TextureSlot* s = FindSlot(p);
    return s ? s->scale : Vec2{1, 1};
}

void Material::CopyPropertiesFromMaterial(const Material& source) {
    // Copying from itself changes nothing, so the version stays as it is.
    if (&source == this) return;
    // Assignment replaces whole maps, so properties that only this material had are gone
    // afterwards.
    vectors_ = source.vectors_;
    floats_ = source.floats_;
    textures_ = source.textures_;
    ++version_;
}

namespace {
template <typename Map>
std::vector<std::string> Keys(const Map& m) {
    std::vector<std::string> out;
    out.reserve(m.size());
    for (const auto& [k, v] : m) out.push_back(k);
    return out;
}
}  // namespace

// Plain vectors share the map with colours and are listed here too; likewise, integers appear
// among the floats.
std::vector<std::string> Material::ColorPropertyNames() const { return Keys(vectors_); }
std::vector<std::string> Material::FloatPropertyNames() const { return Keys(floats_); }
std::vector<std::string> Material::TexturePropertyNames() const { return Keys(textures_); }

}  // namespace engine

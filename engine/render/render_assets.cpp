/*
 * Turns the JSON text of materials and meshes into finished assets, makes the built-in primitives
 * and finds image files on disk. The parsers build into a fresh object and return it only when the
 * whole text was accepted; an unknown key or malformed value logs its place in the file and gives
 * null. Parsing a material looks its textures up in the RenderSystem's table, so one missing
 * texture fails the whole material. BuiltinMesh and FindImageFile report a miss by their result
 * alone and leave the logging to their caller.
 */
#include "engine/render/render_assets.h"

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/math/color_utility.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"

namespace engine::render_assets {
namespace {

using nlohmann::json;

// The length is checked before the first write, so `out` needs room for maxCount floats. A shorter
// list leaves the tail of `out` as the caller set it; a non-number midway returns false with the
// earlier elements already written.
bool ReadFloats(const json& j, float* out, std::size_t minCount, std::size_t maxCount) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

bool ReadColor(const json& j, Color& c) {
    if (j.is_string()) return ColorUtility::TryParseHtmlString(j.get<std::string>(), c);
    // Alpha starts at 1, so [1, 0, 0] reads as opaque red (1, 0, 0, 1).
    float v[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, v, 3, 4)) return false;
    c = {v[0], v[1], v[2], v[3]};
    return true;
}

// N must match the components of V, and each item needs exactly N numbers. On failure `out` keeps
// the items read so far, so callers must drop it.
template <class V, std::size_t N>
bool ReadVectors(const json& j, std::vector<V>& out) {
    if (!j.is_array()) return false;
    out.reserve(j.size());
    for (const json& item : j) {
        float v[N] = {};
        if (!ReadFloats(item, v, N, N)) return false;
        if constexpr (N == 2) out.push_back({v[0], v[1]});
        else if constexpr (N == 3) out.push_back({v[0], v[1], v[2]});
        else out.push_back({v[0], v[1], v[2], v[3]});
    }
    return true;
}

}  // namespace

std::string NameOfKey(std::string_view key) {
    // A key without a slash is its own name; one ending in a slash gives an empty name.
    auto slash = key.find_last_of('/');
    return std::string(slash == std::string_view::npos ? key : key.substr(slash + 1));
}

std::shared_ptr<Material> ParseMaterial(std::string_view key, std::string_view text, RenderSystem& system) {
    std::string where = "content/resources/" + std::string(key) + ".material";
    json j = ParseJsonOrDiscarded(text);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error(where + ": not a JSON object");
        return nullptr;
    }
    auto mat = std::make_shared<Material>();
    mat->name = NameOfKey(key);
    // nlohmann::json keeps object keys sorted, so members arrive alphabetically and not in file
    // order: "floats" is handled before "ints", and "colors" before "vectors".
    for (const auto& [k, v] : j.items()) {
        if (k == "shader") {
            // The comma operator logs first and then yields the null that is returned; the same
            // form serves the other one-line failures below.
            if (!v.is_string()) return Log::Error(where + ": /shader: expected a string"), nullptr;
            mat->shader = v.get<std::string>();
        } else if (k == "colors" || k == "vectors") {
            if (!v.is_object()) return Log::Error(where + ": /" + k + ": expected an object"), nullptr;
            for (const auto& [prop, value] : v.items()) {
                // Vectors take the same path as colours: three numbers get a fourth of 1, and a
                // colour string is accepted too.
                Color c;
                if (!ReadColor(value, c)) return Log::Error(where + ": /" + k + "/" + prop + ": expected [r, g, b(, a)] or \"#RRGGBB\""), nullptr;
                mat->SetColor(prop, c);
            }
        } else if (k == "floats" || k == "ints") {
            if (!v.is_object()) return Log::Error(where + ": /" + k + ": expected an object"), nullptr;
            for (const auto& [prop, value] : v.items()) {
                if (!value.is_number()) return Log::Error(where + ": /" + k + "/" + prop + ": expected a number"), nullptr;
                // "ints" are stored as floats as well, so a fraction is accepted there and whole
                // numbers above 2^24 may be rounded.
                mat->SetFloat(prop, value.get<float>());
            }
        } else if (k == "textures") {
            if (!v.is_object()) return Log::Error(where + ": /textures: expected an object"), nullptr;
            for (const auto& [prop, value] : v.items()) {
                std::string path = where + ": /textures/" + prop;
                if (value.is_string()) {
                    auto tex = system.textures().Find(value.get<std::string>());
                    if (!tex) return Log::Error(path + ": no texture \"" + value.get<std::string>() + "\""), nullptr;
                    mat->SetTexture(prop, tex);
                    continue;
                }
                if (!value.is_object()) return Log::Error(path + ": expected a texture key or an object"), nullptr;
                for (const auto& [field, fv] : value.items()) {
                    // Read only after ReadFloats has accepted exactly two numbers, so it needs no
                    // initial value.
                    float xy[2];
                    if (field == "texture") {
                        // A null texture is allowed, so that a material can give an offset or
                        // scale without naming an image. In sorted order "offset" and "scale" come
                        // before "texture", so SetTexture runs after them.
                        if (fv.is_null()) continue;
                        if (!fv.is_string()) return Log::Error(path + "/texture: expected a string"), nullptr;
                        auto tex = system.textures().Find(fv.get<std::string>());
                        if (!tex) return Log::Error(path + "/texture: no texture \"" + fv.get<std::string>() + "\""), nullptr;
                        mat->SetTexture(prop, tex);
                    } else if (field == "offset" || field == "scale") {
                        if (!ReadFloats(fv, xy, 2, 2)) return Log::Error(path + "/" + field + ": expected [x, y]"), nullptr;
                        if (field == "offset") mat->SetTextureOffset(prop, {xy[0], xy[1]});
                        else mat->SetTextureScale(prop, {xy[0], xy[1]});
                    } else {
                        return Log::Error(path + ": unknown key \"" + field + "\""), nullptr;
                    }
                }
                // An object that set nothing, such as {}, still declares the property, with a null
                // texture.
                if (!mat->HasProperty(prop)) mat->SetTexture(prop, nullptr);
            }
        } else {
            Log::Error(where + ": unknown key \"" + k + "\"");
            return nullptr;
        }
    }
    return mat;
}

std::shared_ptr<Mesh> BuiltinMesh(std::string_view key) {
    constexpr std::string_view prefix = "Primitives/";
    // substr clamps to the key's length, so a shorter key simply fails to match. Null is no error
    // here: the mesh loader goes on to look for a .mesh file under the same key.
    if (key.substr(0, prefix.size()) != prefix) return nullptr;
    auto type = ParsePrimitiveType(key.substr(prefix.size()));
    return type ? CreatePrimitiveMesh(*type) : nullptr;
}

std::shared_ptr<Mesh> ParseMesh(std::string_view key, std::string_view text) {
    std::string where = "content/resources/" + std::string(key) + ".mesh";
    json j = ParseJsonOrDiscarded(text);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error(where + ": not a JSON object");
        return nullptr;
    }
    if (j.contains("primitive")) {
        // The type is tested before get, which would throw on a non-string; a wrong type then ends
        // in the same message as an unknown name.
        auto type = j["primitive"].is_string() ? ParsePrimitiveType(j["primitive"].get<std::string>()) : std::nullopt;
        if (!type || j.size() != 1) {
            Log::Error(where + ": /primitive: expected one of \"Box\", \"Cylinder\", \"Plane\", \"Sphere\" and nothing else");
            return nullptr;
        }
        auto mesh = CreatePrimitiveMesh(*type);
        mesh->name = NameOfKey(key);
        return mesh;
    }
    auto mesh = std::make_shared<Mesh>(NameOfKey(key));
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv[3];
    std::vector<Vec4> colors;
    std::vector<std::vector<std::uint32_t>> subs;
    for (const auto& [k, value] : j.items()) {
        bool ok = true;
        if (k == "vertices") ok = ReadVectors<Vec3, 3>(value, v);
        else if (k == "normals") ok = ReadVectors<Vec3, 3>(value, n);
        else if (k == "uv") ok = ReadVectors<Vec2, 2>(value, uv[0]);
        else if (k == "uv2") ok = ReadVectors<Vec2, 2>(value, uv[1]);
        else if (k == "uv3") ok = ReadVectors<Vec2, 2>(value, uv[2]);
        else if (k == "colors") ok = ReadVectors<Vec4, 4>(value, colors);
        else if (k == "subMeshes") {
            ok = value.is_array();
            for (std::size_t s = 0; ok && s < value.size(); ++s) {
                ok = value[s].is_array();
                // Added even for an empty list, so sub-mesh numbers match positions in the file.
                subs.emplace_back();
                for (std::size_t i = 0; ok && i < value[s].size(); ++i) {
                    // The parser marks non-negative integers as unsigned, so -1 and 1.0 are both
                    // refused.
                    ok = value[s][i].is_number_unsigned();
                    if (ok) subs.back().push_back(value[s][i].get<std::uint32_t>());
                }
            }
        } else {
            Log::Error(where + ": unknown key \"" + k + "\"");
            return nullptr;
        }
        if (!ok) {
            Log::Error(where + ": /" + k + ": malformed list");
            return nullptr;
        }
    }
    std::vector<Color> c;
    // Mesh colours were read as Vec4, so unlike material colours they must give all four numbers.
    for (Vec4 x : colors) c.push_back({x.x, x.y, x.z, x.w});
    // Vertices go in before the other streams, and && stops at the first one refused. Streams
    // absent from the file are passed as empty lists.
    bool ok = mesh->SetVertices(std::move(v)) && mesh->SetNormals(std::move(n)) && mesh->SetColors(std::move(c));
    for (int ch = 0; ok && ch < 3; ++ch) ok = mesh->SetUVs(ch, std::move(uv[ch]));
    // The count must be set before the triangles are filled in by index. Without "subMeshes" it is
    // 1, and that sub-mesh gets no triangles here.
    mesh->SetSubMeshCount(std::max<int>(1, static_cast<int>(subs.size())));
    for (std::size_t s = 0; ok && s < subs.size(); ++s) ok = mesh->SetTriangles(std::move(subs[s]), static_cast<int>(s));
    if (!ok) {
        Log::Error(where + ": streams or indices do not fit together");
        return nullptr;
    }
    // Normals are derived only when the file gave none, and only now that the triangles are in
    // place. The bounds matter beyond drawing: ProjectedDecal::Rebuild uses them to skip meshes
    // outside its box.
    if (mesh->normals().empty()) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::filesystem::path FindImageFile(const std::filesystem::path& resources, std::string_view key) {
    // The order is the precedence: with both a .png and a .jpg under one key, the .png is used.
    // The error_code overload makes a failed file query count as no file instead of throwing.
    for (const char* ext : {".png", ".jpg", ".jpeg", ".tga", ".bmp"}) {
        std::filesystem::path p = resources / (std::string(key) + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

}  // namespace engine::render_assets

#pragma once
// Loading the render assets of content/resources by key (the path without its
// extension):
//   <key>.material  JSON: {"shader": "...", "colors": {"_Color": [1, 0, 0, 1] or "#FF0000"},
//                          "floats": {"_Type": 0}, "textures": {"_MainTex": {"texture": "Textures/Tyre",
//                          "offset": [0, 0.75], "scale": [1, 1]}}}
//   <key>.mesh      JSON: {"primitive": "Box"}, or streams {"vertices": [[x, y, z], ...], "normals",
//                          "uv", "uv2", "uv3", "colors", "subMeshes": [[i, j, k, ...], ...]}
//   <key>.png (or .jpg, .tga, .bmp): a texture; the same key names a sprite of the whole image.
// The built-in meshes "Primitives/Cube", "Primitives/Sphere", "Primitives/Cylinder" and
// "Primitives/Plane" need no file. Every asset is named by the last part of its key.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

class RenderSystem;

namespace render_assets {

// Each returns null with the reason logged. `textures` resolves texture keys met in a material.
std::shared_ptr<Material> ParseMaterial(std::string_view key, std::string_view json, RenderSystem& system);
std::shared_ptr<Mesh> ParseMesh(std::string_view key, std::string_view json);
std::shared_ptr<Mesh> BuiltinMesh(std::string_view key);        // null when not a built-in
std::filesystem::path FindImageFile(const std::filesystem::path& resources, std::string_view key);
std::string NameOfKey(std::string_view key);                     // "Materials/CarPaint" -> "CarPaint"

}  // namespace render_assets
}  // namespace engine

#pragma once
// Small OpenGL helpers of the window backend: shader programs from source, and
// GPU copies of meshes and textures that follow the engine objects' versions.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine::window::internal {

// A linked program; 0 (with the compiler's message logged) when it fails.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource);

// Interleaved vertex layout shared by every mesh, the particle quads and the glyphs.
struct Vertex {
    float position[3];
    float normal[3];
    float color[4];
    float uv[2];
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::uint64_t version = ~0ull;
    struct Range {
        GLsizei count = 0;
        std::size_t offset = 0;  // bytes into the index buffer
    };
    std::vector<Range> subMeshes;
    bool vertexAlpha = false;   // some vertex colour is see-through (smoke strips, skid marks)
};

// Uploads meshes and textures on first use and again when their version moves;
// copies of objects that are gone are freed at the next Sweep.
class GpuCache {
public:
    ~GpuCache();
    const GpuMesh& Mesh(const std::shared_ptr<const engine::Mesh>& mesh);
    // 0 for a texture with no pixels here. `holes`: whether some texel is fully clear,
    // so that an opaque surface must cut it out.
    GLuint Texture(const std::shared_ptr<engine::Texture>& texture, bool* holes = nullptr);
    void Sweep();

    using Vertex = internal::Vertex;
    static void DescribeLayout();

private:
    struct MeshEntry {
        std::weak_ptr<const engine::Mesh> owner;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<engine::Texture> owner;
        GLuint id = 0;
        std::uint64_t version = ~0ull;
        bool holes = false;
    };
    std::map<const void*, MeshEntry> meshes_;
    std::map<const void*, TextureEntry> textures_;
};

}  // namespace engine::window::internal

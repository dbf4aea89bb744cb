/*
 * Builds shader programs and keeps GPU copies of meshes and textures for the drawers. Mesh and
 * Texture look an entry up by the object's address, upload when its version differs from the one
 * last sent, and otherwise return what is there. Each entry holds a non-owning link to its object,
 * by which Sweep finds the dead ones and frees their GL names. All of it needs the GL context
 * current, the destructor included.
 */
#include "engine/window/internal/gl_program.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/log.h"

namespace engine::window::internal {
namespace {

// Returns 0 on failure, which GL does not use as a shader name, after logging the driver's
// message.
GLuint Compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("Shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so errors in both get logged; the one that did
    // compile is freed.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // GL just marks attached shaders for deletion, so they live as long as the program and need no
    // later cleanup.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("Shader program does not link: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Records the vertex format in the bound vertex array, reading from the bound array buffer, so
// both must be bound first. Locations 0 to 3 are position, normal, colour and uv, which the
// shaders' inputs have to match.
void GpuCache::DescribeLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // With a buffer bound, GL takes the pointer argument as a byte offset into it.
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, uv)));
}

GpuCache::~GpuCache() {
    for (auto& [_, e] : meshes_) {
        glDeleteVertexArrays(1, &e.gpu.vao);
        glDeleteBuffers(1, &e.gpu.vbo);
        glDeleteBuffers(1, &e.gpu.ebo);
    }
    for (auto& [_, e] : textures_) glDeleteTextures(1, &e.id);
}

const GpuMesh& GpuCache::Mesh(const std::shared_ptr<const engine::Mesh>& mesh) {
    MeshEntry& e = meshes_[mesh.get()];
    // A new mesh can be allocated at a freed one's address before a sweep. The owner then no
    // longer matches, and the impossible version forces an upload into the same GL names.
    if (e.owner.lock() != mesh) {
        e.owner = mesh;
        e.gpu.version = ~0ull;
    }
    GpuMesh& g = e.gpu;
    if (g.version == mesh->version()) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    const auto& pos = mesh->vertices();
    const auto& nrm = mesh->normals();
    const auto& col = mesh->colors();
    const auto& uv = mesh->uv();
    std::vector<Vertex> verts(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) {
        Vertex& v = verts[i];
        // Defaults for attributes the mesh lacks or has too few of: normal up, opaque white, uv at
        // zero. Colour multiplied by white leaves the material's own.
        v = {{pos[i].x, pos[i].y, pos[i].z}, {0, 1, 0}, {1, 1, 1, 1}, {0, 0}};
        if (i < nrm.size()) v.normal[0] = nrm[i].x, v.normal[1] = nrm[i].y, v.normal[2] = nrm[i].z;
        if (i < col.size()) v.color[0] = col[i].r, v.color[1] = col[i].g, v.color[2] = col[i].b, v.color[3] = col[i].a;
        if (i < uv.size()) v.uv[0] = uv[i].x, v.uv[1] = uv[i].y;
    }
    // The margin below 1 keeps rounding in the colours from marking an opaque mesh as see-through.
    g.vertexAlpha = std::any_of(col.begin(), col.end(), [](const Color& c) { return c.a < 0.999f; });
    std::vector<std::uint32_t> indices;
    g.subMeshes.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const auto& tris = mesh->GetTriangles(s);
        // The submeshes share one index buffer, each noting its index count and starting byte.
        // Submeshes of 6 and 3 indices start at bytes 0 and 24; the offset is taken before the
        // insert below.
        g.subMeshes.push_back({static_cast<GLsizei>(tris.size()), indices.size() * sizeof(std::uint32_t)});
        indices.insert(indices.end(), tris.begin(), tris.end());
    }
    const GLenum usage = mesh->isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), usage);
    // The vertex array remembers this binding, so it must be made while g.vao is bound, and the
    // array is unbound afterwards so later binds do not alter it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), usage);
    DescribeLayout();
    glBindVertexArray(0);
    g.version = mesh->version();
    return g;
}

// Returns 0 when there is no texture or its pixels do not fill width times height; holes is
// cleared first, so it is set on those paths too.
GLuint GpuCache::Texture(const std::shared_ptr<engine::Texture>& texture, bool* holes) {
    if (holes) *holes = false;
    if (!texture) return 0;
    std::span<const Color32> pixels;
    if (auto* t2 = dynamic_cast<Texture2D*>(texture.get())) pixels = t2->GetPixels32();
    else if (auto* rt = dynamic_cast<RenderTexture*>(texture.get())) pixels = rt->pixels();
    const auto w = texture->width(), h = texture->height();
    if (pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) || pixels.empty()) return 0;
    TextureEntry& e = textures_[texture.get()];
    // The same guard against a reused address as for meshes.
    if (e.owner.lock() != texture) {
        e.owner = texture;
        e.version = ~0ull;
    }
    if (!e.id) glGenTextures(1, &e.id);
    if (e.version != texture->version()) {
        glBindTexture(GL_TEXTURE_2D, e.id);
        // Rows from the bottom, as GL counts them too.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const bool point = texture->filterMode == FilterMode::Point;
        const bool mip = texture->filterMode == FilterMode::Trilinear;
        // The smaller levels are built from the image just sent, so this follows the upload, and
        // is repeated with each new version.
        if (mip) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        point ? GL_NEAREST : mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = texture->wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Counts just fully transparent pixels; partial alpha does not make a hole. Kept in the
        // entry so the scan runs once per upload.
        e.holes = std::any_of(pixels.begin(), pixels.end(), [](const Color32& p) { return p.a == 0; });
        e.version = texture->version();
    }
    if (holes) *holes = e.holes;
    return e.id;
}

void GpuCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // The cache does not keep objects alive, so an expired owner means the last outside
        // reference is gone. erase returns the next entry, so the loop advances itself only when
        // it keeps one.
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.gpu.vao);
            glDeleteBuffers(1, &it->second.gpu.vbo);
            glDeleteBuffers(1, &it->second.gpu.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::window::internal

#pragma once
// Triangle meshes: vertex streams, sub-meshes of 32-bit indices, bounds, and
// merging with per-instance matrices. A mesh is plain data; renderers share it
// through std::shared_ptr, and a backend uploads it again when version() moves.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/mat4.h"
#include "engine/math/vec.h"

namespace engine {

// Axis-aligned box given by its centre and half size.
struct Bounds {
    Vec3 center;
    Vec3 extents;

    constexpr Vec3 size() const { return extents * 2; }
    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }
    void SetMinMax(Vec3 lo, Vec3 hi);
    void Encapsulate(Vec3 point);
    void Encapsulate(const Bounds& other);
    bool Contains(Vec3 point) const;
    bool Intersects(const Bounds& other) const;
    Bounds Transformed(const Mat4& m) const;               // bounds of the eight moved corners
};

class Mesh;

// One input of Mesh::CombineMeshes.
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    int subMeshIndex = 0;
    Mat4 transform = Mat4::identity;                       // used when combining with matrices
};

class Mesh {
public:
    std::string name;

    Mesh() = default;
    explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

    // Streams. Every stream but the positions is either empty or one entry per vertex.
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec4>& tangents() const { return tangents_; }   // w = bitangent sign
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<Vec2>& uv2() const { return uv2_; }
    const std::vector<Vec2>& uv3() const { return uv3_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // A setter that would leave the mesh inconsistent (a stream of the wrong length, fewer
    // vertices than the indices refer to, an index out of range) logs, changes nothing and
    // returns false.
    bool SetVertices(std::vector<Vec3> v);
    bool SetNormals(std::vector<Vec3> v);
    bool SetTangents(std::vector<Vec4> v);
    bool SetColors(std::vector<Color> v);
    bool SetUVs(int channel, std::vector<Vec2> v);         // channel 0, 1 or 2
    // The same, copied into the storage the mesh already has: a mesh rewritten
    // every frame keeps its room instead of taking a new buffer each time.
    bool AssignVertices(std::span<const Vec3> v);
    bool AssignNormals(std::span<const Vec3> v);
    bool AssignTangents(std::span<const Vec4> v);
    bool AssignColors(std::span<const Color> v);
    bool AssignUVs(int channel, std::span<const Vec2> v);
    const std::vector<Vec2>& GetUVs(int channel) const;    // empty for an unknown channel

    // Sub-meshes: each a triangle list.
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);                       // new sub-meshes start empty
    bool SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
    bool AssignTriangles(std::span<const std::uint32_t> indices, int subMesh = 0);
    const std::vector<std::uint32_t>& GetTriangles(int subMesh) const;  // empty when out of range
    std::vector<std::uint32_t> triangles() const;          // all sub-meshes, in order
    std::size_t triangleCount() const;                     // over all sub-meshes

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }

    void Clear();                                          // every stream and index list
    void RecalculateBounds();
    void RecalculateNormals();                             // area-weighted face normals per vertex
    void RecalculateTangents();                            // needs normals and uv; else zero tangents

    // Replaces this mesh by the given pieces. With mergeSubMeshes every piece goes into
    // sub-mesh 0, otherwise each piece becomes a sub-mesh of its own, in order. Pieces
    // without a mesh or with a sub-mesh index out of range are logged and skipped.
    void CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes = true,
                       bool useMatrices = true);

    // Marks a mesh that is rewritten often, so a backend keeps it in dynamic buffers.
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    // Raised by every change, for a backend to notice what to upload.
    std::uint64_t version() const { return version_; }

private:
    bool CheckStreamLength(std::size_t n, const char* stream) const;
    bool AcceptVertexCount(std::size_t n);                 // drops streams that no longer fit
    std::vector<Vec2>* AcceptUVs(int channel, std::size_t n);
    bool AcceptTriangles(std::span<const std::uint32_t> indices, int subMesh) const;
    void Touch() { ++version_; }

    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec4> tangents_;
    std::vector<Color> colors_;
    std::vector<Vec2> uv_, uv2_, uv3_;
    std::vector<std::vector<std::uint32_t>> subMeshes_{1};
    Bounds bounds_;
    bool dynamic_ = false;
    std::uint64_t version_ = 0;
};

}  // namespace engine

/*
 * Implements box arithmetic for bounds and a mesh that checks its data before storing it. The Set
 * methods take over a vector and the Assign methods copy from a span; both kinds run the same
 * check first, and a refused call logs, returns false and leaves the mesh unchanged. Vertices have
 * to go in first, because stream lengths and triangle indices are judged against them. These
 * setters do not refresh bounds, normals or tangents; that waits for the Recalculate methods,
 * except that CombineMeshes updates the bounds itself.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {
void LogError(const std::string& m) { Log::Error(m); }

// std::fmin and std::fmax without a call per component: the C library answers a
// comparable pair with the first if it is lower (higher) and else the second, so a
// tie of zeros keeps the second's sign; a NaN goes to the library itself.
float Lower(float a, float b) { return a < b ? a : b <= a ? b : std::fmin(a, b); }
float Higher(float a, float b) { return a > b ? a : b >= a ? b : std::fmax(a, b); }
}  // namespace

void Bounds::SetMinMax(Vec3 lo, Vec3 hi) {
    // The extents are half the size and must be set first, since the centre is built from them: lo
    // (0, 0, 0) and hi (4, 2, 2) give extents (2, 1, 1) and centre (2, 1, 1).
    extents = (hi - lo) * 0.5f;
    center = lo + extents;
}

// A box of zero size still counts as a point, so its centre stays inside the grown box. To enclose
// a set of points, start from one of them, as Transformed does.
void Bounds::Encapsulate(Vec3 point) { SetMinMax(Vec3::Min(min(), point), Vec3::Max(max(), point)); }

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(Vec3::Min(min(), other.min()), Vec3::Max(max(), other.max()));
}

bool Bounds::Contains(Vec3 p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Boxes intersect when their ranges meet on all three axes. Touching is enough: 0 to 1 and 1 to 2
// meet.
bool Bounds::Intersects(const Bounds& o) const {
    Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Bounds Bounds::Transformed(const Mat4& m) const {
    Vec3 lo = min(), hi = max();
    Bounds out{m.MultiplyPoint3x4(lo), {}};
    for (int i = 1; i < 8; ++i) {
        // The three low bits of i choose the corner: i = 5 is binary 101 and takes hi.x, lo.y and
        // hi.z. All eight are needed because a rotation can make any of them the outermost; the
        // result is axis-aligned and can be larger than the turned box.
        Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        out.Encapsulate(m.MultiplyPoint3x4(corner));
    }
    return out;
}

bool Mesh::CheckStreamLength(std::size_t n, const char* stream) const {
    // An empty stream passes for any vertex count: it means the mesh does not have that attribute.
    if (n == 0 || n == vertices_.size()) return true;
    LogError("Mesh \"" + name + "\": " + stream + " has " + std::to_string(n) + " entries for " +
             std::to_string(vertices_.size()) + " vertices; set the vertices first");
    return false;
}

// Call this while vertices_ still holds the old data, because the old size decides whether the
// other streams are dropped.
bool Mesh::AcceptVertexCount(std::size_t n) {
    std::uint32_t highest = 0;
    bool any = false;
    for (const auto& sub : subMeshes_)
        for (std::uint32_t i : sub) {
            highest = std::max(highest, i);
            any = true;
        }
    // Indices count from 0, so a highest index of 3 needs at least 4 vertices. The flag tells a
    // mesh without triangles from one whose highest index is 0; the former accepts even zero
    // vertices.
    if (any && highest >= n) {
        LogError("Mesh \"" + name + "\": " + std::to_string(n) +
                 " vertices are fewer than the triangles refer to; clear the mesh or set the triangles first");
        return false;
    }
    // Other streams of a different length no longer fit and are dropped, so the mesh
    // never holds streams that disagree.
    if (n != vertices_.size()) {
        normals_.clear();
        tangents_.clear();
        colors_.clear();
        uv_.clear();
        uv2_.clear();
        uv3_.clear();
    }
    return true;
}

bool Mesh::SetVertices(std::vector<Vec3> v) {
    if (!AcceptVertexCount(v.size())) return false;
    // With an unchanged count the other streams stay, so normals, tangents and bounds still
    // describe the old positions until they are recalculated.
    vertices_ = std::move(v);
    Touch();
    return true;
}

bool Mesh::AssignVertices(std::span<const Vec3> v) {
    if (!AcceptVertexCount(v.size())) return false;
    // assign can reuse the storage already there, which suits a mesh refilled often with about the
    // same number of vertices.
    vertices_.assign(v.begin(), v.end());
    Touch();
    return true;
}

bool Mesh::SetNormals(std::vector<Vec3> v) {
    if (!CheckStreamLength(v.size(), "normals")) return false;
    normals_ = std::move(v);
    Touch();
    return true;
}

bool Mesh::AssignNormals(std::span<const Vec3> v) {
    if (!CheckStreamLength(v.size(), "normals")) return false;
    normals_.assign(v.begin(), v.end());
    Touch();
    return true;
}

bool Mesh::SetTangents(std::vector<Vec4> v) {
    if (!CheckStreamLength(v.size(), "tangents")) return false;
    tangents_ = std::move(v);
    Touch();
    return true;
}

bool Mesh::AssignTangents(std::span<const Vec4> v) {
    if (!CheckStreamLength(v.size(), "tangents")) return false;
    tangents_.assign(v.begin(), v.end());
    Touch();
    return true;
}

bool Mesh::SetColors(std::vector<Color> v) {
    if (!CheckStreamLength(v.size(), "colors")) return false;
    colors_ = std::move(v);
    Touch();
    return true;
}

bool Mesh::AssignColors(std::span<const Color> v) {
    if (!CheckStreamLength(v.size(), "colors")) return false;
    colors_.assign(v.begin(), v.end());
    Touch();
    return true;
}

std::vector<Vec2>* Mesh::AcceptUVs(int channel, std::size_t n) {
    std::vector<Vec2>* target = channel == 0 ? &uv_ : channel == 1 ? &uv2_ : channel == 2 ? &uv3_ : nullptr;
    if (!target) {
        LogError("Mesh \"" + name + "\": uv channel " + std::to_string(channel) + " does not exist (0 to 2)");
        return nullptr;
    }
    // Returns the vector to write to, or null after either check has logged, so callers need only
    // test the pointer.
    return CheckStreamLength(n, "uv") ? target : nullptr;
}

bool Mesh::SetUVs(int channel, std::vector<Vec2> v) {
    std::vector<Vec2>* target = AcceptUVs(channel, v.size());
    if (!target) return false;
    *target = std::move(v);
    Touch();
    return true;
}

bool Mesh::AssignUVs(int channel, std::span<const Vec2> v) {
    std::vector<Vec2>* target = AcceptUVs(channel, v.size());
    if (!target) return false;
    target->assign(v.begin(), v.end());
    Touch();
    return true;
}

const std::vector<Vec2>& Mesh::GetUVs(int channel) const {
    // Unknown channels share this static empty vector, so the returned reference stays valid.
    // Unlike AcceptUVs, reading one logs nothing.
    static const std::vector<Vec2> none;
    return channel == 0 ? uv_ : channel == 1 ? uv2_ : channel == 2 ? uv3_ : none;
}

void Mesh::SetSubMeshCount(int count) {
    // Growing adds empty sub-meshes; shrinking drops the last ones with their triangles. A
    // negative count is taken as 0, after which triangles are refused until the count is raised.
    subMeshes_.resize(static_cast<std::size_t>(std::max(count, 0)));
    Touch();
}

// Looks through the whole list before the caller stores anything, so one bad index leaves the
// sub-mesh's old triangles in place.
bool Mesh::AcceptTriangles(std::span<const std::uint32_t> indices, int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        LogError("Mesh \"" + name + "\": sub-mesh " + std::to_string(subMesh) + " out of range (" +
                 std::to_string(subMeshCount()) + " sub-meshes); raise the sub-mesh count first");
        return false;
    }
    if (indices.size() % 3 != 0) {
        LogError("Mesh \"" + name + "\": triangle list length " + std::to_string(indices.size()) +
                 " is not a multiple of 3");
        return false;
    }
    // Other methods use stored indices on vertices_ without a check. This test and the one in
    // AcceptVertexCount together keep them below the vertex count.
    for (std::uint32_t i : indices)
        if (i >= vertices_.size()) {
            LogError("Mesh \"" + name + "\": index " + std::to_string(i) + " out of range (" +
                     std::to_string(vertices_.size()) + " vertices)");
            return false;
        }
    return true;
}

bool Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    if (!AcceptTriangles(indices, subMesh)) return false;
    subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(indices);
    Touch();
    return true;
}

bool Mesh::AssignTriangles(std::span<const std::uint32_t> indices, int subMesh) {
    if (!AcceptTriangles(indices, subMesh)) return false;
    subMeshes_[static_cast<std::size_t>(subMesh)].assign(indices.begin(), indices.end());
    Touch();
    return true;
}

const std::vector<std::uint32_t>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<std::uint32_t> none;
    if (subMesh < 0 || subMesh >= subMeshCount()) return none;
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

// Builds a new vector on each call, so keep the result rather than calling this in a loop. The
// indices are joined unshifted, since all sub-meshes refer to the same vertices.
std::vector<std::uint32_t> Mesh::triangles() const {
    std::vector<std::uint32_t> all;
    all.reserve(triangleCount() * 3);
    for (const auto& sub : subMeshes_) all.insert(all.end(), sub.begin(), sub.end());
    return all;
}

std::size_t Mesh::triangleCount() const {
    std::size_t n = 0;
    for (const auto& sub : subMeshes_) n += sub.size() / 3;
    return n;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    uv_.clear();
    uv2_.clear();
    uv3_.clear();
    // One empty sub-mesh remains, so triangles for sub-mesh 0 can be set right after clearing.
    subMeshes_.assign(1, {});
    bounds_ = {};
    Touch();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        // Starts from a real vertex, not from zero, so a mesh far from the origin does not get a
        // box stretched to reach it.
        Vec3 lo = vertices_[0], hi = vertices_[0];
        for (Vec3 v : vertices_) {
            lo = {Lower(lo.x, v.x), Lower(lo.y, v.y), Lower(lo.z, v.z)};
            hi = {Higher(hi.x, v.x), Higher(hi.y, v.y), Higher(hi.z, v.z)};
        }
        bounds_.SetMinMax(lo, hi);
    }
    Touch();
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size());
    for (const auto& sub : subMeshes_)
        for (std::size_t t = 0; t + 2 < sub.size(); t += 3) {
            Vec3 a = vertices_[sub[t]], b = vertices_[sub[t + 1]], c = vertices_[sub[t + 2]];
            // Un-normalised cross product: larger faces weigh more.
            Vec3 face = Vec3::Cross(b - a, c - a);
            // Each corner collects the sum of its faces, which smooths shared vertices. Vertices
            // that are duplicated at the same position collect separately, so such an edge stays
            // hard.
            n[sub[t]] += face;
            n[sub[t + 1]] += face;
            n[sub[t + 2]] += face;
        }
    for (Vec3& v : n) v = v.normalized();
    normals_ = std::move(n);
    Touch();
}

void Mesh::RecalculateTangents() {
    std::size_t count = vertices_.size();
    std::vector<Vec4> out(count);
    // Tangents need a normal and a first-channel uv for every vertex. Without them the mesh gets
    // zero tangents, one per vertex, so the stream length still fits.
    if (normals_.size() != count || uv_.size() != count) {
        tangents_ = std::move(out);
        Touch();
        return;
    }
    std::vector<Vec3> tan(count), bit(count);
    for (const auto& sub : subMeshes_)
        for (std::size_t t = 0; t + 2 < sub.size(); t += 3) {
            std::uint32_t i0 = sub[t], i1 = sub[t + 1], i2 = sub[t + 2];
            Vec3 e1 = vertices_[i1] - vertices_[i0], e2 = vertices_[i2] - vertices_[i0];
            Vec2 d1 = uv_[i1] - uv_[i0], d2 = uv_[i2] - uv_[i0];
            // Twice the signed area of the triangle in uv space. Near zero the uvs lie on a line
            // or a point and give no direction, so the triangle is skipped before the division.
            // With d1 = (1, 0) and d2 = (0, 1) it is 1, and sdir and tdir are simply e1 and e2.
            float det = d1.x * d2.y - d2.x * d1.y;
            if (std::fabs(det) < 1e-12f) continue;
            float r = 1.0f / det;
            Vec3 sdir = (e1 * d2.y - e2 * d1.y) * r;
            Vec3 tdir = (e2 * d1.x - e1 * d2.x) * r;
            for (std::uint32_t i : {i0, i1, i2}) {
                tan[i] += sdir;
                bit[i] += tdir;
            }
        }
    for (std::size_t i = 0; i < count; ++i) {
        Vec3 n = normals_[i];
        Vec3 t = (tan[i] - n * Vec3::Dot(n, tan[i])).normalized();   // Gram-Schmidt
        // The sign records whether the uvs are mirrored: cross(n, t) times w points to the same
        // side as the summed bitangent.
        float w = Vec3::Dot(Vec3::Cross(n, t), bit[i]) < 0 ? -1.0f : 1.0f;
        out[i] = Vec4(t, w);
    }
    tangents_ = std::move(out);
    Touch();
}

// Works in two passes: the first drops unusable instances and settles which streams exist, the
// second appends the data. Everything is built in local vectors and moved in at the end, so the
// old content stays readable until then.
void Mesh::CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes, bool useMatrices) {
    // Which optional streams the result carries: any piece that has one gives it to all.
    bool hasNormals = false, hasTangents = false, hasColors = false, hasUv[3] = {false, false, false};
    std::vector<const CombineInstance*> pieces;
    for (const CombineInstance& ci : instances) {
        if (!ci.mesh) {
            LogError("CombineMeshes into \"" + name + "\": an instance has no mesh; skipped");
            continue;
        }
        if (ci.subMeshIndex < 0 || ci.subMeshIndex >= ci.mesh->subMeshCount()) {
            LogError("CombineMeshes into \"" + name + "\": sub-mesh " + std::to_string(ci.subMeshIndex) +
                     " of \"" + ci.mesh->name + "\" out of range; skipped");
            continue;
        }
        if (ci.mesh.get() == this) {
            LogError("CombineMeshes into \"" + name + "\": a mesh cannot be combined into itself; skipped");
            continue;
        }
        pieces.push_back(&ci);
        hasNormals |= !ci.mesh->normals_.empty();
        hasTangents |= !ci.mesh->tangents_.empty();
        hasColors |= !ci.mesh->colors_.empty();
        hasUv[0] |= !ci.mesh->uv_.empty();
        hasUv[1] |= !ci.mesh->uv2_.empty();
        hasUv[2] |= !ci.mesh->uv3_.empty();
    }

    std::vector<Vec3> v, n;
    std::vector<Vec4> tg;
    std::vector<Color> col;
    std::vector<Vec2> uvs[3];
    // Without merging, each accepted piece gets its own sub-mesh. A skipped instance leaves no
    // gap: if the second of three is skipped, the third becomes sub-mesh 1.
    std::vector<std::vector<std::uint32_t>> subs(mergeSubMeshes ? 1 : pieces.size());

    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const CombineInstance& ci = *pieces[p];
        const Mesh& m = *ci.mesh;
        const Mat4& tr = ci.transform;
        // Normals go through the inverse transpose so non-uniform scale keeps them upright.
        Mat4 normalMatrix = tr.inverse().transpose();
        // The number of vertices from earlier pieces shifts this piece's indices: after a first
        // piece of 4 vertices, index 2 of the second becomes 6.
        auto base = static_cast<std::uint32_t>(v.size());
        std::size_t count = m.vertices_.size();
        // Copies all vertices of the source, not just those its chosen sub-mesh uses, so a plain
        // offset is enough for the indices. Two instances taking two sub-meshes of one mesh
        // therefore store its vertices twice.
        for (std::size_t i = 0; i < count; ++i) {
            v.push_back(useMatrices ? tr.MultiplyPoint3x4(m.vertices_[i]) : m.vertices_[i]);
            if (hasNormals) {
                // A piece without a stream that others have is filled with a placeholder, zero
                // here and white for colours, so each stream keeps one entry per vertex.
                Vec3 nn = m.normals_.empty() ? Vec3::zero : m.normals_[i];
                n.push_back(useMatrices ? normalMatrix.MultiplyVector(nn).normalized() : nn);
            }
            if (hasTangents) {
                Vec4 t = m.tangents_.empty() ? Vec4::zero : m.tangents_[i];
                // Tangents lie in the surface and follow the transform itself, not the inverse
                // transpose used for normals.
                tg.push_back(useMatrices ? Vec4(tr.MultiplyVector(t.xyz()).normalized(), t.w) : t);
            }
            if (hasColors) col.push_back(m.colors_.empty() ? Color::white : m.colors_[i]);
            for (int c = 0; c < 3; ++c)
                if (hasUv[c]) {
                    const auto& src = m.GetUVs(c);
                    uvs[c].push_back(src.empty() ? Vec2::zero : src[i]);
                }
        }
        auto& dst = subs[mergeSubMeshes ? 0 : p];
        for (std::uint32_t idx : m.subMeshes_[static_cast<std::size_t>(ci.subMeshIndex)]) dst.push_back(base + idx);
    }

    vertices_ = std::move(v);
    normals_ = std::move(n);
    tangents_ = std::move(tg);
    colors_ = std::move(col);
    uv_ = std::move(uvs[0]);
    uv2_ = std::move(uvs[1]);
    uv3_ = std::move(uvs[2]);
    // With no accepted piece and no merging the list is empty; one empty sub-mesh is kept, as
    // after Clear().
    if (subs.empty()) subs.resize(1);
    subMeshes_ = std::move(subs);
    // This also calls Touch(), so the replaced data needs no separate call.
    RecalculateBounds();
}

}  // namespace engine

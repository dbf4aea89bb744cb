/*
 * Checks mesh streams, derived data, sub-meshes and combining, mostly on one small quad. Vertices
 * come first, because the other streams and the triangle indices are checked against their number;
 * a call that does not fit returns false and changes nothing. Normals, tangents and bounds are
 * computed on request from the streams. Combining appends the vertices of each usable piece and
 * shifts its indices to match. The bounds box itself is tested at the end.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/math/quat.h"

using namespace engine;

namespace {

// One quad in the xy plane facing -z, two triangles.
std::shared_ptr<Mesh> Quad(const char* name = "Quad") {
    auto m = std::make_shared<Mesh>(name);
    m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    m->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // Set after the vertices, since indices are checked against them. For triangle 0, 1, 2 the
    // edges from vertex 0 are (0, 1, 0) and (1, 1, 0); their cross product is (0, 0, -1), the side
    // the quad faces.
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}

}  // namespace

TEST(Mesh, RecalculateNormalsFollowsClockwiseWinding) {
    auto m = Quad();
    m->RecalculateNormals();
    ASSERT_EQ(m->normals().size(), 4u);
    for (Vec3 n : m->normals()) EXPECT_TRUE(n == Vec3(0, 0, -1)) << n.x << "," << n.y << "," << n.z;
}

TEST(Mesh, RecalculateBoundsAndTangents) {
    auto m = Quad();
    m->RecalculateBounds();
    EXPECT_TRUE(m->bounds().center == Vec3(0.5f, 0.5f, 0));
    EXPECT_TRUE(m->bounds().size() == Vec3(1, 1, 0));
    // Normals are computed before the tangents, so both streams are there when the tangents are
    // read back, one per vertex.
    m->RecalculateNormals();
    m->RecalculateTangents();
    ASSERT_EQ(m->tangents().size(), 4u);
    // u runs along +x on this quad.
    for (Vec4 t : m->tangents()) EXPECT_TRUE(t.xyz() == Vec3(1, 0, 0));
}

// The bounds are the ones a fold of std::fmin and std::fmax over the vertices
// gives, bit for bit: ties of signed zeros and NaNs included.
TEST(Mesh, RecalculateBoundsIsTheLibraryMinimumAndMaximumFold) {
    // A NaN loses to a number in fmin and fmax. In the fourth case x takes the values NaN, 3 and
    // -1 and so gives the range -1 to 3, even though the fold starts from the NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<Vec3>> cases = {
        {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {0, 0, 0}},
        {{-0.0f, 0, -0.0f}, {0, -0.0f, 0}},
        {{1, -2, 3}, {-4, 5, -6}, {0.5f, 0.25f, -0.125f}},
        {{nan, 1, 2}, {3, nan, 4}, {-1, -1, nan}},
        {{2, 2, 2}, {nan, nan, nan}},
        {{1e30f, -1e30f, 0}, {-1e-30f, 1e-30f, -0.0f}},
    };
    // Compares the raw bits, since == holds 0 and -0 equal and would let a wrong sign pass. It
    // also never finds a NaN equal to itself, while equal bits do match.
    const auto bits = [](Vec3 v) {
        return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                                          std::bit_cast<std::uint32_t>(v.z)};
    };
    // Called through pointers: the compiler takes fmin for symmetric and may swap a
    // direct call's operands, which decides the sign of a tie of zeros.
    float (*volatile lower)(float, float) = static_cast<float (*)(float, float)>(std::fmin);
    float (*volatile higher)(float, float) = static_cast<float (*)(float, float)>(std::fmax);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // Both ends start from the first vertex, not from infinities. The loop then folds that
        // vertex in once more, which changes nothing.
        Vec3 lo = cases[c][0], hi = cases[c][0];
        for (Vec3 v : cases[c]) {
            lo = {lower(lo.x, v.x), lower(lo.y, v.y), lower(lo.z, v.z)};
            hi = {higher(hi.x, v.x), higher(hi.y, v.y), higher(hi.z, v.z)};
        }
        // Bounds store a centre and extents, so the expected corners go through SetMinMax before
        // the two are compared in that form.
        Bounds expected;
        expected.SetMinMax(lo, hi);
        Mesh m("Points");
        ASSERT_TRUE(m.SetVertices(cases[c]));
        m.RecalculateBounds();
        EXPECT_EQ(bits(m.bounds().center), bits(expected.center)) << "case " << c;
        EXPECT_EQ(bits(m.bounds().extents), bits(expected.extents)) << "case " << c;
    }
}

TEST(Mesh, InconsistentStreamsAreRejectedAndLeaveTheMeshAlone) {
    auto m = Quad();
    // The calls run in order while the array is filled, all on the same mesh, before any result is
    // checked. The quad has 4 vertices, so index 9 is out of range; it has one sub-mesh, so number
    // 4 does not exist; and a single vertex would leave indices up to 3 pointing at nothing.
    struct Case { const char* what; bool ok; } cases[] = {
        {"normals of wrong length", m->SetNormals({{0, 0, 1}})},
        {"colours of wrong length", m->SetColors({Color::red, Color::red})},
        {"uv channel 3", m->SetUVs(3, {})},
        {"index out of range", m->SetTriangles({0, 1, 9})},
        {"list not in threes", m->SetTriangles({0, 1})},
        {"sub-mesh out of range", m->SetTriangles({0, 1, 2}, 4)},
        {"fewer vertices than indexed", m->SetVertices({{0, 0, 0}})},
    };
    for (auto c : cases) EXPECT_FALSE(c.ok) << c.what;
    EXPECT_EQ(m->vertexCount(), 4);
    EXPECT_EQ(m->GetTriangles(0).size(), 6u);
    // Reading a sub-mesh that does not exist gives an empty list, where writing to one is refused.
    EXPECT_TRUE(m->GetTriangles(7).empty());
}

// A mesh rewritten from the caller's arrays every frame: the copies pass the same
// checks as the setters and land in the room the mesh already has.
TEST(Mesh, AssignedStreamsAreCheckedAndReuseTheMeshsStorage) {
    auto m = Quad();
    // Serves twice: as a normal stream too short for 4 vertices, and as a vertex stream too short
    // for the indices already set.
    const std::vector<Vec3> one{{0, 0, 1}};
    const std::vector<Color> two{Color::red, Color::red};
    const std::vector<std::uint32_t> outside{0, 1, 9}, pair{0, 1}, tri{0, 1, 2};
    struct Case { const char* what; bool ok; } rejected[] = {
        {"normals of wrong length", m->AssignNormals(one)},
        {"colours of wrong length", m->AssignColors(two)},
        {"uv channel 3", m->AssignUVs(3, {})},
        {"index out of range", m->AssignTriangles(outside)},
        {"list not in threes", m->AssignTriangles(pair)},
        {"sub-mesh out of range", m->AssignTriangles(tri, 4)},
        {"fewer vertices than indexed", m->AssignVertices(one)},
    };
    for (auto c : rejected) EXPECT_FALSE(c.ok) << c.what;
    EXPECT_EQ(m->vertexCount(), 4);
    EXPECT_EQ(m->GetTriangles(0).size(), 6u);

    // Two quads side by side that share the edge between vertices 2 and 3. The first quad uses
    // only vertices 0 to 3 and the first six indices, so the front part of each array is a valid
    // mesh by itself.
    const std::vector<Vec3> ring{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    const std::vector<std::uint32_t> quads{0, 1, 2, 0, 2, 3, 3, 2, 5, 3, 5, 4};
    const std::vector<Vec2> uv(6, Vec2{0.5f, 0.25f});
    const std::vector<Color> tint(6, Color::red);
    Mesh mesh("Strip");
    ASSERT_TRUE(mesh.AssignVertices(ring));
    ASSERT_TRUE(mesh.AssignTriangles(quads));
    ASSERT_TRUE(mesh.AssignUVs(0, uv));
    ASSERT_TRUE(mesh.AssignColors(tint));
    // The addresses are noted while the mesh is at its largest. The smaller frame fits in that
    // room, so finding the same addresses later shows that neither Clear nor the assignments
    // allocated new storage.
    const Vec3* vertexRoom = mesh.vertices().data();
    const std::uint32_t* indexRoom = mesh.GetTriangles(0).data();
    const std::uint64_t before = mesh.version();
    // A frame with fewer quads: the first one only.
    mesh.Clear();
    // The vertices go in first again, as Clear has removed them and the indices are checked
    // against their count. Colours are left out on purpose: the old six must not survive beside
    // four vertices.
    ASSERT_TRUE(mesh.AssignVertices(std::span(ring).first(4)));
    ASSERT_TRUE(mesh.AssignTriangles(std::span(quads).first(6)));
    ASSERT_TRUE(mesh.AssignUVs(0, std::span(uv).first(4)));
    EXPECT_EQ(mesh.vertices(), std::vector<Vec3>(ring.begin(), ring.begin() + 4));
    EXPECT_EQ(mesh.GetTriangles(0), std::vector<std::uint32_t>(quads.begin(), quads.begin() + 6));
    EXPECT_EQ(mesh.uv().size(), 4u);
    EXPECT_TRUE(mesh.colors().empty());
    EXPECT_EQ(mesh.vertices().data(), vertexRoom);
    EXPECT_EQ(mesh.GetTriangles(0).data(), indexRoom);
    // The version has to rise even though the storage stays put, because an unchanged address says
    // nothing about changed contents.
    EXPECT_GT(mesh.version(), before);
}

TEST(Mesh, SubMeshesKeepTheirOwnTriangles) {
    auto m = Quad();
    m->SetSubMeshCount(2);
    // Sub-mesh 1 is filled before sub-mesh 0, yet triangles() lists them by sub-mesh number and
    // not by the order of the calls. Setting sub-mesh 0 replaces the quad's two triangles with
    // one, which gives two in total.
    EXPECT_TRUE(m->SetTriangles({0, 2, 3}, 1));
    EXPECT_TRUE(m->SetTriangles({0, 1, 2}, 0));
    EXPECT_EQ(m->triangleCount(), 2u);
    EXPECT_EQ(m->triangles(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    m->Clear();
    EXPECT_EQ(m->vertexCount(), 0);
    // A cleared mesh still has one empty sub-mesh, so triangles can be set again without first
    // setting a count.
    EXPECT_EQ(m->subMeshCount(), 1);
}

TEST(Mesh, CombineWithMatricesMovesVerticesAndOffsetsIndices) {
    auto a = Quad("A");
    auto b = Quad("B");
    b->SetColors({Color::red, Color::red, Color::red, Color::red});
    // A's vertices become 0 to 3 and B's 4 to 7. A's corner (1, 1, 0) moves to (11, 1, 0); B's
    // turns to (-1, 1, 0) and then rises to (-1, 6, 0). B's first index, 0, becomes 4.
    CombineInstance parts[] = {
        {a, 0, Mat4::Translate({10, 0, 0})},
        {b, 0, Mat4::TRS({0, 5, 0}, Quat::Euler(0, 180, 0), Vec3::one)},
    };
    Mesh merged("Merged");
    merged.CombineMeshes(parts, /*mergeSubMeshes=*/true, /*useMatrices=*/true);
    ASSERT_EQ(merged.vertexCount(), 8);
    EXPECT_EQ(merged.subMeshCount(), 1);
    EXPECT_TRUE(merged.vertices()[2] == Vec3(11, 1, 0));
    EXPECT_TRUE(merged.vertices()[6] == Vec3(-1, 6, 0));   // turned half round about y
    EXPECT_EQ(merged.GetTriangles(0)[6], 4u);
    // A has no colours: it gets white so the streams stay one entry per vertex.
    ASSERT_EQ(merged.colors().size(), 8u);
    EXPECT_TRUE(merged.colors()[0] == Color::white);
    EXPECT_TRUE(merged.colors()[4] == Color::red);
    // Nobody asked for the bounds, so combining computes them itself. The lowest x, -1, comes from
    // the turned B and the lowest y, 0, from A.
    EXPECT_TRUE(merged.bounds().min() == Vec3(-1, 0, 0));
}

TEST(Mesh, CombineWithoutMergingGivesOneSubMeshPerPieceAndSkipsBadPieces) {
    auto a = Quad("A");
    auto b = Quad("B");
    CombineInstance parts[] = {
        {a, 0, Mat4::Translate({10, 0, 0})},
        {nullptr, 0, Mat4::identity},
        {b, 3, Mat4::identity},                            // no such sub-mesh
        {b, 0, Mat4::identity},
    };
    Mesh merged;
    merged.CombineMeshes(parts, /*mergeSubMeshes=*/false, /*useMatrices=*/false);
    // A skipped piece leaves no trace: it adds neither an empty sub-mesh nor vertices, so the last
    // piece is sub-mesh 1 and its indices start at 4.
    EXPECT_EQ(merged.subMeshCount(), 2);
    EXPECT_TRUE(merged.vertices()[2] == Vec3(1, 1, 0));    // matrices ignored
    EXPECT_EQ(merged.GetTriangles(1), (std::vector<std::uint32_t>{4, 5, 6, 4, 6, 7}));
}

TEST(Mesh, CombineTurnsNormalsWithNonUniformScale) {
    auto a = Quad();
    a->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    // A scale of 2 along z would stretch this normal to length 2, and the inverse scale would
    // shrink it to a half, so it has to be brought back to unit length.
    CombineInstance parts[] = {{a, 0, Mat4::Scale({3, 1, 2})}};
    Mesh merged;
    merged.CombineMeshes(parts);
    for (Vec3 n : merged.normals()) EXPECT_TRUE(n == Vec3(0, 0, -1));
}

TEST(Bounds, TransformedAndIntersects) {
    // The second value is half the size, so this box runs from -1 to 1 on each axis. Moved by 5 it
    // covers x = 4 to 6 and misses; the box centred at 1.5 covers 0.5 to 2.5 and overlaps. A point
    // on the corner counts as inside.
    Bounds b{{0, 0, 0}, {1, 1, 1}};
    Bounds moved = b.Transformed(Mat4::Translate({5, 0, 0}));
    EXPECT_TRUE(moved.center == Vec3(5, 0, 0));
    EXPECT_FALSE(b.Intersects(moved));
    EXPECT_TRUE(b.Intersects(Bounds{{1.5f, 0, 0}, {1, 1, 1}}));
    EXPECT_TRUE(b.Contains({1, 1, 1}));
}

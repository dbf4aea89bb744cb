#include "engine/core/zeroed_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace {

// Every element reads as T{}: the types kept in zeroed arrays must have an
// all-zero value-initialised state, or their buffers would start wrong.
template <class T>
void ExpectValueInitialised(const char* name) {
    const engine::ZeroedArray<T> a(20000);  // large enough to be mapped from the system
    ASSERT_EQ(a.size(), 20000u) << name;
    const T zero{};
    for (std::size_t i = 0; i < a.size(); i += 997) EXPECT_EQ(std::memcmp(&a[i], &zero, sizeof(T)), 0) << name << " " << i;
    const engine::ZeroedArray<T> small(3);
    for (const T& v : small) EXPECT_EQ(std::memcmp(&v, &zero, sizeof(T)), 0) << name;
}

TEST(ZeroedArray, ElementsOfTheTypesInUseStartValueInitialised) {
    ExpectValueInitialised<engine::Vec2>("Vec2");
    ExpectValueInitialised<engine::Vec3>("Vec3");
    ExpectValueInitialised<engine::Vec4>("Vec4");
    ExpectValueInitialised<engine::Color>("Color");
    ExpectValueInitialised<std::uint32_t>("uint32_t");
}

TEST(ZeroedArray, CopiesAreDeepAndMovesEmptyTheSource) {
    engine::ZeroedArray<engine::Vec3> a(4);
    a[2] = {1, 2, 3};
    engine::ZeroedArray<engine::Vec3> copy = a;
    a[2] = {7, 7, 7};
    EXPECT_EQ(copy[2], (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(copy.size(), 4u);

    engine::ZeroedArray<engine::Vec3> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved[2], (engine::Vec3{1, 2, 3}));

    moved = engine::ZeroedArray<engine::Vec3>(2);
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1], engine::Vec3{});
    EXPECT_EQ(engine::ZeroedArray<int>().begin(), engine::ZeroedArray<int>().end());
}

}  // namespace

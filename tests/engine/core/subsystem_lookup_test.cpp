/*
 * Adds subsystems to an engine with an order number and checks that lookup by type returns the
 * right instance. The lowest number runs first and is destroyed last. A remembered lookup must
 * therefore survive inserts ahead of it, a second instance of its type, a nested engine and
 * teardown. The types are nearly empty, since only their identity matters here.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/subsystem.h"

namespace engine::test {
namespace {

struct First : Subsystem {
    // Tells two instances of the type apart.
    int tag = 0;
    explicit First(int t = 0) : tag(t) {}
};
struct Second : Subsystem {};
struct Third : Subsystem {};

// Looks up `Third` as it goes, the way a subsystem's teardown may ask for another.
struct AsksOnTeardown : Subsystem {
    Third** seen;
    explicit AsksOnTeardown(Third** out) : seen(out) {}
    // Runs while the engine is being torn down, so Current must still answer then.
    ~AsksOnTeardown() override { *seen = Engine::Current().FindSubsystem<Third>(); }
};

TEST(SubsystemLookup, FindsEachTypeThroughInsertsThatMoveTheOthers) {
    Engine engine;
    Second& second = engine.AddSubsystem<Second>(20);
    EXPECT_EQ(engine.FindSubsystem<Second>(), &second);
    EXPECT_EQ(engine.FindSubsystem<First>(), nullptr) << "not added yet";
    // Each of these sorts before the ones already there.
    First& first = engine.AddSubsystem<First>(10);
    Third& third = engine.AddSubsystem<Third>(0);
    // The orders came in as 20, 10, 0, so each insert went to the front and shifted the rest. A
    // stored position would now be wrong, while the references stay valid.
    EXPECT_EQ(engine.FindSubsystem<First>(), &first);
    EXPECT_EQ(engine.FindSubsystem<Second>(), &second);
    EXPECT_EQ(engine.FindSubsystem<Third>(), &third);
    EXPECT_EQ(&engine.GetOrAddSubsystem<Third>(50), &third) << "found, not added again";
}

TEST(SubsystemLookup, ASecondOfATypeIsFoundOnlyWhenItRunsFirst) {
    Engine engine;
    First& early = engine.AddSubsystem<First>(5, 1);
    engine.AddSubsystem<First>(9, 2);
    EXPECT_EQ(engine.FindSubsystem<First>(), &early) << "the one that runs first answers";
    // Order 1 goes ahead of 5, so the answer must change although the type was already looked up.
    First& earlier = engine.AddSubsystem<First>(1, 3);
    EXPECT_EQ(engine.FindSubsystem<First>(), &earlier);
    EXPECT_EQ(engine.FindSubsystem<First>()->tag, 3);
}

TEST(SubsystemLookup, EachEngineAnswersWithItsOwn) {
    Engine outer;
    First& outerFirst = outer.AddSubsystem<First>(0);
    {
        Engine inner;
        EXPECT_EQ(inner.FindSubsystem<First>(), nullptr);
        First& innerFirst = inner.AddSubsystem<First>(0);
        EXPECT_EQ(inner.FindSubsystem<First>(), &innerFirst);
        EXPECT_EQ(outer.FindSubsystem<First>(), &outerFirst);
    }
    // Once the inner engine is gone, the outer one is current again.
    EXPECT_EQ(Engine::Current().FindSubsystem<First>(), &outerFirst);
}

TEST(SubsystemLookup, ATeardownSeesSubsystemsAlreadyDestroyedAsGone) {
    // A non-null marker that is never dereferenced: if the destructor did not write, it would
    // remain and fail the last check. It is declared outside the block because the engine's
    // teardown writes to it.
    Third* seen = reinterpret_cast<Third*>(1);
    {
        Engine engine;
        engine.AddSubsystem<AsksOnTeardown>(0, &seen);
        engine.AddSubsystem<Third>(10);  // destroyed first: teardown runs in reverse order
        ASSERT_NE(engine.FindSubsystem<Third>(), nullptr);
    }
    EXPECT_EQ(seen, nullptr);
}

}  // namespace
}  // namespace engine::test

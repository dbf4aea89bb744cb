// A registered type describes its fields, methods and base when first asked:
// every way of asking must see the whole description, once, from any thread.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflection.h"

namespace engine::test {
namespace {

// Gives the described types an inherited field, so that a description can be checked for both its
// own part and its base part.
class DescribedBase : public Behaviour {
public:
    int baseCount = 0;
};

// One type per first question, so each question is asked of a type not yet described.
template <int N>
class Described final : public DescribedBase {
public:
    float speed = 0;
    void Reset() { speed = 0; }
};

// Registers the type under a name made from N and returns what the registry holds for it. The
// callback passed in supplies the base, one field and one method.
template <int N>
const TypeInfo& RegisterDescribed() {
    const std::string name = "DescribedForTest" + std::to_string(N);
    RegisterComponentType<Described<N>>(name.c_str(), [](TypeRegistrar<Described<N>>& type) {
        type.template Base<DescribedBase>()
            .template Field<&Described<N>::speed>("speed")
            .template Method<&Described<N>::Reset>("Reset");
    });
    const TypeInfo* info = TypeInfo::Find(name);
    EXPECT_NE(info, nullptr);
    return *info;
}

void RegisterDescribedBase() {
    // Both tests need the base and may run in one process, so the second call finds it and does
    // nothing.
    if (TypeInfo::Find("DescribedBaseForTest")) return;
    RegisterComponentType<DescribedBase>("DescribedBaseForTest", [](TypeRegistrar<DescribedBase>& type) {
        type.Field<&DescribedBase::baseCount>("baseCount");
    });
}

TEST(TypeDescription, EveryFirstQuestionSeesTheWholeDescription) {
    RegisterDescribedBase();
    {
        const TypeInfo& t = RegisterDescribed<1>();
        ASSERT_EQ(t.ownFields().size(), 1u);
        EXPECT_EQ(t.ownFields()[0].name, "speed");
    }
    {
        const TypeInfo& t = RegisterDescribed<2>();
        const std::vector<const FieldInfo*> all = t.AllFields();
        ASSERT_EQ(all.size(), 2u);
        // Inherited fields come before the type's own.
        EXPECT_EQ(all[0]->name, "baseCount");
        EXPECT_EQ(all[1]->name, "speed");
    }
    {
        const TypeInfo& t = RegisterDescribed<3>();
        ASSERT_NE(t.base(), nullptr);
        EXPECT_EQ(t.base()->name(), "DescribedBaseForTest");
    }
    {
        const TypeInfo& t = RegisterDescribed<4>();
        // The name belongs to the base, so the answer needs the description of this type, which
        // names its base, and that of the base too.
        EXPECT_NE(t.FindField("baseCount"), nullptr) << "a base field, asked first";
        EXPECT_NE(t.FindField("speed"), nullptr);
    }
    {
        const TypeInfo& t = RegisterDescribed<5>();
        ASSERT_NE(t.FindMethod("Reset"), nullptr);
        EXPECT_EQ(t.FindMethod("Reset")->argument, ArgKind::None);
    }
    {
        // Knowing what the type is needs no description.
        const TypeInfo& t = RegisterDescribed<6>();
        // These three come before ownFields(), the first question here that needs the description.
        EXPECT_TRUE(t.isBehaviour());
        EXPECT_FALSE(t.isTransform());
        EXPECT_TRUE(t.canCreate());
        EXPECT_EQ(t.ownFields().size(), 1u);
    }
}

TEST(TypeDescription, ThreadsAskingAtOnceGetOneDescription) {
    RegisterDescribedBase();
    // Number 7 is used nowhere else, so the type is still undescribed when the threads start.
    const TypeInfo& t = RegisterDescribed<7>();
    std::vector<std::thread> threads;
    // Each thread writes its own int. A std::vector<bool> would not do, since neighbouring
    // elements can share a byte and the writes would race.
    std::vector<int> found(8, 0);
    for (std::size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&t, &found, i] { found[i] = t.FindField("speed") != nullptr; });
    // All threads must finish before the results are read.
    for (std::thread& th : threads) th.join();
    for (int f : found) EXPECT_EQ(f, 1);
    // A second run of the callback would show as a second "speed" field.
    EXPECT_EQ(t.ownFields().size(), 1u) << "described twice";
    EXPECT_EQ(t.AllFields().size(), 2u);
}

}  // namespace
}  // namespace engine::test

#include <gtest/gtest.h>

#include "engine/serial/serializer.h"
#include "tests/engine/serial/sample_records.h"

namespace engine::serial {
namespace {

TEST(SerializeRead, Placeholder) {
    auto records = sample::ProfileRecords();
    auto bytes = Serialize(records, sample::Profile(2, 3));
    auto back = Deserialize(records, bytes, "PlayerProgress");
    EXPECT_EQ(back->GetInt32("cash"), 125000);
}

}  // namespace
}  // namespace engine::serial

/*
 * Checks that a device id is made once per data folder, stored there and read back unchanged. A
 * stored id that fails validation is moved aside and replaced, with the damage reported beside the
 * usable new id.
 */
#include "engine/platform/device_id.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/atomic_file.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using testing_support::TempFolder;

TEST(DeviceId, MadeOnceThenStable) {
    TempFolder dir;
    DeviceIdResult first = LoadOrCreateDeviceId(dir.path());
    EXPECT_TRUE(first.error.empty()) << first.error;
    EXPECT_TRUE(IsValidDeviceId(first.id)) << first.id;
    EXPECT_EQ(LoadOrCreateDeviceId(dir.path()).id, first.id);
}

TEST(DeviceId, DiffersBetweenDataFolders) {
    TempFolder a, b;
    EXPECT_NE(LoadOrCreateDeviceId(a.path()).id, LoadOrCreateDeviceId(b.path()).id);
}

TEST(DeviceId, DamagedFileIsKeptAsideAndReplaced) {
    // Each breaks one rule: no text, too few characters, upper case letters in an id of the right
    // length, and a last character "g" that is not a hex digit.
    const char* damaged[] = {"", "short", "0123456789abcdef0123456789ABCDEF", "0123456789abcdef0123456789abcdeg"};
    for (const char* text : damaged) {
        TempFolder dir;
        std::ofstream(dir / "device_id") << text;
        DeviceIdResult r = LoadOrCreateDeviceId(dir.path());
        EXPECT_TRUE(IsValidDeviceId(r.id)) << '"' << text << '"';
        // The result carries both a valid id and an error, so a filled error does not mean that
        // the id is unusable.
        EXPECT_NE(r.error.find("damaged"), std::string::npos) << '"' << text << '"';
        EXPECT_EQ(ReadWholeFile(dir / "device_id.damaged").bytes, text);
        // A second load must find the replacement; otherwise the id would change on each start.
        EXPECT_EQ(LoadOrCreateDeviceId(dir.path()).id, r.id) << "the new one is stored";
    }
}

TEST(DeviceId, AcceptsATrailingNewline) {
    TempFolder dir;
    // 32 characters and a newline, as a text editor might save it; the newline is dropped from the
    // id and is not damage.
    std::ofstream(dir / "device_id") << "0123456789abcdef0123456789abcdef\n";
    DeviceIdResult r = LoadOrCreateDeviceId(dir.path());
    EXPECT_EQ(r.id, "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(r.error.empty());
}

}  // namespace
}  // namespace engine

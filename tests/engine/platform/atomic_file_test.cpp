#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using testing_support::TempFolder;

std::string Read(const std::filesystem::path& p) { return ReadWholeFile(p).bytes; }

TEST(AtomicFile, WritesAndReplaces) {
    TempFolder dir;
    auto file = dir / "data";
    ASSERT_TRUE(WriteFileAtomically(file, "first"));
    EXPECT_EQ(Read(file), "first");
    ASSERT_TRUE(WriteFileAtomically(file, "second, longer"));
    EXPECT_EQ(Read(file), "second, longer");
    EXPECT_FALSE(std::filesystem::exists(dir / "data.tmp"));
}

TEST(AtomicFile, MissingFileIsNotAnError) {
    TempFolder dir;
    FileRead r = ReadWholeFile(dir / "absent");
    EXPECT_FALSE(r.exists);
    EXPECT_TRUE(r.error.empty());
}

TEST(AtomicFile, AFolderInPlaceOfTheFileIsAReadError) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "prefs.json");
    FileRead r;
    ASSERT_NO_THROW(r = ReadWholeFile(dir / "prefs.json"));
    EXPECT_TRUE(r.exists);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_NE(r.error.find("prefs.json"), std::string::npos) << r.error;
}

TEST(AtomicFile, FailsClearlyInAMissingFolder) {
    TempFolder dir;
    FileResult r = WriteFileAtomically(dir / "no" / "such" / "file", "x");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("no/such/file"), std::string::npos) << r.error;
}

// A child process starts replacing the file and is killed at a fault point;
// the parent then finds the old content, whole.
TEST(AtomicFile, ProcessKilledMidWriteLeavesTheOldFile) {
    const std::string oldBytes = "old content";
    const std::string newBytes(64 * 1024, 'n');
    struct Case {
        const char* label;
        bool killAfterFirstChunk;  // else kill just before the rename
    } cases[] = {{"killed after the first chunk", true}, {"killed before the rename", false}};
    for (const Case& c : cases) {
        TempFolder dir;
        auto file = dir / "prefs";
        ASSERT_TRUE(WriteFileAtomically(file, oldBytes)) << c.label;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicWriteHooks hooks;
            if (c.killAfterFirstChunk)
                hooks.afterChunk = [](std::size_t) { ::raise(SIGKILL); };
            else
                hooks.beforeRename = [] { ::raise(SIGKILL); };
            WriteFileAtomically(file, newBytes, &hooks);
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.label;
        EXPECT_EQ(Read(file), oldBytes) << c.label;
        // The next write succeeds over the leftover temp file.
        ASSERT_TRUE(WriteFileAtomically(file, newBytes)) << c.label;
        EXPECT_EQ(Read(file), newBytes) << c.label;
    }
}

TEST(AtomicFile, KeepAsideNumbersItsCopies) {
    TempFolder dir;
    auto file = dir / "prefs.json";
    std::string error;
    for (const char* expected : {"prefs.json.damaged", "prefs.json.damaged-2", "prefs.json.damaged-3"}) {
        ASSERT_TRUE(WriteFileAtomically(file, expected));
        auto aside = KeepAside(file, &error);
        EXPECT_EQ(aside.filename(), expected) << error;
        EXPECT_EQ(Read(aside), expected);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_TRUE(KeepAside(dir / "absent", &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine

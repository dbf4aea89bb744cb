/*
 * Exercises whole-file reads and atomic replacement against a real temporary folder. Writes go
 * through a temporary file beside the target and a rename, so the tests look at the target's
 * bytes, the names left in the folder and the error text. Cases that need an unprivileged user or
 * a killed writer run in a forked child, which reports through its exit status or the signal that
 * ended it. The parent reaps the child before it judges the result.
 */
#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using testing_support::TempFolder;

// Drops the error and the exists flag, so a failed read looks like an empty file; tests that care
// about the difference call ReadWholeFile themselves.
std::string Read(const std::filesystem::path& p) { return ReadWholeFile(p).bytes; }

TEST(AtomicFile, WritesAndReplaces) {
    TempFolder dir;
    auto file = dir / "data";
    ASSERT_TRUE(WriteFileAtomically(file, "first"));
    EXPECT_EQ(Read(file), "first");
    ASSERT_TRUE(WriteFileAtomically(file, "second, longer"));
    EXPECT_EQ(Read(file), "second, longer");
    // The temporary file must have been renamed or removed, not left beside the target.
    EXPECT_FALSE(std::filesystem::exists(dir / "data.tmp"));
}

TEST(AtomicFile, MissingFileIsNotAnError) {
    TempFolder dir;
    FileRead r = ReadWholeFile(dir / "absent");
    // Absence is told by exists alone; error stays empty so that a caller can treat a first run as
    // normal.
    EXPECT_FALSE(r.exists);
    EXPECT_TRUE(r.error.empty());
}

TEST(AtomicFile, AFolderInPlaceOfTheFileIsAReadError) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "prefs.json");
    // Declared outside the macro because the checks below still need the result.
    FileRead r;
    ASSERT_NO_THROW(r = ReadWholeFile(dir / "prefs.json"));
    // Something is there, so exists is true and the failure shows in error; a caller must not take
    // this for a missing file.
    EXPECT_TRUE(r.exists);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_NE(r.error.find("prefs.json"), std::string::npos) << r.error;
}

TEST(AtomicFile, SpecialAndOversizedFilesAreRefusedWithoutBlocking) {
    TempFolder dir;
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // This device yields zeros without end, so reading until the end of the file would not finish.
    std::filesystem::create_symlink("/dev/zero", dir / "zeros");
    std::ofstream(dir / "big") << std::string(5000, 'x');
    std::ofstream(dir / "plain") << "abc";
    std::filesystem::create_symlink(dir / "plain", dir / "link");
    // An empty error means the read must succeed. The limit is inclusive: "plain" holds 3 bytes
    // and passes with a limit of 3, while "big" holds 5000 against 4096 and is refused with no
    // bytes returned. Links are followed, so "link" gives the bytes of "plain" and "zeros" is
    // judged by the device behind it.
    struct Case { const char* name; std::size_t limit; const char* error; const char* bytes; } cases[] = {
        {"pipe", kDefaultReadLimit, "not a regular file", ""},
        {"zeros", kDefaultReadLimit, "not a regular file", ""},
        {"big", 4096, "more than the 4096", ""},
        {"plain", 3, "", "abc"},
        {"link", kDefaultReadLimit, "", "abc"},
    };
    for (const Case& c : cases) {
        FileRead r = ReadWholeFile(dir / c.name, c.limit);
        EXPECT_TRUE(r.exists) << c.name;
        EXPECT_FALSE(r.permissionDenied) << c.name;
        if (*c.error) EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
        else EXPECT_EQ(r.error, "") << c.name;
        EXPECT_EQ(r.bytes, c.bytes) << c.name;
    }
}

TEST(AtomicFile, LeftoverTemporariesNeverBlockAWrite) {
    TempFolder dir;
    auto file = dir / "_icon.ico";
    // A folder under the old fixed temporary name, and files a crashed write left.
    std::filesystem::create_directory(dir / "_icon.ico.tmp");
    // These two match the target's name followed by ".tmp-" and two numbers, so the next write of
    // the target clears them. The file below has the same ending but another target's name and
    // must survive.
    std::ofstream(dir / "_icon.ico.tmp-1-0") << "half";
    std::ofstream(dir / "_icon.ico.tmp-99999-7") << "half";
    std::ofstream(dir / "other.tmp-1-0") << "not ours";
    ASSERT_TRUE(WriteFileAtomically(file, "saved")) << "blocked by a leftover";
    EXPECT_EQ(Read(file), "saved");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    // Directory iteration has no set order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"_icon.ico", "_icon.ico.tmp", "other.tmp-1-0"}))
        << "stale temporaries of this file are gone, the folder and other files stay";
}

// Root reads everything; the refusal is checked from a child that gave root up.
TEST(AtomicFile, AFileThisUserMayNotReadSaysSo) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. Exit
        // code 10 stands apart from the failure count, which reaches 2 at most. A run that is not
        // root skips the change.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        int failures = 0;
        {
            // Made after root is given up, so the folder belongs to the user who writes in it. The
            // inner scope ends it before _exit, which runs no destructors.
            TempFolder dir;
            std::ofstream(dir / "secret") << "x";
            ::chmod((dir / "secret").c_str(), 0);
            FileRead r = ReadWholeFile(dir / "secret");
            // A refused file still exists; reporting it as absent could lead a caller to write a
            // new one over it.
            failures += !r.exists || !r.permissionDenied;
            failures += r.error.find("cannot read") == std::string::npos || r.error.find("permission denied") == std::string::npos;
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 10) << "could not give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child";
}

// A rename is durable only once its folder is synced; a folder that cannot be
// opened to sync it (here: one its owner may not list) must fail the write
// rather than report it safe. Root opens any folder, hence the child.
TEST(AtomicFile, AFolderThatCannotBeSyncedFailsTheWrite) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Same order and exit code as in the unreadable file test: group before user, and 10 for a
        // child that stayed root.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        int failures = 0;
        {
            TempFolder dir;
            auto folder = dir / "unlisted";
            std::filesystem::create_directory(folder);
            ::chmod(folder.c_str(), 0300);  // enter and write, not list
            FileResult r = WriteFileAtomically(folder / "data", "x");
            // The sense is inverted: a result that converts to true means the write claimed
            // success, which counts as a failure here.
            failures += static_cast<bool>(r);
            failures += r.error.find("cannot sync the folder") == std::string::npos;
            ::chmod(folder.c_str(), 0700);
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 10) << "could not give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child";
}

TEST(AtomicFile, FailsClearlyInAMissingFolder) {
    TempFolder dir;
    FileResult r = WriteFileAtomically(dir / "no" / "such" / "file", "x");
    EXPECT_FALSE(r);
    // The message must carry the path, so that a log line alone tells which file failed.
    EXPECT_NE(r.error.find("no/such/file"), std::string::npos) << r.error;
}

// A child process starts replacing the file and is killed at a fault point;
// the parent then finds the old content, whole.
TEST(AtomicFile, ProcessKilledMidWriteLeavesTheOldFile) {
    const std::string oldBytes = "old content";
    // Far longer than the old 11 bytes and made of one letter, so a partial or mixed file cannot
    // pass for the old content.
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
            // The hooks run inside the child's own write. SIGKILL cannot be caught, so no cleanup
            // code runs and the temporary file stays as a crash would leave it.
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
        // Proves that the hook fired: a child that finished its write would have exited with 0
        // instead of dying by a signal.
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
    // The file's content is the name expected for its copy, so a copy holding another round's
    // bytes would show. The first name is taken in round two, which gives "-2", and then "-3".
    for (const char* expected : {"prefs.json.damaged", "prefs.json.damaged-2", "prefs.json.damaged-3"}) {
        ASSERT_TRUE(WriteFileAtomically(file, expected));
        auto aside = KeepAside(file, &error);
        EXPECT_EQ(aside.filename(), expected) << error;
        EXPECT_EQ(Read(aside), expected);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // With nothing to move, the returned path is empty and the reason is in error.
    EXPECT_TRUE(KeepAside(dir / "absent", &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine

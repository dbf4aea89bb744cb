#include "engine/platform/background_writes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using testing_support::TempFolder;

// The file as the disk holds it, without waiting for queued writes.
std::string OnDisk(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BackgroundWrites, AReadOfAPathSeesTheLastWriteQueuedForIt) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    // Another spelling of the same file must wait for its writes too.
    const auto spelled = dir.path() / "." / "sub" / ".." / "prefs.json";
    std::filesystem::create_directory(dir / "sub");
    for (int i = 0; i < 50; ++i) {
        const std::string bytes(std::size_t(100 + i * 97), char('a' + i % 26));
        WriteFileInBackground(file, bytes);
        ASSERT_EQ(ReadWholeFile(i % 2 ? spelled : file).bytes, bytes) << "write " << i;
    }
}

TEST(BackgroundWrites, EveryOutcomeIsGivenAndTheNewestBytesLast) {
    TempFolder dir;
    const auto file = dir / "keys";
    std::vector<std::shared_ptr<const BackgroundWrite>> outcomes;
    // Queued faster than they land: waiting ones are replaced by the newer bytes.
    for (int i = 0; i < 200; ++i) outcomes.push_back(WriteFileInBackground(file, "write " + std::to_string(i)));
    WaitForBackgroundWrites(file);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        ASSERT_TRUE(outcomes[i]->done()) << i;
        EXPECT_TRUE(outcomes[i]->result()) << i << ": " << outcomes[i]->result().error;
    }
    EXPECT_EQ(OnDisk(file), "write 199");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "keys") << "no temporary file is left behind";
}

TEST(BackgroundWrites, AFailedWriteSaysWhyAndALaterOneLands) {
    TempFolder dir;
    const auto file = dir / "gone" / "device_id";
    auto failed = WriteFileInBackground(file, "first");
    WaitForAllBackgroundWrites();
    ASSERT_TRUE(failed->done());
    EXPECT_FALSE(failed->result());
    EXPECT_NE(failed->result().error.find("device_id"), std::string::npos) << failed->result().error;
    std::filesystem::create_directory(dir / "gone");
    auto landed = WriteFileInBackground(file, "second");
    WaitForAllBackgroundWrites();
    EXPECT_TRUE(landed->done() && landed->result()) << landed->result().error;
    EXPECT_EQ(OnDisk(file), "second");
}

TEST(BackgroundWrites, AForkedChildReadsAndWritesWithAWriterOfItsOwn) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    for (int round = 0; round < 20; ++round) {
        WriteFileInBackground(file, std::string(4096, 'p'));  // often still queued at the fork
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A child stuck on its parent's queue, or on a lock the parent's
            // writing thread held at the fork, dies, and the test fails.
            ::alarm(60);
            (void)ReadWholeFile(file);
            auto own = WriteFileInBackground(dir / "child", "child");
            WaitForAllBackgroundWrites();
            ::_exit(own->done() && own->result() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "round " << round << ": the child hung";
        ASSERT_TRUE(WIFEXITED(status)) << "round " << round << ": the child died of signal " << WTERMSIG(status);
        ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round;
        EXPECT_EQ(ReadWholeFile(dir / "child").bytes, "child");
    }
    EXPECT_EQ(ReadWholeFile(file).bytes, std::string(4096, 'p'));
}

}  // namespace
}  // namespace engine

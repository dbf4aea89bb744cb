/*
 * Runs the save file's reading, atomic writing, setting aside and creation time on real files.
 * Each test works in a folder named after the process and the test, cleared before it starts and
 * removed when it ends. A failure in mid-write is simulated by a hook that the write calls as it
 * reaches its stages.
 */
#include "game/profile/save_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("save_file_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The hook outlives the test object, so one left in place would make writes in later tests
        // throw. Google Test calls TearDown even after a failed assertion.
        save_file::SetWriteFaultHook({});
        fs::remove_all(folder);
    }
    fs::path folder;
};

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST_F(SaveFileTest, ReadOfAMissingFileIsEmpty) { EXPECT_FALSE(save_file::Read(folder / "none").has_value()); }

TEST_F(SaveFileTest, WriteReplacesTheFileAndLeavesNoTemporary) {
    fs::path path = folder / "_icon.ico";
    save_file::WriteAtomically(path, Bytes("first"));
    save_file::WriteAtomically(path, Bytes("second, longer"));
    // Comparing the whole content shows that the second write replaced the first and did not
    // append to it.
    EXPECT_EQ(save_file::Read(path), Bytes("second, longer"));
    // The temporary would lie beside the target, under the full file name with .tmp added.
    EXPECT_FALSE(fs::exists(folder / "_icon.ico.tmp"));
}

TEST_F(SaveFileTest, AFailedWriteLeavesTheOldFile) {
    fs::path path = folder / "_icon.ico";
    save_file::WriteAtomically(path, Bytes("old"));
    save_file::SetWriteFaultHook([](save_file::WriteStage stage) {
        // Throws only once part of the new content is out, the moment at which writing directly
        // over the old file would have damaged it. The hook's own exception reaches the caller
        // unchanged.
        if (stage == save_file::WriteStage::HalfWritten) throw std::runtime_error("disk full");
    });
    EXPECT_THROW(save_file::WriteAtomically(path, Bytes("new state")), std::runtime_error);
    EXPECT_EQ(save_file::Read(path), Bytes("old"));
}

TEST_F(SaveFileTest, AWriteIntoAMissingFolderThrows) {
    // The write does not create parent folders; it reports the failure as a FileError.
    EXPECT_THROW(save_file::WriteAtomically(folder / "no" / "_icon.ico", Bytes("x")), save_file::FileError);
}

TEST_F(SaveFileTest, SetAsideKeepsTheBytesUnderANewName) {
    fs::path path = folder / "_icon.ico";
    save_file::WriteAtomically(path, Bytes("damaged"));
    fs::path first = save_file::SetAside(path);
    // Puts a second file under the same name right away. The two set-aside names must differ even
    // in quick succession, or the second would replace the bytes kept from the first.
    save_file::WriteAtomically(path, Bytes("damaged again"));
    fs::path second = save_file::SetAside(path);

    // Setting aside moves the file, so the original name is free for a new save.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_NE(first, second);
    EXPECT_EQ(save_file::Read(first), Bytes("damaged"));
    EXPECT_EQ(save_file::Read(second), Bytes("damaged again"));
    EXPECT_NE(first.filename().string().find("_icon.ico.unreadable-"), std::string::npos);
}

TEST_F(SaveFileTest, CreationTimeOfAFileIsNearNowAndMissingIsEmpty) {
    fs::path path = folder / "a";
    std::ofstream(path) << "x";
    auto created = save_file::CreationTime(path);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->kind, engine::serial::DateTimeKind::Local);
    // After 2020 and before 2100.
    EXPECT_GT(created->ticks, engine::serial::DateTime::FromCivil(2020, 1, 1).ticks);
    EXPECT_LT(created->ticks, engine::serial::DateTime::FromCivil(2100, 1, 1).ticks);
    EXPECT_FALSE(save_file::CreationTime(folder / "none").has_value());
}

// Load and Save against hand-made damaged files, special files in place of
// the save, files this user may not read, and graphs that share and hold
// nulls the way files of the platform's writer do.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/serial/object.h"
#include "engine/serial/serializer.h"
#include "game/profile/my_game_data.h"
#include "game/profile/save_records.h"
#include "tests/engine/serial/stream_bytes.h"
#include "tests/game/profile/profile_fixture.h"

namespace fs = std::filesystem;
namespace s = engine::serial;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The record that stands for intact data in this file: tests tell by cash 1234 and rep 7 that the
// backup was read. emplace() leaves an empty settings list rather than a null one.
PlayerProgress GoodProgress() {
    PlayerProgress p;
    p.cash = 1234;
    p.rep = 7;
    p.SelectedCarID = "car-1";
    OwnedCar car;
    car.CarName = "Brawler";
    car.CarID = "car-1";
    car.PartsList = {{"Body", "Bonnet", "Scoop", {}, {}, {}, 0, 0, 0, 0, 40}};
    p.OwnedCars = {car};
    p.installdate = engine::DateTime(2024, 3, 2);
    p.settings.emplace();
    return p;
}

// The temporary stream is closed at the end of the statement, so the bytes have left its buffer
// before a test loads the file.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes FileBytes(const fs::path& path) {
    std::string text = engine::ReadWholeFile(path).bytes;
    return {text.begin(), text.end()};
}

// The good file with one bit of the first "cash" flipped: "casi".
Bytes FlippedMemberName() {
    Bytes bytes = SerializePlayerProgress(GoodProgress());
    // The leading byte is the name's length, which keeps the search from stopping at "cash" inside
    // a longer string. The literal is split because 'c' and 'a' are hex digits and would otherwise
    // join the \x escape.
    const std::string name = "\x04" "cash";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    // An empty result cannot pass unnoticed: an empty file is reported as "ends early", not as
    // having no member "casi".
    if (at == bytes.end()) return {};
    // Index 0 is the length byte, so index 4 is the last letter. The length stays 4 and the rest
    // of the stream still lines up, which leaves the unknown name as the one thing wrong.
    at[4] ^= 0x01;  // 'h' -> 'i'
    return bytes;
}

// The count after the class name is 0, where the next function writes 1 and then one member name.
Bytes RecordWithoutMembers() {
    s::test::StreamBytes b;
    b.Header(1).Library(2, "Game").U8(5).I32(1).Str("PlayerProgress").I32(0).I32(2).End();
    return b.bytes;
}

// An inventory array that claims a million entries and holds none.
Bytes ArrayClaimingAMillion() {
    s::test::StreamBytes b;
    b.Header(1).Library(2, "Game").U8(5).I32(1).Str("PlayerProgress").I32(1).Str("OwnedItems").U8(4);
    b.Str("OwnedPart[]").I32(2).I32(2).Ref(3);
    // The array announces 1 << 20 = 1048576 entries and the stream ends right after it. The count
    // has to be held against the bytes that remain, not taken as a size to fill.
    b.ClassArray(3, 1 << 20, "OwnedPart", 2).End();
    return b.bytes;
}

bool Has(const std::string& text, const std::string& fragment) { return text.find(fragment) != std::string::npos; }

}  // namespace

// Each row pairs a damaged save with a good backup. Loading must take the backup and still
// remember what was wrong with the save; the following Save must move the damaged bytes aside
// before it writes a new file in their place.
TEST(BadSaveFiles, DamageFallsBackToTheBackupAndIsSetAsideWhole) {
    struct Case {
        const char* label;
        Bytes save;
        const char* problem;
    } cases[] = {
        {"a member name with one bit flipped", FlippedMemberName(), "has no member \"casi\""},
        {"a class record without members", RecordWithoutMembers(), "without members"},
        {"an array claiming more entries than the file can carry", ArrayClaimingAMillion(), "more entries"},
        {"empty", {}, "ends early"},
    };
    const Bytes good = SerializePlayerProgress(GoodProgress());
    for (const Case& c : cases) {
        ProfileFixture f(false);
        WriteFile(f.SavePath(), c.save);
        WriteFile(f.BackupPath(), good);
        // Capturing starts before Restart because the warning is logged during the load.
        engine::LogCapture log;
        MyGameData& p = f.Restart();
        EXPECT_EQ(p.coins, 1234) << c.label << ": the backup's balance, not a zero read from the damage";
        EXPECT_EQ(p.rep, 7) << c.label;
        EXPECT_TRUE(p.LoadedFromFile()) << c.label;
        // A load from the backup counts as loaded from file, yet LoadProblem keeps the reason the
        // save was refused, so both hold at once.
        EXPECT_TRUE(Has(p.LoadProblem(), c.problem)) << c.label << ": " << p.LoadProblem();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Profile read from the backup")) << c.label;

        p.Save();
        EXPECT_EQ(FileBytes(f.folder() / "_icon.ico.damaged"), c.save) << c.label << ": the damage is kept for recovery";
        EXPECT_EQ(DeserializePlayerProgress(FileBytes(f.SavePath())).cash, 1234) << c.label;
        // Save must write the backup from the profile in memory. Copying the old save file over it
        // would put the damage into the one good copy.
        EXPECT_EQ(DeserializePlayerProgress(FileBytes(f.BackupPath())).cash, 1234)
            << c.label << ": the backup is never replaced by the damage";
    }
}

// Opening a pipe for reading waits for a writer, and /dev/zero never reaches an end, so a load
// that reads before it checks the file's kind would hang here instead of failing.
TEST(BadSaveFiles, SpecialFilesInPlaceOfTheSaveAreRefusedWithoutBlocking) {
    struct Case {
        const char* label;
        // The function returns void because ASSERT_EQ leaves with a plain return. That return ends
        // only the lambda, and the test goes on with a recorded failure.
        void (*make)(const fs::path& save);
        const char* problem;
    } cases[] = {
        {"a named pipe", [](const fs::path& save) { ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to an endless device", [](const fs::path& save) { fs::create_symlink("/dev/zero", save); },
         "not a regular file"},
        {"a folder", [](const fs::path& save) { fs::create_directory(save); }, "folder"},
    };
    const Bytes good = SerializePlayerProgress(GoodProgress());
    for (const Case& c : cases) {
        ProfileFixture f(false);
        c.make(f.SavePath());
        WriteFile(f.BackupPath(), good);
        MyGameData& p = f.Restart();
        EXPECT_EQ(p.coins, 1234) << c.label;
        EXPECT_TRUE(Has(p.LoadProblem(), c.problem)) << c.label << ": " << p.LoadProblem();
        p.Save();
        EXPECT_EQ(DeserializePlayerProgress(FileBytes(f.SavePath())).cash, 1234) << c.label;
        // symlink_status looks at the moved entry itself, so for the link it is the link that must
        // have been set aside, whatever it points to.
        EXPECT_TRUE(fs::exists(fs::symlink_status(f.folder() / "_icon.ico.damaged"))) << c.label;
    }
}

// Root reads every file, so the refusal is seen from a child that has given
// up root; as another user the test runs in-process just the same.
TEST(BadSaveFiles, ASaveThisUserMayNotReadIsReportedAndLeftAsItIs) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since a process that has given up the root user may no longer
        // change its group. Exit code 10 cannot be mistaken for a failure count, because the child
        // makes six checks.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        int failures = 0;
        // Failures recorded by gtest in the child would stay in the child's memory, so they are
        // counted and handed over as the exit status.
        auto check = [&](bool ok) { failures += ok ? 0 : 1; };
        {
            // The fixture is made after root is given up, so its files belong to the user that
            // must later change their mode. The block ends its life before _exit, which runs no
            // destructors.
            ProfileFixture f(false);
            const Bytes unread = SerializePlayerProgress([] {
                PlayerProgress p = GoodProgress();
                // A balance unlike the backup's 1234 shows which of the two files was read.
                p.cash = 99999;
                return p;
            }());
            WriteFile(f.SavePath(), unread);
            WriteFile(f.BackupPath(), SerializePlayerProgress(GoodProgress()));
            ::chmod(f.SavePath().c_str(), 0);
            MyGameData& p = f.Restart();
            check(p.coins == 1234);
            check(Has(p.LoadProblem(), "permission denied"));
            // Unlike damage, an unreadable file may hold a good save, so Save must throw rather
            // than move it aside or replace it.
            bool threw = false;
            try {
                p.Save();
            } catch (const std::exception& e) {
                threw = Has(e.what(), "permission denied");
            }
            check(threw);
            check(Has(p.LastSaveError(), "permission denied"));
            check(!fs::exists(f.folder() / "_icon.ico.damaged"));
            ::chmod(f.SavePath().c_str(), 0600);
            // With its mode restored the file can be read again, and must hold the bytes written
            // at the start.
            check(FileBytes(f.SavePath()) == unread);
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only for a child that exited by itself, not for one ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 10) << "could not give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child";
}

TEST(BadSaveFiles, ManyReferencesToOneObjectLoadAsOneSharedRecord) {
    // One parts list of 2000 references to one entry, held by one car that the
    // garage lists 2000 times: 4 million entries if each reference were a copy.
    auto entry = s::Object::Make("OwnedCarSelection");
    entry->Set("Category", std::string("Body"));
    // The vector repeats one pointer, so the stream stores the entry once and refers to it from
    // the other slots.
    auto parts = s::ObjectArray::Make("OwnedCarSelection", std::vector<s::ObjectPtr>(2000, entry));
    auto car = s::Object::Make("OwnedCar");
    car->Set("CarID", std::string("car-1"));
    car->Set("PartsList", parts);
    auto root = s::Object::Make("PlayerProgress");
    root->Set("rep", 3);
    root->Set("sdate", std::string());
    root->Set("OwnedCars", s::ObjectArray::Make("OwnedCar", std::vector<s::ObjectPtr>(2000, car)));
    const Bytes file = s::Serialize(SaveRecordSet(), root);
    // 4000 references in 32 KiB leave about 8 bytes for each, so the limit holds only if the
    // writer emits references and not copies.
    ASSERT_LT(file.size(), 32u * 1024);

    PlayerProgress p = DeserializePlayerProgress(file);
    EXPECT_EQ(CountRecords(p), 5u) << "the root, two arrays, one car, one entry";
    ASSERT_EQ(p.OwnedCars.size(), 2000u);
    // Equal addresses show that both positions lead to the same record, not to two equal ones.
    EXPECT_EQ(&p.OwnedCars[0], &p.OwnedCars[1999]) << "one car, listed twice";
    EXPECT_EQ(&p.OwnedCars[0].PartsList[0], &p.OwnedCars[0].PartsList[1999]);
    EXPECT_EQ(SerializePlayerProgress(p), file) << "written back as shared as it was read";
}

TEST(BadSaveFiles, LoadThenSaveGivesBackTheFileButItsDate) {
    // Nulls, a run of nulls, a parts list shared by two cars, one entry twice in
    // a row, a null parts list, a null selected car, a null inventory and a
    // settings list whose store and change count are not what appends give.
    const std::string stamp = "2020-01-01T00:00:00Z";  // as long as the dates Save writes
    // Each call makes a new object. An entry is shared only where one result is listed again, as
    // scoop is below.
    auto sel = [](const char* object) {
        auto o = s::Object::Make("OwnedCarSelection");
        o->Set("Category", std::string("Body"));
        o->Set("Object", std::string(object));
        o->Set("value", 25.0f);
        return o;
    };
    auto scoop = sel("Scoop");
    auto shared = s::ObjectArray::Make("OwnedCarSelection", {scoop, scoop, nullptr, nullptr, nullptr, sel("Wing")});
    auto car = [](const char* id, s::Value parts) {
        auto o = s::Object::Make("OwnedCar");
        o->Set("CarName", std::string("Brawler"));
        o->Set("EngineType", std::string("NoEngine"));
        o->Set("CarID", std::string(id));
        o->Set("PartsList", std::move(parts));
        o->Set("WarehousePosition", 99.0f);
        return o;
    };
    auto root = s::Object::Make("PlayerProgress");
    root->Set("cash", 500);
    root->Set("rep", 12);
    root->Set("OwnedCars", s::ObjectArray::Make("OwnedCar", {car("a", shared), nullptr, car("b", shared),
                                                              car("c", std::monostate{}), nullptr, nullptr}));
    root->Set("sdate", stamp);
    // Save keeps a stored date. Without one, a profile with reputation would be given the unknown
    // date, and the file would differ in more than sdate.
    root->Set("installdate", s::DateTime::FromCivil(2021, 4, 5));
    root->Set("ads_in", 3);
    auto settings = s::ObjectList::Make("PlayerSetting");
    auto setting = s::Object::Make("PlayerSetting");
    setting->Set("setting", std::string("MPLocked"));
    setting->Set("floatValue", 0.0f);
    settings->Add(setting);
    settings->capacity = 10;  // a list made with room to spare, changed more often than it holds entries
    settings->version = 7;
    root->Set("settings", settings);
    const Bytes file = s::Serialize(SaveRecordSet(), root);

    ProfileFixture f(false);
    WriteFile(f.SavePath(), file);
    MyGameData& p = f.Restart();
    ASSERT_TRUE(p.LoadedFromFile()) << p.LoadProblem();
    int cars = 0;
    // Six slots hold three cars and three nulls, and the loop must pass over the nulls without
    // ending at the first.
    for (const OwnedCar& c : p.OwnedCars) cars += c.CarName == "Brawler" ? 1 : 0;
    EXPECT_EQ(cars, 3) << "readers see the three cars and skip the null slots";
    p.Save();

    Bytes saved = FileBytes(f.SavePath());
    auto at = std::search(file.begin(), file.end(), stamp.begin(), stamp.end());
    ASSERT_NE(at, file.end());
    // Equal sizes also keep the copy below inside saved, as its offset was found in the other
    // buffer.
    ASSERT_EQ(saved.size(), file.size());
    // The old date is laid over the new one. If the whole buffers then match, the date was the
    // only difference.
    std::copy(at, at + static_cast<long>(stamp.size()), saved.begin() + (at - file.begin()));
    EXPECT_EQ(saved, file);
}

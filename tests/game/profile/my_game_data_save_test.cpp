/*
 * Takes a profile through Save and Load on real files and checks what is left after damage, loss,
 * failed writes and a killed process. Save writes the save file first and then, if there is
 * reputation, the backup; Load tries them in that order and leaves the profile alone if neither
 * can be read. A typical test fills the profile, keeps a copy of its saved fields, saves, alters
 * the files, restarts and compares. The clock override is shared by the whole process, so the
 * tests that set it clear it through a guard.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/prefs/prefs.h"
#include "engine/serial/serializer.h"
#include "game/profile/my_game_data.h"
#include "game/profile/save_records.h"
#include "tests/game/profile/profile_fixture.h"

namespace fs = std::filesystem;
using engine::DateTime;
using engine::DateTimeKind;

namespace {

// Fills each field that Saved() copies, with different numbers for the plain counters, so that a
// lost or swapped field shows. The reputation is above zero, which makes Save write the backup
// too.
void FillProfile(MyGameData& p, int coins = 4321) {
    p.coins = coins;
    p.rep = 2500;
    p.SelectedCarID = "id-7";
    OwnedCar car;
    car.CarName = "Coupe";
    car.EngineType = "V8Big";
    car.CarLabel = "PLATE";
    car.CarID = "id-7";
    car.CarLevelPoints = 600;
    car.CurrentFlag = 1;
    car.WarehousePosition = 3;
    car.PartsList = {{"Body", "Bonnet", "Scoop", "a", "b", "c", 1, 2, 3, 4, 250}};
    // The second car is left at its defaults, so empty strings and an empty parts list make the
    // trip as well.
    p.OwnedCars = {car, OwnedCar{}};
    p.OwnedItems = {{"", "EventCompleted", "01 Event||6Cyl", 1}, {"", "Wheels", "Mesh5", 2}};
    p.pmade = 11;
    p.othercur = 12;
    p.installdate = DateTime(2023, 5, 6, 0, 0, 0, DateTimeKind::Local);
    p.coinpur = 13;
    p.ads_rw = 14;
    p.ads_in = 15;
    p.eventscomplete = 16;
    p.settings = std::vector<PlayerSetting>{{"MPLocked", 1, "", false}, {"s", 0, "v", true}};
}

// The saved fields of a profile, as a record.
PlayerProgress Saved(const MyGameData& p) {
    PlayerProgress r;
    r.cash = p.coins;
    r.rep = p.rep;
    r.SelectedCarID = p.SelectedCarID;
    r.OwnedCars = p.OwnedCars;
    r.OwnedItems = p.OwnedItems;
    r.pmade = p.pmade;
    r.othercur = p.othercur;
    r.installdate = p.installdate;
    r.coinpur = p.coinpur;
    r.ads_rw = p.ads_rw;
    r.ads_in = p.ads_in;
    r.eventscomplete = p.eventscomplete;
    r.settings = p.settings;
    return r;
}

// Reads a file without going through a profile, so no fallback to the backup can hide what the
// file holds. A missing file throws with its path instead of reaching the parser as empty input.
PlayerProgress ReadRecord(const fs::path& path) {
    engine::FileRead file = engine::ReadWholeFile(path);
    if (!file.exists) throw std::runtime_error("missing " + path.string());
    return DeserializePlayerProgress(
        std::span(reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size()));
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string FileBytes(const fs::path& path) { return engine::ReadWholeFile(path).bytes; }

// Matches the fragment anywhere in the name, so a set-aside file counts even if something follows
// ".damaged".
int CountFiles(const fs::path& folder, std::string_view fragment) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST(Save, ThenLoadGivesBackEverySavedField) {
    ProfileFixture fixture;
    FillProfile(fixture.profile());
    // Taken by value before the restart, so the comparison does not depend on the old profile.
    PlayerProgress before = Saved(fixture.profile());
    fixture.profile().Save();

    MyGameData& loaded = fixture.Restart();
    EXPECT_EQ(Saved(loaded), before);
    EXPECT_EQ(loaded.MPLocked, 1);  // from the settings store
}

TEST(Save, TheRootRecordCarriesTheBalanceInCashAndZeroCoins) {
    ProfileFixture fixture;
    FillProfile(fixture.profile());
    fixture.profile().Save();

    PlayerProgress file = ReadRecord(fixture.SavePath());
    EXPECT_EQ(file.coins, 0);
    EXPECT_EQ(file.cash, 4321);
    EXPECT_FALSE(file.sdate.empty());
    EXPECT_EQ(std::string(fixture.profile().ExtData.begin(), fixture.profile().ExtData.end()),
              FileBytes(fixture.SavePath()));
    ASSERT_NE(fixture.prefs(), nullptr);
    // The default of -1 tells a missing key from a stored balance.
    EXPECT_EQ(fixture.prefs()->GetInt("coins", -1), 4321);
}

TEST(Save, ReputationZeroNeverWritesTheBackup) {
    ProfileFixture fixture;
    fixture.profile().coins = 50;
    fixture.profile().Save();
    // The second save finds an existing save file. A backup made from the previous file would
    // appear only now, so one save would not be enough to rule it out.
    fixture.profile().Save();
    EXPECT_TRUE(fs::exists(fixture.SavePath()));
    EXPECT_FALSE(fs::exists(fixture.BackupPath()));

    fixture.profile().rep = 1;
    fixture.profile().Save();
    ASSERT_TRUE(fs::exists(fixture.BackupPath()));
    EXPECT_EQ(FileBytes(fixture.BackupPath()), FileBytes(fixture.SavePath()));

    // Back at zero (a restored or reset profile): the backup keeps the last save with progress.
    std::string backup = FileBytes(fixture.BackupPath());
    // With the reputation back at zero only the save file is written, and the backup must keep its
    // bytes.
    fixture.profile().rep = 0;
    fixture.profile().Save();
    EXPECT_EQ(FileBytes(fixture.BackupPath()), backup);
}

TEST(Load, ADamagedSaveFileLoadsFromTheBackup) {
    struct Case {
        const char* label;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"truncated to nothing", [](const std::string&) { return std::string(); }},
        {"truncated half way", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
        {"garbled", [](const std::string& b) {
             std::string g = b;
             // XOR with a nonzero value changes each byte it touches, so no hit is lost by chance.
             // The first 20 bytes stay as they were, which puts the damage past the start of the
             // stream.
             for (std::size_t i = 20; i < g.size(); i += 7) g[i] = static_cast<char>(g[i] ^ 0x5A);
             return g;
         }},
        {"another root record", [](const std::string&) {
             // This stream is well formed but its root is an OwnedPart, so the loader has to check
             // the root's class and not only whether the bytes parse.
             auto bytes = engine::serial::Serialize(SaveRecordSet(), engine::serial::Object::Make("OwnedPart"));
             return std::string(bytes.begin(), bytes.end());
         }},
    };
    for (const auto& c : cases) {
        ProfileFixture fixture;
        FillProfile(fixture.profile());
        PlayerProgress saved = Saved(fixture.profile());
        fixture.profile().Save();
        WriteBytes(fixture.SavePath(), c.damage(FileBytes(fixture.SavePath())));

        // Read before the restart and the save, as the save moves this file away.
        std::string damaged = FileBytes(fixture.SavePath());
        MyGameData& loaded = fixture.Restart();
        EXPECT_EQ(Saved(loaded), saved) << c.label;

        // The next save keeps the damaged file aside rather than writing over it.
        loaded.Save();
        EXPECT_EQ(FileBytes(fixture.SavePath().string() + ".damaged"), damaged) << c.label;
        EXPECT_EQ(ReadRecord(fixture.SavePath()).cash, saved.cash) << c.label;
    }
}

TEST(Load, ASaveFileLargerThanAnySaveIsNotReadButSetAside) {
    ProfileFixture fixture;
    FillProfile(fixture.profile());
    PlayerProgress saved = Saved(fixture.profile());
    fixture.profile().Save();
    // One byte over 16 MiB, 16777217 in all. The old record still stands at the front with zeros
    // behind it, so the size alone has to be the reason for refusal.
    const std::uintmax_t huge = (std::uintmax_t{16} << 20) + 1;
    fs::resize_file(fixture.SavePath(), huge);  // sparse: grown with zeros

    MyGameData& loaded = fixture.Restart();
    EXPECT_EQ(Saved(loaded), saved);
    loaded.Save();
    // Save file and backup held the same profile, so the loaded values cannot tell which was read.
    // The set-aside file shows that the large one was refused, and its size that it was moved
    // whole.
    EXPECT_EQ(fs::file_size(fixture.SavePath().string() + ".damaged"), huge);
    EXPECT_EQ(ReadRecord(fixture.SavePath()).cash, saved.cash);
}

// A profile with no files still has a settings list, empty rather than null, and holds the unknown
// install date until a save settles it.
TEST(Load, BothFilesMissingIsAFirstRun) {
    ProfileFixture fixture;
    MyGameData& p = fixture.profile();
    EXPECT_EQ(p.coins, 0);
    EXPECT_EQ(p.rep, 0);
    EXPECT_TRUE(p.OwnedCars.empty());
    EXPECT_TRUE(p.OwnedItems.empty());
    EXPECT_EQ(p.SelectedCarID, "");
    ASSERT_TRUE(p.settings.has_value());
    EXPECT_TRUE(p.settings->empty());
    EXPECT_EQ(p.MPLocked, 0);
    EXPECT_EQ(p.installdate, MyGameData::UnknownInstallDate());
}

TEST(Load, AMissingSaveBesideABackupReadsTheBackup) {
    ProfileFixture fixture;
    FillProfile(fixture.profile());
    PlayerProgress saved = Saved(fixture.profile());
    fixture.profile().Save();
    // The reputation from FillProfile made Save write the backup, so removing the save file leaves
    // a full copy behind.
    fs::remove(fixture.SavePath());

    EXPECT_EQ(Saved(fixture.Restart()), saved);
}

TEST(Load, BothFilesUnreadableKeepTheProfileAndAreSetAsideAtTheNextSave) {
    ProfileFixture fixture;
    WriteBytes(fixture.SavePath(), "not a save");
    WriteBytes(fixture.BackupPath(), "not a backup either");

    MyGameData& p = fixture.Restart();
    EXPECT_EQ(p.coins, 0);
    ASSERT_TRUE(p.settings.has_value());
    // Loading again (an event finish) changes nothing either.
    p.coins = 70;
    // A load that finds nothing readable must not reset the profile: the 70 set in memory has to
    // survive it.
    p.Load();
    EXPECT_EQ(p.coins, 70);

    // Reputation above zero makes this Save write both files, so both bad ones have to be moved
    // out of the way.
    p.rep = 5;
    p.Save();
    // The bad files were met by two loads, yet there must be one set-aside copy of each.
    EXPECT_EQ(CountFiles(fixture.folder(), "_icon.ico.damaged"), 1);
    EXPECT_EQ(CountFiles(fixture.folder(), "_icon.bak.damaged"), 1);
    for (const auto& entry : fs::directory_iterator(fixture.folder())) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("_icon.ico.damaged")) {
            EXPECT_EQ(FileBytes(entry.path()), "not a save");
        }
        if (name.starts_with("_icon.bak.damaged")) {
            EXPECT_EQ(FileBytes(entry.path()), "not a backup either");
        }
    }
    EXPECT_EQ(ReadRecord(fixture.SavePath()).cash, 70);
    EXPECT_EQ(ReadRecord(fixture.BackupPath()).cash, 70);
}

TEST(Load, ASaveWithoutASettingsListGetsAnEmptyOne) {
    for (bool nullList : {true, false}) {
        ProfileFixture fixture;
        fixture.profile().rep = 3;
        if (nullList)
            fixture.profile().settings.reset();
        else
            fixture.profile().settings.emplace();
        fixture.profile().Save();
        // Confirms that the file really carries a null list in one round and an empty one in the
        // other; otherwise both rounds would test the same load.
        EXPECT_EQ(ReadRecord(fixture.SavePath()).settings.has_value(), !nullList);

        MyGameData& loaded = fixture.Restart();
        ASSERT_TRUE(loaded.settings.has_value()) << nullList;
        // Adding and reading back shows that the list made by the load can be used, not merely
        // that it exists.
        loaded.AddSettingInt("MPLocked", 1);
        EXPECT_EQ(loaded.LoadSettingInt("MPLocked", 0), 1);
    }
}

// A write goes to a temporary file that is renamed into place, so the rename decides which state
// survives. Killed before the first rename, the old 100 is loaded. Once the save file is renamed,
// 999 is loaded, even if the backup was not finished.
TEST(Save, AProcessKilledMidSaveLeavesThePreviousOrTheNewState) {
    // The child stops dead at a point of the save; the parent then loads.
    struct Case {
        const char* label;
        int write;  // 1: the save file, 2: the backup
        bool halfWay;
        int expectedCoins;
    } cases[] = {
        {"save half written", 1, true, 100},
        {"save written, not yet renamed", 1, false, 100},
        {"backup half written", 2, true, 999},
        {"backup written, not yet renamed", 2, false, 999},
    };
    for (const auto& c : cases) {
        ProfileFixture fixture;
        FillProfile(fixture.profile(), 100);
        fixture.profile().Save();

        // The child gets its own copy of the profile but shares the folder. It leaves through
        // _exit, which runs no destructors, so its copy of the fixture cannot clean up files the
        // parent still needs.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Both hooks capture by value and may be copied, so the count lives behind a shared
            // pointer that they have in common.
            auto writes = std::make_shared<int>(0);
            engine::AtomicWriteHooks hooks;
            hooks.afterChunk = [=](std::size_t) {
                // The counter holds the writes that have reached their rename, so the one in
                // progress is the counter plus one. For write 2, the save file's chunks see 0 + 1
                // and pass, its rename raises the counter to 1, and the backup's first chunk sees
                // 1 + 1 and stops.
                if (*writes + 1 == c.write && c.halfWay) ::_exit(0);
            };
            hooks.beforeRename = [=] {
                // Counted before the comparison, so here the counter already equals the number of
                // the write about to be renamed.
                ++*writes;
                if (*writes == c.write && !c.halfWay) ::_exit(0);
            };
            fixture.profile().coins = 999;
            fixture.profile().SetSaveWriteHooks(hooks);
            fixture.profile().Save();
            ::_exit(3);  // the stop point was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Status 0 comes from the hooks and 3 from the end of the save, so a row whose stop point
        // was missed fails instead of passing for the wrong reason.
        ASSERT_EQ(WEXITSTATUS(status), 0) << c.label;

        MyGameData& loaded = fixture.Restart();
        EXPECT_EQ(loaded.coins, c.expectedCoins) << c.label;
        EXPECT_EQ(loaded.OwnedCars.size(), 2u) << c.label;
        EXPECT_EQ(ReadRecord(fixture.BackupPath()).rep, 2500) << c.label;  // the backup is whole too
        loaded.Save();  // a leftover temporary file does not get in the way
        EXPECT_EQ(ReadRecord(fixture.SavePath()).cash, c.expectedCoins) << c.label;
    }
}

TEST(Save, AFailedWriteThrowsAndKeepsThePreviousSave) {
    ProfileFixture fixture;
    FillProfile(fixture.profile(), 100);
    fixture.profile().Save();
    std::vector<std::uint8_t> ext = fixture.profile().ExtData;

    engine::AtomicWriteHooks hooks;
    // Throwing here stands for a failure after the new bytes are written but before they replace
    // the old file.
    hooks.beforeRename = [] { throw std::runtime_error("disk gone"); };
    fixture.profile().SetSaveWriteHooks(hooks);
    fixture.profile().coins = 5;
    EXPECT_ANY_THROW(fixture.profile().Save());
    // ExtData holds the bytes of the last save that succeeded, so a failed one must leave it alone
    // along with the file.
    EXPECT_EQ(fixture.profile().ExtData, ext);
    EXPECT_EQ(ReadRecord(fixture.SavePath()).cash, 100);
}

TEST(Save, TheSameBytesAreWrittenAgainOnlyWhereAFileNoLongerHoldsThem) {
    struct ClockPin {
        // Clearing the override in a destructor covers an early return or an exception too, so
        // later tests see the real clock.
        ~ClockPin() { DateTime::SetClockOverride(std::nullopt); }
    } pin;
    // The file carries the time of saving. With the clock held still, an unchanged profile gives
    // the same bytes twice.
    DateTime::SetClockOverride(DateTime(2024, 3, 4, 5, 6, 7, DateTimeKind::Utc).Ticks());
    // Rewriting equal bytes cannot be seen in the contents, but a rename puts a new inode at the
    // path. A missing file gives 0, so a file made anew also counts as a change.
    auto inode = [](const fs::path& p) {
        struct stat info {};
        return ::stat(p.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    struct Case {
        const char* label;
        std::function<void(const ProfileFixture&)> change;  // empty: nothing touches the files
        bool rewritten;
    };
    const Case cases[] = {
        {"untouched", {}, false},
        {"save file damaged", [](const ProfileFixture& f) { WriteBytes(f.SavePath(), "junk"); }, true},
        {"save file of other bytes, same length",
         [](const ProfileFixture& f) {
             std::string bytes = FileBytes(f.SavePath());
             // Flipping one bit of the last byte keeps the length, so Save has to compare contents
             // and not just sizes.
             bytes.back() ^= 1;
             WriteBytes(f.SavePath(), bytes);
         },
         true},
        {"backup removed", [](const ProfileFixture& f) { fs::remove(f.BackupPath()); }, true},
        {"save removed", [](const ProfileFixture& f) { fs::remove(f.SavePath()); }, true},
    };
    for (const Case& c : cases) {
        ProfileFixture fixture;
        FillProfile(fixture.profile());
        fixture.profile().Save();
        const std::string saved = FileBytes(fixture.SavePath());
        // An empty std::function throws when called, so the untouched row is skipped here.
        if (c.change) c.change(fixture);
        // Taken after the change and before the second save, so a file altered by the row itself
        // does not count as rewritten.
        const auto saveNode = inode(fixture.SavePath()), backupNode = inode(fixture.BackupPath());
        fixture.profile().Save();
        EXPECT_EQ(FileBytes(fixture.SavePath()), saved) << c.label;
        EXPECT_EQ(FileBytes(fixture.BackupPath()), saved) << c.label;
        EXPECT_EQ(std::string(fixture.profile().ExtData.begin(), fixture.profile().ExtData.end()), saved) << c.label;
        const bool replaced = inode(fixture.SavePath()) != saveNode || inode(fixture.BackupPath()) != backupNode;
        EXPECT_EQ(replaced, c.rewritten) << c.label;
    }
    // A changed profile is written whatever the files hold.
    ProfileFixture fixture;
    FillProfile(fixture.profile());
    fixture.profile().Save();
    // The clock is still held, so the balance is the only difference, and it must be enough to
    // have both files written.
    fixture.profile().coins += 1;
    fixture.profile().Save();
    EXPECT_EQ(ReadRecord(fixture.SavePath()).cash, fixture.profile().coins);
    EXPECT_EQ(ReadRecord(fixture.BackupPath()).cash, fixture.profile().coins);
}

// A stored date is returned whatever the reputation. The unknown date and the smallest date both
// count as no date; then zero reputation means a new player dated today, and a higher one gives
// the unknown date.
TEST(InstallDate, TheStoredDateWinsOverTheSentinels) {
    ProfileFixture fixture;
    MyGameData& p = fixture.profile();
    const DateTime stored = DateTime(2022, 2, 2, 0, 0, 0, DateTimeKind::Local);
    struct Case {
        const char* label;
        DateTime installdate;
        int rep;
        DateTime expected;
    } cases[] = {
        {"stored, no progress", stored, 0, stored},
        {"stored, progress", stored, 10, stored},
        {"unknown, no progress: today", MyGameData::UnknownInstallDate(), 0, DateTime::Today()},
        {"smallest date, no progress: today", DateTime{}, 0, DateTime::Today()},
        {"unknown, progress: stays unknown", MyGameData::UnknownInstallDate(), 10, MyGameData::UnknownInstallDate()},
        {"smallest date, progress: unknown", DateTime{}, 10, MyGameData::UnknownInstallDate()},
    };
    for (const auto& c : cases) {
        p.installdate = c.installdate;
        p.rep = c.rep;
        EXPECT_EQ(p.GetInstallDate(), c.expected) << c.label;
    }
}

TEST(InstallDate, TheFirstSaveOfANewPlayerDatesTheInstallForGood) {
    struct ClockPin {
        ~ClockPin() { DateTime::SetClockOverride(std::nullopt); }
    } pin;
    const DateTime firstDay(2024, 3, 10, 12, 0, 0, DateTimeKind::Utc);
    // Set before Today() is read and before the first save, so both see the same day.
    DateTime::SetClockOverride(firstDay.Ticks());
    const DateTime installDay = DateTime::Today();

    ProfileFixture fixture;
    MyGameData& p = fixture.profile();
    p.Save();
    EXPECT_EQ(ReadRecord(fixture.SavePath()).installdate, installDay);

    // Days later, with progress and a file that has been replaced since: the
    // same date, in this run and the next.
    DateTime::SetClockOverride(firstDay.Ticks() + 40 * DateTime::TicksPerDay);
    // Reputation is still 0, so a date not kept by the first save would now come out as today, 40
    // days late.
    p.Save();
    p.rep = 10;
    // With progress, a missing date would be stored as the unknown one, so this save checks the
    // other way to lose it.
    p.Save();
    EXPECT_EQ(ReadRecord(fixture.SavePath()).installdate, installDay);
    // The next run knows the date only from the file, and its own save must write the same one
    // back.
    MyGameData& next = fixture.Restart();
    next.Save();
    EXPECT_EQ(ReadRecord(fixture.SavePath()).installdate, installDay);
}

// With reputation 10 the install cannot be dated to today, so the unknown date itself goes into
// the file.
TEST(InstallDate, AProfileWithProgressAndNoDateStoresTheUnknownDate) {
    ProfileFixture fixture;
    MyGameData& p = fixture.profile();
    p.rep = 10;
    p.Save();
    p.Save();  // the file now exists; its creation time does not date the install
    EXPECT_EQ(ReadRecord(fixture.SavePath()).installdate, MyGameData::UnknownInstallDate());
}

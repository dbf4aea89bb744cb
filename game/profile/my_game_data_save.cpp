// The save file "_icon.ico" and its backup "_icon.bak": Save, Load and the
// install date.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/serial/serializer.h"
#include "game/profile/my_game_data.h"

namespace {

constexpr const char* kSaveName = "_icon.ico";
constexpr const char* kBackupName = "_icon.bak";

// Denied: the file is there but this user may not read it; it is not
// damage, so it is neither set aside nor written over.
enum class ReadOutcome { Missing, Failed, Denied, Read };

ReadOutcome ReadProgress(const std::filesystem::path& path, PlayerProgress& out, std::string& problem) {
    // Bounded like the stream reader: a file far larger than any save (or a
    // device that never ends) is refused, not read into memory.
    engine::FileRead file = engine::ReadWholeFile(path, engine::serial::ReadLimits{}.maxBytes);
    if (!file.exists) return ReadOutcome::Missing;
    if (file.permissionDenied) {
        problem = file.error;
        engine::Log::Warning("Save file " + file.error + "; it is left as it is");
        return ReadOutcome::Denied;
    }
    if (!file.error.empty()) {
        problem = file.error;
        engine::Log::Warning("Save file is damaged: " + file.error);
        return ReadOutcome::Failed;
    }
    try {
        auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size());
        out = DeserializePlayerProgress(bytes);
        return ReadOutcome::Read;
    } catch (const std::exception& e) {
        problem = "\"" + path.string() + "\" is damaged: " + e.what();
        engine::Log::Warning("Save file " + problem);
        return ReadOutcome::Failed;
    }
}

bool FileHolds(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    engine::FileRead file = engine::ReadWholeFile(path, bytes.size());
    return file.exists && file.error.empty() && file.bytes.size() == bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(file.bytes.data()));
}

void SetAside(const std::filesystem::path& path) {
    std::string error;
    std::filesystem::path kept = engine::KeepAside(path, &error);
    // Writing over an unreadable file would destroy what may still be
    // recovered by hand, so a file that cannot be moved stops the save.
    if (kept.empty()) throw std::runtime_error("cannot set the unreadable save aside: " + error);
    engine::Log::Warning("Unreadable save file kept as \"" + kept.string() + "\"");
}

}  // namespace

MyGameData::DateTime MyGameData::GetInstallDate() const {
    if (installdate != UnknownInstallDate() && installdate != DateTime()) return installdate;
    // Saves replace the file by renaming a new one over it, so its creation
    // time is the last save, not the install: with progress and no stored
    // date the install date stays unknown.
    if (rep != 0) return UnknownInstallDate();
    return DateTime::Today();
}

PlayerProgress MyGameData::MakeProgress() const {
    PlayerProgress p;
    p.cash = coins;
    p.OwnedCars = OwnedCars;
    p.rep = rep;
    p.SelectedCarID = SelectedCarID.empty() && selectedCarIdNull_ ? RecordString::Null() : RecordString(SelectedCarID);
    p.OwnedItems = OwnedItems;
    p.pmade = pmade;
    p.othercur = othercur;
    p.sdate = DateTime::UtcNow().ToString("yyyy-MM-ddTHH:mm:ssZ");
    p.installdate = GetInstallDate();
    p.coinpur = coinpur;
    p.ads_rw = ads_rw;
    p.ads_in = ads_in;
    p.eventscomplete = eventscomplete;
    p.settings = settings;
    p.settingsShape = settingsShape_;
    return p;
}

void MyGameData::ApplyProgress(PlayerProgress p) {
    coins = p.cash;
    rep = p.rep;
    selectedCarIdNull_ = p.SelectedCarID.IsNull();
    SelectedCarID = p.SelectedCarID.str();
    OwnedCars = std::move(p.OwnedCars);
    OwnedItems = std::move(p.OwnedItems);
    pmade = p.pmade;
    othercur = p.othercur;
    installdate = p.installdate;
    coinpur = p.coinpur;
    ads_rw = p.ads_rw;
    ads_in = p.ads_in;
    eventscomplete = p.eventscomplete;
    settings = std::move(p.settings);
    settingsShape_ = p.settingsShape;
}

bool MyGameData::SaveFromCloud() {
    // The hardened reader, bounded by the bytes given; throws for a damaged stream.
    PlayerProgress p = DeserializePlayerProgress(ExtData);
    if (p.rep <= 0) return false;
    // A record that reads but holds impossible values is refused whole before
    // anything of it replaces the local profile.
    if (p.cash < 0) throw std::runtime_error("the cloud save holds negative cash");
    for (std::int32_t counter : {p.pmade, p.othercur, p.coinpur, p.ads_rw, p.ads_in, p.eventscomplete})
        if (counter < 0) throw std::runtime_error("the cloud save holds a negative counter");
    ApplyProgress(std::move(p));
    if (!settings) settings.emplace();
    return true;
}

void MyGameData::Save() {
    try {
        SaveFiles();
        lastSaveError_.clear();
    } catch (const std::exception& e) {
        lastSaveError_ = e.what();
        throw;
    }
}

void MyGameData::SaveFiles() {
    const std::filesystem::path folder = SaveFolder();
    if (folder.empty()) {
        // A run without a data folder (tools, some tests) keeps the save in
        // memory only, for the cloud hand-off.
        PlayerProgress progress = MakeProgress();
        ExtData = SerializePlayerProgress(progress);
        installdate = progress.installdate;
        if (engine::Prefs* prefs = Preferences()) prefs->SetInt("coins", coins);
        return;
    }
    const std::filesystem::path savePath = folder / kSaveName;
    const std::filesystem::path backupPath = folder / kBackupName;

    // A save file that could not be read for its permissions may hold newer
    // progress than the backup this run started from: never write over it.
    if (saveDenied_) {
        engine::FileRead again = engine::ReadWholeFile(savePath, 1);
        if (again.permissionDenied)
            throw std::runtime_error("Save failed: " + again.error + "; the file is left as it is");
        saveDenied_ = false;
    }
    if (setAsideSave_ && std::filesystem::exists(savePath)) SetAside(savePath);
    setAsideSave_ = false;
    if (setAsideBackup_ && std::filesystem::exists(backupPath)) SetAside(backupPath);
    setAsideBackup_ = false;

    PlayerProgress progress = MakeProgress();
    std::vector<std::uint8_t> bytes = SerializePlayerProgress(progress);
    // The files already hold these bytes, synced by this profile's last save:
    // writing them again would change nothing on disk.
    if (folder == durableFolder_ && bytes == durableBytes_ && FileHolds(savePath, bytes) &&
        (progress.rep < 1 || FileHolds(backupPath, bytes))) {
        installdate = progress.installdate;
        if (engine::Prefs* prefs = Preferences()) prefs->SetInt("coins", coins);
        ExtData = std::move(bytes);
        return;
    }
    durableBytes_.clear();
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A new file renamed over the old one: an interrupted save leaves the
    // previous save whole, where truncating in place would leave nothing. The
    // folder is synced once, after the backup's rename too: each file is whole
    // on disk before its rename, and one folder sync makes both renames durable.
    if (engine::FileResult written =
            engine::WriteFileAtomically(savePath, view, &saveWriteHooks_, engine::FolderSync::ByCaller);
        !written)
        throw std::runtime_error("Save failed: " + written.error);

    // Read the file back; only a save that reads back as written, and holds
    // progress, may replace the backup. The bytes were made from this record by
    // our own writer, so reading back the same bytes proves what parsing them
    // again would, at a fraction of the cost. The backup is a file of its own,
    // not a second name of the save's: a save damaged in place must leave it whole.
    bool backupCurrent = false;
    try {
        engine::FileRead back = engine::ReadWholeFile(savePath, engine::serial::ReadLimits{}.maxBytes);
        if (!back.exists || !back.error.empty())
            throw std::runtime_error(back.error.empty() ? "the save file is gone" : back.error);
        if (back.bytes.size() != bytes.size() || !std::equal(bytes.begin(), bytes.end(),
                                                             reinterpret_cast<const std::uint8_t*>(back.bytes.data())))
            throw std::runtime_error("the save file does not read back as it was written");
        if (progress.rep >= 1) {
            engine::FileResult copied =
                engine::WriteFileAtomically(backupPath, back.bytes, &saveWriteHooks_, engine::FolderSync::ByCaller);
            if (!copied) throw std::runtime_error(copied.error);
        }
        backupCurrent = true;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Save read-back failed, backup left as it was: ") + e.what());
    }
    if (engine::FileResult synced = engine::SyncFolderOf(savePath); !synced)
        throw std::runtime_error("Save failed: " + synced.error);
    if (backupCurrent) {
        durableBytes_ = bytes;
        durableFolder_ = folder;
    }
    // The date just stored is the install date from now on; a later day's
    // save must not move it.
    installdate = progress.installdate;
    if (engine::Prefs* prefs = Preferences()) prefs->SetInt("coins", coins);
    ExtData = std::move(bytes);
}

void MyGameData::Load() {
    const std::filesystem::path folder = SaveFolder();
    if (folder.empty()) {
        if (!settings) settings.emplace();
        MPLocked = LoadSettingInt("MPLocked", 0);
        return;
    }
    const std::filesystem::path savePath = folder / kSaveName;
    const std::filesystem::path backupPath = folder / kBackupName;
    PlayerProgress progress;
    std::string saveProblem, backupProblem;
    ReadOutcome save = ReadProgress(savePath, progress, saveProblem);
    ReadOutcome backup = ReadOutcome::Missing;
    // A missing save beside a backup is read from the backup too: starting
    // afresh would replace that backup at the first save with progress.
    if (save != ReadOutcome::Read) backup = ReadProgress(backupPath, progress, backupProblem);
    if (save == ReadOutcome::Missing && backup == ReadOutcome::Read)
        engine::Log::Warning("Save file missing; profile read from its backup");
    else if (save != ReadOutcome::Read && backup == ReadOutcome::Read)
        engine::Log::Warning("Profile read from the backup");
    // Fields change only after a whole read: a failed one leaves the profile as it was.
    if (save == ReadOutcome::Read || backup == ReadOutcome::Read) ApplyProgress(std::move(progress));
    setAsideSave_ = save == ReadOutcome::Failed;
    setAsideBackup_ = backup == ReadOutcome::Failed;
    saveDenied_ = save == ReadOutcome::Denied;
    loadedFromFile_ = save == ReadOutcome::Read || backup == ReadOutcome::Read;
    loadProblem_ = !saveProblem.empty() ? saveProblem : backupProblem;

    if (!settings) settings.emplace();
    MPLocked = LoadSettingInt("MPLocked", 0);
}

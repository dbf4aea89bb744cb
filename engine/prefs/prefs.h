#pragma once
// The key/value preferences store: int, float and string values by key, read
// with a default, kept in "prefs.json" in the data folder. Each key holds one
// value of one type; reading it as another type gives the default.
//
// Changes live in memory until Save, which replaces the file atomically: a
// crash leaves the file as it was before or after that Save, never half
// written. A damaged file is moved aside (never overwritten) and the store
// starts empty, so every read gives its default.
//
// One Prefs per Engine, as a subsystem: the app adds the one of its data
// folder; it saves at the end of every frame in which something changed, and
// once more when the Engine ends. Game code reaches it with Prefs::Current().
// With FrameSaves::Background the frame's save is written on the background
// writer's thread, so the frame does not wait for the disk; its outcome is
// taken at a later frame's end (a failure is logged and the changes saved
// again), and the end of the store waits for it.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/subsystem.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/background_writes.h"

namespace engine {

class Prefs final : public Subsystem {
public:
    static constexpr const char* kFileName = "prefs.json";
    static constexpr std::size_t kMaxFileBytes = 4u << 20;  // far above any real file; a larger one is damage
    static constexpr int kSubsystemOrder = 100;  // saves after the other subsystems' EndFrame

    // The current Engine's store; when the app added none, an in-memory one.
    static Prefs& Current();

    // How the end of a frame saves: before the frame ends, or queued to the background writer.
    enum class FrameSaves { Wait, Background };

    // A store kept in memory only (tests, tools): Save writes nothing.
    Prefs() = default;
    // Reads "<dataFolder>/prefs.json"; a missing file is an empty store. A
    // damaged one is logged as an error (and reported by loadError()).
    explicit Prefs(const std::filesystem::path& dataFolder, FrameSaves frameSaves = FrameSaves::Wait);
    // Saves what changed since the last Save.
    ~Prefs() override;
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Why the stored file could not be used (damaged, unreadable), naming the
    // file and where it was kept; empty when it was read or did not exist.
    const std::string& loadError() const { return loadError_; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    // Replaces the key's value, whatever its type was. The value it already
    // holds (same type, a float bit for bit) is no change, so nothing is saved for it.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store when it changed since the last successful Save, after
    // any frame save still being written. On failure the changes stay in
    // memory (and dirty) for the next try.
    FileResult Save();
    // Changes not yet saved, nor queued to be.
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }

    // Fault points of the file write, for tests that interrupt a Save.
    void SetWriteHooks(AtomicWriteHooks hooks) { hooks_ = std::move(hooks); }

    void EndFrame() override;  // Save when dirty; a failure is logged once, then retried each frame

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    // Takes the outcome of the frame save in the background once it is done
    // (`wait`: waits for it); a failed one leaves the store dirty.
    void TakeBackgroundSave(bool wait);
    void NoteSaveResult(const FileResult& r);
    void Set(std::string_view key, Value value);
    std::string Serialise() const;
    const Value* Find(std::string_view key) const;

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    std::string loadError_;
    std::string lastSaveError_;
    bool dirty_ = false;
    bool writeBlocked_ = false;  // the file found could neither be read nor moved aside: it is never written over
    AtomicWriteHooks hooks_;
    FrameSaves frameSaves_ = FrameSaves::Wait;
    std::shared_ptr<const BackgroundWrite> backgroundSave_;  // the frame save being written; empty when none
};

}  // namespace engine

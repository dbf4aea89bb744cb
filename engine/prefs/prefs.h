#pragma once
// The key/value preferences store: int, float and string values by key, read
// with a default, kept in "prefs.json" in the data folder. Each key holds one
// value of one type; reading it as another type gives the default.
//
// Changes live in memory until Save, which replaces the file atomically: a
// crash leaves the file as it was before or after that Save, never half
// written. A damaged file is moved aside (never overwritten) and the store
// starts empty, so every read gives its default.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/platform/atomic_file.h"

namespace engine {

class Prefs {
public:
    static constexpr const char* kFileName = "prefs.json";

    // Reads "<dataFolder>/prefs.json"; a missing file is an empty store.
    explicit Prefs(const std::filesystem::path& dataFolder);

    // Why the stored file could not be used (damaged, unreadable), naming the
    // file and where it was kept; empty when it was read or did not exist.
    const std::string& loadError() const { return loadError_; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    // Replaces the key's value, whatever its type was.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store when it changed since the last successful Save. On
    // failure the changes stay in memory (and dirty) for the next try.
    FileResult Save();
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }

    // Fault points of the file write, for tests that interrupt a Save.
    void SetWriteHooks(AtomicWriteHooks hooks) { hooks_ = std::move(hooks); }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    std::string Serialise() const;
    const Value* Find(std::string_view key) const;

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    std::string loadError_;
    bool dirty_ = false;
    bool writeBlocked_ = false;  // a damaged file could not be moved aside
    AtomicWriteHooks hooks_;
};

}  // namespace engine

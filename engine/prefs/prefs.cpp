/*
 * Loads a key/value store from a JSON file and writes it back after changes. Loading parses the
 * file into a local map and adopts it only if every entry is valid; setters and deletes then edit
 * the adopted map and raise dirty_, which drives the saving. EndFrame first collects the outcome
 * of an earlier background write, then queues a new snapshot or saves in place, and the destructor
 * waits for the queued write before a last save. Text and floats go through encode/decode pairs,
 * because JSON can hold neither arbitrary bytes nor NaN and infinities.
 */
#include "engine/prefs/prefs.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using nlohmann::json;

// Written by Serialise and compared by Load. A file with another number is handled as damaged, so
// raising this drops existing preferences unless Load learns to read the older format too.
constexpr int kFormat = 1;
// A preferences file is two levels deep ({"prefs": [{"key": ..., "string": {"hex": ...}}]});
// anything far deeper is damage, refused while parsing, before any recursive
// walk of the value could run out of stack.
constexpr int kMaxDepth = 16;

// What a JSON value is, for messages: never its text, which may be huge or
// nested past what printing it can take.
const char* KindOf(const json& j) {
    switch (j.type()) {
        case json::value_t::object: return "an object";
        case json::value_t::array: return "a list";
        case json::value_t::string: return "a text";
        case json::value_t::boolean: return "a true/false value";
        case json::value_t::null: return "null";
        case json::value_t::discarded: return "nothing";
        default: return "a number";
    }
}

// JSON text must be UTF-8; keys and values that are not are stored as
// {"hex": "..."} so that no byte is lost.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes: 0xC3 is 110xxxxx, so
        // extra is 1. A stray continuation byte such as 0x80 fits no pattern and gives -1.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // The remaining size counts the lead byte too, so a sequence cut off by the end of the
        // text is refused before s[i + k] could read past it.
        if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra)) return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes. For 0xC3 0xA9 that is 3, and the loop makes it (3 << 6) | 0x29 =
        // 0xE9.
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin refuses overlong forms: 0xC0 0x80 decodes to 0, below the 0x80 a two-byte sequence
        // must reach. Surrogates must go as well, since dump() throws on text that is not valid
        // UTF-8.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// A single byte 0xFF, for example, becomes {"hex": "ff"}, while valid UTF-8 stays a plain JSON
// string that can be read in the file.
json EncodeText(std::string_view s) {
    if (IsUtf8(s)) return std::string(s);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : s) {
        hex += kHex[c >> 4];
        hex += kHex[c & 0xF];
    }
    return json{{"hex", hex}};
}

bool DecodeText(const json& j, std::string& out) {
    if (j.is_string()) {
        out = j.get<std::string>();
        return true;
    }
    // Accepts just the shape EncodeText writes: one "hex" member holding an even count of
    // lowercase digits. A bad digit midway leaves out partly filled, so callers may use it only
    // after a true result.
    if (!j.is_object() || j.size() != 1 || !j.contains("hex") || !j["hex"].is_string()) return false;
    const std::string& hex = j["hex"].get_ref<const std::string&>();
    if (hex.size() % 2) return false;
    auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// json would dump NaN and infinities as null, which DecodeFloat refuses, hence the three names. A
// NaN comes back as the standard quiet NaN, without its original payload bits.
json EncodeFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return static_cast<double>(v);  // a float widens exactly, and reads back exactly
}

bool DecodeFloat(const json& j, float& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
        else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // Converting a double outside float's range is undefined behaviour, so a value such as 1e39 is
    // refused before the cast.
    if (std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace

Prefs& Prefs::Current() { return Engine::Current().GetOrAddSubsystem<Prefs>(kSubsystemOrder); }

Prefs::Prefs(const std::filesystem::path& dataFolder, FrameSaves frameSaves)
    : file_(dataFolder / kFileName), frameSaves_(frameSaves) {
    Load();
    if (!loadError_.empty()) Log::Error(loadError_);
}

Prefs::~Prefs() {
    // The store's end is where its last changes must be on disk.
    TakeBackgroundSave(true);
    // Tested after the wait, because a failed background write raises dirty_ again and so gets one
    // more try here.
    if (!dirty_) return;
    // Steers EndFrame past its background branch, so the last write has finished or failed before
    // the store is gone.
    frameSaves_ = FrameSaves::Wait;
    EndFrame();
}

// A failure is logged only when its text differs from the previous one, so a lasting fault does
// not fill the log frame after frame. Success clears the text, so the same fault is logged anew if
// it returns.
void Prefs::NoteSaveResult(const FileResult& r) {
    if (r) {
        lastSaveError_.clear();
        return;
    }
    if (r.error != lastSaveError_) Log::Error("preferences not saved: " + r.error);
    lastSaveError_ = r.error;
}

void Prefs::TakeBackgroundSave(bool wait) {
    if (!backgroundSave_) return;
    if (wait) WaitForBackgroundWrites(file_);
    if (!backgroundSave_->done()) return;
    // A copy, so it stays valid once the reset has dropped this reference to the write.
    const FileResult r = backgroundSave_->result();
    backgroundSave_.reset();
    if (!r) dirty_ = true;  // written again at the next frame's end
    NoteSaveResult(r);
}

void Prefs::EndFrame() {
    TakeBackgroundSave(false);
    if (!dirty_) return;
    // A store without a file, or with a blocked one, goes to Save instead, which answers both
    // cases without writing.
    if (frameSaves_ == FrameSaves::Background && !file_.empty() && !writeBlocked_) {
        // A newer snapshot holds every change of the one still queued: it replaces it there.
        backgroundSave_ = WriteFileInBackground(file_, Serialise());
        // Cleared as soon as the snapshot is queued, so that a change made during the write raises
        // it afresh; TakeBackgroundSave raises it again if the write fails.
        dirty_ = false;
        return;
    }
    NoteSaveResult(Save());
}

void Prefs::Load() {
    FileRead read = ReadWholeFile(file_, kMaxFileBytes);
    if (!read.exists) return;
    if (read.permissionDenied) {
        // Not damage: keep it where it is, and never write over it this run.
        writeBlocked_ = true;
        loadError_ = "preferences file " + read.error + "; using defaults and not saving this run";
        return;
    }
    // Any other read error skips the parsing and is handled as damage below.
    std::string problem = read.error;
    // Filled apart from values_, so a fault in the tenth entry also discards the nine before it
    // and never leaves a half-loaded store.
    std::map<std::string, Value, std::less<>> loaded;
    if (problem.empty()) {
        try {
            json root = json::parse(read.bytes, [](int depth, json::parse_event_t, json&) {
                if (depth > kMaxDepth) throw std::runtime_error("nested deeper than " + std::to_string(kMaxDepth) + " levels");
                return true;
            });
            if (!root.is_object() || !root.contains("format") || !root.contains("prefs") || root.size() != 2)
                throw std::runtime_error("not a preferences file");
            if (root["format"] != kFormat)
                throw std::runtime_error(root["format"].is_number_integer()
                                             ? "unknown format " + std::to_string(root["format"].get<long long>())
                                             : std::string("a format that is ") + KindOf(root["format"]));
            if (!root["prefs"].is_array()) throw std::runtime_error("\"prefs\" is not a list");
            for (const json& entry : root["prefs"]) {
                std::string key;
                // Exactly two members means the key and one value, so an entry can't carry both an
                // int and a float.
                if (!entry.is_object() || entry.size() != 2 || !entry.contains("key") || !DecodeText(entry["key"], key))
                    throw std::runtime_error(std::string("an entry without a readable key (") + KindOf(entry) + ")");
                Value value;
                if (auto it = entry.find("int"); it != entry.end()) {
                    if (!it->is_number_integer() || *it < std::numeric_limits<int>::min() ||
                        *it > std::numeric_limits<int>::max())
                        throw std::runtime_error("\"" + key + "\" is not a 32-bit int");
                    value = it->get<int>();
                } else if (auto f = entry.find("float"); f != entry.end()) {
                    float v = 0;
                    if (!DecodeFloat(*f, v)) throw std::runtime_error("\"" + key + "\" is not a float");
                    value = v;
                } else if (auto s = entry.find("string"); s != entry.end()) {
                    std::string v;
                    if (!DecodeText(*s, v)) throw std::runtime_error("\"" + key + "\" is not a string");
                    value = std::move(v);
                } else {
                    throw std::runtime_error("\"" + key + "\" has no int, float or string value");
                }
                // emplace keeps the first value and reports the repeat. The message leaves the key
                // out, since it may already have been moved from.
                if (!loaded.emplace(std::move(key), std::move(value)).second)
                    throw std::runtime_error("a key appears twice");
            }
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    if (problem.empty()) {
        // dirty_ stays false, since the map now matches what is on disk.
        values_ = std::move(loaded);
        return;
    }
    std::string asideError;
    std::filesystem::path aside = KeepAside(file_, &asideError);
    // An empty path means the file could not be moved and is still in place, so saving is blocked
    // to keep it from being overwritten.
    if (aside.empty()) {
        writeBlocked_ = true;
        loadError_ = "preferences file " + file_.string() + " is damaged (" + problem + ") and " + asideError +
                     "; using defaults and not saving this run";
    } else {
        loadError_ = "preferences file " + file_.string() + " is damaged (" + problem + "); kept as " +
                     aside.string() + ", using defaults";
    }
}

// The map's std::less<> lets it search by string_view without building a std::string. The pointer
// holds until that key is erased.
const Prefs::Value* Prefs::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    const Value* v = Find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    const Value* v = Find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string(defaultValue);
}

void Prefs::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    // Equal indexes mean equal types, which the std::get<float> below relies on. An int 1 set over
    // a stored 1.0f skips the comparison and counts as a change.
    if (it != values_.end() && it->second.index() == value.index()) {
        // Bits, not ==: 0 and -0 are stored apart, and a NaN is the NaN it was.
        const float* f = std::get_if<float>(&value);
        if (f ? std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(it->second))
              : it->second == value)
            return;
    }
    values_.insert_or_assign(std::string(key), std::move(value));
    dirty_ = true;
}

void Prefs::SetInt(std::string_view key, int value) { Set(key, Value(value)); }

void Prefs::SetFloat(std::string_view key, float value) { Set(key, Value(value)); }

void Prefs::SetString(std::string_view key, std::string_view value) { Set(key, Value(std::string(value))); }

bool Prefs::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void Prefs::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

void Prefs::DeleteAll() {
    // Looked at before the clear, so emptying an already empty store causes no save.
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

std::string Prefs::Serialise() const {
    // One entry per line, so the file reads and diffs well by hand.
    std::string text = "{\"format\": " + std::to_string(kFormat) + ", \"prefs\": [";
    const char* separator = "\n  ";
    // The map iterates in key order, so equal contents give equal text whatever order the keys
    // were set in.
    for (const auto& [key, value] : values_) {
        json entry{{"key", EncodeText(key)}};
        if (auto* i = std::get_if<int>(&value)) entry["int"] = *i;
        else if (auto* f = std::get_if<float>(&value)) entry["float"] = EncodeFloat(*f);
        else entry["string"] = EncodeText(std::get<std::string>(value));
        // dump() orders members by name, so an int 3 under "lives" is written as
        // {"int":3,"key":"lives"}.
        text += separator + entry.dump();
        separator = ",\n  ";
    }
    return text + "\n]}\n";
}

FileResult Prefs::Save() {
    // A store in memory only reports success and drops the dirty flag, so EndFrame does not come
    // back here until the next change.
    if (file_.empty()) {
        dirty_ = false;
        return {true, {}};
    }
    if (writeBlocked_)
        return {false, file_.string() + " could not be read or moved aside and is left as it is"};
    // A frame save still being written must not land over this one.
    TakeBackgroundSave(true);
    // Read only after the wait, which may have raised dirty_ for a failed background write; that
    // write is then repeated here at once.
    if (!dirty_) return {true, {}};
    FileResult r = WriteFileAtomically(file_, Serialise(), &hooks_);
    if (r) dirty_ = false;
    return r;
}

}  // namespace engine

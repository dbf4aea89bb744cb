#include "game/profile/save_records.h"

#include <unordered_map>
#include <unordered_set>

#include "engine/serial/object.h"
#include "engine/serial/parsed_stream.h"
#include "engine/serial/record_set.h"
#include "engine/serial/serial_error.h"
#include "engine/serial/stream_writer.h"

namespace {

using engine::serial::ClassDef;
using engine::serial::MemberType;

// The library the stream names for the game's record classes. Any stable name
// works; changing it later only matters to readers that check it.
constexpr const char* kLibraryName = "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// The record classes, each member in declaration order (the order the stream
// lists them in). A member's slot is its place in its table; the conversions
// below name members through these tables, checked when compiling.
using Kind = MemberType::Kind;
struct MemberSpec {
    std::string_view name;
    Kind kind;
    std::string_view className = {};
};

constexpr MemberSpec kProgressMembers[] = {
    {"coins", Kind::Int32},          {"cash", Kind::Int32},
    {"rep", Kind::Int32},            {"SelectedCarID", Kind::String},
    {"OwnedCars", Kind::ObjectArray, "OwnedCar"},
    {"OwnedItems", Kind::ObjectArray, "OwnedPart"},
    {"sdate", Kind::String},         {"pmade", Kind::Int32},
    {"othercur", Kind::Int32},       {"installdate", Kind::DateTime},
    {"coinpur", Kind::Int32},        {"ads_rw", Kind::Int32},
    {"ads_in", Kind::Int32},         {"eventscomplete", Kind::Int32},
    {"settings", Kind::ObjectList, "PlayerSetting"},
};
constexpr MemberSpec kCarMembers[] = {
    {"CarName", Kind::String},       {"EngineType", Kind::String},
    {"CarLabel", Kind::String},      {"CarID", Kind::String},
    {"CarLevelPoints", Kind::Int32}, {"CurrentFlag", Kind::Int32},
    {"PartsList", Kind::ObjectArray, "OwnedCarSelection"},
    {"WarehousePosition", Kind::Float},
};
constexpr MemberSpec kSelectionMembers[] = {
    {"Category", Kind::String},   {"SubCategory", Kind::String}, {"Object", Kind::String},
    {"strOption1", Kind::String}, {"strOption2", Kind::String},  {"strOption3", Kind::String},
    {"flOption1", Kind::Float},   {"flOption2", Kind::Float},    {"flOption3", Kind::Float},
    {"flOption4", Kind::Float},   {"value", Kind::Float},
};
constexpr MemberSpec kPartMembers[] = {
    {"PartType", Kind::String}, {"Parent", Kind::String}, {"ObjectName", Kind::String}, {"count", Kind::Float},
};
constexpr MemberSpec kSettingMembers[] = {
    {"setting", Kind::String}, {"floatValue", Kind::Float}, {"stringValue", Kind::String}, {"boolValue", Kind::Bool},
};

template <std::size_t N>
consteval std::size_t SlotIn(const MemberSpec (&members)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (members[i].name == name) return i;
    throw "no member of that name";  // not a constant: a misspelt member does not compile
}
consteval std::size_t ProgressSlot(std::string_view name) { return SlotIn(kProgressMembers, name); }
consteval std::size_t CarSlot(std::string_view name) { return SlotIn(kCarMembers, name); }
consteval std::size_t SelectionSlot(std::string_view name) { return SlotIn(kSelectionMembers, name); }
consteval std::size_t PartSlot(std::string_view name) { return SlotIn(kPartMembers, name); }
consteval std::size_t SettingSlot(std::string_view name) { return SlotIn(kSettingMembers, name); }

template <std::size_t N>
ClassDef ClassFrom(std::string name, const MemberSpec (&members)[N]) {
    ClassDef def{std::move(name), {}};
    for (const MemberSpec& m : members)
        def.members.push_back({std::string(m.name), MemberType{m.kind, std::string(m.className)}});
    return def;
}

engine::serial::RecordSet BuildRecordSet() {
    engine::serial::RecordSet set(kLibraryName);
    set.Register(ClassFrom("PlayerProgress", kProgressMembers));
    set.Register(ClassFrom("OwnedCar", kCarMembers));
    set.Register(ClassFrom("OwnedCarSelection", kSelectionMembers));
    set.Register(ClassFrom("OwnedPart", kPartMembers));
    set.Register(ClassFrom("PlayerSetting", kSettingMembers));
    set.Check();
    return set;
}

// The classes' layouts, looked up once.
struct Layouts {
    std::shared_ptr<const ClassDef> progress, car, selection, part, setting;
};

const Layouts& SaveLayouts();

// --- writing ---------------------------------------------------------------

// Writes the records straight to the stream, member by member in slot order,
// in the breadth-first order of first references the graph writer keeps: the
// bytes are those of the same records as a graph of stream objects. An array
// or entry held in several places is one stream object, referenced from each.
class ProgressWriter {
public:
    explicit ProgressWriter(const PlayerProgress& p) : p_(p) {}

    std::vector<std::uint8_t> Run() {
        // Each entry costs about 60 bytes of the file, and is queued once.
        std::size_t entries = p_.OwnedCars.size() + p_.OwnedItems.size() + (p_.settings ? p_.settings->size() : 0);
        for (const OwnedCar& car : p_.OwnedCars) entries += car.PartsList.size();
        out_.Reserve(4096 + 64 * entries);
        queue_.reserve(entries + 8);
        const std::int32_t root = out_.NewId();
        out_.Header(root);
        WriteProgress(root);
        for (std::size_t next = 0; next < queue_.size(); ++next) {
            const Pending item = queue_[next];
            switch (item.what) {
                case What::Car: WriteCar(item.id, *static_cast<const OwnedCar*>(item.record)); break;
                case What::Selection: WriteSelection(item.id, *static_cast<const OwnedCarSelection*>(item.record)); break;
                case What::Part: WritePart(item.id, *static_cast<const OwnedPart*>(item.record)); break;
                case What::Setting: WriteSetting(item.id, *static_cast<const PlayerSetting*>(item.record)); break;
                case What::Cars: WriteArray(item.id, *static_cast<const RecordArray<OwnedCar>::Entries*>(item.record), What::Car); break;
                case What::Selections:
                    WriteArray(item.id, *static_cast<const RecordArray<OwnedCarSelection>::Entries*>(item.record), What::Selection);
                    break;
                case What::Parts: WriteArray(item.id, *static_cast<const RecordArray<OwnedPart>::Entries*>(item.record), What::Part); break;
                case What::Settings: WriteSettings(item.id); break;
                case What::SettingsStore: WriteSettingsStore(item.id); break;
            }
        }
        return out_.Finish();
    }

private:
    enum class What : std::uint8_t { Car, Selection, Part, Setting, Cars, Selections, Parts, Settings, SettingsStore };
    struct Pending {
        std::int32_t id;
        What what;
        const void* record;  // held by the records being written
    };

    std::int32_t Queue(std::int32_t id, What what, const void* record) {
        queue_.push_back(Pending{id, what, record});
        return id;
    }

    // An array or entry is looked up by identity, as it may be held in several
    // places. An entry no other holder shares (its array's slot is its only
    // owner, and each array is written once) can only be referenced here.
    template <class T>
    std::int32_t Entry(const std::shared_ptr<T>& entry, What what) {
        if (entry.use_count() == 1) return Queue(out_.NewId(), what, entry.get());
        auto [id, isNew] = out_.IdOf(entry.get());
        return isNew ? Queue(id, what, entry.get()) : id;
    }

    template <class T>
    void Array(const RecordArray<T>& array, What what) {
        if (array.IsNull()) return out_.Null();
        auto [id, isNew] = out_.IdOf(array.Store());
        out_.Reference(isNew ? Queue(id, what, array.Store()) : id);
    }

    template <class T>
    void WriteArray(std::int32_t id, const std::vector<std::shared_ptr<T>>& entries, What what) {
        out_.BeginArray(id, *ElementClass(what), entries.size());
        for (const std::shared_ptr<T>& entry : entries) {
            if (entry) out_.EntryReference(Entry(entry, what));
            else out_.NullEntries();
        }
        out_.EndArray();
    }

    const ClassDef* ElementClass(What what) const {
        switch (what) {
            case What::Car: return layouts_.car.get();
            case What::Selection: return layouts_.selection.get();
            case What::Part: return layouts_.part.get();
            default: return layouts_.setting.get();
        }
    }

    void Text(const RecordString& s) {
        if (s.IsNull()) out_.Null();
        else out_.String(s.str());
    }

    void WriteProgress(std::int32_t id) {
        out_.BeginObject(id, *layouts_.progress);
        out_.Int32(p_.coins);
        out_.Int32(p_.cash);
        out_.Int32(p_.rep);
        Text(p_.SelectedCarID);
        Array(p_.OwnedCars, What::Cars);
        Array(p_.OwnedItems, What::Parts);
        out_.String(p_.sdate);
        out_.Int32(p_.pmade);
        out_.Int32(p_.othercur);
        out_.Date({p_.installdate.Ticks(), static_cast<engine::serial::DateTimeKind>(p_.installdate.Kind())});
        out_.Int32(p_.coinpur);
        out_.Int32(p_.ads_rw);
        out_.Int32(p_.ads_in);
        out_.Int32(p_.eventscomplete);
        if (p_.settings) out_.Reference(Queue(out_.NewId(), What::Settings, nullptr));
        else out_.Null();
    }
    static_assert(std::size(kProgressMembers) == 15, "WriteProgress writes every member in order");

    void WriteCar(std::int32_t id, const OwnedCar& c) {
        out_.BeginObject(id, *layouts_.car);
        Text(c.CarName);
        Text(c.EngineType);
        Text(c.CarLabel);
        Text(c.CarID);
        out_.Int32(c.CarLevelPoints);
        out_.Int32(c.CurrentFlag);
        Array(c.PartsList, What::Selections);
        out_.Float(c.WarehousePosition);
    }

    void WriteSelection(std::int32_t id, const OwnedCarSelection& s) {
        out_.BeginObject(id, *layouts_.selection);
        Text(s.Category);
        Text(s.SubCategory);
        Text(s.Object);
        Text(s.strOption1);
        Text(s.strOption2);
        Text(s.strOption3);
        out_.Float(s.flOption1);
        out_.Float(s.flOption2);
        out_.Float(s.flOption3);
        out_.Float(s.flOption4);
        out_.Float(s.value);
    }

    void WritePart(std::int32_t id, const OwnedPart& part) {
        out_.BeginObject(id, *layouts_.part);
        Text(part.PartType);
        Text(part.Parent);
        Text(part.ObjectName);
        out_.Float(part.count);
    }

    void WriteSetting(std::int32_t id, const PlayerSetting& s) {
        out_.BeginObject(id, *layouts_.setting);
        Text(s.setting);
        out_.Float(s.floatValue);
        Text(s.stringValue);
        out_.Bool(s.boolValue);
    }

    // The list as the platform list left it: the entries read are kept in
    // its store, one taken out counts a change, each appended grows the
    // store as Add does. Its store, written next, is the list's alone.
    void WriteSettings(std::int32_t id) {
        const std::vector<PlayerSetting>& settings = *p_.settings;
        const ListShape& shape = p_.settingsShape;
        std::int32_t capacity = shape.capacity;
        std::int32_t version = shape.version;
        if (settings.size() < shape.count) ++version;  // entries were taken out
        for (std::size_t size = std::min(shape.count, settings.size()); size < settings.size(); ++size) {
            capacity = engine::serial::ObjectList::CapacityAfterAdd(capacity, size);
            ++version;
        }
        storeLength_ = std::max(settings.size(), static_cast<std::size_t>(std::max(capacity, 0)));
        out_.BeginList(id, *layouts_.setting);
        out_.Reference(Queue(out_.NewId(), What::SettingsStore, nullptr));
        out_.Int32(static_cast<std::int32_t>(settings.size()));
        out_.Int32(version);
    }

    void WriteSettingsStore(std::int32_t id) {
        const std::vector<PlayerSetting>& settings = *p_.settings;
        out_.BeginArray(id, *layouts_.setting, storeLength_);
        for (const PlayerSetting& s : settings) out_.EntryReference(Queue(out_.NewId(), What::Setting, &s));
        out_.NullEntries(storeLength_ - settings.size());
        out_.EndArray();
    }

    const PlayerProgress& p_;
    const Layouts& layouts_ = SaveLayouts();
    engine::serial::StreamWriter out_{SaveRecordSet()};
    std::vector<Pending> queue_;  // written in order, from the front
    std::size_t storeLength_ = 0;
};

// --- reading ---------------------------------------------------------------

// Reads the records straight from the stream as read and checked, by the
// slots of the save's own classes (which the stream's objects are laid out
// by). Each stream object becomes one record however often the file refers
// to it, so a file of many references to one object costs one record, not
// one per reference; only those the file shares are looked up again.
class ProgressReader {
public:
    using Ref = engine::serial::ParsedStream::Ref;

    explicit ProgressReader(const engine::serial::ParsedStream& s) : s_(s) {}

    // A text member into a field made null.
    void Text(Ref o, std::size_t slot, RecordString& field) const {
        if (std::optional<std::string_view> text = s_.String(o, slot)) field.Assign(*text);
    }

    template <class T, class Convert>
    RecordArray<T> FromArray(Ref array, Convert convert) {
        using Entries = typename RecordArray<T>::Entries;
        if (array == engine::serial::ParsedStream::kNull) return RecordArray<T>::Null();
        const bool sharedArray = s_.IsShared(array);
        if (sharedArray)
            if (auto it = made_.find(array); it != made_.end())
                return RecordArray<T>::FromEntries(std::static_pointer_cast<Entries>(it->second));
        ++records_;
        auto entries = std::make_shared<Entries>();
        const auto refs = s_.Entries(array);
        entries->reserve(refs.size());
        for (Ref item : refs) {
            if (item == engine::serial::ParsedStream::kNull) {
                entries->push_back(nullptr);
                continue;
            }
            const bool shared = s_.IsShared(item);
            if (shared)
                if (auto it = made_.find(item); it != made_.end()) {
                    entries->push_back(std::static_pointer_cast<T>(it->second));
                    continue;
                }
            ++records_;
            auto record = std::make_shared<T>();
            (this->*convert)(item, *record);
            if (shared) made_.emplace(item, record);
            entries->push_back(std::move(record));
        }
        if (sharedArray) made_.emplace(array, entries);
        return RecordArray<T>::FromEntries(std::move(entries));
    }

    // Each fills a default-made record in place.
    void Selection(Ref o, OwnedCarSelection& s) {
        Text(o, SelectionSlot("Category"), s.Category);
        Text(o, SelectionSlot("SubCategory"), s.SubCategory);
        Text(o, SelectionSlot("Object"), s.Object);
        Text(o, SelectionSlot("strOption1"), s.strOption1);
        Text(o, SelectionSlot("strOption2"), s.strOption2);
        Text(o, SelectionSlot("strOption3"), s.strOption3);
        s.flOption1 = s_.Float(o, SelectionSlot("flOption1"));
        s.flOption2 = s_.Float(o, SelectionSlot("flOption2"));
        s.flOption3 = s_.Float(o, SelectionSlot("flOption3"));
        s.flOption4 = s_.Float(o, SelectionSlot("flOption4"));
        s.value = s_.Float(o, SelectionSlot("value"));
    }

    void Car(Ref o, OwnedCar& c) {
        Text(o, CarSlot("CarName"), c.CarName);
        Text(o, CarSlot("EngineType"), c.EngineType);
        Text(o, CarSlot("CarLabel"), c.CarLabel);
        Text(o, CarSlot("CarID"), c.CarID);
        c.CarLevelPoints = s_.Int32(o, CarSlot("CarLevelPoints"));
        c.CurrentFlag = s_.Int32(o, CarSlot("CurrentFlag"));
        c.PartsList = FromArray<OwnedCarSelection>(s_.Reference(o, CarSlot("PartsList")), &ProgressReader::Selection);
        c.WarehousePosition = s_.Float(o, CarSlot("WarehousePosition"));
    }

    void Part(Ref o, OwnedPart& part) {
        Text(o, PartSlot("PartType"), part.PartType);
        Text(o, PartSlot("Parent"), part.Parent);
        Text(o, PartSlot("ObjectName"), part.ObjectName);
        part.count = s_.Float(o, PartSlot("count"));
    }

    void Setting(Ref o, PlayerSetting& s) const {
        Text(o, SettingSlot("setting"), s.setting);
        s.floatValue = s_.Float(o, SettingSlot("floatValue"));
        Text(o, SettingSlot("stringValue"), s.stringValue);
        s.boolValue = s_.Bool(o, SettingSlot("boolValue"));
    }

    std::size_t Records() const { return records_; }  // arrays and entries made so far

private:
    const engine::serial::ParsedStream& s_;
    std::unordered_map<Ref, std::shared_ptr<void>> made_;  // the array or record made from a shared stream record
    std::size_t records_ = 0;
};

template <class T>
void CountArray(const RecordArray<T>& array, std::unordered_set<const void*>& seen, std::size_t& count) {
    if (array.IsNull() || !seen.insert(array.Store()).second) return;
    ++count;
    for (std::size_t i = 0; i < array.size(); ++i) {
        const auto& entry = array.EntryAt(i);
        if (!entry || !seen.insert(entry.get()).second) continue;
        ++count;
        if constexpr (std::is_same_v<T, OwnedCar>) CountArray(entry->PartsList, seen, count);
    }
}

}  // namespace

namespace {

const Layouts& SaveLayouts() {
    static const Layouts layouts = [] {
        const engine::serial::RecordSet& set = SaveRecordSet();
        return Layouts{set.Layout("PlayerProgress"), set.Layout("OwnedCar"), set.Layout("OwnedCarSelection"),
                       set.Layout("OwnedPart"), set.Layout("PlayerSetting")};
    }();
    return layouts;
}

}  // namespace

const engine::serial::RecordSet& SaveRecordSet() {
    static const engine::serial::RecordSet set = BuildRecordSet();
    return set;
}

std::vector<std::uint8_t> SerializePlayerProgress(const PlayerProgress& p) { return ProgressWriter(p).Run(); }

PlayerProgress DeserializePlayerProgress(std::span<const std::uint8_t> bytes) {
    using engine::serial::ParsedStream;
    const ParsedStream s = ParsedStream::Read(SaveRecordSet(), bytes, "PlayerProgress");
    const ParsedStream::Ref o = s.Root();
    ProgressReader in(s);
    PlayerProgress p;
    p.coins = s.Int32(o, ProgressSlot("coins"));
    p.cash = s.Int32(o, ProgressSlot("cash"));
    p.rep = s.Int32(o, ProgressSlot("rep"));
    in.Text(o, ProgressSlot("SelectedCarID"), p.SelectedCarID);
    p.OwnedCars = in.FromArray<OwnedCar>(s.Reference(o, ProgressSlot("OwnedCars")), &ProgressReader::Car);
    p.OwnedItems = in.FromArray<OwnedPart>(s.Reference(o, ProgressSlot("OwnedItems")), &ProgressReader::Part);
    p.sdate = s.String(o, ProgressSlot("sdate")).value_or("");
    p.pmade = s.Int32(o, ProgressSlot("pmade"));
    p.othercur = s.Int32(o, ProgressSlot("othercur"));
    engine::serial::DateTime stored = s.Date(o, ProgressSlot("installdate"));
    try {
        p.installdate = engine::DateTime(stored.ticks, static_cast<engine::DateTimeKind>(stored.kind));
    } catch (const std::out_of_range&) {
        throw engine::serial::SerialError("installdate holds ticks outside the calendar");
    }
    p.coinpur = s.Int32(o, ProgressSlot("coinpur"));
    p.ads_rw = s.Int32(o, ProgressSlot("ads_rw"));
    p.ads_in = s.Int32(o, ProgressSlot("ads_in"));
    p.eventscomplete = s.Int32(o, ProgressSlot("eventscomplete"));
    // Shared records are kept shared, but settings are values: a list naming
    // one setting many times costs a copy each. A save never comes near this
    // many records for its size (each costs well over 8 bytes of the file).
    const std::size_t budget = RecordBudget(bytes.size());
    std::size_t records = 1 + in.Records();
    if (ParsedStream::Ref list = s.Reference(o, ProgressSlot("settings"))) {
        // A null entry carries nothing a setting lookup could use.
        p.settings.emplace();
        const auto entries = s.Entries(list);
        p.settings->reserve(std::min(entries.size(), budget));
        for (ParsedStream::Ref item : entries) {
            if (item == ParsedStream::kNull) continue;
            if (++records > budget)
                throw engine::serial::SerialError("the file refers to its records far more often than a save does");
            in.Setting(item, p.settings->emplace_back());
        }
        p.settingsShape = ListShape{s.ListCapacity(list), s.ListVersion(list), p.settings->size()};
    }
    if (records > budget) throw engine::serial::SerialError("the file holds more records than its size can");
    return p;
}

std::size_t CountRecords(const PlayerProgress& p) {
    std::unordered_set<const void*> seen;
    std::size_t count = 1;  // the root
    CountArray(p.OwnedCars, seen, count);
    CountArray(p.OwnedItems, seen, count);
    if (p.settings) count += 1 + p.settings->size();
    return count;
}

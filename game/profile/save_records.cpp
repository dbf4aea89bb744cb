#include "game/profile/save_records.h"

#include <unordered_map>
#include <unordered_set>

#include "engine/serial/object.h"
#include "engine/serial/record_set.h"
#include "engine/serial/serial_error.h"
#include "engine/serial/serializer.h"

namespace {

using engine::serial::ArrayPtr;
using engine::serial::ClassDef;
using engine::serial::ListPtr;
using engine::serial::MemberType;
using engine::serial::Object;
using engine::serial::ObjectPtr;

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

RecordString Str(const Object& o, std::size_t slot) {
    if (const auto* text = std::get_if<std::string>(&o.At(slot))) return RecordString(*text);
    (void)o.GetString(slot);  // null reads as null; a member of another type throws, naming it
    return RecordString::Null();
}

engine::serial::Value Text(const RecordString& s) {
    if (s.IsNull()) return std::monostate{};
    return s.str();
}

// --- writing ---------------------------------------------------------------

// One graph's worth of conversions: an array or entry held in several places
// becomes one stream object, referenced from each.
class GraphOut {
public:
    ObjectPtr ToObject(const OwnedCarSelection& s) {
        auto o = Object::Make(layouts_.selection);
        o->At(SelectionSlot("Category")) = Text(s.Category);
        o->At(SelectionSlot("SubCategory")) = Text(s.SubCategory);
        o->At(SelectionSlot("Object")) = Text(s.Object);
        o->At(SelectionSlot("strOption1")) = Text(s.strOption1);
        o->At(SelectionSlot("strOption2")) = Text(s.strOption2);
        o->At(SelectionSlot("strOption3")) = Text(s.strOption3);
        o->At(SelectionSlot("flOption1")) = s.flOption1;
        o->At(SelectionSlot("flOption2")) = s.flOption2;
        o->At(SelectionSlot("flOption3")) = s.flOption3;
        o->At(SelectionSlot("flOption4")) = s.flOption4;
        o->At(SelectionSlot("value")) = s.value;
        return o;
    }

    ObjectPtr ToObject(const OwnedCar& c) {
        auto o = Object::Make(layouts_.car);
        o->At(CarSlot("CarName")) = Text(c.CarName);
        o->At(CarSlot("EngineType")) = Text(c.EngineType);
        o->At(CarSlot("CarLabel")) = Text(c.CarLabel);
        o->At(CarSlot("CarID")) = Text(c.CarID);
        o->At(CarSlot("CarLevelPoints")) = c.CarLevelPoints;
        o->At(CarSlot("CurrentFlag")) = c.CurrentFlag;
        o->At(CarSlot("PartsList")) = ToArray("OwnedCarSelection", c.PartsList);
        o->At(CarSlot("WarehousePosition")) = c.WarehousePosition;
        return o;
    }

    ObjectPtr ToObject(const OwnedPart& p) {
        auto o = Object::Make(layouts_.part);
        o->At(PartSlot("PartType")) = Text(p.PartType);
        o->At(PartSlot("Parent")) = Text(p.Parent);
        o->At(PartSlot("ObjectName")) = Text(p.ObjectName);
        o->At(PartSlot("count")) = p.count;
        return o;
    }

    ObjectPtr ToObject(const PlayerSetting& s) {
        auto o = Object::Make(layouts_.setting);
        o->At(SettingSlot("setting")) = Text(s.setting);
        o->At(SettingSlot("floatValue")) = s.floatValue;
        o->At(SettingSlot("stringValue")) = Text(s.stringValue);
        o->At(SettingSlot("boolValue")) = s.boolValue;
        return o;
    }

    template <class T>
    engine::serial::Value ToArray(const char* elementClass, const RecordArray<T>& items) {
        if (items.IsNull()) return std::monostate{};
        ArrayPtr& array = arrays_[items.Store()];
        if (array) return array;
        array = engine::serial::ObjectArray::Make(elementClass);
        array->items.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& entry = items.EntryAt(i);
            if (!entry) {
                array->items.push_back(nullptr);
                continue;
            }
            ObjectPtr& object = objects_[entry.get()];
            if (!object) object = ToObject(*entry);
            array->items.push_back(object);
        }
        return array;
    }

private:
    const Layouts& layouts_ = SaveLayouts();
    std::unordered_map<const void*, ArrayPtr> arrays_;
    std::unordered_map<const void*, ObjectPtr> objects_;
};

// --- reading ---------------------------------------------------------------

// The reader lays every object out by the save's own classes, so slots of
// these tables are the objects' slots.
// Each fills a default-made record in place.
void SelectionFrom(const Object& o, OwnedCarSelection& s) {
    s.Category = Str(o, SelectionSlot("Category"));
    s.SubCategory = Str(o, SelectionSlot("SubCategory"));
    s.Object = Str(o, SelectionSlot("Object"));
    s.strOption1 = Str(o, SelectionSlot("strOption1"));
    s.strOption2 = Str(o, SelectionSlot("strOption2"));
    s.strOption3 = Str(o, SelectionSlot("strOption3"));
    s.flOption1 = o.GetFloat(SelectionSlot("flOption1"));
    s.flOption2 = o.GetFloat(SelectionSlot("flOption2"));
    s.flOption3 = o.GetFloat(SelectionSlot("flOption3"));
    s.flOption4 = o.GetFloat(SelectionSlot("flOption4"));
    s.value = o.GetFloat(SelectionSlot("value"));
}

void PartFrom(const Object& o, OwnedPart& p) {
    p.PartType = Str(o, PartSlot("PartType"));
    p.Parent = Str(o, PartSlot("Parent"));
    p.ObjectName = Str(o, PartSlot("ObjectName"));
    p.count = o.GetFloat(PartSlot("count"));
}

void SettingFrom(const Object& o, PlayerSetting& s) {
    s.setting = Str(o, SettingSlot("setting"));
    s.floatValue = o.GetFloat(SettingSlot("floatValue"));
    s.stringValue = Str(o, SettingSlot("stringValue"));
    s.boolValue = o.GetBool(SettingSlot("boolValue"));
}

// The reverse: each stream object becomes one record however often the file
// refers to it, so a file of many references to one object costs one record,
// not one per reference. The reader has let go of its own table by now, so an
// entry held by more than one owner is one the file shares; only those go
// through the map of entries. Arrays are few and always go through theirs.
class GraphIn {
public:
    template <class T, class Convert>
    RecordArray<T> FromArray(const ArrayPtr& array, Convert convert) {
        using Entries = typename RecordArray<T>::Entries;
        if (!array) return RecordArray<T>::Null();
        if (auto it = arrays_.find(array.get()); it != arrays_.end())
            return RecordArray<T>::FromEntries(std::static_pointer_cast<Entries>(it->second));
        ++records_;
        auto entries = std::make_shared<Entries>();
        entries->reserve(array->items.size());
        // Entries only this array holds live in one block: one allocation, not one each.
        auto block = std::make_shared<std::vector<T>>();
        block->reserve(array->items.size());  // never grows past this, so addresses stay put
        for (const ObjectPtr& item : array->items) {
            if (!item) {
                entries->push_back(nullptr);
                continue;
            }
            if (item.use_count() == 1) {
                ++records_;
                convert(*this, *item, block->emplace_back());
                entries->push_back(std::shared_ptr<T>(block, &block->back()));
                continue;
            }
            auto& made = objects_[item.get()];
            if (!made) {
                ++records_;
                auto record = std::make_shared<T>();
                convert(*this, *item, *record);
                made = std::move(record);
            }
            entries->push_back(std::static_pointer_cast<T>(made));
        }
        arrays_.emplace(array.get(), entries);
        return RecordArray<T>::FromEntries(std::move(entries));
    }

    static void CarFrom(GraphIn& in, const Object& o, OwnedCar& c) {
        c.CarName = Str(o, CarSlot("CarName"));
        c.EngineType = Str(o, CarSlot("EngineType"));
        c.CarLabel = Str(o, CarSlot("CarLabel"));
        c.CarID = Str(o, CarSlot("CarID"));
        c.CarLevelPoints = o.GetInt32(CarSlot("CarLevelPoints"));
        c.CurrentFlag = o.GetInt32(CarSlot("CurrentFlag"));
        c.PartsList = in.FromArray<OwnedCarSelection>(o.GetArray(CarSlot("PartsList")),
                                                      [](GraphIn&, const Object& s, auto& out) { SelectionFrom(s, out); });
        c.WarehousePosition = o.GetFloat(CarSlot("WarehousePosition"));
    }

    std::size_t Records() const { return records_; }  // arrays and entries made so far

private:
    // Keyed by the stream object; each value is the record made from it.
    std::unordered_map<const void*, std::shared_ptr<void>> arrays_;
    std::unordered_map<const void*, std::shared_ptr<void>> objects_;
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

std::vector<std::uint8_t> SerializePlayerProgress(const PlayerProgress& p) {
    GraphOut out;
    auto root = Object::Make(SaveLayouts().progress);
    Object& o = *root;
    o.At(ProgressSlot("coins")) = p.coins;
    o.At(ProgressSlot("cash")) = p.cash;
    o.At(ProgressSlot("rep")) = p.rep;
    o.At(ProgressSlot("SelectedCarID")) = Text(p.SelectedCarID);
    o.At(ProgressSlot("OwnedCars")) = out.ToArray("OwnedCar", p.OwnedCars);
    o.At(ProgressSlot("OwnedItems")) = out.ToArray("OwnedPart", p.OwnedItems);
    o.At(ProgressSlot("sdate")) = p.sdate;
    o.At(ProgressSlot("pmade")) = p.pmade;
    o.At(ProgressSlot("othercur")) = p.othercur;
    o.At(ProgressSlot("installdate")) = engine::serial::DateTime{
        p.installdate.Ticks(), static_cast<engine::serial::DateTimeKind>(p.installdate.Kind())};
    o.At(ProgressSlot("coinpur")) = p.coinpur;
    o.At(ProgressSlot("ads_rw")) = p.ads_rw;
    o.At(ProgressSlot("ads_in")) = p.ads_in;
    o.At(ProgressSlot("eventscomplete")) = p.eventscomplete;
    if (p.settings) {
        ListPtr list = engine::serial::ObjectList::Make("PlayerSetting");
        const ListShape& shape = p.settingsShape;
        const std::size_t kept = std::min(shape.count, p.settings->size());
        list->capacity = shape.capacity;
        list->version = shape.version;
        for (std::size_t i = 0; i < kept; ++i) list->items.push_back(out.ToObject((*p.settings)[i]));
        if (p.settings->size() < shape.count) ++list->version;  // entries were taken out
        for (std::size_t i = kept; i < p.settings->size(); ++i) list->Add(out.ToObject((*p.settings)[i]));
        o.At(ProgressSlot("settings")) = list;
    }
    return engine::serial::Serialize(SaveRecordSet(), root);
}

PlayerProgress DeserializePlayerProgress(std::span<const std::uint8_t> bytes) {
    ObjectPtr root = engine::serial::Deserialize(SaveRecordSet(), bytes, "PlayerProgress");
    const Object& o = *root;
    GraphIn in;
    PlayerProgress p;
    p.coins = o.GetInt32(ProgressSlot("coins"));
    p.cash = o.GetInt32(ProgressSlot("cash"));
    p.rep = o.GetInt32(ProgressSlot("rep"));
    p.SelectedCarID = Str(o, ProgressSlot("SelectedCarID"));
    p.OwnedCars = in.FromArray<OwnedCar>(o.GetArray(ProgressSlot("OwnedCars")), GraphIn::CarFrom);
    p.OwnedItems = in.FromArray<OwnedPart>(o.GetArray(ProgressSlot("OwnedItems")),
                                           [](GraphIn&, const Object& i, auto& out) { PartFrom(i, out); });
    p.sdate = Str(o, ProgressSlot("sdate")).str();
    p.pmade = o.GetInt32(ProgressSlot("pmade"));
    p.othercur = o.GetInt32(ProgressSlot("othercur"));
    engine::serial::DateTime stored = o.GetDateTime(ProgressSlot("installdate"));
    try {
        p.installdate = engine::DateTime(stored.ticks, static_cast<engine::DateTimeKind>(stored.kind));
    } catch (const std::out_of_range&) {
        throw engine::serial::SerialError("installdate holds ticks outside the calendar");
    }
    p.coinpur = o.GetInt32(ProgressSlot("coinpur"));
    p.ads_rw = o.GetInt32(ProgressSlot("ads_rw"));
    p.ads_in = o.GetInt32(ProgressSlot("ads_in"));
    p.eventscomplete = o.GetInt32(ProgressSlot("eventscomplete"));
    // Shared records are kept shared, but settings are values: a list naming
    // one setting many times costs a copy each. A save never comes near this
    // many records for its size (each costs well over 8 bytes of the file).
    const std::size_t budget = RecordBudget(bytes.size());
    std::size_t records = 1 + in.Records();
    if (ListPtr list = o.GetList(ProgressSlot("settings"))) {
        // A null entry carries nothing a setting lookup could use.
        p.settings.emplace();
        for (const ObjectPtr& item : list->items) {
            if (!item) continue;
            if (++records > budget)
                throw engine::serial::SerialError("the file refers to its records far more often than a save does");
            SettingFrom(*item, p.settings->emplace_back());
        }
        p.settingsShape = ListShape{list->capacity, list->version, p.settings->size()};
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

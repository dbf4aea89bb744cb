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

engine::serial::RecordSet BuildRecordSet() {
    engine::serial::RecordSet set(kLibraryName);
    set.Register(ClassDef{"PlayerProgress",
                          {{"coins", MemberType::Int32()},
                           {"cash", MemberType::Int32()},
                           {"rep", MemberType::Int32()},
                           {"SelectedCarID", MemberType::String()},
                           {"OwnedCars", MemberType::ArrayOf("OwnedCar")},
                           {"OwnedItems", MemberType::ArrayOf("OwnedPart")},
                           {"sdate", MemberType::String()},
                           {"pmade", MemberType::Int32()},
                           {"othercur", MemberType::Int32()},
                           {"installdate", MemberType::DateTime()},
                           {"coinpur", MemberType::Int32()},
                           {"ads_rw", MemberType::Int32()},
                           {"ads_in", MemberType::Int32()},
                           {"eventscomplete", MemberType::Int32()},
                           {"settings", MemberType::ListOf("PlayerSetting")}}});
    set.Register(ClassDef{"OwnedCar",
                          {{"CarName", MemberType::String()},
                           {"EngineType", MemberType::String()},
                           {"CarLabel", MemberType::String()},
                           {"CarID", MemberType::String()},
                           {"CarLevelPoints", MemberType::Int32()},
                           {"CurrentFlag", MemberType::Int32()},
                           {"PartsList", MemberType::ArrayOf("OwnedCarSelection")},
                           {"WarehousePosition", MemberType::Float()}}});
    set.Register(ClassDef{"OwnedCarSelection",
                          {{"Category", MemberType::String()},
                           {"SubCategory", MemberType::String()},
                           {"Object", MemberType::String()},
                           {"strOption1", MemberType::String()},
                           {"strOption2", MemberType::String()},
                           {"strOption3", MemberType::String()},
                           {"flOption1", MemberType::Float()},
                           {"flOption2", MemberType::Float()},
                           {"flOption3", MemberType::Float()},
                           {"flOption4", MemberType::Float()},
                           {"value", MemberType::Float()}}});
    set.Register(ClassDef{"OwnedPart",
                          {{"PartType", MemberType::String()},
                           {"Parent", MemberType::String()},
                           {"ObjectName", MemberType::String()},
                           {"count", MemberType::Float()}}});
    set.Register(ClassDef{"PlayerSetting",
                          {{"setting", MemberType::String()},
                           {"floatValue", MemberType::Float()},
                           {"stringValue", MemberType::String()},
                           {"boolValue", MemberType::Bool()}}});
    set.Check();
    return set;
}

RecordString Str(const Object& o, std::string_view member) {
    std::optional<std::string> text = o.GetString(member);
    return text ? RecordString(std::move(*text)) : RecordString::Null();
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
        auto o = Object::Make("OwnedCarSelection");
        o->Set("Category", Text(s.Category));
        o->Set("SubCategory", Text(s.SubCategory));
        o->Set("Object", Text(s.Object));
        o->Set("strOption1", Text(s.strOption1));
        o->Set("strOption2", Text(s.strOption2));
        o->Set("strOption3", Text(s.strOption3));
        o->Set("flOption1", s.flOption1);
        o->Set("flOption2", s.flOption2);
        o->Set("flOption3", s.flOption3);
        o->Set("flOption4", s.flOption4);
        o->Set("value", s.value);
        return o;
    }

    ObjectPtr ToObject(const OwnedCar& c) {
        auto o = Object::Make("OwnedCar");
        o->Set("CarName", Text(c.CarName));
        o->Set("EngineType", Text(c.EngineType));
        o->Set("CarLabel", Text(c.CarLabel));
        o->Set("CarID", Text(c.CarID));
        o->Set("CarLevelPoints", c.CarLevelPoints);
        o->Set("CurrentFlag", c.CurrentFlag);
        o->Set("PartsList", ToArray("OwnedCarSelection", c.PartsList));
        o->Set("WarehousePosition", c.WarehousePosition);
        return o;
    }

    ObjectPtr ToObject(const OwnedPart& p) {
        auto o = Object::Make("OwnedPart");
        o->Set("PartType", Text(p.PartType));
        o->Set("Parent", Text(p.Parent));
        o->Set("ObjectName", Text(p.ObjectName));
        o->Set("count", p.count);
        return o;
    }

    ObjectPtr ToObject(const PlayerSetting& s) {
        auto o = Object::Make("PlayerSetting");
        o->Set("setting", Text(s.setting));
        o->Set("floatValue", s.floatValue);
        o->Set("stringValue", Text(s.stringValue));
        o->Set("boolValue", s.boolValue);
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
    std::unordered_map<const void*, ArrayPtr> arrays_;
    std::unordered_map<const void*, ObjectPtr> objects_;
};

// --- reading ---------------------------------------------------------------

OwnedCarSelection SelectionFrom(const Object& o) {
    OwnedCarSelection s;
    s.Category = Str(o, "Category");
    s.SubCategory = Str(o, "SubCategory");
    s.Object = Str(o, "Object");
    s.strOption1 = Str(o, "strOption1");
    s.strOption2 = Str(o, "strOption2");
    s.strOption3 = Str(o, "strOption3");
    s.flOption1 = o.GetFloat("flOption1");
    s.flOption2 = o.GetFloat("flOption2");
    s.flOption3 = o.GetFloat("flOption3");
    s.flOption4 = o.GetFloat("flOption4");
    s.value = o.GetFloat("value");
    return s;
}

OwnedPart PartFrom(const Object& o) {
    OwnedPart p;
    p.PartType = Str(o, "PartType");
    p.Parent = Str(o, "Parent");
    p.ObjectName = Str(o, "ObjectName");
    p.count = o.GetFloat("count");
    return p;
}

PlayerSetting SettingFrom(const Object& o) {
    PlayerSetting s;
    s.setting = Str(o, "setting");
    s.floatValue = o.GetFloat("floatValue");
    s.stringValue = Str(o, "stringValue");
    s.boolValue = o.GetBool("boolValue");
    return s;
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
                block->push_back(convert(*this, *item));
                entries->push_back(std::shared_ptr<T>(block, &block->back()));
                continue;
            }
            auto& made = objects_[item.get()];
            if (!made) {
                ++records_;
                made = std::make_shared<T>(convert(*this, *item));
            }
            entries->push_back(std::static_pointer_cast<T>(made));
        }
        arrays_.emplace(array.get(), entries);
        return RecordArray<T>::FromEntries(std::move(entries));
    }

    static OwnedCar CarFrom(GraphIn& in, const Object& o) {
        OwnedCar c;
        c.CarName = Str(o, "CarName");
        c.EngineType = Str(o, "EngineType");
        c.CarLabel = Str(o, "CarLabel");
        c.CarID = Str(o, "CarID");
        c.CarLevelPoints = o.GetInt32("CarLevelPoints");
        c.CurrentFlag = o.GetInt32("CurrentFlag");
        c.PartsList = in.FromArray<OwnedCarSelection>(o.GetArray("PartsList"),
                                                      [](GraphIn&, const Object& s) { return SelectionFrom(s); });
        c.WarehousePosition = o.GetFloat("WarehousePosition");
        return c;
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

const engine::serial::RecordSet& SaveRecordSet() {
    static const engine::serial::RecordSet set = BuildRecordSet();
    return set;
}

std::vector<std::uint8_t> SerializePlayerProgress(const PlayerProgress& p) {
    GraphOut out;
    auto root = Object::Make("PlayerProgress");
    root->Set("coins", p.coins);
    root->Set("cash", p.cash);
    root->Set("rep", p.rep);
    root->Set("SelectedCarID", Text(p.SelectedCarID));
    root->Set("OwnedCars", out.ToArray("OwnedCar", p.OwnedCars));
    root->Set("OwnedItems", out.ToArray("OwnedPart", p.OwnedItems));
    root->Set("sdate", p.sdate);
    root->Set("pmade", p.pmade);
    root->Set("othercur", p.othercur);
    root->Set("installdate", engine::serial::DateTime{p.installdate.Ticks(),
                                                      static_cast<engine::serial::DateTimeKind>(p.installdate.Kind())});
    root->Set("coinpur", p.coinpur);
    root->Set("ads_rw", p.ads_rw);
    root->Set("ads_in", p.ads_in);
    root->Set("eventscomplete", p.eventscomplete);
    if (p.settings) {
        ListPtr list = engine::serial::ObjectList::Make("PlayerSetting");
        const ListShape& shape = p.settingsShape;
        const std::size_t kept = std::min(shape.count, p.settings->size());
        list->capacity = shape.capacity;
        list->version = shape.version;
        for (std::size_t i = 0; i < kept; ++i) list->items.push_back(out.ToObject((*p.settings)[i]));
        if (p.settings->size() < shape.count) ++list->version;  // entries were taken out
        for (std::size_t i = kept; i < p.settings->size(); ++i) list->Add(out.ToObject((*p.settings)[i]));
        root->Set("settings", list);
    } else {
        root->Set("settings", std::monostate{});
    }
    return engine::serial::Serialize(SaveRecordSet(), root);
}

PlayerProgress DeserializePlayerProgress(std::span<const std::uint8_t> bytes) {
    ObjectPtr root = engine::serial::Deserialize(SaveRecordSet(), bytes, "PlayerProgress");
    const Object& o = *root;
    GraphIn in;
    PlayerProgress p;
    p.coins = o.GetInt32("coins");
    p.cash = o.GetInt32("cash");
    p.rep = o.GetInt32("rep");
    p.SelectedCarID = Str(o, "SelectedCarID");
    p.OwnedCars = in.FromArray<OwnedCar>(o.GetArray("OwnedCars"), GraphIn::CarFrom);
    p.OwnedItems = in.FromArray<OwnedPart>(o.GetArray("OwnedItems"), [](GraphIn&, const Object& i) { return PartFrom(i); });
    p.sdate = Str(o, "sdate").str();
    p.pmade = o.GetInt32("pmade");
    p.othercur = o.GetInt32("othercur");
    engine::serial::DateTime stored = o.GetDateTime("installdate");
    try {
        p.installdate = engine::DateTime(stored.ticks, static_cast<engine::DateTimeKind>(stored.kind));
    } catch (const std::out_of_range&) {
        throw engine::serial::SerialError("installdate holds ticks outside the calendar");
    }
    p.coinpur = o.GetInt32("coinpur");
    p.ads_rw = o.GetInt32("ads_rw");
    p.ads_in = o.GetInt32("ads_in");
    p.eventscomplete = o.GetInt32("eventscomplete");
    // Shared records are kept shared, but settings are values: a list naming
    // one setting many times costs a copy each. A save never comes near this
    // many records for its size (each costs well over 8 bytes of the file).
    const std::size_t budget = RecordBudget(bytes.size());
    std::size_t records = 1 + in.Records();
    if (ListPtr list = o.GetList("settings")) {
        // A null entry carries nothing a setting lookup could use.
        p.settings.emplace();
        for (const ObjectPtr& item : list->items) {
            if (!item) continue;
            if (++records > budget)
                throw engine::serial::SerialError("the file refers to its records far more often than a save does");
            p.settings->push_back(SettingFrom(*item));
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

/*
 * Converts from the root down: each record becomes a stream object whose members are set by name,
 * and null texts and arrays become null values. Arrays and their entries are looked up by address
 * in two maps, so whatever the profile shares is shared in the graph too. The maps last as long as
 * one Converter, and the free function Of makes a new one for each progress. The settings list is
 * rebuilt separately, because its capacity and version have to come out right as well as its
 * entries.
 */
#pragma once
// The save records as a graph of stream objects, converted the plain way
// (one object per record, one array per array, each written once however
// often it is held), for tests that check the profile's own writer against
// the graph writer: both must give the same bytes.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/serial/object.h"
#include "engine/serial/record_set.h"
#include "game/profile/save_records.h"

namespace progress_graph {

// The maps are keyed by plain addresses and own none of the source records. The progress must
// therefore stay alive and unchanged while a Converter is working on it.
class Converter {
public:
    engine::serial::ObjectPtr Root(const PlayerProgress& p) {
        auto o = Object("PlayerProgress");
        o->Set("coins", p.coins);
        o->Set("cash", p.cash);
        o->Set("rep", p.rep);
        o->Set("SelectedCarID", Text(p.SelectedCarID));
        o->Set("OwnedCars", Array("OwnedCar", p.OwnedCars));
        o->Set("OwnedItems", Array("OwnedPart", p.OwnedItems));
        o->Set("sdate", p.sdate);
        o->Set("pmade", p.pmade);
        o->Set("othercur", p.othercur);
        // The cast needs both DateTimeKind enums to number their kinds alike. The kind is passed
        // on because the stream keeps it together with the ticks.
        o->Set("installdate", engine::serial::DateTime{p.installdate.Ticks(),
                                                       static_cast<engine::serial::DateTimeKind>(p.installdate.Kind())});
        o->Set("coinpur", p.coinpur);
        o->Set("ads_rw", p.ads_rw);
        o->Set("ads_in", p.ads_in);
        o->Set("eventscomplete", p.eventscomplete);
        // Without a list the member is left unset, which stays null in the graph and differs from
        // an empty list.
        if (p.settings) {
            // The list as the platform list leaves it after the changes since it was read.
            auto list = engine::serial::ObjectList::Make("PlayerSetting");
            // Entries up to this count are taken as present when the list was read; those beyond
            // it as appended since. With 2 read and 3 now, kept is 2 and one entry goes through
            // Add.
            const std::size_t kept = std::min(p.settingsShape.count, p.settings->size());
            list->capacity = p.settingsShape.capacity;
            list->version = p.settingsShape.version;
            // Goes straight into items, so the capacity and version restored above stay as they
            // were. Settings are held by value, so equal ones still become separate objects.
            for (std::size_t i = 0; i < kept; ++i) list->items.push_back(Of((*p.settings)[i]));
            // A shorter list counts as one change however many entries went, so a version of 9
            // becomes 10.
            if (p.settings->size() < p.settingsShape.count) ++list->version;
            // Add is used here because appending must move the version on and, when the store is
            // full, enlarge the capacity.
            for (std::size_t i = kept; i < p.settings->size(); ++i) list->Add(Of((*p.settings)[i]));
            o->Set("settings", list);
        }
        return o;
    }

private:
    engine::serial::ObjectPtr Object(const char* cls) {
        return engine::serial::Object::Make(SaveRecordSet().Layout(cls));
    }

    static engine::serial::Value Text(const RecordString& s) {
        // Must come before str(), which gives "" for a null text and would turn a null into an
        // empty string in the stream.
        if (s.IsNull()) return std::monostate{};
        return s.str();
    }

    engine::serial::ObjectPtr Of(const OwnedCarSelection& s) {
        auto o = Object("OwnedCarSelection");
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

    engine::serial::ObjectPtr Of(const OwnedCar& c) {
        auto o = Object("OwnedCar");
        o->Set("CarName", Text(c.CarName));
        o->Set("EngineType", Text(c.EngineType));
        o->Set("CarLabel", Text(c.CarLabel));
        o->Set("CarID", Text(c.CarID));
        o->Set("CarLevelPoints", c.CarLevelPoints);
        o->Set("CurrentFlag", c.CurrentFlag);
        // Goes through Array, so a parts array held by several cars becomes one array in the
        // graph.
        o->Set("PartsList", Array("OwnedCarSelection", c.PartsList));
        o->Set("WarehousePosition", c.WarehousePosition);
        return o;
    }

    engine::serial::ObjectPtr Of(const OwnedPart& p) {
        auto o = Object("OwnedPart");
        o->Set("PartType", Text(p.PartType));
        o->Set("Parent", Text(p.Parent));
        o->Set("ObjectName", Text(p.ObjectName));
        o->Set("count", p.count);
        return o;
    }

    engine::serial::ObjectPtr Of(const PlayerSetting& s) {
        auto o = Object("PlayerSetting");
        o->Set("setting", Text(s.setting));
        o->Set("floatValue", s.floatValue);
        o->Set("stringValue", Text(s.stringValue));
        o->Set("boolValue", s.boolValue);
        return o;
    }

    template <class T>
    engine::serial::Value Array(const char* element, const RecordArray<T>& items) {
        if (items.IsNull()) return std::monostate{};
        // Holding this reference is sound although converting a car can insert further arrays
        // during the loop: an unordered_map keeps references to its elements valid when it grows.
        // The object reference below relies on the same rule.
        engine::serial::ArrayPtr& array = arrays_[items.Store()];
        if (array) return array;
        array = engine::serial::ObjectArray::Make(element);
        // Goes by slot because iterating over the array skips null entries, which must keep their
        // place here.
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& entry = items.EntryAt(i);
            if (!entry) {
                array->items.push_back(nullptr);
                continue;
            }
            // The first meeting with an entry creates its object and later ones reuse it. Slots A,
            // A, null, A give one object listed three times around a null.
            engine::serial::ObjectPtr& object = objects_[entry.get()];
            if (!object) object = Of(*entry);
            array->items.push_back(object);
        }
        return array;
    }

    std::unordered_map<const void*, engine::serial::ArrayPtr> arrays_;
    std::unordered_map<const void*, engine::serial::ObjectPtr> objects_;
};

inline engine::serial::ObjectPtr Of(const PlayerProgress& p) { return Converter().Root(p); }

}  // namespace progress_graph

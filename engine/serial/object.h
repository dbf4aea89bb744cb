#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/serial/record_set.h"

namespace engine::serial {

class Object;
class MemberView;
struct ObjectArray;
struct ObjectList;
using ObjectPtr = std::shared_ptr<Object>;
using ArrayPtr = std::shared_ptr<ObjectArray>;
using ListPtr = std::shared_ptr<ObjectList>;

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

// The platform's date-time: 100-nanosecond ticks since 0001-01-01 00:00 and a kind.
struct DateTime {
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

    std::int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    // Proleptic Gregorian calendar; throws std::invalid_argument out of 0001..9999.
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// One member value. std::monostate is null: a null string or reference, or a
// member that was never set (which reads as zero / false / null).
using Value = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, DateTime,
                           std::string, ObjectPtr, ArrayPtr, ListPtr>;

// The members of an object in order, as (name, value) pairs.
class MemberView {
public:
    using value_type = std::pair<const std::string&, const Value&>;
    class iterator {
    public:
        iterator(const Object* object, std::size_t at) : object_(object), at_(at) {}
        value_type operator*() const;
        iterator& operator++() {
            ++at_;
            return *this;
        }
        friend bool operator==(const iterator&, const iterator&) = default;

    private:
        const Object* object_;
        std::size_t at_;
    };

    explicit MemberView(const Object& object) : object_(&object) {}
    std::size_t size() const;
    value_type operator[](std::size_t i) const { return *iterator(object_, i); }
    iterator begin() const { return {object_, 0}; }
    iterator end() const { return {object_, size()}; }

private:
    const Object* object_;
};

// An instance of a record class, as a name -> value table. Game code converts
// its own structs to and from these. Objects, arrays and lists held by shared
// pointers are written once however often they are referenced.
//
// An object laid out by its class (as the reader makes them, and writers that
// have the class at hand) holds one slot per declared member, in declaration
// order, each its type's zero (null for references) until set: members are
// then read and written by slot, without a search by name. A free-form object
// (made from a class name) holds the members set on it, in the order first set.
class Object {
public:
    explicit Object(std::string className) : className_(std::move(className)) {}
    explicit Object(std::shared_ptr<const ClassDef> layout);
    static ObjectPtr Make(std::string className) { return std::make_shared<Object>(std::move(className)); }
    static ObjectPtr Make(std::shared_ptr<const ClassDef> layout) { return std::make_shared<Object>(std::move(layout)); }

    const std::string& ClassName() const { return layout_ ? layout_->name : className_; }
    const ClassDef* Layout() const { return layout_.get(); }  // null for a free-form object

    void Set(std::string_view member, Value value);  // adds the member or replaces its value
    void Reserve(std::size_t members);
    const Value* Find(std::string_view member) const;  // nullptr when never set
    Value* Find(std::string_view member);              // valid until the next Set of a new member

    // Slot i is the i-th member: the i-th declared one of a laid-out object.
    std::size_t MemberCount() const { return values_.size(); }
    Value& At(std::size_t slot);
    const Value& At(std::size_t slot) const;
    const std::string& MemberName(std::size_t slot) const;

    // Typed reads, by name or by slot. An absent or null member reads as 0,
    // false, an empty date-time, std::nullopt or an empty pointer; a member
    // holding another type throws SerialError naming the member.
    bool GetBool(std::string_view member) const;
    std::int32_t GetInt32(std::string_view member) const;
    std::int64_t GetInt64(std::string_view member) const;
    float GetFloat(std::string_view member) const;
    double GetDouble(std::string_view member) const;
    DateTime GetDateTime(std::string_view member) const;
    std::optional<std::string> GetString(std::string_view member) const;
    ObjectPtr GetObject(std::string_view member) const;
    ArrayPtr GetArray(std::string_view member) const;
    ListPtr GetList(std::string_view member) const;

    bool GetBool(std::size_t slot) const;
    std::int32_t GetInt32(std::size_t slot) const;
    std::int64_t GetInt64(std::size_t slot) const;
    float GetFloat(std::size_t slot) const;
    double GetDouble(std::size_t slot) const;
    DateTime GetDateTime(std::size_t slot) const;
    std::optional<std::string> GetString(std::size_t slot) const;
    ObjectPtr GetObject(std::size_t slot) const;
    ArrayPtr GetArray(std::size_t slot) const;
    ListPtr GetList(std::size_t slot) const;

    // In slot order: the declared members first, then the others in the order first set.
    MemberView Members() const { return MemberView(*this); }

private:
    template <class T>
    T GetAs(const Value* v, std::string_view member, const char* typeName) const;
    std::size_t Declared() const { return layout_ ? layout_->members.size() : 0; }
    std::size_t SlotOf(std::string_view member) const;  // ClassDef::kNoSlot when absent

    std::string className_;                  // free-form objects only
    std::shared_ptr<const ClassDef> layout_;
    std::vector<Value> values_;              // by slot
    std::vector<std::string> names_;         // of the members after the declared ones
};

inline MemberView::value_type MemberView::iterator::operator*() const {
    return {object_->MemberName(at_), object_->At(at_)};
}
inline std::size_t MemberView::size() const { return object_->MemberCount(); }

// A single-dimension array of one record class; entries may be null.
struct ObjectArray {
    std::string elementClass;
    std::vector<ObjectPtr> items;

    static ArrayPtr Make(std::string elementClass, std::vector<ObjectPtr> items = {}) {
        return std::make_shared<ObjectArray>(ObjectArray{std::move(elementClass), std::move(items)});
    }
};

// The platform's generic list of one record class: its entries, the length of
// its backing store (capacity) and its change counter (version), all of which
// the stream records. The backing store is written capacity-sized with the
// unused tail null.
struct ObjectList {
    std::string elementClass;
    std::vector<ObjectPtr> items;  // the list's entries; may hold nulls
    std::int32_t capacity = 0;     // written as max(capacity, items.size())
    std::int32_t version = 0;

    static ListPtr Make(std::string elementClass) {
        return std::make_shared<ObjectList>(ObjectList{std::move(elementClass), {}, 0, 0});
    }

    // Appends the way the platform list does: an empty store grows to 4, a
    // full one doubles, and the version counts the change.
    void Add(ObjectPtr item);
    // The store's length after Add to a list of `size` entries in a store of `capacity`.
    static std::int32_t CapacityAfterAdd(std::int32_t capacity, std::size_t size);
};

}  // namespace engine::serial

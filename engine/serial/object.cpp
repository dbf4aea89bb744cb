/*
 * Implements the in-memory objects of the serializer: dates as ticks, objects as tables of named
 * values, and lists that track the capacity and version of the platform's list. An Object keeps
 * its values in one vector by slot, the members declared by its class first and any others after
 * them. Access by name goes through SlotOf to a slot, and typed reads by name or slot end in
 * GetAs, which checks the type held. The rule to keep is that values_ has Declared() +
 * names_.size() entries.
 */
#include "engine/serial/object.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/serial/serial_error.h"

namespace engine::serial {

namespace {

// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Days before each month in a common year; the leap day is added separately from March on. For
    // 2024-03-01 the 2023 full years give 738885 days, then 59 + 1 + 0 make 738945.
    static constexpr int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    std::int64_t py = y - 1;
    return py * 365 + py / 4 - py / 100 + py / 400 + kCumulative[m - 1] + (leap && m > 2 ? 1 : 0) + (d - 1);
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// Indexed by the variant's alternative, so the names must stay in the order of the types in Value.
const char* KindName(const Value& v) {
    static constexpr const char* kNames[] = {"null", "bool", "int32", "int64", "float", "double", "date-time",
                                             "string", "object", "array", "list"};
    return kNames[v.index()];
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
    // The month is tested before DaysInMonth runs, which uses it as an array index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw std::invalid_argument("DateTime::FromCivil: no such date or time");
    // DaysFromCivil returns 64 bits, so the whole sum is done in 64 bits; the seconds up to year
    // 9999 would not fit in 32.
    std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return DateTime{seconds * kTicksPerSecond, kind};
}

namespace {

// The starting value of a declared member. Kinds without a case here start as null.
Value ZeroOf(const MemberType& t) {
    switch (t.kind) {
        case MemberType::Kind::Bool: return false;
        case MemberType::Kind::Int32: return std::int32_t{0};
        case MemberType::Kind::Int64: return std::int64_t{0};
        case MemberType::Kind::Float: return 0.0f;
        case MemberType::Kind::Double: return 0.0;
        case MemberType::Kind::DateTime: return DateTime{};
        default: return {};
    }
}

}  // namespace

// Fills every declared slot at once, so slot numbers from the class are valid before anything is
// set.
Object::Object(std::shared_ptr<const ClassDef> layout) : layout_(std::move(layout)) {
    if (!layout_) throw std::invalid_argument("Object: a laid-out object needs its class");
    values_.reserve(layout_->members.size());
    for (const MemberDef& m : layout_->members) values_.push_back(ZeroOf(m.type));
}

// Declared members are looked up through the class, the others by a linear search of names_. With
// 3 declared members, names_[1] lives in slot 4.
std::size_t Object::SlotOf(std::string_view member) const {
    const std::size_t declared = Declared();
    if (declared > 0) {
        if (std::size_t slot = layout_->SlotOf(member); slot != ClassDef::kNoSlot) return slot;
    }
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == member) return declared + i;
    return ClassDef::kNoSlot;
}

// The value's type is not compared with the declared one; a mismatch shows up as a SerialError
// when a typed getter reads it.
void Object::Set(std::string_view member, Value value) {
    if (std::size_t slot = SlotOf(member); slot != ClassDef::kNoSlot) {
        values_[slot] = std::move(value);
        return;
    }
    // Name and value are appended together, since an extra member's slot is found from its
    // position in names_.
    names_.emplace_back(member);
    values_.push_back(std::move(value));
}

void Object::Reserve(std::size_t members) {
    values_.reserve(members);
    // members is the total count, and names_ holds only the undeclared ones: 5 with 3 declared
    // reserves 2. The test keeps the unsigned subtraction from wrapping.
    names_.reserve(members > Declared() ? members - Declared() : 0);
}

// A declared member is found even if it was never set, and then holds its type's zero; nullptr
// means the object has no such member.
const Value* Object::Find(std::string_view member) const {
    std::size_t slot = SlotOf(member);
    return slot == ClassDef::kNoSlot ? nullptr : &values_[slot];
}

Value* Object::Find(std::string_view member) {
    std::size_t slot = SlotOf(member);
    return slot == ClassDef::kNoSlot ? nullptr : &values_[slot];
}

Value& Object::At(std::size_t slot) {
    if (slot >= values_.size()) throw std::out_of_range("Object::At: no member in slot " + std::to_string(slot));
    return values_[slot];
}

// The cast lets both versions share one range check; the non-const At changes nothing itself.
const Value& Object::At(std::size_t slot) const { return const_cast<Object*>(this)->At(slot); }

const std::string& Object::MemberName(std::size_t slot) const {
    const std::size_t declared = Declared();
    if (slot < declared) return layout_->members[slot].name;
    // Slots below declared have already returned, so the subtraction cannot wrap.
    if (slot - declared >= names_.size())
        throw std::out_of_range("Object::MemberName: no member in slot " + std::to_string(slot));
    return names_[slot - declared];
}

// Types must match exactly, with no widening: GetInt64 on a member holding an int32 throws. Null
// and absent both give T{}.
template <class T>
T Object::GetAs(const Value* v, std::string_view member, const char* typeName) const {
    if (!v || std::holds_alternative<std::monostate>(*v)) return T{};
    if (const T* t = std::get_if<T>(v)) return *t;
    throw SerialError("member \"" + std::string(member) + "\" of \"" + ClassName() + "\" holds a " + KindName(*v) +
                      ", not a " + typeName);
}

// By name an absent member reads as zero; a slot must exist.
bool Object::GetBool(std::string_view m) const { return GetAs<bool>(Find(m), m, "bool"); }
std::int32_t Object::GetInt32(std::string_view m) const { return GetAs<std::int32_t>(Find(m), m, "int32"); }
std::int64_t Object::GetInt64(std::string_view m) const { return GetAs<std::int64_t>(Find(m), m, "int64"); }
float Object::GetFloat(std::string_view m) const { return GetAs<float>(Find(m), m, "float"); }
double Object::GetDouble(std::string_view m) const { return GetAs<double>(Find(m), m, "double"); }
DateTime Object::GetDateTime(std::string_view m) const { return GetAs<DateTime>(Find(m), m, "date-time"); }
ObjectPtr Object::GetObject(std::string_view m) const { return GetAs<ObjectPtr>(Find(m), m, "object"); }
ArrayPtr Object::GetArray(std::string_view m) const { return GetAs<ArrayPtr>(Find(m), m, "array"); }
ListPtr Object::GetList(std::string_view m) const { return GetAs<ListPtr>(Find(m), m, "list"); }
// In the slot versions a slot past the end throws std::out_of_range, where an unknown name would
// read as zero.
bool Object::GetBool(std::size_t slot) const { return GetAs<bool>(&At(slot), MemberName(slot), "bool"); }
std::int32_t Object::GetInt32(std::size_t slot) const { return GetAs<std::int32_t>(&At(slot), MemberName(slot), "int32"); }
std::int64_t Object::GetInt64(std::size_t slot) const { return GetAs<std::int64_t>(&At(slot), MemberName(slot), "int64"); }
float Object::GetFloat(std::size_t slot) const { return GetAs<float>(&At(slot), MemberName(slot), "float"); }
double Object::GetDouble(std::size_t slot) const { return GetAs<double>(&At(slot), MemberName(slot), "double"); }
DateTime Object::GetDateTime(std::size_t slot) const { return GetAs<DateTime>(&At(slot), MemberName(slot), "date-time"); }
ObjectPtr Object::GetObject(std::size_t slot) const { return GetAs<ObjectPtr>(&At(slot), MemberName(slot), "object"); }
ArrayPtr Object::GetArray(std::size_t slot) const { return GetAs<ArrayPtr>(&At(slot), MemberName(slot), "array"); }
ListPtr Object::GetList(std::size_t slot) const { return GetAs<ListPtr>(&At(slot), MemberName(slot), "list"); }

std::optional<std::string> Object::GetString(std::string_view member) const {
    const Value* v = Find(member);
    // Null is caught before GetAs, which would turn it into an empty string and lose the
    // difference between the two.
    if (!v || std::holds_alternative<std::monostate>(*v)) return std::nullopt;
    return GetAs<std::string>(v, member, "string");
}

std::optional<std::string> Object::GetString(std::size_t slot) const {
    const Value& v = At(slot);
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    return GetAs<std::string>(&v, MemberName(slot), "string");
}

// A store of 4 stays at 4 for the fourth entry (size 3) and becomes 8 for the fifth (size 4).
std::int32_t ObjectList::CapacityAfterAdd(std::int32_t capacity, std::size_t size) {
    if (size < static_cast<std::size_t>(capacity)) return capacity;
    // Comparing with half the maximum first avoids overflowing the signed multiplication.
    std::int32_t grown = capacity == 0 ? 4 : (capacity > std::numeric_limits<std::int32_t>::max() / 2
                                                  ? std::numeric_limits<std::int32_t>::max()
                                                  : capacity * 2);
    // Covers items filled directly without updating capacity: capacity 0 with 10 entries gives 11,
    // not 4.
    return std::max<std::int32_t>(grown, static_cast<std::int32_t>(size + 1));
}

void ObjectList::Add(ObjectPtr item) {
    // Must run before push_back, as it expects the size before the append; the new size would
    // double a store of 4 one entry too early.
    capacity = CapacityAfterAdd(capacity, items.size());
    items.push_back(std::move(item));
    ++version;
}

}  // namespace engine::serial

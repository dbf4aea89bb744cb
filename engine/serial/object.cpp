#include "engine/serial/object.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/serial/serial_error.h"

namespace engine::serial {

namespace {

// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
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

const char* KindName(const Value& v) {
    static constexpr const char* kNames[] = {"null", "bool", "int32", "int64", "float", "double", "date-time",
                                             "string", "object", "array", "list"};
    return kNames[v.index()];
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw std::invalid_argument("DateTime::FromCivil: no such date or time");
    std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return DateTime{seconds * kTicksPerSecond, kind};
}

void Object::Set(std::string_view member, Value value) {
    for (auto& [name, v] : members_)
        if (name == member) {
            v = std::move(value);
            return;
        }
    members_.emplace_back(std::string(member), std::move(value));
}

const Value* Object::Find(std::string_view member) const {
    for (const auto& [name, v] : members_)
        if (name == member) return &v;
    return nullptr;
}

Value* Object::Find(std::string_view member) {
    for (auto& [name, v] : members_)
        if (name == member) return &v;
    return nullptr;
}

template <class T>
T Object::GetAs(std::string_view member, const char* typeName) const {
    const Value* v = Find(member);
    if (!v || std::holds_alternative<std::monostate>(*v)) return T{};
    if (const T* t = std::get_if<T>(v)) return *t;
    throw SerialError("member \"" + std::string(member) + "\" of \"" + className_ + "\" holds a " + KindName(*v) +
                      ", not a " + typeName);
}

bool Object::GetBool(std::string_view m) const { return GetAs<bool>(m, "bool"); }
std::int32_t Object::GetInt32(std::string_view m) const { return GetAs<std::int32_t>(m, "int32"); }
std::int64_t Object::GetInt64(std::string_view m) const { return GetAs<std::int64_t>(m, "int64"); }
float Object::GetFloat(std::string_view m) const { return GetAs<float>(m, "float"); }
double Object::GetDouble(std::string_view m) const { return GetAs<double>(m, "double"); }
DateTime Object::GetDateTime(std::string_view m) const { return GetAs<DateTime>(m, "date-time"); }
ObjectPtr Object::GetObject(std::string_view m) const { return GetAs<ObjectPtr>(m, "object"); }
ArrayPtr Object::GetArray(std::string_view m) const { return GetAs<ArrayPtr>(m, "array"); }
ListPtr Object::GetList(std::string_view m) const { return GetAs<ListPtr>(m, "list"); }

std::optional<std::string> Object::GetString(std::string_view member) const {
    const Value* v = Find(member);
    if (!v || std::holds_alternative<std::monostate>(*v)) return std::nullopt;
    if (const std::string* s = std::get_if<std::string>(v)) return *s;
    throw SerialError("member \"" + std::string(member) + "\" of \"" + className_ + "\" holds a " + KindName(*v) +
                      ", not a string");
}

void ObjectList::Add(ObjectPtr item) {
    if (items.size() >= static_cast<std::size_t>(capacity)) {
        std::int32_t grown = capacity == 0 ? 4 : (capacity > std::numeric_limits<std::int32_t>::max() / 2
                                                      ? std::numeric_limits<std::int32_t>::max()
                                                      : capacity * 2);
        capacity = std::max<std::int32_t>(grown, static_cast<std::int32_t>(items.size() + 1));
    }
    items.push_back(std::move(item));
    ++version;
}

}  // namespace engine::serial

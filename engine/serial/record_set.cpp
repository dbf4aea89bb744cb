/*
 * Holds the classes a stream may contain, keyed by name, and refuses definitions that do not hold
 * together. Register checks one class by itself and stores it as a shared, unchanging definition;
 * whether the classes its members name exist is left to Check, so two classes may refer to each
 * other. Lookups return the stored definition, not a copy, so it has one address for as long as it
 * lives, and the writer compares classes by that address.
 */
#include "engine/serial/record_set.h"

#include <set>
#include <stdexcept>

namespace engine::serial {

const MemberDef* ClassDef::FindMember(std::string_view member) const {
    for (const MemberDef& m : members)
        if (m.name == member) return &m;
    return nullptr;
}

// Register refuses a repeated member name, so in a registered class the first match is the only
// one.
std::size_t ClassDef::SlotOf(std::string_view member) const {
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].name == member) return i;
    return kNoSlot;
}

RecordSet::RecordSet(std::string libraryName) : libraryName_(std::move(libraryName)) {
    // Tests the member, because the parameter has already been moved from.
    if (libraryName_.empty()) throw std::invalid_argument("RecordSet: the library name must not be empty");
}

void RecordSet::Register(ClassDef def) {
    if (def.name.empty()) throw std::invalid_argument("RecordSet::Register: a class needs a name");
    if (classes_.contains(def.name))
        throw std::invalid_argument("RecordSet::Register: class \"" + def.name + "\" is registered twice");
    std::set<std::string, std::less<>> seen;
    for (const MemberDef& m : def.members) {
        if (m.name.empty()) throw std::invalid_argument("RecordSet::Register: class \"" + def.name + "\" has an unnamed member");
        if (!seen.insert(m.name).second)
            throw std::invalid_argument("RecordSet::Register: member \"" + m.name + "\" of \"" + def.name + "\" is declared twice");
        bool needsClass = m.type.kind == MemberType::Kind::Object || m.type.kind == MemberType::Kind::ObjectArray ||
                          m.type.kind == MemberType::Kind::ObjectList;
        // Equal in the two bad cases: a reference to a class with no name given (true, true) and a
        // value type or string with one (false, false).
        if (needsClass == m.type.className.empty())
            throw std::invalid_argument("RecordSet::Register: member \"" + m.name + "\" of \"" + def.name +
                                        (needsClass ? "\" needs the name of the class it refers to"
                                                    : "\" is a value type and takes no class name"));
    }
    // Copied before the move below: a key taken from def.name would be read only after def had
    // been moved into the shared definition, when its name may be empty.
    std::string name = def.name;
    classes_.emplace(std::move(name), std::make_shared<const ClassDef>(std::move(def)));
}

void RecordSet::Check() const {
    for (const auto& [name, def] : classes_)
        for (const MemberDef& m : def->members)
            if (!m.type.className.empty() && !classes_.contains(m.type.className))
                throw std::invalid_argument("RecordSet: member \"" + m.name + "\" of \"" + name +
                                            "\" refers to unregistered class \"" + m.type.className + "\"");
}

void RecordSet::RetireMember(std::string_view className, std::string member) {
    if (member.empty()) throw std::invalid_argument("RecordSet::RetireMember: the member needs a name");
    // Neither name is checked against the registered classes, and retiring the same member twice
    // has no further effect.
    retired_.emplace(std::string(className), std::move(member));
}

bool RecordSet::IsRetired(std::string_view className, std::string_view member) const {
    for (const auto& [cls, name] : retired_)
        if (cls == className && name == member) return true;
    return false;
}

const ClassDef* RecordSet::FindClass(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const ClassDef> RecordSet::Layout(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

std::vector<std::string> RecordSet::ClassNames() const {
    std::vector<std::string> names;
    for (const auto& [name, def] : classes_) names.push_back(name);
    return names;
}

std::string RecordSet::ListTypeName(std::string_view elementClass) const {
    // A name that was set is returned whole; the library name is added only to the default.
    if (auto it = listTypeNames_.find(elementClass); it != listTypeNames_.end()) return it->second;
    return "System.Collections.Generic.List`1[[" + std::string(elementClass) + ", " + libraryName_ + "]]";
}

void RecordSet::SetListTypeName(std::string_view elementClass, std::string fullTypeName) {
    if (fullTypeName.empty()) throw std::invalid_argument("RecordSet::SetListTypeName: the type name must not be empty");
    listTypeNames_.insert_or_assign(std::string(elementClass), std::move(fullTypeName));
}

}  // namespace engine::serial

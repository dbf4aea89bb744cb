#include "engine/core/reflection.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Registry {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    // Hashed: a tree of type_index compares the types' mangled names, a few hundred
    // times over while the types register at start.
    std::unordered_map<std::type_index, TypeInfo*> byType;
    // The same by the type_info's address, filled as types register and only read
    // after: std::type_index orders by comparing the names' text. A type seen
    // through another address (another library's copy) falls back to byType.
    std::unordered_map<const std::type_info*, TypeInfo*> byAddress;
    std::unordered_map<std::type_index, EnumInfo> enums;
};

// Never destroyed: it holds only memory, and types stay registered until the
// process has gone.
Registry& Reg() {
    static Registry& registry = *new Registry;
    return registry;
}

// One description at a time; recursive in case a description asks for another type's.
std::recursive_mutex& DescribeMutex() {
    static std::recursive_mutex& mutex = *new std::recursive_mutex;
    return mutex;
}

}  // namespace

const char* ToString(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::String: return "string";
    }
    return "?";
}

const std::string* EnumInfo::NameOf(std::int64_t value) const {
    for (const auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

const std::int64_t* EnumInfo::ValueOf(std::string_view name) const {
    for (const auto& [n, v] : values)
        if (n == name) return &v;
    return nullptr;
}

TypeInfo& RegisterType(std::string name, const std::type_info& type) {
    Registry& r = Reg();
    if (auto it = r.byName.find(name); it != r.byName.end()) {
        Log::Error("Component type \"" + name + "\" registered twice; the second registration replaces the first");
        r.byType.erase(std::type_index(*it->second->type_));
        r.byAddress.erase(it->second->type_);
        r.byName.erase(it);
    }
    auto info = std::make_unique<TypeInfo>();
    info->name_ = name;
    info->type_ = &type;
    TypeInfo* raw = info.get();
    r.byName.emplace(std::move(name), std::move(info));
    r.byType[std::type_index(type)] = raw;
    r.byAddress[&type] = raw;
    return *raw;
}

void RegisterEnumInfo(const std::type_info& type, EnumInfo info) { Reg().enums[std::type_index(type)] = std::move(info); }

const EnumInfo* FindEnum(std::type_index type) {
    auto it = Reg().enums.find(type);
    return it == Reg().enums.end() ? nullptr : &it->second;
}

const EnumInfo* FindEnum(const std::type_info& type) { return FindEnum(std::type_index(type)); }

const TypeInfo* TypeInfo::Find(std::string_view name) {
    auto it = Reg().byName.find(name);
    return it == Reg().byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeInfo::Find(const std::type_info& type) {
    const Registry& r = Reg();
    if (auto it = r.byAddress.find(&type); it != r.byAddress.end()) return it->second;
    return Find(std::type_index(type));
}

const TypeInfo* TypeInfo::Find(std::type_index type) {
    auto it = Reg().byType.find(type);
    return it == Reg().byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& [n, info] : Reg().byName) out.push_back(info.get());
    return out;
}

void TypeInfo::Describe() const {
    std::lock_guard lock(DescribeMutex());
    if (described_.load(std::memory_order_relaxed)) return;
    if (describeAs_) describeAs_(*this, describe_);
    // The base by its registration, not base(): that would ask for this description again.
    if (const TypeInfo* b = baseType_ ? Find(*baseType_) : nullptr; b && b != this) allFields_ = b->AllFields();
    for (const FieldInfo& f : fields_) allFields_.push_back(&f);
    described_.store(true, std::memory_order_release);
}

const TypeInfo* TypeInfo::base() const {
    EnsureDescribed();
    return baseType_ ? Find(*baseType_) : nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    EnsureDescribed();
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    if (const TypeInfo* b = base(); b && b != this) return b->FindField(name);
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    EnsureDescribed();
    for (const MethodInfo& m : methods_)
        if (m.name == name) return &m;
    if (const TypeInfo* b = base(); b && b != this) return b->FindMethod(name);
    return nullptr;
}

}  // namespace engine

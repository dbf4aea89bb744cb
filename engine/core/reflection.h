#pragma once
// Reflection: each component type registers its fields and callable methods by
// name once, in its own source file, next to the code they describe:
//
//   ENGINE_REGISTER_COMPONENT(PlayerStatus) {
//       type.Field<&PlayerStatus::CurrentScore>("CurrentScore")
//           .Field<&PlayerStatus::ScoreText>("ScoreText")
//           .Method<&PlayerStatus::DoScore>("DoScore");
//   }
//
// (use the macro inside the type's namespace, with the unqualified type name).
// The table is the single source for content loading, Instantiate's copy, the
// content check and persistent handler calls. Field types: int, float, bool,
// std::string, Vec2/3/4, Quat, Color, Color32, registered enums, Ref<T>,
// Event<...>, plain records (below) and std::vector of any of these but Event.
// Methods take no argument or one int, float, bool or std::string.
//
// A plain struct held in a field (or a list of them) is a record: declare its
// description beside the struct and define it with ENGINE_REGISTER_RECORD:
//
//   struct Reward { int cash = 0; std::string name; };
//   void EngineDescribeRecord(engine::RecordRegistrar<Reward>& record);   // header
//   ENGINE_REGISTER_RECORD(Reward) {                                        // source
//       record.Field<&Reward::cash>("cash").Field<&Reward::name>("name");
//   }

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/argument.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {

enum class FieldKind { Int, Float, Bool, String, Vec2, Vec3, Vec4, Quat, Color, Color32, Enum, Ref, Event, List, Record };

struct FieldType;

// One field of a record: where it sits inside the record's storage.
struct RecordFieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    void* (*address)(void* record) = nullptr;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, std::int64_t>> values;

    const std::string* NameOf(std::int64_t value) const;
    const std::int64_t* ValueOf(std::string_view name) const;
};

// How one C++ field type is read and written; one static instance per type.
struct FieldType {
    FieldKind kind = FieldKind::Int;
    std::string typeName;  // for messages: "int", "Ref<Text>", "list of float"
    // Plain values (Int .. Color32, Enum): copies one value.
    void (*copy)(void* dst, const void* src) = nullptr;

    // Enum
    std::type_index enumType = typeid(void);
    std::int64_t (*enumGet)(const void*) = nullptr;
    void (*enumSet)(void*, std::int64_t) = nullptr;

    // Ref
    bool refToGameObject = false;
    std::type_index refType = typeid(void);
    // The target on `go` for this field, or null when `go` has none.
    Object* (*refPick)(GameObject& go) = nullptr;
    bool (*refAccepts)(const Object&) = nullptr;
    ObjectHandle (*refGet)(const void*) = nullptr;
    void (*refSet)(void*, Object*) = nullptr;  // null clears

    // Event
    EventBase* (*asEvent)(void*) = nullptr;

    // List
    const FieldType* element = nullptr;
    std::size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, std::size_t) = nullptr;
    void* (*listAt)(void*, std::size_t) = nullptr;

    // Record: its fields in registration order.
    std::vector<RecordFieldInfo> recordFields;
};

template <class R> class RecordRegistrar;
template <class T> class TypeRegistrar;
template <class T> bool RegisterComponentType(const char* name, void (*describe)(TypeRegistrar<T>&));

struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    void* (*address)(Component&) = nullptr;
    // A string (or list of strings) naming a template under content/resources,
    // relative to `resourceFolder`; the content check verifies it exists.
    bool resource = false;
    std::string resourceFolder;
};

struct MethodInfo {
    std::string name;
    ArgKind argument = ArgKind::None;
    void (*invoke)(Component&, const Argument&) = nullptr;
};

class TypeInfo {
public:
    const std::string& name() const { return name_; }
    const std::type_info& type() const { return *type_; }
    const TypeInfo* base() const;  // the registered base named with Base<B>(), or null
    bool isTransform() const { return isTransform_; }
    bool isBehaviour() const { return isBehaviour_; }
    bool canCreate() const { return create_ != nullptr; }

    // Own fields in registration order.
    const std::vector<FieldInfo>& ownFields() const {
        EnsureDescribed();
        return fields_;
    }
    // Base fields first, then own.
    const std::vector<const FieldInfo*>& AllFields() const {
        EnsureDescribed();
        return allFields_;
    }
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;

    // `component` is this type or derived from it.
    bool IsInstance(const Component& component) const { return isInstance_(component); }
    std::unique_ptr<Component> Create() const { return create_ ? create_() : nullptr; }

    // Registry.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(const std::type_info& type);
    static const TypeInfo* Find(std::type_index type);
    static const TypeInfo* Of(const Component& component) { return Find(typeid(component)); }
    static std::vector<const TypeInfo*> All();  // sorted by name

private:
    template <class T> friend class TypeRegistrar;
    template <class T> friend bool RegisterComponentType(const char* name, void (*describe)(TypeRegistrar<T>&));
    friend TypeInfo& RegisterType(std::string name, const std::type_info& type);

    // The description (fields, methods, base) is made on first use: most types
    // a run never loads, and a process start need not build tables for them.
    void EnsureDescribed() const {
        if (!described_.load(std::memory_order_acquire)) Describe();
    }
    void Describe() const;
    template <class T>
    static void DescribeAs(const TypeInfo& info, void (*describe)()) {
        TypeRegistrar<T> registrar(const_cast<TypeInfo&>(info));
        reinterpret_cast<void (*)(TypeRegistrar<T>&)>(describe)(registrar);
    }

    std::string name_;
    const std::type_info* type_ = nullptr;
    mutable const std::type_info* baseType_ = nullptr;
    bool isTransform_ = false;
    bool isBehaviour_ = false;
    bool (*isInstance_)(const Component&) = nullptr;
    std::unique_ptr<Component> (*create_)() = nullptr;
    void (*describe_)() = nullptr;  // the type's own description function, as registered
    void (*describeAs_)(const TypeInfo&, void (*)()) = nullptr;
    mutable std::atomic<bool> described_{false};
    mutable std::vector<FieldInfo> fields_;
    mutable std::vector<MethodInfo> methods_;
    // Made with the description: copying an object asks for it once per component.
    mutable std::vector<const FieldInfo*> allFields_;
};

// Registry entry points used by the macros; a second registration of a name is an error.
TypeInfo& RegisterType(std::string name, const std::type_info& type);
void RegisterEnumInfo(const std::type_info& type, EnumInfo info);
const EnumInfo* FindEnum(const std::type_info& type);
const EnumInfo* FindEnum(std::type_index type);

namespace detail {
template <class T> struct MemberTraits;
template <class F> const FieldType& FieldTypeOf();
template <auto Member> void* RecordFieldAddress(void* record);
}  // namespace detail

// Describes one record type's fields, in the order content names them.
template <class R>
class RecordRegistrar {
public:
    explicit RecordRegistrar(FieldType& type) : type_(type) {}

    RecordRegistrar& Name(std::string name) {
        type_.typeName = std::move(name);
        return *this;
    }
    template <auto Member>
    RecordRegistrar& Field(std::string name) {
        using F = typename detail::MemberTraits<decltype(Member)>::Field;
        type_.recordFields.push_back({std::move(name), &detail::FieldTypeOf<F>(), &detail::RecordFieldAddress<Member>});
        return *this;
    }

private:
    FieldType& type_;
};

namespace detail {

template <class T> struct MemberTraits;
template <class C, class F> struct MemberTraits<F C::*> {
    using Class = C;
    using Field = F;
};

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Element = T; };
template <class T> struct IsEvent : std::false_type {};
template <class... A> struct IsEvent<Event<A...>> : std::true_type {};

template <class T>
concept DescribedRecord = requires(RecordRegistrar<T>& r) { EngineDescribeRecord(r); };

template <class T>
Object* PickTarget(GameObject& go) {
    if constexpr (std::is_same_v<T, GameObject>) return &go;
    else if constexpr (std::is_same_v<T, Transform>) return &go.transform();
    else return go.GetComponent<T>();
}

template <class F>
const FieldType& FieldTypeOf() {
    static const FieldType type = [] {
        FieldType t;
        if constexpr (std::is_same_v<F, int>) { t.kind = FieldKind::Int; t.typeName = "int"; }
        else if constexpr (std::is_same_v<F, float>) { t.kind = FieldKind::Float; t.typeName = "float"; }
        else if constexpr (std::is_same_v<F, bool>) { t.kind = FieldKind::Bool; t.typeName = "bool"; }
        else if constexpr (std::is_same_v<F, std::string>) { t.kind = FieldKind::String; t.typeName = "string"; }
        else if constexpr (std::is_same_v<F, Vec2>) { t.kind = FieldKind::Vec2; t.typeName = "Vec2"; }
        else if constexpr (std::is_same_v<F, Vec3>) { t.kind = FieldKind::Vec3; t.typeName = "Vec3"; }
        else if constexpr (std::is_same_v<F, Vec4>) { t.kind = FieldKind::Vec4; t.typeName = "Vec4"; }
        else if constexpr (std::is_same_v<F, Quat>) { t.kind = FieldKind::Quat; t.typeName = "Quat"; }
        else if constexpr (std::is_same_v<F, Color>) { t.kind = FieldKind::Color; t.typeName = "Color"; }
        else if constexpr (std::is_same_v<F, Color32>) { t.kind = FieldKind::Color32; t.typeName = "Color32"; }
        else if constexpr (std::is_enum_v<F>) {
            t.kind = FieldKind::Enum;
            t.typeName = "enum";
            t.enumType = typeid(F);
            t.enumGet = [](const void* p) { return static_cast<std::int64_t>(*static_cast<const F*>(p)); };
            t.enumSet = [](void* p, std::int64_t v) { *static_cast<F*>(p) = static_cast<F>(v); };
        } else if constexpr (IsRef<F>::value) {
            using Target = typename IsRef<F>::Target;
            t.kind = FieldKind::Ref;
            t.typeName = "reference";
            t.refToGameObject = std::is_same_v<Target, GameObject>;
            t.refType = typeid(Target);
            t.refPick = &PickTarget<Target>;
            t.refAccepts = [](const Object& o) { return dynamic_cast<const Target*>(&o) != nullptr; };
            t.refGet = [](const void* p) { return static_cast<const F*>(p)->handle(); };
            t.refSet = [](void* p, Object* o) { *static_cast<F*>(p) = F(dynamic_cast<Target*>(o)); };
        } else if constexpr (IsEvent<F>::value) {
            t.kind = FieldKind::Event;
            t.typeName = "event";
            t.asEvent = [](void* p) -> EventBase* { return static_cast<F*>(p); };
        } else if constexpr (IsVector<F>::value) {
            using E = typename IsVector<F>::Element;
            static_assert(!IsEvent<E>::value && !IsVector<E>::value, "lists hold plain values or references");
            t.kind = FieldKind::List;
            t.element = &FieldTypeOf<E>();
            t.typeName = "list of " + t.element->typeName;
            t.listSize = [](const void* p) { return static_cast<const F*>(p)->size(); };
            t.listResize = [](void* p, std::size_t n) { static_cast<F*>(p)->resize(n); };
            t.listAt = [](void* p, std::size_t i) -> void* { return &(*static_cast<F*>(p))[i]; };
        } else if constexpr (DescribedRecord<F>) {
            t.kind = FieldKind::Record;
            RecordRegistrar<F> registrar(t);
            EngineDescribeRecord(registrar);
        } else {
            static_assert(sizeof(F) == 0, "this field type cannot be registered");
        }
        if constexpr (!IsRef<F>::value && !IsEvent<F>::value && !IsVector<F>::value)
            t.copy = [](void* d, const void* s) { *static_cast<F*>(d) = *static_cast<const F*>(s); };
        return t;
    }();
    return type;
}

template <auto Member>
void* RecordFieldAddress(void* record) {
    using Class = typename MemberTraits<decltype(Member)>::Class;
    return &(static_cast<Class*>(record)->*Member);
}

template <auto Member>
void* FieldAddress(Component& c) {
    using Class = typename MemberTraits<decltype(Member)>::Class;
    return &(static_cast<Class&>(c).*Member);
}

template <class F> struct MethodTraits;
template <class C, class R> struct MethodTraits<R (C::*)()> { using Class = C; using Arg = void; };
template <class C, class R> struct MethodTraits<R (C::*)() const> { using Class = C; using Arg = void; };
template <class C, class R, class A> struct MethodTraits<R (C::*)(A)> { using Class = C; using Arg = A; };
template <class C, class R, class A> struct MethodTraits<R (C::*)(A) const> { using Class = C; using Arg = A; };

template <auto M>
void InvokeMethod(Component& c, const Argument& a) {
    using Traits = MethodTraits<decltype(M)>;
    auto& self = static_cast<typename Traits::Class&>(c);
    if constexpr (std::is_void_v<typename Traits::Arg>) {
        (void)a;
        (self.*M)();
    } else {
        using A = std::remove_cvref_t<typename Traits::Arg>;
        (self.*M)(std::get<A>(a));
    }
}

}  // namespace detail

template <class T>
class TypeRegistrar {
public:
    explicit TypeRegistrar(TypeInfo& info) : info_(info) {}

    // Inherit the fields and methods registered for B.
    template <class B>
    TypeRegistrar& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.baseType_ = &typeid(B);
        return *this;
    }

    template <auto Member>
    TypeRegistrar& Field(std::string name) {
        using F = typename detail::MemberTraits<decltype(Member)>::Field;
        info_.fields_.push_back({std::move(name), &detail::FieldTypeOf<F>(), &detail::FieldAddress<Member>, false, {}});
        return *this;
    }

    // A std::string (or list of them) naming a template under `folder`.
    template <auto Member>
    TypeRegistrar& Resource(std::string name, std::string folder = {}) {
        using F = typename detail::MemberTraits<decltype(Member)>::Field;
        static_assert(std::is_same_v<F, std::string> || std::is_same_v<F, std::vector<std::string>>,
                      "resource fields are strings");
        info_.fields_.push_back(
            {std::move(name), &detail::FieldTypeOf<F>(), &detail::FieldAddress<Member>, true, std::move(folder)});
        return *this;
    }

    template <auto M>
    TypeRegistrar& Method(std::string name) {
        using Arg = typename detail::MethodTraits<decltype(M)>::Arg;
        ArgKind kind = ArgKind::None;
        if constexpr (!std::is_void_v<Arg>) kind = ArgKindOf<Arg>();
        info_.methods_.push_back({std::move(name), kind, &detail::InvokeMethod<M>});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
bool RegisterComponentType(const char* name, void (*describe)(TypeRegistrar<T>&)) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    TypeInfo& info = RegisterType(name, typeid(T));
    info.isTransform_ = std::is_base_of_v<Transform, T>;
    info.isBehaviour_ = std::is_base_of_v<Behaviour, T>;
    info.isInstance_ = [](const Component& c) { return ComponentCast<const T>(&c) != nullptr; };
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create_ = []() -> std::unique_ptr<Component> {
            auto made = std::make_unique<T>();
            detail::NoteFrameCallbacks(*made);
            return made;
        };
    info.describe_ = reinterpret_cast<void (*)()>(describe);
    info.describeAs_ = &TypeInfo::DescribeAs<T>;
    return true;
}

template <class E>
bool RegisterEnum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
    static_assert(std::is_enum_v<E>);
    EnumInfo info{name, {}};
    for (const auto& [n, v] : values) info.values.emplace_back(n, static_cast<std::int64_t>(v));
    RegisterEnumInfo(typeid(E), std::move(info));
    return true;
}

}  // namespace engine

#define ENGINE_REGISTER_COMPONENT(Type)                                                   \
    static void EngineDescribe_##Type(::engine::TypeRegistrar<Type>& type);              \
    [[maybe_unused]] static const bool engineRegistered_##Type =                          \
        ::engine::RegisterComponentType<Type>(#Type, &EngineDescribe_##Type);             \
    static void EngineDescribe_##Type([[maybe_unused]] ::engine::TypeRegistrar<Type>& type)

// ENGINE_REGISTER_ENUM(CameraMode, {{"Follow", CameraMode::Follow}, {"Fixed", CameraMode::Fixed}});
// Defines the description declared beside a record type (see the top of this file).
#define ENGINE_REGISTER_RECORD(Type) \
    void EngineDescribeRecord([[maybe_unused]] ::engine::RecordRegistrar<Type>& record)

#define ENGINE_REGISTER_ENUM(Type, ...) \
    [[maybe_unused]] static const bool engineEnumRegistered_##Type = ::engine::RegisterEnum<Type>(#Type, __VA_ARGS__)

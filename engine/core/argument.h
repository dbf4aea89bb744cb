/*
 * Pairs the variant that holds a handler argument with a kind tag, read at run time through KindOf
 * and at compile time through ArgKindOf.
 */
#pragma once
// The argument of a persistent handler call, as content writes it.

#include <string>
#include <type_traits>
#include <variant>

namespace engine {

// The order must match the alternatives of Argument, because KindOf casts the variant index: a
// float sits at index 2, which is Float.
enum class ArgKind { None, Int, Float, Bool, String };

using Argument = std::variant<std::monostate, int, float, bool, std::string>;

constexpr ArgKind KindOf(const Argument& a) { return static_cast<ArgKind>(a.index()); }
const char* ToString(ArgKind kind);

template <class T>
constexpr ArgKind ArgKindOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<U, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<U, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<U, std::string>) return ArgKind::String;
    else static_assert(sizeof(U) == 0, "handler arguments are int, float, bool or std::string");
}

}  // namespace engine

#pragma once
// JSON text to nlohmann::json for content files, which every scene load reads.
// Users link nlohmann_json themselves.

#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Parses `text` to what nlohmann::json::parse(text) gives (the same values and
// number kinds, the last of repeated keys), several times faster. Returns false
// for anything it does not take: any error, a byte-order mark, nesting past a
// bound, a number beyond a double's range. The caller then parses with
// nlohmann, whose result or error message stands.
bool ParseJsonQuick(std::string_view text, nlohmann::json& out);

// nlohmann::json::parse(text, nullptr, false): the document, or a discarded
// value when the text is not JSON.
nlohmann::json ParseJsonOrDiscarded(std::string_view text);

}  // namespace engine

/*
 * Reads cells out of text rows and rewrites placeholders for PostgreSQL, throwing on a column past
 * the end or a malformed number.
 */
#include "services/account/sql_database.h"

#include <charconv>

namespace services::account {

const std::string& SqlRow::Text(std::size_t column) const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string kEmpty;
    const auto& cell = cells_.at(column);
    return cell ? *cell : kEmpty;
}

std::int64_t SqlRow::Int(std::size_t column) const {
    const auto& cell = cells_.at(column);
    if (!cell) return 0;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(cell->data(), cell->data() + cell->size(), value);
    // The whole cell must parse: "42" gives 42, while "42x", an empty text or a number beyond 64
    // bits throws.
    if (ec != std::errc() || end != cell->data() + cell->size())
        throw std::runtime_error("accounts: \"" + cell->substr(0, 32) + "\" is not a whole number");
    return value;
}

// For example, a = ? AND b = '?' AND c = ? becomes a = $1 AND b = '?' AND c = $2.
std::string NumberedPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    char quote = 0;  // inside '...' or "...": a ? there is text, not a place
    for (char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;  // a doubled quote closes and reopens: still right
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace services::account

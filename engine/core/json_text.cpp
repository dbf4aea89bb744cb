/*
 * Turns JSON text into nlohmann values with a single forward scan, and manages the arenas that
 * content documents draw memory from. The scanner reports only success or failure:
 * ParseJsonOrDiscarded passes refused text on to nlohmann, while callers of ParseJsonQuick must
 * handle a false themselves. Arena memory comes from the arena that the innermost JsonArenaScope
 * made current on the thread, so a scope must be alive while a content document is built. An arena
 * frees its blocks without running destructors, which is why ReleaseContentJson separately
 * destroys the strings inside a document.
 */
#include "engine/core/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {
namespace {

// nlohmann's lexer keeps every character it reads for its messages and reads
// through an adapter; content is scanned here in runs instead. Whatever this
// does not take goes back to nlohmann, so it takes only plain RFC 8259 JSON.
template <class Json>
class QuickParser {
public:
    // Keeps pointers into the text without copying it, so the text must outlive the parser.
    explicit QuickParser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // The text must hold exactly one value: "1 2" stops at the 2 and fails. On failure, out may be
    // half filled.
    bool Document(Json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return p_ == end_;
    }

private:
    // Deeper documents are rare and go to nlohmann, which does not recurse.
    static constexpr int kMaxDepth = 400;

    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool At(char c) const { return p_ != end_ && *p_ == c; }
    bool AtDigit() const { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; }

    // The length is tested first so that the comparison can't read past the end. What follows the
    // word isn't checked here: in "truex" the x is refused by the caller, which expects a comma, a
    // closing bracket or the end.
    bool Word(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // Chooses by the first character, and depth counts the containers around this value. Anything
    // unrecognised goes to Number, which refuses whatever doesn't start like a number.
    bool Value(Json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                std::string text;
                if (!String(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't':
                if (!Word("true", 4)) return false;
                out = true;
                return true;
            case 'f':
                if (!Word("false", 5)) return false;
                out = false;
                return true;
            case 'n':
                if (!Word("null", 4)) return false;
                out = nullptr;
                return true;
            default: return Number(out);
        }
    }

    bool Object(Json& out, int depth) {
        // The outermost container has depth 1, so 400 nested levels are accepted and the 401st is
        // refused.
        if (depth > kMaxDepth) return false;
        ++p_;
        out = Json::object();
        auto& members = *out.template get_ptr<typename Json::object_t*>();
        SkipSpace();
        if (At('}')) {
            ++p_;
            return true;
        }
        for (;;) {
            // Also reached after a comma, so a trailing comma as in {"a":1,} fails.
            if (!At('"')) return false;
            std::string key;
            if (!String(key)) return false;
            SkipSpace();
            if (!At(':')) return false;
            ++p_;
            SkipSpace();
            // A repeated key keeps its place and takes the later value, as nlohmann's parse does.
            auto it = members.emplace_hint(members.end(), std::move(key), nullptr);
            if (!Value(it->second, depth)) return false;
            SkipSpace();
            if (At(',')) {
                ++p_;
                SkipSpace();
                continue;
            }
            if (!At('}')) return false;
            ++p_;
            return true;
        }
    }

    bool Array(Json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        out = Json::array();
        auto& items = *out.template get_ptr<typename Json::array_t*>();
        SkipSpace();
        if (At(']')) {
            ++p_;
            return true;
        }
        for (;;) {
            // The element is added first and parsed in place, which saves a move. In "[1,]" the
            // bracket after the comma reaches Number and is refused.
            items.emplace_back();
            if (!Value(items.back(), depth)) return false;
            SkipSpace();
            if (At(',')) {
                ++p_;
                SkipSpace();
                continue;
            }
            if (!At(']')) return false;
            ++p_;
            return true;
        }
    }

    // Tells which bytes String may copy without a closer look. The cast matters where char is
    // signed, since bytes from 0x80 up would otherwise compare as negative.
    static bool Plain(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && u != '"' && u != '\\';
    }

    // Starts on the opening quote and ends just past the closing one. Plain runs are appended in
    // one go, and the loop stops only for a quote, an escape, a control character or a multi-byte
    // sequence.
    bool String(std::string& out) {
        ++p_;
        for (;;) {
            const char* run = p_;
            while (p_ != end_ && Plain(*p_)) ++p_;
            out.append(run, p_);
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c == '\\') {
                if (!Escape(out)) return false;
            } else if (c < 0x20 || !Utf8(out)) {
                return false;
            }
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes (the ranges nlohmann accepts).
    bool Utf8(std::string& out) {
        const auto* s = reinterpret_cast<const unsigned char*>(p_);
        const unsigned char c = s[0];
        int more = 0;
        // Only the second byte has a narrower range, depending on the first: it excludes overlong
        // forms after E0 and F0, surrogates after ED, and code points above U+10FFFF after F4. For
        // example, ED A0 80 would encode U+D800 and fails because A0 is above 9F.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c == 0xE0) more = 2, lo = 0xA0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) more = 2;
        else if (c == 0xED) more = 2, hi = 0x9F;
        else if (c == 0xF0) more = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) more = 3;
        else if (c == 0xF4) more = 3, hi = 0x8F;
        else return false;
        // The sequence takes more + 1 bytes, so a two-byte one needs at least two left.
        if (end_ - p_ <= more) return false;
        if (s[1] < lo || s[1] > hi) return false;
        for (int i = 2; i <= more; ++i)
            if (s[i] < 0x80 || s[i] > 0xBF) return false;
        out.append(p_, static_cast<std::size_t>(more + 1));
        p_ += more + 1;
        return true;
    }

    // Reads four hex digits, or returns -1, which no valid result can equal. "20AC" builds up as
    // 0x2, 0x20, 0x20A, 0x20AC.
    int Hex4() {
        if (end_ - p_ < 4) return -1;
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            value <<= 4;
            if (c >= '0' && c <= '9') value |= c - '0';
            else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
            else return -1;
        }
        return value;
    }

    // Expects a code point that is no surrogate, which Escape ensures. U+20AC takes the three-byte
    // branch and gives E2 82 AC.
    static void AppendUtf8(std::string& out, int cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool Escape(std::string& out) {
        ++p_;
        if (p_ == end_) return false;
        switch (*p_++) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': {
                int cp = Hex4();
                if (cp < 0) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    const int low = Hex4();
                    // This also catches the -1 of a failed Hex4.
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                AppendUtf8(out, cp);
                return true;
            }
            default: return false;
        }
    }

    // As nlohmann: integers without a fraction or exponent are unsigned, or signed
    // when negative, and a double when out of range; doubles round to nearest.
    bool Number(Json& out) {
        // The extent is checked against the JSON grammar first and converted afterwards, because
        // from_chars alone would accept forms that JSON forbids, such as "01" or "inf".
        const char* start = p_;
        const bool negative = At('-');
        if (negative) ++p_;
        // No digit may follow a leading zero: "01" ends after the 0, and the caller refuses the 1.
        if (At('0')) {
            ++p_;
        } else if (AtDigit()) {
            while (AtDigit()) ++p_;
        } else {
            return false;
        }
        bool integer = true;
        if (At('.')) {
            integer = false;
            ++p_;
            if (!AtDigit()) return false;
            while (AtDigit()) ++p_;
        }
        if (At('e') || At('E')) {
            integer = false;
            ++p_;
            if (At('+') || At('-')) ++p_;
            if (!AtDigit()) return false;
            while (AtDigit()) ++p_;
        }
        if (integer) {
            // A failed conversion falls through to the double below: 18446744073709551615 still
            // fits unsigned, while 18446744073709551616 becomes a double.
            if (negative) {
                std::int64_t value = 0;
                const auto r = std::from_chars(start, p_, value);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = value;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                const auto r = std::from_chars(start, p_, value);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = value;
                    return true;
                }
            }
        }
        double value = 0;
        const auto r = std::from_chars(start, p_, value);
        // A magnitude too large for a double, such as 1e999, is refused here.
        if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(value)) return false;
        out = value;
        return true;
    }

    // The next unread character; it never passes end_, and each read is preceded by a check
    // against end_.
    const char* p_;
    const char* end_;
};

template <class Json>
bool ParseQuick(std::string_view text, Json& out) {
    QuickParser<Json> parser(text);
    // Parsing into a local leaves the caller's out untouched when the text is refused.
    Json parsed;
    if (!parser.Document(parsed)) return false;
    out = std::move(parsed);
    return true;
}

// Each thread has its own current arena, null while no scope is alive there.
thread_local JsonArena* t_currentArena = nullptr;

}  // namespace

bool ParseJsonQuick(std::string_view text, nlohmann::json& out) { return ParseQuick(text, out); }

bool ParseJsonQuick(std::string_view text, ContentJson& out) { return ParseQuick(text, out); }

nlohmann::json ParseJsonOrDiscarded(std::string_view text) {
    nlohmann::json doc;
    if (ParseJsonQuick(text, doc)) return doc;
    // With exceptions turned off, invalid text gives a discarded value, which the caller has to
    // test for.
    return nlohmann::json::parse(text, nullptr, false);
}

// Destroys object keys and string values but leaves container storage to the arena, which must
// therefore still be alive. The document ends up null and can be destroyed normally.
void ReleaseContentJson(ContentJson& doc) {
    // A stack, not recursion: a document nlohmann parsed may nest without bound.
    std::vector<ContentJson*> pending{&doc};
    while (!pending.empty()) {
        ContentJson* j = pending.back();
        pending.pop_back();
        switch (j->type()) {
            case nlohmann::json::value_t::string: std::destroy_at(j->get_ptr<ContentJson::string_t*>()); break;
            case nlohmann::json::value_t::object:
                for (auto& [key, value] : *j->get_ptr<ContentJson::object_t*>()) {
                    // Stepping to the next member doesn't look at the keys, so destroying this one
                    // doesn't disturb the loop.
                    std::destroy_at(&key);
                    pending.push_back(&value);
                }
                break;
            case nlohmann::json::value_t::array:
                for (ContentJson& value : *j->get_ptr<ContentJson::array_t*>()) pending.push_back(&value);
                break;
            default: break;
        }
    }
    // The old value's storage is reused: its remaining parts hold nothing but arena memory.
    ::new (static_cast<void*>(&doc)) ContentJson(nullptr);
}

JsonArena::~JsonArena() {
    for (void* block : blocks_) std::free(block);
}

// Hands out memory by moving next_ forward; single allocations are never returned. The alignment
// must be a power of two for the mask to work: with next_ at 0x1005 and align 8, the result is
// 0x1008.
void* JsonArena::Allocate(std::size_t bytes, std::size_t align) {
    const auto end = reinterpret_cast<std::uintptr_t>(end_);
    auto at = (reinterpret_cast<std::uintptr_t>(next_) + (align - 1)) & ~std::uintptr_t(align - 1);
    // Rounding up can carry at past the end, so that is tested before end - at, which would
    // otherwise wrap around.
    if (!next_ || at > end || bytes > end - at) {
        // The extra align bytes leave room for rounding up. A request larger than kBlock gets a
        // block of its own size, and the rest of the previous block stays unused.
        const std::size_t size = std::max(bytes + align, kBlock);
        void* block = std::malloc(size);
        if (!block) throw std::bad_alloc();
        blocks_.push_back(block);
        next_ = static_cast<char*>(block);
        end_ = next_ + size;
        at = (reinterpret_cast<std::uintptr_t>(next_) + (align - 1)) & ~std::uintptr_t(align - 1);
    }
    next_ = reinterpret_cast<char*>(at + bytes);
    return reinterpret_cast<void*>(at);
}

// Remembers the arena that was current before, so scopes can nest; they must end in reverse order
// on the same thread.
JsonArenaScope::JsonArenaScope(JsonArena& arena) : previous_(std::exchange(t_currentArena, &arena)) {}

JsonArenaScope::~JsonArenaScope() { t_currentArena = previous_; }

void* AllocateInCurrentArena(std::size_t bytes, std::size_t align) {
    // There is no fallback to the heap, so a forgotten scope shows up at the first allocation.
    if (!t_currentArena) throw std::logic_error("content JSON made with no arena current");
    return t_currentArena->Allocate(bytes, align);
}

}  // namespace engine

/*
 * Holds a quick JSON parser to nlohmann's results, then checks the arena that content documents
 * are built in. Same and ExpectAgrees do the comparing, with nlohmann as the reference.
 * Hand-picked texts, the game's content files and randomly damaged copies of one document are fed
 * through them. The arena tests parse while a JsonArenaScope is open and read the result after it
 * closes, so a document may depend on its arena but not on the scope.
 */
#include "engine/core/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;

// Equal kinds all the way down, doubles bit for bit (nlohmann's == takes 1 and 1.0 as equal).
bool Same(const Json& a, const Json& b) {
    // nlohmann stores signed, unsigned and floating numbers as separate types, so a 1 read as
    // unsigned and a 1.0 read as a double already part here.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // nlohmann's default object is a sorted map, so both sides walk in key order and can be
        // compared pairwise. The size check above keeps j from running past its end.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !Same(i.value(), j.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        // Comparing bytes tells -0.0 from 0.0, which == would call equal.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

// Whatever the quick parse takes, nlohmann takes alike; what nlohmann refuses, it refuses.
// Returns whether the quick parse took it.
bool ExpectAgrees(const std::string& text) {
    Json quick;
    const bool took = ParseJsonQuick(text, quick);
    // The false turns exceptions off: bad text comes back as a discarded value, which the next
    // check relies on.
    Json reference = Json::parse(text, nullptr, false);
    if (reference.is_discarded()) {
        EXPECT_FALSE(took) << "nlohmann refuses: " << text;
    } else if (took) {
        // A text that only nlohmann takes passes without complaint, since the quick parse may
        // leave work to it. A test that needs the text taken must check the returned bool or call
        // the parser itself.
        EXPECT_TRUE(Same(quick, reference)) << text << "\n" << quick.dump() << "\n" << reference.dump();
    }
    return took;
}

TEST(JsonQuickParse, TakesPlainJsonAsNlohmannReadsIt) {
    // Several numbers sit on a type boundary: 18446744073709551615 is the largest unsigned 64-bit
    // value, and one more has to become a double. The same happens one below -9223372036854775808
    // on the signed side. With a repeated key the last value wins, even when its kind differs from
    // the first.
    const char* cases[] = {
        R"({"b": 1, "a": [true, false, null], "c": {"x": "y"}})",
        R"(  [ ]  )", R"({})", R"("text")", "0", "-0", "-0.0", "0.5", "1e3", "1E+3", "2.5e-3", "-12",
        "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
        "9223372036854775807", "1.7976931348623157e308", "4.9e-324", "123456789012345678901234567890",
        "0.1000000000000000055511151231257827021181583404541015625", "3.14159265358979323846264338327950288",
        R"({"a": 1, "a": 2})", R"({"a": {"x": 1}, "a": [2]})", R"({"z": 1, "y": 2, "x": 3})",
        R"("\" \\ \/ \b \f \n \r \t")", R"("\u0041\u00e9\u20AC\ud83d\ude00")", R"("\u0000 after nul")",
        "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", "\r\n\t {\"k\"\r:\n[1,\t2]}\n",
        R"([[[[[[[[[[1]]]]]]]]]])", R"({"":""})",
    };
    for (const char* text : cases) {
        Json quick;
        // Asked for separately because ExpectAgrees would let a refusal through.
        EXPECT_TRUE(ParseJsonQuick(text, quick)) << text;
        ExpectAgrees(text);
    }
}

TEST(JsonQuickParse, LeavesToNlohmannWhatItDoesNotTake) {
    const std::string bom = "\xEF\xBB\xBF{}";
    // Balanced and valid, so it is refused for its depth alone; the ten levels in the test above
    // are taken.
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    // Most of these are malformed, but the last two are valid for nlohmann and merely left to it.
    // 1e400 is well formed yet too large for a double. The byte strings cover an overlong form (C0
    // 80), an encoded surrogate (ED A0 80), a code point above U+10FFFF (F4 90 80 80) and a
    // sequence cut short (E2 82).
    const char* cases[] = {
        "", "   ", "{", "}", "[1,]", "[1 2]", R"({"a" 1})", R"({"a":1,})", R"({a:1})", "01", "-", "+1", ".5",
        "1.", "1e", "1e+", "0x10", "NaN", "Infinity", "1e400", "-1e400", "tru", "truex", "nul", "[1] x",
        R"("unterminated)", "\"tab\there\"", R"("\x")", R"("\u12G4")", R"("\ud800")", R"("\udc00")",
        R"("\ud800\u0041")", "\"\xC0\x80\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE2\x82\"",
        "\"\x80\"", "\"\xFF\"", "// note\n{}", "{} /* c */", bom.c_str(), deep.c_str(),
    };
    for (const char* text : cases) {
        Json quick;
        EXPECT_FALSE(ParseJsonQuick(text, quick)) << text;
    }
    // A NUL inside the text ends nothing.
    Json quick;
    // The explicit length 4 keeps the NUL in the string; without it the text would stop at a valid
    // [1].
    EXPECT_FALSE(ParseJsonQuick(std::string("[1]\0", 4), quick));
}

TEST(JsonQuickParse, OrDiscardedFallsBackToNlohmann) {
    EXPECT_TRUE(ParseJsonOrDiscarded("{\"a\": [1,").is_discarded());
    EXPECT_TRUE(ParseJsonOrDiscarded("").is_discarded());
    const std::string bom = "\xEF\xBB\xBF{\"a\": 1}";  // refused by the quick parse, read by nlohmann
    EXPECT_TRUE(Same(ParseJsonOrDiscarded(bom), Json::parse(bom)));
    EXPECT_TRUE(Same(ParseJsonOrDiscarded(R"({"b": [1.5, -2, "x"]})"), Json::parse(R"({"b": [1.5, -2, "x"]})")));
}

TEST(JsonQuickParse, EveryContentFileReadsAsNlohmannReadsIt) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GAME_CONTENT_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() ||
            (extension != ".json" && extension != ".mesh" && extension != ".material" && extension != ".clip"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Json quick;
        // Stricter than agreement: a content file that had to fall back to nlohmann fails here.
        ASSERT_TRUE(ParseJsonQuick(text.str(), quick)) << entry.path();
        ASSERT_TRUE(Same(quick, Json::parse(text.str()))) << entry.path();
        ++files;
    }
    // Keeps the test from passing on a directory where almost nothing matched.
    EXPECT_GT(files, 100);
}

// Damaged copies of a document: each agrees with nlohmann, taken or not.
TEST(JsonQuickParse, DamagedTextAgreesWithNlohmann) {
    const std::string seed =
        R"({"objects": [{"name": "A\u00e9", "position": [1.5, -2, 3e2], "active": false,)"
        R"( "components": [{"type": "T", "fields": {"n": 18446744073709551615, "s": "x\ny", "r": null}}]}]})";
    // The last three bytes let an edit break or form UTF-8 sequences, not just JSON punctuation.
    const char alphabet[] = "{}[]\",:\\-+.eE0123456789 \t\nuatrfnl\x80\xC3\xA9";
    // A fixed seed gives the same 4000 texts on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seed;
        // One to three edits. The seed is far longer than three bytes, so the text never becomes
        // empty and the modulo below never divides by zero.
        for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
            const std::size_t at = random() % text.size();
            // sizeof counts the literal's closing NUL, so one is taken off to leave it out of the
            // draw.
            const char c = alphabet[random() % (sizeof alphabet - 1)];
            switch (random() % 3) {
                case 0: text[at] = c; break;
                case 1: text.erase(at, 1); break;
                default: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
            }
        }
        taken += ExpectAgrees(text);
        if (HasFailure()) break;
    }
    // More than one text in ten must be taken, or the rounds would mostly compare refusals.
    EXPECT_GT(taken, 400) << "the damage should leave many copies valid";
}

// Content documents are made in an arena: the same document as nlohmann's,
// readable for as long as the arena lives, whether or not it is still current.
TEST(JsonArena, ContentFilesParseInAnArenaAsNlohmannReadsThem) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GAME_CONTENT_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        JsonArena arena;
        // Declared after the arena, so it is destroyed first, while the memory it points into
        // still exists.
        ContentJson doc;
        {
            const JsonArenaScope scope(arena);
            ASSERT_TRUE(ParseJsonQuick(text.str(), doc)) << entry.path();
        }
        // Same takes only Json and ContentJson is another type, so the two are compared by their
        // printed text.
        ASSERT_EQ(doc.dump(), Json::parse(text.str()).dump()) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 50);
}

TEST(JsonArena, ScopesNestAndNothingIsMadeWithoutOne) {
    EXPECT_THROW(ContentJson::parse("[1, 2]"), std::logic_error);
    JsonArena outer, inner;
    // These start as null, which needs no memory and so no open scope.
    ContentJson a, b, c;
    {
        const JsonArenaScope first(outer);
        {
            const JsonArenaScope second(inner);
            b = ContentJson::parse(R"({"inner": [1, "two"]})");
        }
        // Closing the inner scope must make the outer arena current again, or this parse would
        // throw as the first one did.
        a = ContentJson::parse(R"({"outer": {"x": 1.5}})");
    }
    EXPECT_THROW(c = ContentJson::parse("{}"), std::logic_error) << "the outer scope ended too";
    EXPECT_EQ(a.dump(), R"({"outer":{"x":1.5}})");
    EXPECT_EQ(b.dump(), R"({"inner":[1,"two"]})");
}

// Run under valgrind or a leak checker, this shows the strings' own memory freed.
TEST(JsonArena, ReleasingADocumentEndsItWhateverItsDepth) {
    JsonArena arena;
    ContentJson flat, deep;
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    {
        const JsonArenaScope scope(arena);
        flat = ContentJson::parse(R"({"a key longer than the short string buffer": ["a value longer than sixteen bytes",)"
                                  R"( {"k": "v", "another long key for the heap": "x"}, 1, 2.5, null, true], "b": {}})");
        deep = ContentJson::parse(nested);  // too deep for the quick parse: nlohmann's, unbounded
    }
    ASSERT_TRUE(flat.at("b").is_object());
    // The string, the object, 1, 2.5, null and true make six.
    ASSERT_EQ(flat.at("a key longer than the short string buffer").size(), 6u);
    // Releasing happens with no scope open, so it may not depend on a current arena.
    ReleaseContentJson(flat);
    ReleaseContentJson(deep);
    EXPECT_TRUE(flat.is_null());
    EXPECT_TRUE(deep.is_null());
    ReleaseContentJson(flat);
    EXPECT_TRUE(flat.is_null()) << "releasing null leaves null";
}

TEST(JsonArena, AllocationsAreAlignedAndLargeOnesFit) {
    JsonArena arena;
    for (const std::size_t align : {1u, 8u, 16u}) {
        // The 1 and 7 byte requests can leave the next free byte unaligned, so later requests need
        // padding.
        for (const std::size_t bytes : {1u, 7u, 24u, 100000u, 3000000u}) {
            void* p = arena.Allocate(bytes, align);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << bytes << " " << align;
            std::memset(p, 0xAB, bytes);  // the whole block is ours
        }
    }
}

}  // namespace
}  // namespace engine

// Every scene and template the game ships loads: types, fields, methods,
// reference paths and resource names all resolve.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_truetype.h>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/render/render_assets.h"

namespace engine {
namespace {

// The directory is asserted before the content check, so a wrong content path stops the test with
// that path in its message. Each content error then becomes its own failure, so one run reports
// them all rather than only the first.
TEST(ContentCheck, EverySceneAndTemplateLoads) {
    Engine engine;
    ASSERT_TRUE(std::filesystem::is_directory(engine.contentDirectory() / "scenes")) << engine.contentDirectory();
    for (const ContentError& e : CheckAllContent()) ADD_FAILURE() << e.what();
}

TEST(ContentCheck, TheFirstSceneExists) {
    Engine engine;
    EXPECT_TRUE(SceneManager::Exists("SplashScreen"));
}

// Folders whose names start a resource key: images, meshes, materials and clips.
// Fixed here rather than read from content/resources, so a folder that is missing
// altogether is still caught.
const std::set<std::string> kResourceFolders = {"Audio",   "Badges",  "Effects", "Gauges",    "Icons",
                                                "Materials", "Meshes", "Popups",  "Primitives", "Textures",
                                                "UI",      "Fonts"};

// One resource key found in the content, with the place it was found: the file's path relative to
// the content root, followed by the JSON members and array indices that lead to the string.
struct Named {
    std::string key, where;
};

// Walks the JSON depth first and appends to `out`, extending `where` by one step per level. Only
// values are tested, not member names. Nothing here knows which fields hold resources: a string
// counts as a key purely by its first path segment, so a new resource field is covered without a
// change here, but a new top-level folder must be added to kResourceFolders.
void CollectKeys(const nlohmann::json& j, const std::string& where, std::vector<Named>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) CollectKeys(it.value(), where + "/" + it.key(), out);
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) CollectKeys(j[i], where + "/" + std::to_string(i), out);
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        const std::size_t slash = s.find('/');
        // The segment before the first slash must match a folder name in full: "UI/Gone" gives
        // "UI" and is kept, "CarUI/NotAResource" gives "CarUI" and is dropped. Without the npos
        // test, substr would return the whole string and a plain "UI" would pass as a key.
        if (slash != std::string::npos && kResourceFolders.count(s.substr(0, slash))) out.push_back({s, where});
    }
}

std::vector<Named> KeysNamedByContent(const std::filesystem::path& content) {
    std::vector<Named> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
        const std::string ext = entry.path().extension().string();
        // The regular-file test also keeps out a directory whose name happens to end in one of
        // these extensions.
        if (!entry.is_regular_file() || (ext != ".json" && ext != ".material")) continue;
        if (entry.path().parent_path().filename() == "scripts") continue;   // scripts name objects, not resources
        std::ifstream in(entry.path());
        // With the last argument false, a syntax error gives a discarded value instead of an
        // exception, so one bad file is reported below and the walk goes on to the rest.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) {
            ADD_FAILURE() << entry.path() << ": not JSON";
            continue;
        }
        CollectKeys(j, std::filesystem::relative(entry.path(), content).string(), keys);
    }
    return keys;
}

TEST(ContentCheck, EveryNamedImageMeshMaterialAndClipExists) {
    Engine engine;
    const std::vector<Named> keys = KeysNamedByContent(engine.contentDirectory());
    // An empty list would let the loop below pass without checking anything, so the test insists
    // on a plausible number of keys first.
    ASSERT_GT(keys.size(), 100u) << "the walk found too few resource names to be reading the content";
    for (const Named& n : keys) {
        // Built-in meshes are looked up by the renderer under their full key, so they are not
        // expected among the resource files.
        if (n.key.starts_with("Primitives/")) {
            EXPECT_TRUE(render_assets::BuiltinMesh(n.key)) << n.where << ": no built-in mesh \"" << n.key << "\"";
            continue;
        }
        EXPECT_TRUE(Resources::Exists(n.key)) << n.where << ": no resource \"" << n.key << "\" under content/resources";
    }
}

TEST(ContentCheck, TheResourceWalkSeesAMissingImage) {
    // The walk itself, on content that names one image that is there and one that is not.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / (std::string("content-") + info->name());
    // Clears what an interrupted earlier run may have left, since a stray file there would change
    // the count of keys.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the walk opens it.
    std::ofstream(dir / "scenes" / "A.json")
        << R"({"objects": [{"name": "B", "components": [{"type": "Image", "fields": {"sprite": "UI/Gone"}},
              {"type": "Image", "fields": {"sprite": "CarUI/NotAResource"}}]}]})";
    const std::vector<Named> keys = KeysNamedByContent(dir);
    // Removed before the assertions, because a failing ASSERT returns from the test at once and
    // would leave the directory behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, "UI/Gone");
    EXPECT_EQ(keys[0].where, "scenes/A.json/objects/0/components/0/fields/sprite");
}

// Fields whose words the interface draws as they stand in the file.
const std::set<std::string> kShownFields = {"text", "CarName", "CarDescription", "Description"};

struct Shown {
    std::string text, where;
};

// Collects a string only when its own member name is in kShownFields. A listed name that holds an
// object or array is walked like any other, and bare strings inside an array are not collected:
// {"text": ["a"]} adds nothing.
void CollectShown(const nlohmann::json& j, const std::string& where, std::vector<Shown>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.value().is_string() && kShownFields.count(it.key()))
                out.push_back({it.value().get<std::string>(), where + "/" + it.key()});
            else
                CollectShown(it.value(), where + "/" + it.key(), out);
        }
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) CollectShown(j[i], where + "/" + std::to_string(i), out);
    }
}

// The characters of `shown` that the interface font has no glyph for, each
// with where it is shown; a missing glyph is drawn as the font's fallback "?".
std::vector<std::string> MissingGlyphs(const std::filesystem::path& fontFile, const std::vector<Shown>& shown) {
    std::ifstream in(fontFile, std::ios::binary);
    // stb_truetype keeps a pointer into this buffer rather than a copy, so `bytes` must outlive
    // every use of `font`.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The empty test comes first so that stb_truetype is not handed a buffer with nothing to read.
    // A font that can't be opened comes back as one message, which makes the caller fail instead
    // of finding no missing glyphs.
    if (bytes.empty() || !stbtt_InitFont(&font, data, stbtt_GetFontOffsetForIndex(data, 0)))
        return {fontFile.string() + ": not a font"};
    std::vector<std::string> missing;
    for (const Shown& s : shown)
        for (const char c : s.text) {
            // Plain char may be signed, in which case a byte such as 0xC3 would be negative and
            // slip past the 0x80 comparison.
            const auto ch = static_cast<unsigned char>(c);
            if (ch == '\n' || ch == ' ') continue;
            // Text is checked byte by byte, so anything outside ASCII is reported whatever the
            // font holds, once per UTF-8 byte: a two-byte letter gives two entries. Glyph index 0
            // is what stb_truetype returns for a character the font does not map.
            if (ch >= 0x80 || stbtt_FindGlyphIndex(&font, ch) == 0)
                missing.push_back(s.where + ": \"" + s.text + "\" has no glyph for '" + std::string(1, c) + "'");
        }
    return missing;
}

std::filesystem::path InterfaceFont(const Engine& engine) {
    return engine.contentDirectory() / "resources" / "Fonts" / "GameSans.ttf";
}

TEST(ContentCheck, EveryAuthoredTextHasItsGlyphsInTheInterfaceFont) {
    Engine engine;
    std::vector<Shown> shown;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(engine.contentDirectory())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        if (entry.path().parent_path().filename() == "scripts") continue;   // a script's texts are what it expects
        std::ifstream in(entry.path());
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        // A file that does not parse is passed over quietly here, because KeysNamedByContent
        // already reports it in the resource test.
        if (!j.is_discarded())
            CollectShown(j, std::filesystem::relative(entry.path(), engine.contentDirectory()).string(), shown);
    }
    ASSERT_GT(shown.size(), 100u) << "the walk found too few texts to be reading the content";
    for (const std::string& m : MissingGlyphs(InterfaceFont(engine), shown)) ADD_FAILURE() << m;
}

// Runs against the real interface font: the first text must add nothing and the second exactly one
// entry. Changing to a font that has a tilde would fail this test, and another unmapped character
// would have to be chosen.
TEST(ContentCheck, TheGlyphCheckSeesACharacterTheFontLacks) {
    Engine engine;
    const std::vector<std::string> missing =
        MissingGlyphs(InterfaceFont(engine), {{"Big V8; built for smoke", "a"}, {"tilde ~ here", "b"}});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], "b: \"tilde ~ here\" has no glyph for '~'");
}

}  // namespace
}  // namespace engine

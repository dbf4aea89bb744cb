/*
 * Checks how the data folder is chosen and created. The choice depends on an override and an
 * environment lookup passed in as a function, so the tests supply their own variables and leave
 * the process environment alone; creation runs in a temporary folder.
 */
#include "engine/platform/data_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// The map is captured by value, so the lookup stays valid after the argument is gone. An unset
// name gives nullopt while an empty variable gives an empty string, which keeps the two cases
// distinct.
EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
    return [vars](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DataFolder, ResolvesInOrderOfPrecedence) {
    // The override is used as it stands, while the other sources get the program name appended:
    // "/x" becomes "/x/burnout". An empty or relative XDG_DATA_HOME falls through to HOME, and
    // with no source the result is an empty path.
    struct Case {
        const char* label;
        std::optional<std::filesystem::path> override;
        std::map<std::string, std::string> env;
        std::filesystem::path expected;
    } cases[] = {
        {"--data wins", "/tmp/d", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/tmp/d"},
        {"XDG_DATA_HOME", std::nullopt, {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/burnout"},
        {"relative XDG_DATA_HOME ignored", std::nullopt, {{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}},
         "/h/.local/share/burnout"},
        {"empty XDG_DATA_HOME ignored", std::nullopt, {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
         "/h/.local/share/burnout"},
        {"HOME only", std::nullopt, {{"HOME", "/h"}}, "/h/.local/share/burnout"},
        {"empty --data falls through", std::filesystem::path(), {{"HOME", "/h"}}, "/h/.local/share/burnout"},
        {"nothing", std::nullopt, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDataFolder("burnout", c.override, FakeEnv(c.env)), c.expected) << c.label;
}

TEST(DataFolder, EnsureCreatesNestedFolders) {
    testing_support::TempFolder dir;
    auto nested = dir / "a/b/c";
    EXPECT_TRUE(EnsureFolder(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    // A second call on an existing folder must succeed, since it happens on each later start.
    EXPECT_TRUE(EnsureFolder(nested));  // already there
}

TEST(DataFolder, EnsureRefusesAFileAndAnEmptyPath) {
    testing_support::TempFolder dir;
    auto file = dir / "file";
    std::ofstream(file) << "x";
    FileResult r = EnsureFolder(file);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("not a folder"), std::string::npos) << r.error;
    // An empty path, which is what resolving yields with no source, is refused.
    EXPECT_FALSE(EnsureFolder({}));
}

}  // namespace
}  // namespace engine

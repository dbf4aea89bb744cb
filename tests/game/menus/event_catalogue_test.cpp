// The event catalogue from its series templates: a damaged series, one that
// is not a series and an event naming no scene are each left out with a
// logged reason, and the main menu works with what is left.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "menu_fixture.h"

namespace {

// The game's content with a catalogue folder of the test's own: the scenes and
// every other resource folder are links to the real ones.
struct CatalogueContent {
    CatalogueContent() {
        namespace fs = std::filesystem;
        const fs::path real = GAME_CONTENT_DIR;
        fs::create_directories(root / "resources" / "Events");
        fs::create_directory_symlink(real / "scenes", root / "scenes");
        for (const auto& entry : fs::directory_iterator(real / "resources"))
            if (entry.is_directory() && entry.path().filename() != "Events")
                fs::create_directory_symlink(entry.path(), root / "resources" / entry.path().filename());
        fs::copy_file(real / "resources/Events/01 Tarmacus Pro Series.json", root / "resources/Events/01 Good.json");
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(root / "resources" / "Events" / (name + ".json")) << text;
    }

    testing_support::TempFolder folder;
    std::filesystem::path root = folder.path() / "content";
};

TEST(EventCatalogue, BadEntriesAreLeftOutAndTheMenuWorks) {
    CatalogueContent content;
    content.Write("02 Damaged", R"({"object": {"name": "Damaged", "components": [{"type": "BurnoutEventEntry",
        "fields": {"Series": {"EventName": "Damaged", "TotalStarsAvailable": "many"}}}]}})");
    content.Write("03 Partly", R"({"object": {"name": "Partly", "components": [{"type": "BurnoutEventEntry",
        "fields": {"Series": {"EventName": "Partly", "EventGroup": "Showcase", "Events": [
            {"SubName": "Gone", "SceneName": "99 Event - Nowhere"},
            {"SubName": "Here", "SceneName": "24 Event - Stadium Pad", "RewardGold": 10}]}}}]}})");
    content.Write("04 Stray", R"({"object": {"name": "Stray"}})");
    content.Write("05 Truncated", R"({"object": {"name": "Trunc)");
    engine::LogCapture log;
    MenuFixture f({.content = content.root});
    SceneControllerSimpleMainMenu* menu = f.menu();
    ASSERT_NE(menu, nullptr) << "the main menu loads";
    ASSERT_EQ(menu->EventsArray.size(), 2u);
    EXPECT_EQ(menu->EventsArray[0].EventName, "Tarmacus Pro Series");
    EXPECT_EQ(menu->EventsArray[0].Events.size(), 3u);
    EXPECT_EQ(menu->EventsArray[1].EventName, "Partly");
    ASSERT_EQ(menu->EventsArray[1].Events.size(), 1u);
    EXPECT_EQ(menu->EventsArray[1].Events[0].SubName, "Here");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "02 Damaged"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "05 Truncated"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Stray\" carries no BurnoutEventEntry"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "names no scene \"99 Event - Nowhere\""));

    menu->ShowBurnoutShowcaseEventDetails("Here");  // no series of that name: the panel shows, unset
    EXPECT_EQ(menu->BackMenuAction, "BurnoutShowcaseEventDetails");
    menu->DoBackButton();
    f.Press("Canvas/HeaderBar/btnBack");
    f.Press("Canvas/ScreenSpaceUI/btnBurnout");
    EXPECT_EQ(menu->BackMenuAction, "BurnoutMenu") << "the menu still answers";
}

}  // namespace

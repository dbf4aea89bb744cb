#include "engine/render/text_mesh.h"

#include <gtest/gtest.h>

#include "tests/engine/render/render_fixture.h"

namespace engine::test {
namespace {

TEST(TextMesh, AutoSizingFitsTheBox) {
    RenderFixture f;
    auto* plate = GameObject::Create("Plate")->AddComponent<TextMesh>();
    plate->boxSize = {1.2f, 0.5f};
    plate->characterSize = 0.1f;                            // one em is 1 cm per point
    struct Case { const char* text; bool autoSize; float size; } cases[] = {
        {"BRNOUT", false, 36},                              // the set size, fitting or not
        {"AB", true, 50},                                   // by height: 0.5 m / 1 cm
        {"BRNOUT", true, 33},                               // by width: 1.2 m / (6 x 0.6 cm)
        {"A VERY LONG PLATE TEXT", true, 18},               // never below the minimum
        {"TWO\nLINES", true, 25},
        {"", true, 72},
    };
    for (auto c : cases) {
        plate->text = c.text;
        plate->enableAutoSizing = c.autoSize;
        EXPECT_FLOAT_EQ(plate->EffectiveFontSize(), c.size) << c.text;
    }
}

TEST(TextMesh, ListedWhileShown) {
    RenderFixture f;
    auto* sign = GameObject::Create("Sign")->AddComponent<TextMesh>();
    EXPECT_EQ(f.render().ActiveTexts().size(), 1u);
    sign->gameObject().SetActive(false);
    EXPECT_TRUE(f.render().ActiveTexts().empty());
}

}  // namespace
}  // namespace engine::test

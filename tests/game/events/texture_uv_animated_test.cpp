// The sprite-sheet animation: cells over time, skipping on long frames,
// looping, and where a stop leaves the sheet.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/events/texture_uv_animated.h"

namespace {

struct SheetFixture {
    explicit SheetFixture(float frameTime) : engine(Settings(frameTime)) {
        auto* go = engine::GameObject::Create("Sheet");
        // The object stays inactive while it is put together, so the sheet wakes with its renderer
        // and material already in place.
        go->SetActive(false);
        go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>());
        sheet = go->AddComponent<TextureUVAnimated>();
        go->SetActive(true);
    }
    // Static because the constructor calls it to build the engine, before the other members exist.
    static engine::EngineSettings Settings(float frameTime) {
        engine::EngineSettings s;
        s.fixedFrameTime = frameTime;
        return s;
    }
    engine::Vec2 Offset() const { return sheet->mat->mainTextureOffset(); }
    engine::Engine engine;
    TextureUVAnimated* sheet = nullptr;
};

TEST(TextureUVAnimated, PlaysItsCellsAtItsRateAndSkipsOnLongFrames) {
    // frame time -> the cells painted, in order, from Play until it stops
    const struct {
        float frameTime;
        // The lists fit four cells of 0.1 s. Frames of 0.05 s show each cell twice; with 0.25 s
        // the second reading is already in cell 2, cell 1 is never seen, and playing has ended.
        std::vector<int> cells;
    } cases[] = {{0.1f, {0, 1, 2, 3}}, {0.05f, {0, 0, 1, 1, 2, 2, 3, 3}}, {0.25f, {0, 2}}};
    for (const auto& c : cases) {
        SheetFixture f(c.frameTime);
        f.sheet->setAtEnd = true;  // the last cell stays painted to be read
        f.engine.RunFrames(1);
        std::vector<int> painted;
        // Adding 0.5 before the cut rounds to the nearest cell: an offset of 0.75 gives 3.5 and so
        // 3, and a tiny float error cannot drop it to 2.
        auto read = [&] { painted.push_back(static_cast<int>(f.Offset().x / 0.25f + 0.5f)); };
        f.sheet->Play();
        read();
        // The limit of 20 makes a sheet that never stops fail instead of hanging; the longest case
        // needs 7 frames.
        for (int frame = 0; frame < 20 && f.sheet->isPlaying; ++frame) {
            f.engine.RunFrames(1);
            read();
        }
        EXPECT_EQ(painted, c.cells) << c.frameTime << " s frames";
        EXPECT_FALSE(f.sheet->isPlaying) << c.frameTime;
        EXPECT_EQ(f.Offset().y, 0.75f) << "the top row";
    }
}

TEST(TextureUVAnimated, LoopsAndAStopWithSetAtEndKeepsTheCell) {
    SheetFixture f(0.1f);
    f.sheet->loop = true;
    f.sheet->Play();
    // 0.9 s is more than two rounds of 0.4 s, so a sheet that did not loop would have stopped by
    // now.
    f.engine.RunFrames(9);
    EXPECT_TRUE(f.sheet->isPlaying) << "looping";
    // With four columns, cell 6 is column 2 of row 1. That gives x = 2 * 0.25 = 0.5, and y = 0.5
    // because rows count down from the top one at 0.75.
    f.sheet->SetFrame(6);
    EXPECT_FLOAT_EQ(f.Offset().x, 0.5f);
    EXPECT_FLOAT_EQ(f.Offset().y, 0.5f) << "second row";
    f.sheet->setAtEnd = true;
    f.sheet->Stop();
    EXPECT_FALSE(f.sheet->isPlaying);
    EXPECT_FLOAT_EQ(f.Offset().x, 0.5f) << "kept the last painted cell";
    EXPECT_FLOAT_EQ(f.sheet->mat->mainTextureScale().x, 0.25f);
    f.sheet->setAtEnd = false;
    // Stop ended the playing, so the second half starts it again before it paints cell 6 and stops
    // without setAtEnd.
    f.sheet->Play();
    f.sheet->SetFrame(6);
    f.sheet->Stop();
    EXPECT_FLOAT_EQ(f.Offset().x, 0) << "without setAtEnd a stop goes back to cell 0";
    EXPECT_FLOAT_EQ(f.Offset().y, 0.75f);
}

}  // namespace

#pragma once
// TextureUVAnimated: steps its renderer's own material through the cells of a
// sprite sheet at `fps` cells a second. The cells tile a square sheet
// (colCount == rowCount); other layouts use the same formula and misalign.

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/vec.h"

namespace engine {
class Material;
}

class TextureUVAnimated final : public engine::Behaviour {
public:
    int colCount = 4;
    int rowCount = 4;
    int totalCells = 4;                 // cells played
    float fps = 10;                     // cells per second
    bool loop = false;
    bool playOnAwake = false;
    engine::Vec2 offset;
    engine::Vec2 size;                  // cell size in texture units
    int index = 0;                      // current cell
    float frameProgress = 0;            // fraction of a cell elapsed
    std::shared_ptr<engine::Material> mat;
    bool isPlaying = false;
    bool setAtEnd = false;              // on stop, keep the current cell

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Play();
    void Stop();
    void SetFrame(int cell);

private:
    void Paint();
    void Step(float frameTime);
};

/*
 * Plays a sprite sheet by moving the material's texture offset from cell to cell. Awake fetches
 * the material and works out the cell size that Paint depends on. While playing, Update passes the
 * frame time to Step, which paints the current cell and then advances index, the cell number
 * shared by all the methods.
 */
#include "game/events/texture_uv_animated.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

ENGINE_REGISTER_COMPONENT(TextureUVAnimated) {
    type.Field<&TextureUVAnimated::colCount>("colCount")
        .Field<&TextureUVAnimated::rowCount>("rowCount")
        .Field<&TextureUVAnimated::totalCells>("totalCells")
        .Field<&TextureUVAnimated::fps>("fps")
        .Field<&TextureUVAnimated::loop>("loop")
        .Field<&TextureUVAnimated::playOnAwake>("playOnAwake")
        .Field<&TextureUVAnimated::setAtEnd>("setAtEnd")
        .Method<&TextureUVAnimated::Play>("Play")
        .Method<&TextureUVAnimated::Stop>("Stop");
}

void TextureUVAnimated::Awake() {
    // A sheet of no rows or columns has no cells to show; one cell stands in.
    if (colCount < 1) colCount = 1;
    if (rowCount < 1) rowCount = 1;
    if (engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>()) mat = renderer->GetMaterial();
    size = {1.0f / static_cast<float>(rowCount), 1.0f / static_cast<float>(colCount)};
    if (mat) mat->SetMainTextureScale(size);
    index = 0;
    Paint();
}

void TextureUVAnimated::OnEnable() {
    index = 0;
    Paint();
    if (playOnAwake) Play();
}

void TextureUVAnimated::Play() {
    // A second call during a run changes nothing, so it cannot restart the animation.
    if (isPlaying) return;
    isPlaying = true;
    index = 0;
    frameProgress = 0;
    Step(engine::Time::deltaTime());
}

void TextureUVAnimated::Stop() {
    isPlaying = false;
    // After a run to the end, index is already at or past totalCells. Skipping Paint here is what
    // leaves the last painted cell showing.
    if (!setAtEnd) {
        index = 0;
        Paint();
    }
}

void TextureUVAnimated::SetFrame(int cell) {
    index = cell;
    Paint();
}

void TextureUVAnimated::Update() {
    if (isPlaying) Step(engine::Time::deltaTime());
}

void TextureUVAnimated::Step(float frameTime) {
    // Painting comes before the advance, so an index that has run past the last cell is never
    // drawn from here.
    Paint();
    frameProgress += frameTime * fps;
    // Whole cells move index and the fraction is carried over. At 10 fps, a 0.25 s frame from zero
    // gives 2.5: index gains 2 and 0.5 remains.
    const float whole = std::floor(frameProgress);
    index += static_cast<int>(whole);
    frameProgress -= whole;
    if (index < totalCells) return;
    if (loop) index = 0;
    else Stop();
}

void TextureUVAnimated::Paint() {
    if (!mat) return;
    // Cells run left to right from the top row down. On a 4 by 4 sheet, cell 5 is column 1, row 1,
    // giving the offset (0.25, 0.5).
    mat->SetMainTextureOffset({size.x * static_cast<float>(index % colCount),
                               1 - size.y - size.y * static_cast<float>(index / rowCount)});
}

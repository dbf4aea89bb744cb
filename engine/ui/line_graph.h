#pragma once
// LineGraph: a polyline through points in the rectangle's local units, drawn with
// a thickness. Points keep their authored x; code moves them with SetY and then
// asks for a Redraw, which rebuilds the strip a backend draws.

#include <vector>

#include "engine/ui/graphic.h"

namespace engine {

class LineGraph final : public Graphic {
public:
    std::vector<Vec2> Points;
    float LineThickness = 2;

    // Out-of-range indices are refused with an error.
    void SetY(int index, float y);
    // Rebuilds the strip from Points.
    void Redraw();
    // Two vertices per point, either side of the line, as of the last Redraw;
    // valid until the next one.
    const std::vector<Vec2>& strip() const { return strip_; }
    int redrawCount() const { return redrawCount_; }

    void Awake() override;

    static void Describe(TypeRegistrar<LineGraph>& type);

private:
    std::vector<Vec2> strip_;
    int redrawCount_ = 0;
};

}  // namespace engine

/*
 * Turns a list of points into a list of vertices, two per point, for a line with thickness. Moving
 * a point changes only the stored data: the strip keeps its old shape until the next Redraw, so
 * many points can be moved for the price of one rebuild.
 */
#include "engine/ui/line_graph.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(LineGraph) { LineGraph::Describe(type); }

void LineGraph::Describe(TypeRegistrar<LineGraph>& type) {
    type.Base<Graphic>().Field<&LineGraph::Points>("Points").Field<&LineGraph::LineThickness>("LineThickness");
}

void LineGraph::Awake() { Redraw(); }

void LineGraph::SetY(int index, float y) {
    if (index < 0 || index >= static_cast<int>(Points.size())) {
        Log::Error("LineGraph '" + name() + "': point " + std::to_string(index) + " is out of range (it has " +
                   std::to_string(Points.size()) + " points)");
        return;
    }
    Points[static_cast<std::size_t>(index)].y = y;
}

void LineGraph::Redraw() {
    strip_.clear();
    strip_.reserve(Points.size() * 2);
    const float half = LineThickness * 0.5f;
    for (std::size_t i = 0; i < Points.size(); ++i) {
        // Offset along the normal of the neighbouring segments, so joints keep their width.
        const Vec2 prev = i > 0 ? Points[i - 1] : Points[i];
        const Vec2 next = i + 1 < Points.size() ? Points[i + 1] : Points[i];
        Vec2 dir = next - prev;
        const float len = dir.magnitude();
        // When both neighbours lie at the same place there is no direction, so the x axis stands
        // in and nothing is divided by zero. A single point takes this path too.
        dir = len > 0 ? dir / len : Vec2{1, 0};
        const Vec2 normal{-dir.y * half, dir.x * half};
        strip_.push_back(Points[i] + normal);
        strip_.push_back(Points[i] - normal);
    }
    ++redrawCount_;
    SetAllDirty();
}

}  // namespace engine

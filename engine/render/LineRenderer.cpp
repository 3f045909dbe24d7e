/*
 * Sizes a line's point list, turns it into world space, and keeps the component in RenderLists
 * while it is enabled.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderLists.h"

namespace hs {

void LineRenderer::SetPositionCount(int n) {
    if (n > kMaxPositions) {
        Log::Warning("'", Owner().Path(), "' LineRenderer: ", n, " points asked for; drawing ", kMaxPositions);
        n = kMaxPositions;
    }
    // The test comes before the cast because a negative count such as -1 would become a huge
    // size_t. Growing the list keeps the points already set.
    points.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

// Returns a fresh vector in both cases, so changing the result leaves the line's own points alone.
std::vector<Vec3> LineRenderer::WorldPoints() const {
    if (useWorldSpace) return points;
    std::vector<Vec3> r;
    r.reserve(points.size());
    for (Vec3 p : points) r.push_back(GetTransform().TransformPoint(p));
    return r;
}

HS_COMPONENT(LineRenderer) {
    type.Base<Renderer>();
    type.Field("points", &LineRenderer::points);
    type.Field("loop", &LineRenderer::loop);
    type.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    type.Field("width", &LineRenderer::width);
    type.Field("widthMultiplier", &LineRenderer::widthMultiplier);
    type.Field("color", &LineRenderer::color);
}

void LineRenderer::OnEnable() { RenderLists::Joined(*this); }
void LineRenderer::OnDisable() { RenderLists::Left(*this); }

} // namespace hs

#include "engine/render/LineRenderer.h"

#include "engine/core/Transform.h"

namespace hs {

std::vector<Vec3> LineRenderer::WorldPoints() const {
    if (useWorldSpace) return points;
    std::vector<Vec3> r;
    r.reserve(points.size());
    for (Vec3 p : points) r.push_back(GetTransform().TransformPoint(p));
    return r;
}

} // namespace hs

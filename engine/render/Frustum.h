#pragma once
// The six planes of the clip volume of `m` (-w ≤ x, y, z ≤ w), each as (normal, offset) in the
// space `m` maps from; a point p is inside a plane when dot(normal, p) + offset ≥ 0.
#include <cmath>

#include "engine/core/Mat4.h"
#include "engine/core/Vector.h"

namespace hs {

struct Frustum {
    float planes[6][4];

    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 4; ++c) {
                planes[i * 2][c] = m.At(3, c) + m.At(i, c);
                planes[i * 2 + 1][c] = m.At(3, c) - m.At(i, c);
            }
    }
    // Whether any of the box may show. Boxes are grown a little first, so that rounding never
    // drops one that grazes an edge.
    bool Touches(Vec3 min, Vec3 max) const {
        Vec3 c = (min + max) * 0.5f, e = (max - min) * 0.505f + Vec3{0.01f, 0.01f, 0.01f};
        for (const auto& p : planes) {
            float d = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
            float r = std::fabs(p[0]) * e.x + std::fabs(p[1]) * e.y + std::fabs(p[2]) * e.z;
            if (d + r < 0) return false;
        }
        return true;
    }
};

} // namespace hs

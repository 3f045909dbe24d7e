#pragma once
// A polyline drawn as a flat ribbon facing the camera. Points are in world space, or in the
// transform's local space when useWorldSpace is off; a loop joins the last point to the first.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/Renderer.h"

namespace hs {

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> points;
    bool loop = false;
    bool useWorldSpace = true;
    float width = 0.1f;            // world units, before widthMultiplier
    float widthMultiplier = 1.0f;
    Color color = Color::White();

    // A line never needs more points than this; a count from data or code beyond it is a
    // mistake that would otherwise exhaust memory.
    static constexpr int kMaxPositions = 1 << 16;

    int PositionCount() const { return static_cast<int>(points.size()); }
    // Negative counts give no points; counts above kMaxPositions are cut to it with one
    // warning naming the object.
    void SetPositionCount(int n);
    // Out-of-range indices are ignored (reads give zero).
    void SetPosition(int i, Vec3 p) { if (i >= 0 && i < PositionCount()) points[static_cast<size_t>(i)] = p; }
    Vec3 GetPosition(int i) const { return i >= 0 && i < PositionCount() ? points[static_cast<size_t>(i)] : Vec3{}; }
    float EffectiveWidth() const { return width * widthMultiplier; }
    // The points in world space.
    std::vector<Vec3> WorldPoints() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs

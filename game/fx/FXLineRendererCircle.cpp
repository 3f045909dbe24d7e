#include "game/fx/FXLineRendererCircle.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/LineRenderer.h"

namespace hs {

LineRenderer* FXLineRendererCircle::Line() {
    if (!lineRenderer) lineRenderer = GetComponent<LineRenderer>();
    return lineRenderer.Get();
}

void FXLineRendererCircle::SetVertexCount(int value) {
    vertexCount = value;
    Redraw();
}

void FXLineRendererCircle::SetLineWitdh(float value) {
    lineWidth = value;
    Redraw();
}

void FXLineRendererCircle::SetRadius(float value) {
    radius = value;
    Redraw();
}

void FXLineRendererCircle::OnEnable() {
    if (LineRenderer* lr = Line()) {
        lr->loop = true;
        lr->useWorldSpace = false;
    }
    Redraw();
}

void FXLineRendererCircle::Redraw() {
    LineRenderer* lr = Line();
    if (!lr) return;
    lr->widthMultiplier = lineWidth;
    lr->SetPositionCount(vertexCount);
    const int count = lr->PositionCount();
    if (count == 0) return;
    // The line may hold fewer points than asked (it caps absurd counts); the ring still closes.
    const float step = 6.2831855f / static_cast<float>(count);
    // The angle is summed point by point, in single precision, as the ring has always been drawn.
    float a = 0;
    for (int i = 0; i < count; ++i) {
        lr->SetPosition(i, Vec3{radius * std::cos(a), 0, radius * std::sin(a)});
        a += step;
    }
}

HS_COMPONENT(FXLineRendererCircle) {
    type.Field("vertexCount", &FXLineRendererCircle::vertexCount);
    type.Field("lineWidth", &FXLineRendererCircle::lineWidth);
    type.Field("radius", &FXLineRendererCircle::radius);
    type.Method("SetVertexCount", &FXLineRendererCircle::SetVertexCount);
    type.Method("SetLineWitdh", &FXLineRendererCircle::SetLineWitdh);
    type.Method("SetRadius", &FXLineRendererCircle::SetRadius);
}

} // namespace hs

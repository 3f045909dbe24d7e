#pragma once
// Draws a flat ring in the object's local x-z plane with the line renderer on the same object:
// closed, in local space, starting on +x and turning towards +z. The line renderer belongs to
// the scene object; the ring only writes its points and width.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace hs {

class LineRenderer;

class FXLineRendererCircle : public Component {
public:
    int VertexCount() const { return vertexCount; }
    float LineWitdh() const { return lineWidth; }
    float Radius() const { return radius; }
    // Each setter redraws the ring at once.
    void SetVertexCount(int value);
    void SetLineWitdh(float value);
    void SetRadius(float value);

    void OnEnable() override;

private:
    HS_REFLECT_FRIEND(FXLineRendererCircle);
    void Redraw();
    LineRenderer* Line();

    int vertexCount = 40;
    float lineWidth = 0.2f;
    float radius = 2.0f;
    Ref<LineRenderer> lineRenderer;  // fetched on first use
};

} // namespace hs

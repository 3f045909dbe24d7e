#pragma once
// One drawn mesh's placement and material values, as the instanced vertex attributes of the
// scene and shadow programs read them (locations 4 to 13), shared by every pass that draws
// meshes instanced.
#include <cstddef>

#include "engine/core/Mat4.h"

namespace hs {

struct DrawInstance {
    float model[16];
    float normal[9];
    float color[4];
    float emission[4];  // rgb, then 1 for lit, 0 for unlit
    float receiveShadows;
    float jointBase;  // the first palette entry of a skinned model's pose; -1 for a plain mesh
};

// Points the instanced attributes at the array buffer bound now, from instance `first` on.
void BindInstanceAttributes(size_t first);
// The upper-left 3×3 of the inverse transpose, for normals under non-uniform scale.
void NormalMatrixOf(const Mat4& model, float out[9]);

} // namespace hs

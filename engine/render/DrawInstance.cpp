/*
 * Maps the fields of DrawInstance to vertex attribute pointers, and works out normal matrices in
 * the column order those attributes are read in.
 */
#include "engine/render/DrawInstance.h"

#include "engine/platform/GL.h"

namespace hs {

void BindInstanceAttributes(size_t first) {
    const auto stride = static_cast<GLsizei>(sizeof(DrawInstance));
    // The struct is 35 floats, 140 bytes, so first = 2 starts the pointers 280 bytes into the
    // buffer.
    size_t base = first * sizeof(DrawInstance);
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (unsigned c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, model) + c * 4 * sizeof(float)));
    for (unsigned c = 0; c < 3; ++c)
        glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, normal) + c * 3 * sizeof(float)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, color)));
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, emission)));
    glVertexAttribPointer(13, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, receiveShadows)));
}

void NormalMatrixOf(const Mat4& model, float out[9]) {
    // A model stretched by 2 along x gets 0.5 there, which keeps normals perpendicular to the
    // stretched surface.
    Mat4 n = model.Inverse().Transposed();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = n.At(r, c);
}

} // namespace hs

#pragma once
// Draws one primitive mesh of its scene object's transform with a material. The material is a
// shared asset; per-object changes go through the property block (Renderer).
#include <cstdint>

#include "engine/core/Mat4.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace hs {

class MeshRenderer : public Renderer {
public:
    MeshKind mesh = MeshKind::Box;
    MaterialRef material;  // none draws with a plain white lit material

    Material* GetMaterial() const { return material.Get(); }
    void SetMaterial(MaterialRef m) { material = std::move(m); }
    const Mesh& GetMesh() const { return Mesh::Primitive(mesh); }

    // The box around the mesh as its transform places it in the world. Worked out again only
    // when the transform's world pose or the mesh changed since the last call.
    void WorldBounds(Vec3& min, Vec3& max) const;
    // The box around the mesh under any placement `model`.
    static void BoundsUnder(MeshKind kind, const Mat4& model, Vec3& min, Vec3& max);
    // The transform's world pose version that normalMatrix was worked out for (renderer's use).
    mutable uint32_t normalVersion = 0;
    mutable float normalMatrix[9] = {};
    // The frame the renderer last found this mesh under a posed character in (renderer's use).
    mutable uint64_t posedFrame = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    mutable Vec3 boundsMin_, boundsMax_;
    mutable uint32_t boundsVersion_ = 0;
    mutable MeshKind boundsMesh_ = MeshKind::Box;
};

} // namespace hs

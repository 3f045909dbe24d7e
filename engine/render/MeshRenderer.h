#pragma once
// Draws one primitive mesh of its scene object's transform with a material. The material is a
// shared asset; per-object changes go through the property block (Renderer).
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
};

} // namespace hs

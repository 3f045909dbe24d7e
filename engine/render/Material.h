#pragma once
// How a surface is shaded: a base colour, an emission colour, lit or unlit, and extra float
// and colour properties by name. A data asset shared by every renderer that names it; a
// renderer changes its own look through a MaterialPropertyBlock, never by writing the asset.
//
// Property names the shaders read (in a material's tables or a property block):
//   "color"     base colour (overrides `color`)
//   "emission"  emitted colour added after lighting (overrides `emission`)
//   "alpha"     multiplies the base colour's alpha
#include <map>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/data/AssetRef.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace hs {

enum class ShaderKind { Lit, Unlit };

class Material : public Asset {
public:
    Color color = Color::White();
    Color emission = Color{0, 0, 0, 1};
    ShaderKind shader = ShaderKind::Lit;
    // Blended after the opaque pass when set, or when the final alpha is below 1.
    bool transparent = false;
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;

    // The value a renderer draws with: the block's override, else the material's table, else
    // the built-in field.
    Color ResolveColor(const std::string& name, const MaterialPropertyBlock* block) const;
    float ResolveFloat(const std::string& name, const MaterialPropertyBlock* block, float fallback) const;
    Color BaseColor(const MaterialPropertyBlock* block) const;
    Color EmissionColor(const MaterialPropertyBlock* block) const;
};

using MaterialRef = AssetRef<Material>;

} // namespace hs

/*
 * Works out the values a surface is drawn with, searching from one renderer's overrides down to
 * the shared asset's own values, and registers the material's fields with reflection.
 */
#include "engine/render/Material.h"

#include "engine/data/Reflect.h"

namespace hs {

Color Material::ResolveColor(const std::string& name, const MaterialPropertyBlock* block) const {
    if (block && block->HasColor(name)) return block->GetColor(name);
    if (auto it = colors.find(name); it != colors.end()) return it->second;
    if (name == "color") return color;
    if (name == "emission") return emission;
    // A name found nowhere gives Color::Clear() rather than an error.
    return Color::Clear();
}

float Material::ResolveFloat(const std::string& name, const MaterialPropertyBlock* block, float fallback) const {
    if (block && block->HasFloat(name)) return block->GetFloat(name);
    if (auto it = floats.find(name); it != floats.end()) return it->second;
    // Floats have no built-in field behind them, so the caller's fallback decides.
    return fallback;
}

Color Material::BaseColor(const MaterialPropertyBlock* block) const {
    Color c = ResolveColor("color", block);
    // Scales a copy, so the shared asset keeps its alpha: 0.5 with an "alpha" of 0.5 gives 0.25,
    // and a missing "alpha" changes nothing.
    c.a *= ResolveFloat("alpha", block, 1.0f);
    return c;
}

Color Material::EmissionColor(const MaterialPropertyBlock* block) const { return ResolveColor("emission", block); }

HS_ENUM(ShaderKind) {
    type.Value("Lit", ShaderKind::Lit);
    type.Value("Unlit", ShaderKind::Unlit);
}

HS_ASSET(Material) {
    type.Field("color", &Material::color);
    type.Field("emission", &Material::emission);
    type.Field("shader", &Material::shader);
    type.Field("transparent", &Material::transparent);
    type.Field("floats", &Material::floats);
    type.Field("colors", &Material::colors);
}

} // namespace hs

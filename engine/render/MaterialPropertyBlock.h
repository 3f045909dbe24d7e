#pragma once
// Per-renderer overrides of material properties by name, so that one shared material can be
// drawn with different values on different renderers without being copied. A renderer keeps
// its own block by value; callers copy it out, change it and hand it back.
#include <map>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"

namespace hs {

class MaterialPropertyBlock {
public:
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    void SetColor(const std::string& name, Color value) { colors_[name] = value; }
    // Vectors share the colour table: shaders read four floats either way.
    void SetVector(const std::string& name, Vec4 v) { colors_[name] = Color{v.x, v.y, v.z, v.w}; }

    bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
    bool HasColor(const std::string& name) const { return colors_.count(name) != 0; }
    float GetFloat(const std::string& name, float fallback = 0) const;
    Color GetColor(const std::string& name, Color fallback = Color::White()) const;

    bool IsEmpty() const { return floats_.empty() && colors_.empty(); }
    void Clear() { floats_.clear(); colors_.clear(); }
    const std::map<std::string, float>& Floats() const { return floats_; }
    const std::map<std::string, Color>& Colors() const { return colors_; }

    bool operator==(const MaterialPropertyBlock&) const = default;

private:
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
};

} // namespace hs

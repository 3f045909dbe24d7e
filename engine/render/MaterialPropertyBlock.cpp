/*
 * Reads overrides with find rather than operator[], so asking for a missing name returns the
 * fallback and adds no entry.
 */
#include "engine/render/MaterialPropertyBlock.h"

namespace hs {

float MaterialPropertyBlock::GetFloat(const std::string& name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

Color MaterialPropertyBlock::GetColor(const std::string& name, Color fallback) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
}

} // namespace hs

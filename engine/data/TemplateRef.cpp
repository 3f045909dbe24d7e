/*
 * Reads a scene field into a template path and later builds objects from it: Read stores the
 * canonical path, which Instantiate hands to Resources.
 */
#include "engine/data/TemplateRef.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace hs {

SceneObject* TemplateRef::Instantiate(World& world, Transform* parent) const {
    if (path_.empty()) {
        Log::Error("instantiating an unset template");
        return nullptr;
    }
    return Resources::InstantiateTemplate(world, path_, parent);
}

bool FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& out, ReadContext& ctx) {
    // Write emits null for an unset reference, so null clears `out` and succeeds.
    if (j.is_null()) {
        out = TemplateRef();
        return true;
    }
    if (!j.is_string()) {
        ctx.Fail("expected a template name or path");
        return false;
    }
    if (j.get_ref<const std::string&>().empty()) {
        ctx.Fail("an empty template name (no template is written null)");
        return false;
    }
    // Resolved into a local first, so a failed lookup leaves `out` unchanged.
    std::string canonical;
    if (!ctx.ResolveTemplate(j.get<std::string>(), canonical)) return false;
    out = TemplateRef(canonical);
    return true;
}

} // namespace hs

#pragma once
// A field naming a template (a prefab): a resource name ("SYS Haptic Manager") or a path under
// the data folder. Instantiating builds its objects under a parent with their creation hooks
// run inside the call.
#include <string>

#include "engine/data/FieldCodec.h"

namespace hs {

class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::string path) : path_(std::move(path)) {}

    // The template's file relative to the data folder; empty when unset.
    const std::string& Path() const { return path_; }
    explicit operator bool() const { return !path_.empty(); }
    bool operator==(const TemplateRef&) const = default;

    // The root of the new objects, or null (logged) when the template cannot be built.
    SceneObject* Instantiate(World& world, Transform* parent = nullptr) const;

private:
    std::string path_;
};

template <> struct FieldCodec<TemplateRef> {
    static bool Read(const Json& j, TemplateRef& out, ReadContext& ctx);
    static Json Write(const TemplateRef& v, WriteContext&) { return v ? JsonText(v.Path()) : Json(); }
};

} // namespace hs

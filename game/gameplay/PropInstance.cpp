#include "game/gameplay/PropInstance.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/render/Renderer.h"
#include <cmath>
#include <cstdio>

namespace hs {

namespace {

// The templates prop instances are building right now, outermost first. Building runs the new
// objects' creation hooks inside the call, so a template that holds a prop of itself, directly
// or through another template, would build without end.
std::vector<std::string>& Building() {
    static std::vector<std::string> building;
    return building;
}

} // namespace

void PropInstance::OnCreate() { Build(); }

void PropInstance::Build() {
    if (built_ || !prop) return;
    built_ = true;
    std::vector<std::string>& building = Building();
    if (std::find(building.begin(), building.end(), prop.Path()) != building.end()) {
        Log::Error(building.back(), ": PropInstance on '", Owner().Path(), "': prop \"", prop.Path(),
                   "\" is already being built around it (a template cannot contain itself); left bare");
        return;
    }
    building.push_back(prop.Path());
    struct Pop {
        std::vector<std::string>& b;
        ~Pop() { b.pop_back(); }
    } pop{building};
    // A template that cannot be built is logged by the data layer; the object stays bare.
    SceneObject* look = prop.Instantiate(GetWorld(), &GetTransform());
    // Looks made of looks: the inner ones are built with it, so that a hidden object is whole.
    if (look) BuildAll(*look);
    if (look && tint.a > 0) {
        std::vector<Renderer*> renderers;
        look->GetComponentsInChildren<Renderer>(renderers, true);
        for (Renderer* r : renderers) {
            MaterialPropertyBlock block;
            r->GetPropertyBlock(block);
            block.SetColor("color", Color{tint.r, tint.g, tint.b, 1});
            r->SetPropertyBlock(block);
        }
    }
}

std::string PropInstance::TintKey(Color t) {
    if (t.a <= 0) return {};
    char key[16];
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::snprintf(key, sizeof key, " #%02x%02x%02x", byte(t.r), byte(t.g), byte(t.b));
    return key;
}

void PropInstance::BuildAll(SceneObject& root) {
    // Found first, built after: building adds children to the hierarchy being walked.
    std::vector<PropInstance*> looks;
    root.GetComponentsInChildren<PropInstance>(looks, true);
    for (PropInstance* p : looks) p->Build();
}

HS_COMPONENT(PropInstance) {
    type.Field("prop", &PropInstance::prop);
    type.Field("tint", &PropInstance::tint);
}

} // namespace hs

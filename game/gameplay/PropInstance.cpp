#include "game/gameplay/PropInstance.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"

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
}

void PropInstance::BuildAll(SceneObject& root) {
    // Found first, built after: building adds children to the hierarchy being walked.
    std::vector<PropInstance*> looks;
    root.GetComponentsInChildren<PropInstance>(looks, true);
    for (PropInstance* p : looks) p->Build();
}

HS_COMPONENT(PropInstance) {
    type.Field("prop", &PropInstance::prop);
}

} // namespace hs

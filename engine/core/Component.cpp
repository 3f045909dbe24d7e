/*
 * Forwards a component's requests to its owner and that owner's world, and derives readable type
 * names from RTTI. The accessors go through owner_, which is null until attachment, so a
 * component's constructor must not use them.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace hs {

std::string DemangledTypeName(const std::type_info& t) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> p(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string n = status == 0 && p ? p.get() : t.name();
    // The scope adds nothing a reader of a log line needs.
    if (auto pos = n.rfind("::"); pos != std::string::npos && n.find('<') == std::string::npos) n = n.substr(pos + 2);
    return n;
}

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
World& Component::GetWorld() const { return owner_->GetWorld(); }
const Time& Component::GetTime() const { return owner_->GetWorld().GetTime(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // enabled_ is not written here; the world is handed the whole change.
    owner_->GetWorld().SetComponentEnabled(*this, enabled);
}

std::string Component::TypeName() const { return DemangledTypeName(typeid(*this)); }

} // namespace hs

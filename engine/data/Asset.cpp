/*
 * Names an asset by its registered type, or by the demangled C++ name without one; LoadFile fails
 * here unless a subclass overrides it.
 */
#include "engine/data/Asset.h"

#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace hs {

std::string Asset::TypeName() const {
    if (const TypeInfo* t = TypeRegistry::Instance().Find(std::type_index(typeid(*this)))) return t->Name();
    return DemangledTypeName(typeid(*this));
}

bool Asset::LoadFile(const std::string&, std::string& error) {
    error = "this asset type is read from JSON files only";
    return false;
}

} // namespace hs

/*
 * Evaluates a time source bound either to a plain callable or to a component's registered float
 * function, and converts the component form from and to JSON. Reading settles the target's type
 * first, because the function name is looked up on that type and its named bases.
 */
#include "engine/data/ExternalTimeDelegate.h"

#include "engine/data/Reflect.h"

namespace hs {

float ExternalTimeDelegate::operator()() const {
    if (plain_) return plain_();
    if (Component* t = target_.Get(); t && call_) return call_(*t);
    return 0.0f;
}

bool FieldCodec<ExternalTimeDelegate>::Read(const Json& j, ExternalTimeDelegate& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = ExternalTimeDelegate();
        return true;
    }
    Component* target = nullptr;
    const TypeInfo* type = detail::ReadCallTarget(j, {"target", "call"}, ctx, target);
    if (!type) return false;
    auto call = j.find("call");
    if (call == j.end() || !call->is_string()) {
        ctx.Fail("missing \"call\": \"FunctionName\"");
        return false;
    }
    const std::string& name = call->get_ref<const std::string&>();
    const FunctionInfo* f = type->FindFunction(name);
    if (!f) {
        ReadContext::Scope s(ctx, "call");
        ctx.Fail(type->Name() + " has no float function \"" + name + "\"");
        return false;
    }
    // While a file is only being checked the target is null, so the delegate keeps its name and
    // call but reads as unbound.
    out = ExternalTimeDelegate(Ref<Component>(target), name, f->call);
    return true;
}

Json FieldCodec<ExternalTimeDelegate>::Write(const ExternalTimeDelegate& v, WriteContext& ctx) {
    if (!v.Target().IsSet()) return Json();
    Json o = Json::object();
    o["target"] = ctx.ReferenceText(v.Target().Get());
    o["call"] = JsonText(v.Function());
    return o;
}

} // namespace hs

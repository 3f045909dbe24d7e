/*
 * Runs the calls wired to an event in data, then its code listeners, and converts the wired calls
 * to and from JSON. Reading takes each list entry through ReadCallTarget, which finds the
 * component and its registered type; the type's method info then binds the argument into the
 * function that Invoke later runs. The method name and raw argument stay beside that function, so
 * Write can produce the entry again. Listeners are not written.
 */
#include "engine/data/EditorEvent.h"

#include "engine/data/Reflect.h"

namespace hs {

void EditorEvent::Invoke() const {
    // Held, not copied: a call that rewires this event writes new lists and these stay whole.
    std::shared_ptr<std::vector<Call>> calls = calls_;
    // Taken before any call runs, so a listener list replaced by a call first takes effect at the
    // next Invoke.
    std::shared_ptr<std::vector<std::function<void()>>> listeners = listeners_;
    if (calls)
        for (const Call& c : *calls)
            if (Component* t = c.target.Get(); t && c.invoke) c.invoke(*t);
    if (listeners)
        for (const auto& l : *listeners)
            if (l) l();
}

// One static empty list, so the returned reference stays valid after the call.
const std::vector<EditorEvent::Call>& EditorEvent::NoCalls() {
    static const std::vector<Call> none;
    return none;
}

namespace detail {

// Returns the type named after the slash, or null once a problem is reported. Test the result and
// not `target`, which can be set even when an unknown key makes the result null.
const TypeInfo* ReadCallTarget(const Json& entry, std::initializer_list<const char*> allowed, ReadContext& ctx,
                               Component*& target) {
    target = nullptr;
    if (!entry.is_object()) {
        ctx.Fail("expected an object {\"target\": \"#id/Type\", \"call\": \"Name\"}");
        return nullptr;
    }
    // An unknown key does not end the read, so a bad target in the same entry is reported too.
    bool ok = true;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        bool known = false;
        for (const char* k : allowed) known = known || it.key() == k;
        if (!known) {
            ReadContext::Scope s(ctx, it.key());
            ctx.Fail("unknown key \"" + it.key() + "\"");
            ok = false;
        }
    }
    auto t = entry.find("target");
    if (t == entry.end() || !t->is_string()) {
        ctx.Fail("missing \"target\": \"#id/Type\"");
        return nullptr;
    }
    ReadContext::Scope s(ctx, "target");
    const std::string& text = t->get_ref<const std::string&>();
    auto slash = text.find('/');
    // With "#12/Door" the slash is at 3 and the type name is "Door"; "#12/" fails because 3 + 1
    // reaches its size of 4.
    if (text.empty() || text[0] != '#' || slash == std::string::npos || slash + 1 >= text.size()) {
        ctx.Fail("a call's target names a component: \"#id/Type\", got \"" + text + "\"");
        return nullptr;
    }
    std::string typeName = text.substr(slash + 1);
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type || type->Kind() != TypeKind::Component) {
        ctx.Fail("unknown component type \"" + typeName + "\"");
        return nullptr;
    }
    RefQuery q;
    q.want = RefQuery::Want::Component;
    q.accepts = [](const Component*) { return true; };
    Object* o = nullptr;
    if (!ctx.ResolveReference(text, q, o)) return nullptr;
    target = dynamic_cast<Component*>(o);
    return ok ? type : nullptr;
}

} // namespace detail

bool FieldCodec<EditorEvent>::Read(const Json& j, EditorEvent& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = EditorEvent();
        return true;
    }
    if (!j.is_array()) {
        ctx.Fail("expected a list of calls [{\"target\": \"#id/Type\", \"call\": \"Method\"}]");
        return false;
    }
    // Filled apart from `out`, which keeps its old value if an entry fails. Bad entries are
    // skipped so that one read reports the problems of the others as well.
    EditorEvent ev;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope s(ctx, std::to_string(i));
        Component* target = nullptr;
        const TypeInfo* type = detail::ReadCallTarget(j[i], {"target", "call", "arg"}, ctx, target);
        if (!type) {
            ok = false;
            continue;
        }
        auto call = j[i].find("call");
        if (call == j[i].end() || !call->is_string()) {
            ctx.Fail("missing \"call\": \"Method\"");
            ok = false;
            continue;
        }
        const std::string& name = call->get_ref<const std::string&>();
        const MethodInfo* m = type->FindMethod(name);
        if (!m) {
            ReadContext::Scope c(ctx, "call");
            ctx.Fail(type->Name() + " has no method \"" + name + "\"");
            ok = false;
            continue;
        }
        auto argIt = j[i].find("arg");
        // A missing "arg" and an explicit null are the same from here on, so a method without an
        // argument accepts both.
        Json arg = argIt == j[i].end() ? Json() : *argIt;
        std::function<void(Component&)> invoke;
        {
            ReadContext::Scope a(ctx, "arg");
            if (!m->takesArgument && !arg.is_null()) {
                ctx.Fail(type->Name() + "." + name + " takes no argument");
                ok = false;
                continue;
            }
            // Also runs for methods without an argument, since bind supplies the function to
            // invoke.
            if (!m->bind(arg, ctx, invoke)) {
                ok = false;
                continue;
            }
        }
        ev.AddCall({Ref<Component>(target), name, arg, std::move(invoke)});
    }
    if (!ok) return false;
    out = std::move(ev);
    return true;
}

Json FieldCodec<EditorEvent>::Write(const EditorEvent& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const EditorEvent::Call& c : v.Calls()) {
        Json e = Json::object();
        e["target"] = ctx.ReferenceText(c.target.Get());
        e["call"] = JsonText(c.method);
        // Leaving out a null argument loses nothing, as Read turns a missing one back into null.
        if (!c.arg.is_null()) e["arg"] = c.arg;
        a.push_back(std::move(e));
    }
    return a;
}

} // namespace hs

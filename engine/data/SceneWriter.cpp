/*
 * Turns a world into a JSON document in two passes over the same object tree. The first numbers
 * the objects, the second writes them, looking up references in the finished id table. Both skip
 * objects with a requested destroy together with their subtrees, so written ids have no gaps. The
 * write context holds the ids, and a cache of default values is shared by all objects of one Write
 * call.
 */
#include "engine/data/SceneWriter.h"

#include <unordered_map>

#include "engine/data/Reflect.h"

namespace hs {

namespace {

class IdWriteContext final : public WriteContext {
public:
    std::unordered_map<const SceneObject*, std::string> ids;

    Json ReferenceText(const Object* target) override {
        if (!target) return Json();
        // Objects and their transforms share one form, "#3"; other components add their type name,
        // as in "#3/NavAgent". A target without an id, such as one being destroyed, is written as
        // null.
        if (auto* o = dynamic_cast<const SceneObject*>(target)) return Id(o);
        if (auto* t = dynamic_cast<const Transform*>(target)) return Id(&t->Owner());
        if (auto* c = dynamic_cast<const Component*>(target)) {
            const TypeInfo* type = TypeRegistry::Instance().Of(*c);
            Json id = Id(&c->Owner());
            if (id.is_null() || !type) return Json();
            return JsonText(id.get<std::string>() + "/" + type->Name());
        }
        return Json();
    }
    Json AssetText(const Asset* a) override { return a ? JsonText(a->Path()) : Json(); }

private:
    Json Id(const SceneObject* o) {
        auto it = ids.find(o);
        return it == ids.end() ? Json() : JsonText("#" + it->second);
    }
};

void AssignIds(const SceneObject& o, IdWriteContext& ctx) {
    if (o.IsDestroyRequested()) return;
    // The right side is evaluated before ids[&o] inserts, so the first object sees size 0 and gets
    // "1". Parents are numbered before their children, matching the order of writing.
    ctx.ids[&o] = std::to_string(ctx.ids.size() + 1);
    for (Transform* c : o.GetTransform().Children()) AssignIds(c->Owner(), ctx);
}

Json WriteObject(const SceneObject& o, IdWriteContext& ctx, std::unordered_map<const TypeInfo*, Json>& defaults) {
    Json j = Json::object();
    j["id"] = JsonText(ctx.ids[&o]);
    j["name"] = JsonText(o.Name());
    if (o.Tag() != "Untagged") j["tag"] = JsonText(o.Tag());
    if (o.Layer() != 0) j["layer"] = o.Layer();
    if (!o.ActiveSelf()) j["active"] = false;
    // The keep flag is written for roots alone; a child's is dropped.
    if (!o.GetTransform().Parent() && o.IsKeptAcrossLoads()) j["keep"] = true;
    const Transform& t = o.GetTransform();
    if (t.LocalPosition() != Vec3()) j["position"] = FieldCodec<Vec3>::Write(t.LocalPosition(), ctx);
    if (t.LocalRotation() != Quat()) j["rotation"] = FieldCodec<Quat>::Write(t.LocalRotation(), ctx);
    if (t.LocalScale() != Vec3::One()) j["scale"] = FieldCodec<Vec3>::Write(t.LocalScale(), ctx);
    Json comps = Json::array();
    for (const auto& c : o.Components()) {
        if (c->IsBeingDestroyed()) continue;
        const TypeInfo* type = TypeRegistry::Instance().Of(*c);
        if (!type || !type->IsCreatable()) continue;
        auto d = defaults.find(type);
        // Defaults are built once per type and reused for later components of that type.
        if (d == defaults.end()) d = defaults.emplace(type, type->Defaults()).first;
        Json cj = Json::object();
        cj["type"] = JsonText(type->Name());
        if (!c->Enabled()) cj["enabled"] = false;
        // A void pointer carries no type, so it is fixed as the Component address before AdjustTo
        // moves it to the part that declares the field.
        const void* self = static_cast<const Component*>(c.get());
        type->ForEachField([&](const FieldInfo& f, const TypeInfo& declaring) {
            Json v = f.write(type->AdjustTo(self, declaring), ctx);
            // Values are compared as JSON: with a default of 3.5, 3.5 is left out and 4 is
            // written. A field absent from the defaults is written whatever it holds.
            auto def = d->second.find(f.name);
            if (def == d->second.end() || *def != v) cj[f.name] = std::move(v);
        });
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    Json children = Json::array();
    for (Transform* ch : t.Children())
        if (!ch->Owner().IsDestroyRequested()) children.push_back(WriteObject(ch->Owner(), ctx, defaults));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

} // namespace

Json SceneWriter::Write(const World& world) {
    IdWriteContext ctx;
    std::vector<SceneObject*> roots = world.Roots();
    for (SceneObject* r : roots) AssignIds(*r, ctx);
    std::unordered_map<const TypeInfo*, Json> defaults;
    Json objects = Json::array();
    for (SceneObject* r : roots)
        if (!r->IsDestroyRequested()) objects.push_back(WriteObject(*r, ctx, defaults));
    Json doc = Json::object();
    doc["objects"] = std::move(objects);
    return doc;
}

} // namespace hs

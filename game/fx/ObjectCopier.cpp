#include "game/fx/ObjectCopier.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/data/Resources.h"

namespace hs {

namespace {

struct ComponentPair {
    Component* source;
    Component* copy;
    const TypeInfo* type;
};

// Fields go out as JSON and straight back in; references travel as "#n" (or "#n/Type") where n
// indexes the targets seen while writing, so no id scheme of a file is needed.
class CopyContext final : public WriteContext, public ReadContext {
public:
    CopyContext(World& world, const std::unordered_map<const Object*, Object*>& map) : world_(world), map_(map) {}

    Json ReferenceText(const Object* target) override {
        if (!target) return Json();
        std::string text = "#" + std::to_string(targets_.size());
        targets_.push_back(target);
        if (auto* c = dynamic_cast<const Component*>(target); c && !dynamic_cast<const Transform*>(c)) {
            const TypeInfo* info = TypeRegistry::Instance().Of(*c);
            text += "/" + (info ? info->Name() : c->TypeName());
        }
        return JsonText(text);
    }
    Json AssetText(const Asset* asset) override {
        // An asset made in code has no path to load it by again; the copy goes without it.
        return asset && !asset->Path().empty() ? JsonText(asset->Path()) : Json();
    }

    void Fail(const std::string& message) override { problems_.push_back(Pointer() + ": " + message); }
    bool Building() const override { return true; }
    bool ResolveReference(const std::string& text, const RefQuery&, Object*& out) override {
        out = nullptr;
        size_t index = std::stoul(text.substr(1));
        if (index >= targets_.size()) return false;
        const Object* target = targets_[index];
        auto it = map_.find(target);
        out = it != map_.end() ? it->second : const_cast<Object*>(target);
        return true;
    }
    std::shared_ptr<Asset> LoadAsset(const std::string& pathOrName, const std::type_info& type,
                                     bool (*isT)(const Asset*)) override {
        return Resources::Of(world_).LoadAsset(pathOrName, &type, isT);
    }
    bool ResolveTemplate(const std::string& nameOrPath, std::string& canonical) override {
        canonical = nameOrPath;  // written from a template reference, so already the canonical path
        return true;
    }
    World* GetWorld() const override { return &world_; }

    const std::vector<std::string>& Problems() const { return problems_; }

private:
    World& world_;
    const std::unordered_map<const Object*, Object*>& map_;
    std::vector<const Object*> targets_;
    std::vector<std::string> problems_;
};

// The source subtree as it is before anything is made, depth first, so a copy placed inside
// its own source is not copied again.
void Collect(SceneObject& o, int parent, std::vector<std::pair<SceneObject*, int>>& out) {
    const int self = static_cast<int>(out.size());
    out.emplace_back(&o, parent);
    for (Transform* child : o.GetTransform().Children())
        if (!child->Owner().IsDestroyRequested()) Collect(child->Owner(), self, out);
}

SceneObject& CopyOne(World& world, SceneObject& source, Transform* parent, bool root,
                     std::unordered_map<const Object*, Object*>& map, std::vector<ComponentPair>& pairs) {
    SceneObject& copy = world.CreateObject(source.Name(), parent);
    copy.SetTag(source.Tag());
    copy.SetLayer(source.Layer());
    Transform& from = source.GetTransform();
    Transform& to = copy.GetTransform();
    to.SetLocalScale(from.LocalScale());
    if (root) {
        // Where the source stands, so the copy's hooks (a body joining the simulation, an
        // emitter starting) see it in place.
        to.SetPosition(from.Position());
        to.SetRotation(from.Rotation());
    } else {
        to.SetLocalPosition(from.LocalPosition());
        to.SetLocalRotation(from.LocalRotation());
    }
    map[&source] = &copy;
    map[&from] = &to;
    for (const auto& c : source.Components()) {
        if (c.get() == &from || c->IsBeingDestroyed()) continue;
        const TypeInfo* info = TypeRegistry::Instance().Of(*c);
        if (!info || !info->IsCreatable()) continue;
        Component& made = copy.AddCreatedComponent(info->CreateComponent(), info->HookMask());
        if (!c->Enabled()) made.SetEnabled(false);
        map[c.get()] = &made;
        pairs.push_back({c.get(), &made, info});
    }
    return copy;
}

} // namespace

SceneObject& ObjectCopier::Copy(SceneObject& source, Transform* parent) {
    World& world = source.GetWorld();
    std::unordered_map<const Object*, Object*> map;
    std::vector<ComponentPair> pairs;
    std::vector<std::pair<SceneObject*, int>> nodes;
    Collect(source, -1, nodes);
    std::vector<SceneObject*> copies;
    World::Construction construction(world);
    for (const auto& [src, up] : nodes)
        copies.push_back(&CopyOne(world, *src, up < 0 ? parent : &copies[static_cast<size_t>(up)]->GetTransform(),
                                  up < 0, map, pairs));
    // Last, so every child was made under an active parent; no hook runs inside the pass.
    for (size_t i = nodes.size(); i-- > 0;)
        if (!nodes[i].first->ActiveSelf()) copies[i]->SetActive(false);
    SceneObject& root = *copies.front();
    construction.AddRoot(root);
    CopyContext ctx(world, map);
    for (const ComponentPair& p : pairs) {
        void* from = static_cast<Component*>(p.source);
        void* to = static_cast<Component*>(p.copy);
        p.type->ForEachField([&](const FieldInfo& f, const TypeInfo& declaring) {
            ReadContext::Scope s(ctx, f.name);
            f.read(f.write(p.type->AdjustTo(from, declaring), ctx), p.type->AdjustTo(to, declaring), ctx);
        });
    }
    construction.Finish();
    for (const std::string& problem : ctx.Problems()) Log::Warning("copy of ", source.Path(), ": ", problem);
    return root;
}

} // namespace hs

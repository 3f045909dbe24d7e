/*
 * Turns JSON documents into checked blueprints, shared assets and live scene objects. A name is
 * resolved to a path under the data folder, the file is read and parsed within the limits, and a
 * DocumentReader without a world tries the document out on loose components; a blueprint comes
 * back just when that added no problem line. Build later runs the same reader over the blueprint
 * with a world. Reading a field can lead back into the loader for assets and templates, and the
 * loading_ stack shared by these nested calls is what finds cycles. Templates and assets are
 * cached by relative path, scenes are not.
 */
#include "engine/data/DataLoader.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace hs {

namespace fs = std::filesystem;

// Words for the "expected ..., got ..." messages. The default stands for the library's three
// number types: signed, unsigned and floating point.
static std::string JsonKind(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "a number";
    }
}

// Reads one scene, template or asset document. In checking mode components are loose
// prototypes and references resolve to null; in building mode they are the world's.
class DocumentReader final : public ReadContext {
public:
    DocumentReader(DataLoader& loader, std::string file, std::vector<std::string>& problems, World* world)
        : loader_(loader), file_(std::move(file)), problems_(problems), world_(world) {}

    // SortProblems takes lines apart by this "file: /pointer: message" shape, so a change here
    // must be made there too. The pointer is that of the scopes open at the time of the call.
    void Fail(const std::string& message) override {
        problems_.push_back(ProblemLine(file_ + ": " + EchoText(Pointer(), limits::kPointerBytes) + ": " + message));
    }
    bool Building() const override { return world_ != nullptr; }
    World* GetWorld() const override { return world_; }
    bool ResolveReference(const std::string& text, const RefQuery& q, Object*& out) override;
    std::shared_ptr<Asset> LoadAsset(const std::string& pathOrName, const std::type_info& type,
                                     bool (*isT)(const Asset*)) override;
    bool ResolveTemplate(const std::string& nameOrPath, std::string& canonical) override;

    // Scene and template documents.
    // `single`: the document is its one root object, so pointers start at its keys.
    bool ReadObjects(const Json& objects, Transform* parent, World::Construction* construction, bool single = false);
    // Asset documents: the fields of `asset` from `doc` (without its "type").
    bool ReadAssetFields(const Json& doc, Asset& asset, const TypeInfo& type);
    // To be called before the fields are read. There is no way back: a reader is made for one
    // document and keeps the ban for its life.
    void ForbidReferences() { referencesAllowed_ = false; }

private:
    // What the first pass learns of one object. In checking mode `object` stays null and
    // `prototypes` owns the components; in building mode the world's object owns them and
    // `prototypes` stays empty. The pointers in `components` are borrowed from whichever of the
    // two it is.
    struct Node {
        std::string id;
        SceneObject* object = nullptr;
        std::vector<std::pair<const TypeInfo*, Component*>> components;
        std::vector<std::unique_ptr<Component>> prototypes;
    };
    // A component whose fields wait for the second pass. `json` points into the document being
    // read, which must therefore outlive ReadObjects; `path` is a copy, because the scopes it was
    // taken from are closed by then.
    struct PendingComponent {
        std::vector<std::string> path;
        const Json* json;
        const TypeInfo* type;
        Component* component;
    };
    void ReadObject(const Json& o, Transform* parent, World::Construction* construction, bool topLevel);
    bool ReadFields(const Json& fields, void* self, const TypeInfo& type, std::initializer_list<const char*> skip);

    DataLoader& loader_;
    std::string file_;
    std::vector<std::string>& problems_;
    World* world_;
    bool referencesAllowed_ = true;
    bool tooManyObjects_ = false;
    // Held by pointer, so that a Node stays where it is while its children grow the vector: ids_
    // and the running ReadObject calls keep its address.
    std::vector<std::unique_ptr<Node>> nodes_;
    std::unordered_map<std::string, Node*> ids_;
    std::vector<PendingComponent> pending_;
};

// Must name every key ReadObject looks up: one that is read there but left out here would be
// reported as unknown and refuse the file.
static const char* const kObjectKeys[] = {"id", "name", "tag", "layer", "active", "keep", "position",
                                          "rotation", "scale", "children", "components"};

// Works in two passes: ReadObject walks the tree and fills nodes_, ids_ and pending_, then the
// waiting components get their fields. The second pass can thus resolve a reference to an object
// that stands later in the file.
bool DocumentReader::ReadObjects(const Json& objects, Transform* parent, World::Construction* construction,
                                 bool single) {
    // Success is judged by the count of problem lines, not by the results of the single reads, so
    // a line added at any depth refuses the document.
    size_t before = problems_.size();
    // Objects and components first, so that fields may refer to any object of the file.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (single) {
            ReadObject(objects[i], parent, construction, true);
            continue;
        }
        Scope s(*this, std::to_string(i));
        ReadObject(objects[i], parent, construction, true);
    }
    // Each waiting component is read under the pointer it was found at, so its problems name the
    // right place; the caller's own position is put back afterwards.
    std::vector<std::string> saved = PathSegments();
    for (const PendingComponent& p : pending_) {
        SetPathSegments(p.path);
        ReadFields(*p.json, p.component, *p.type, {"type", "enabled"});
    }
    SetPathSegments(saved);
    return problems_.size() == before;
}

// Reads one object and, by recursion, its children; component fields are left to the second pass.
// A problem seldom ends the object: reading goes on with default values, so that one run reports
// as much as it can.
void DocumentReader::ReadObject(const Json& o, Transform* parent, World::Construction* construction, bool topLevel) {
    // Once the bound is passed the remaining calls return here, so the file gets one line about it
    // and not one for each object left over.
    if (tooManyObjects_) return;
    if (nodes_.size() >= limits::kObjectsPerFile) {
        Fail("more than " + std::to_string(limits::kObjectsPerFile) + " objects in one file");
        tooManyObjects_ = true;
        return;
    }
    if (!o.is_object()) {
        Fail("expected an object, got " + JsonKind(o));
        return;
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : kObjectKeys) known = known || it.key() == k;
        if (!known) {
            Scope s(*this, it.key());
            Fail("unknown key \"" + EchoText(it.key()) + "\" of an object");
        }
    }
    auto node = std::make_unique<Node>();
    Node& n = *node;
    nodes_.push_back(std::move(node));

    std::string name = "Object";
    bool active = true, keep = false;
    int layer = 0;
    std::string tag;
    Vec3 position, scale = Vec3::One();
    Quat rotation;
    // An absent key leaves the default in place. The codec's result is not looked at, since what
    // it reports through Fail already counts against the document.
    auto field = [&](const char* key, auto& value) {
        auto it = o.find(key);
        if (it == o.end()) return;
        Scope s(*this, key);
        FieldCodec<std::remove_reference_t<decltype(value)>>::Read(*it, value, *this);
    };
    field("name", name);
    field("tag", tag);
    field("layer", layer);
    field("active", active);
    field("keep", keep);
    // Navigation and physics take a level of some kilometres; these bounds keep every object
    // well inside what they can hold.
    auto bounded = [&](const char* key, Vec3& value, double bound, const char* what) {
        auto it = o.find(key);
        if (it == o.end()) return;
        Scope s(*this, key);
        // Hands over the address of x and a count of 3, so it relies on x, y and z of Vec3 lying
        // one after the other as floats.
        detail::ReadFloats(*it, &value.x, 3, "[x, y, z]", *this, bound, what);
    };
    bounded("position", position, limits::kPosition, "a position");
    field("rotation", rotation);
    bounded("scale", scale, limits::kScale, "a scale");
    // Of two objects with one id the first keeps it and the second stays unregistered, so
    // references met later still resolve to something and do not add problems of their own.
    if (auto it = o.find("id"); it != o.end()) {
        Scope s(*this, "id");
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) Fail("expected a non-empty string id");
        else if (ids_.count(it->get<std::string>())) Fail("duplicate id \"" + EchoText(it->get<std::string>()) + "\"");
        else {
            n.id = it->get<std::string>();
            ids_[n.id] = &n;
        }
    }
    if (keep && !topLevel) {
        Scope s(*this, "keep");
        Fail("only a root object can be kept across loads");
    }

    // Skipped when checking. The values above were read and bounded all the same, and n.object
    // stays null, which is how the steps below tell the two modes apart.
    if (world_) {
        n.object = &world_->CreateObject(name, parent);
        // The document's own roots, also when they go under a parent (templates).
        if (topLevel && construction) construction->AddRoot(*n.object);
        if (!tag.empty()) n.object->SetTag(tag);
        n.object->SetLayer(layer);
        Transform& t = n.object->GetTransform();
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
        t.SetLocalScale(scale);
        if (keep) n.object->KeepAcrossLoads();
    }

    if (auto it = o.find("components"); it != o.end()) {
        Scope s(*this, "components");
        if (!it->is_array()) Fail("expected a list of components, got " + JsonKind(*it));
        else
            for (size_t i = 0; i < it->size(); ++i) {
                Scope ci(*this, std::to_string(i));
                const Json& c = (*it)[i];
                if (!c.is_object()) {
                    Fail("expected a component object {\"type\": ...}, got " + JsonKind(c));
                    continue;
                }
                // The type is settled before anything else of the component, since the fields that
                // may follow, and the object to read them into, depend on it. A component refused
                // here never enters pending_, so its fields are not looked at.
                auto type = c.find("type");
                if (type == c.end() || !type->is_string()) {
                    Fail("missing \"type\" of a component");
                    continue;
                }
                Scope ts(*this, "type");
                const std::string& typeName = type->get_ref<const std::string&>();
                const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
                if (!info || info->Kind() != TypeKind::Component) {
                    Fail("unknown component type \"" + EchoText(typeName) + "\"");
                    continue;
                }
                // Made in checking mode as well: the field readers need a real component to write
                // into.
                std::unique_ptr<Component> comp = info->CreateComponent();
                if (!comp) {
                    Fail("component type \"" + typeName + "\" cannot be created from data");
                    continue;
                }
                bool enabled = true;
                if (auto e = c.find("enabled"); e != c.end()) {
                    Scope es(*this, "enabled");
                    FieldCodec<bool>::Read(*e, enabled, *this);
                }
                // Taken before the pointer is moved away below. The component lives on in
                // n.prototypes or in the scene object, so the address holds until the second pass.
                Component* raw = comp.get();
                if (n.object) {
                    raw = &n.object->AddCreatedComponent(std::move(comp), info->HookMask());
                    // Inside the construction pass this only sets the flag.
                    if (!enabled) raw->SetEnabled(false);
                } else {
                    n.prototypes.push_back(std::move(comp));
                }
                // Kept in the order of the file, which decides what a reference finds when several
                // components fit: ResolveReference takes the first.
                n.components.emplace_back(info, raw);
                // A warning and not a problem, so the file is still accepted. warnings_ is set
                // while CheckFile runs with a list to fill; with a null list nothing is said.
                if (keep && info->IsOnePerScene() && loader_.warnings_) {
                    // Named at the object's "keep": the scope here is its component's "type".
                    std::vector<std::string> at = PathSegments();
                    // Drops "components", the index and "type": from /objects/2/components/0/type
                    // the three last segments go, /objects/2 is left, and "/keep" is added to it.
                    at.resize(at.size() - 3);
                    std::string pointer;
                    for (const std::string& seg : at) pointer += "/" + seg;
                    loader_.warnings_->push_back(file_ + ": " + pointer + "/keep: " + typeName +
                                                 " is one per scene; kept across loads, every load of a scene adds another");
                }
                std::vector<std::string> path = PathSegments();
                path.pop_back();  // the component, not its "type"
                pending_.push_back({std::move(path), &c, info, raw});
            }
    }
    if (auto it = o.find("children"); it != o.end()) {
        Scope s(*this, "children");
        if (!it->is_array()) Fail("expected a list of objects, got " + JsonKind(*it));
        else
            for (size_t i = 0; i < it->size(); ++i) {
                Scope ci(*this, std::to_string(i));
                // When checking there is no transform to hang the child under, so null is passed
                // down. The false marks it as no root, which refuses "keep" on it and keeps it off
                // the construction's list of roots.
                ReadObject((*it)[i], n.object ? &n.object->GetTransform() : nullptr, construction, false);
            }
    }
    // Last, so that the children were created under an active parent's flags; inside the
    // construction pass no hook runs either way.
    if (n.object && !active) n.object->SetActive(false);
}

// Goes by the keys of the document, not by the fields of the type: a field that is left out keeps
// what the component or asset was created with, and a key that matches no field is a problem.
// `skip` names the keys the caller has dealt with itself.
bool DocumentReader::ReadFields(const Json& fields, void* self, const TypeInfo& type,
                                std::initializer_list<const char*> skip) {
    bool ok = true;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        bool skipped = false;
        for (const char* k : skip) skipped = skipped || it.key() == k;
        if (skipped) continue;
        Scope s(*this, it.key());
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            Fail("unknown field \"" + EchoText(it.key()) + "\" of " + type.Name());
            ok = false;
            continue;
        }
        // The field may come from a base type, and its reader needs the address of that base's
        // part of the object. The owner is found by looking whose own field list the pointer f
        // lies in, going up from the type itself: for a field inherited from a base, the first
        // round fails and the second matches.
        const TypeInfo* declaring = &type;
        for (const TypeInfo* t = &type; t; t = t->BaseType())
            if (!t->OwnFields().empty() && f >= &t->OwnFields().front() && f <= &t->OwnFields().back()) {
                declaring = t;
                break;
            }
        // The read stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, the first bad field would hide the problems of those after it.
        ok = f->read(it.value(), type.AdjustTo(self, *declaring), *this) && ok;
    }
    return ok;
}

// The registered name if there is one, as authors write it in files; otherwise the C++ name, for a
// type that was never registered, such as an abstract one a field asks for.
static std::string TypeLabel(const std::type_info& t) {
    if (const TypeInfo* i = TypeRegistry::Instance().Find(std::type_index(t))) return i->Name();
    return DemangledTypeName(t);
}

// Finds the object or component that "#id" or "#id/Type" stands for. In checking mode a good
// reference returns true with `out` null, as there is no live object to point at; callers must go
// by the result and not by `out`.
bool DocumentReader::ResolveReference(const std::string& text, const RefQuery& q, Object*& out) {
    out = nullptr;
    if (!referencesAllowed_) {
        Fail("an asset cannot refer to scene objects (\"" + text + "\")");
        return false;
    }
    if (text.size() < 2 || text[0] != '#') {
        Fail("expected a reference \"#id\" or \"#id/Type\", got \"" + text + "\"");
        return false;
    }
    auto slash = text.find('/');
    // For "#door/Lamp" the slash is at 5, so 4 characters from 1 on give "door" and the rest
    // "Lamp". Without a slash the whole rest is the id and the type name stays empty.
    std::string id = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string typeName = slash == std::string::npos ? "" : text.substr(slash + 1);
    auto it = ids_.find(id);
    if (it == ids_.end()) {
        Fail("no object with id \"" + id + "\"");
        return false;
    }
    Node& n = *it->second;
    // Objects and transforms are named by the id alone, as an object has one of each; a type after
    // the slash is refused rather than ignored.
    if (q.want != RefQuery::Want::Component) {
        if (!typeName.empty()) {
            Fail("a reference to a scene object or transform is written \"#" + id + "\"");
            return false;
        }
        if (n.object) out = q.want == RefQuery::Want::Object ? static_cast<Object*>(n.object) : &n.object->GetTransform();
        return true;
    }
    const TypeInfo* named = nullptr;
    if (!typeName.empty()) {
        named = TypeRegistry::Instance().Find(typeName);
        if (!named || named->Kind() != TypeKind::Component) {
            Fail("unknown component type \"" + typeName + "\"");
            return false;
        }
    }
    // Remembers that a component of the named type was there but did not suit the field, so that
    // the message can say "is a ..., not a ..." instead of claiming that the object has none.
    bool foundNamed = false;
    for (auto& [info, comp] : n.components) {
        // IsA also lets through types derived from the named one, so a reference may name a base
        // type. Without a name, q.accepts alone decides.
        if (named && !info->IsA(*named)) continue;
        foundNamed = true;
        if (q.accepts && !q.accepts(comp)) continue;
        if (n.object) out = comp;
        return true;
    }
    std::string want = q.type ? TypeLabel(*q.type) : "component";
    if (named && foundNamed) Fail("\"" + text + "\" is a " + named->Name() + ", not a " + want);
    else Fail("object \"" + id + "\" has no " + (named ? named->Name() : want) + " component");
    return false;
}

// The loader writes to a list of its own, so that the lines meant for this field can be told from
// the rest. Fail puts this document's file and pointer in front of them once the marker is cut
// off.
std::shared_ptr<Asset> DocumentReader::LoadAsset(const std::string& pathOrName, const std::type_info& type,
                                                 bool (*isT)(const Asset*)) {
    std::vector<std::string> inner;
    auto a = loader_.LoadAsset(pathOrName, &type, isT, inner);
    for (std::string& p : inner) {
        // Problems of resolving the name belong to this field; those inside the asset's own
        // file are reported as they are.
        if (p.rfind("\x01", 0) == 0) Fail(p.substr(1));
        else problems_.push_back(std::move(p));
    }
    return a;
}

// Checks that the template can be used and gives its path relative to the data folder; nothing is
// built. Preparing it here means that a problem deep inside a nested template already refuses the
// file that names it.
bool DocumentReader::ResolveTemplate(const std::string& nameOrPath, std::string& canonical) {
    std::string error;
    if (!loader_.Resolve(nameOrPath, DataLoader::Kind::Template, canonical, error)) {
        Fail(error);
        return false;
    }
    std::error_code ec;
    if (!fs::is_regular_file(loader_.FullPath(canonical), ec)) {
        Fail("missing template \"" + nameOrPath + "\" (no file " + canonical + ")");
        return false;
    }
    if (loader_.Outside(canonical)) {
        Fail("template \"" + EchoText(nameOrPath) + "\" (" + canonical + ") " + kLeadsOutMessage);
        return false;
    }
    // A template that holds itself, directly or through others, would be built without end.
    if (loader_.Loading(canonical)) {
        std::string chain;
        // With a.json being read and b.json inside it, b naming a gives "a.json > b.json >
        // a.json". Starting at the first match leaves out files that led to the cycle but are not
        // part of it.
        auto from = std::find(loader_.loading_.begin(), loader_.loading_.end(), canonical);
        for (auto it = from; it != loader_.loading_.end(); ++it) chain += *it + " > ";
        Fail("template \"" + EchoText(nameOrPath) + "\" contains itself (" + chain + canonical + ")");
        return false;
    }
    std::vector<std::string> inner;
    if (!loader_.PrepareTemplate(canonical, inner)) {
        for (std::string& p : inner) problems_.push_back(std::move(p));
        Fail("template \"" + nameOrPath + "\" has problems");
        return false;
    }
    return true;
}

bool DocumentReader::ReadAssetFields(const Json& doc, Asset& asset, const TypeInfo& type) {
    // ReadFields takes a void pointer, so what it points at must be agreed on: the Asset base
    // here, the Component base in ReadObjects. Passing the address of a derived type could shift
    // the fields' places.
    return ReadFields(doc, static_cast<Asset*>(&asset), type, {"type"});
}

// ---- the loader ----

namespace {

// Problems quote the file's own text: each line leaves a public call escaped and cut.
class TidyProblems {
public:
    explicit TidyProblems(std::vector<std::string>& problems) : problems_(problems), from_(problems.size()) {}
    // Runs on whichever return the call takes, over the lines added since the constructor; older
    // lines of the caller are left alone. Calls nest, so a line may pass here several times, which
    // does not escape it twice because an escape is made of printable characters.
    ~TidyProblems() {
        for (size_t i = from_; i < problems_.size(); ++i) problems_[i] = ProblemLine(problems_[i]);
    }

private:
    std::vector<std::string>& problems_;
    size_t from_;
};

// Keeps a file on the loading stack while its content is read. Scopes close in reverse order, so
// loading_ lists the files from the outermost to the one being read, the order in which
// ResolveTemplate prints a cycle.
class LoadingScope {
public:
    LoadingScope(std::vector<std::string>& loading, std::string file) : loading_(loading) {
        loading_.push_back(std::move(file));
    }
    ~LoadingScope() { loading_.pop_back(); }

private:
    std::vector<std::string>& loading_;
};

} // namespace

DataLoader::DataLoader(std::string dataDir) : dataDir_(std::move(dataDir)) {}

bool DataLoader::Loading(const std::string& file) const {
    return std::find(loading_.begin(), loading_.end(), file) != loading_.end();
}

// Expects a path that went through Resolve: joining an absolute path with "/" would drop the data
// folder and yield that path alone.
std::string DataLoader::FullPath(const std::string& relativePath) const {
    return (fs::path(dataDir_) / relativePath).string();
}

bool DataLoader::Outside(const std::string& relativePath) const { return LeadsOutOf(dataDir_, FullPath(relativePath)); }

// Works on the text alone and does not look at the disk. As a scene "cave" becomes
// "scenes/cave.json", as an asset or template "resources/cave.json"; anything with a slash, a
// backslash or a .json ending counts as a path and is kept as written.
bool DataLoader::Resolve(const std::string& nameOrPath, Kind kind, std::string& relativePath, std::string& error) const {
    if (nameOrPath.empty()) {
        error = "empty name";
        return false;
    }
    // The last test catches drive letters such as "C:", on every platform, so a data folder
    // behaves the same wherever it is used.
    if (nameOrPath[0] == '/' || nameOrPath[0] == '\\' || (nameOrPath.size() > 1 && nameOrPath[1] == ':')) {
        error = "\"" + EchoText(nameOrPath) + "\" is an absolute path; names and paths are relative to the data folder";
        return false;
    }
    std::string seg;
    // Runs one step past the end so that the last segment is looked at too: "a/.." is refused,
    // while "a..b" is an ordinary name.
    for (size_t i = 0; i <= nameOrPath.size(); ++i) {
        if (i == nameOrPath.size() || nameOrPath[i] == '/' || nameOrPath[i] == '\\') {
            if (seg == "..") {
                error = "\"" + EchoText(nameOrPath) + "\" contains \"..\"; names and paths cannot leave the data folder";
                return false;
            }
            seg.clear();
        } else {
            seg += nameOrPath[i];
        }
    }
    bool isPath = nameOrPath.find('/') != std::string::npos || nameOrPath.find('\\') != std::string::npos ||
                  (nameOrPath.size() > 5 && nameOrPath.compare(nameOrPath.size() - 5, 5, ".json") == 0);
    if (isPath) relativePath = nameOrPath;
    else relativePath = std::string(kind == Kind::Scene ? "scenes/" : "resources/") + nameOrPath + ".json";
    return true;
}

// Keys of a JSON object come back sorted, and references are checked after structure: order the
// file's problems by where they sit in the document instead, numbers by value. Problems of
// other files (an asset a field names) stay after the line of the field that named them.
static void SortProblems(const std::string& file, std::vector<std::string>& problems, size_t from) {
    using Key = std::vector<std::pair<long, std::string>>;
    // Each line gets its pointer as a key, one pair per segment: /objects/10/name becomes (-1,
    // "objects"), (10, ""), (-1, "name"). Item 2 thus comes before item 10, which comparing text
    // would reverse, and a parent's line before those of its children.
    std::vector<std::pair<Key, std::string>> lines;
    Key last;
    std::string prefix = file + ": ";
    for (size_t i = from; i < problems.size(); ++i) {
        const std::string& p = problems[i];
        if (p.rfind(prefix, 0) == 0) {
            std::string rest = p.substr(prefix.size());
            std::string ptr = rest.substr(0, rest.find(": "));
            Key k;
            size_t pos = 1;
            while (pos <= ptr.size() && ptr.size() > 1) {
                size_t next = ptr.find('/', pos);
                std::string seg = ptr.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
                // At most nine digits are taken as a number, which fits a long even where that has
                // 32 bits; a longer run of digits is compared as text.
                bool numeric = !seg.empty() && seg.find_first_not_of("0123456789") == std::string::npos && seg.size() < 10;
                k.emplace_back(numeric ? std::stol(seg) : -1, numeric ? std::string() : seg);
                if (next == std::string::npos) break;
                pos = next + 1;
            }
            last = k;
        }
        // A line that does not start with this file's name takes the key of the last one that did,
        // and the stable sort keeps it behind that line.
        lines.emplace_back(last, p);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < lines.size(); ++i) problems[from + i] = std::move(lines[i].second);
}

// Checks a parsed document and wraps it as a blueprint, or returns null if even one line was
// added. Conflicts in the type registry count as well, so while there are any no document passes.
std::shared_ptr<const DataBlueprint> DataLoader::PrepareParsed(const std::string& file, const Json& doc,
                                                               std::vector<std::string>& problems) {
    size_t before = problems.size();
    for (const std::string& c : TypeRegistry::Instance().Conflicts()) problems.push_back(file + ": /: " + c);
    auto bp = std::make_shared<DataBlueprint>();
    bp->file = file;
    if (doc.is_object() && doc.contains("objects")) {
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects")
                problems.push_back(file + ": /" + it.key() + ": unknown key \"" + EchoText(it.key()) + "\" of a scene");
        const Json& objs = doc["objects"];
        if (!objs.is_array()) {
            problems.push_back(file + ": /objects: expected a list of objects, got " + JsonKind(objs));
            return nullptr;
        }
        // A copy, so that the blueprint can outlive the parsed document: it may stay in the
        // template cache and be built from many times.
        bp->objects = objs;
    } else if (doc.is_object()) {
        // A template may be written as its single root object.
        bp->objects = Json::array({doc});
        bp->single = true;
    } else {
        problems.push_back(file + ": /: expected an object {\"objects\": [...]}, got " + JsonKind(doc));
        return nullptr;
    }
    // The null world selects checking mode. The "objects" segment pushed next makes pointers match
    // the file; a single root object has no such key, and its pointers start at its own keys.
    DocumentReader reader(*this, file, problems, nullptr);
    if (doc.contains("objects")) reader.Push("objects");
    reader.ReadObjects(bp->objects, nullptr, nullptr, bp->single);
    if (problems.size() != before) {
        SortProblems(file, problems, before);
        return nullptr;
    }
    return bp;
}

std::shared_ptr<const DataBlueprint> DataLoader::PrepareText(const std::string& file, const std::string& text,
                                                             std::vector<std::string>& problems) {
    TidyProblems tidy(problems);
    Json doc;
    if (!ParseJsonText(file, text, doc, problems)) return nullptr;
    return PrepareParsed(file, doc, problems);
}

// The link test stands before the read, so a file that leads outside is never opened. Scenes are
// not cached: a changed file is seen at the next call.
std::shared_ptr<const DataBlueprint> DataLoader::PrepareScene(const std::string& nameOrPath,
                                                              std::vector<std::string>& problems) {
    TidyProblems tidy(problems);
    std::string rel, error, text;
    if (!Resolve(nameOrPath, Kind::Scene, rel, error)) {
        problems.push_back(nameOrPath + ": /: " + error);
        return nullptr;
    }
    if (Outside(rel)) {
        problems.push_back(rel + ": /: " + kLeadsOutMessage);
        return nullptr;
    }
    if (!ReadDataFile(FullPath(rel), limits::kJsonFileBytes, text, error)) {
        problems.push_back(rel + ": /: " + (error == "no such file" ? "no such scene file in " + dataDir_ : error));
        return nullptr;
    }
    return PrepareText(rel, text, problems);
}

std::shared_ptr<const DataBlueprint> DataLoader::PrepareTemplate(const std::string& nameOrPath,
                                                                 std::vector<std::string>& problems) {
    TidyProblems tidy(problems);
    std::string rel, error, text;
    if (!Resolve(nameOrPath, Kind::Template, rel, error)) {
        problems.push_back(nameOrPath + ": /: " + error);
        return nullptr;
    }
    // A cached template passed its checks when it was stored, so it is returned without touching
    // the disk again; later edits of its file go unseen through this path.
    if (auto it = templates_.find(rel); it != templates_.end()) return it->second;
    if (Outside(rel)) {
        problems.push_back(rel + ": /: " + kLeadsOutMessage);
        return nullptr;
    }
    if (!ReadDataFile(FullPath(rel), limits::kJsonFileBytes, text, error)) {
        problems.push_back(rel + ": /: " + (error == "no such file" ? "no such template file in " + dataDir_ : error));
        return nullptr;
    }
    std::shared_ptr<const DataBlueprint> bp;
    {
        // The file is on the loading stack just while its text is read, which is when a nested
        // template can name it again.
        LoadingScope scope(loading_, rel);
        bp = PrepareText(rel, text, problems);
    }
    // Only a good blueprint is stored. A refused template is read again at the next request and
    // reports its problems anew.
    if (bp) templates_[rel] = bp;
    return bp;
}

// Gives the one shared object for a path, loading it at first use. `expected` is the type the
// asking field wants and `isT` the test for it; both may be null, and then any asset will do.
std::shared_ptr<Asset> DataLoader::LoadAsset(const std::string& pathOrName, const std::type_info* expected,
                                             bool (*isT)(const Asset*), std::vector<std::string>& problems) {
    TidyProblems tidy(problems);
    // Lines starting with \x01 belong to whoever asked (the field naming the asset).
    std::string rel, error;
    if (!Resolve(pathOrName, Kind::Asset, rel, error)) {
        problems.push_back("\x01" + error);
        return nullptr;
    }
    std::shared_ptr<Asset> asset;
    if (auto it = assets_.find(rel); it != assets_.end()) {
        asset = it->second;
    } else {
        std::string full = FullPath(rel);
        std::error_code ec;
        bool isJson = rel.size() > 5 && rel.compare(rel.size() - 5, 5, ".json") == 0;
        const bool present = fs::is_regular_file(full, ec);
        // A JSON asset must be there itself. Another file may be missing if its note exists: for
        // click.wav that is click.wav.pending, and LoadFile then decides whether the note is
        // enough.
        if (!present && (isJson || !fs::is_regular_file(Asset::PendingNotePath(full), ec))) {
            // Resolve changes the text only when it was a bare name, so a difference tells which
            // word suits the message: "resource" for a name, "asset" for a path.
            bool byName = rel != pathOrName;
            problems.push_back("\x01" + std::string(byName ? "missing resource \"" : "missing asset \"") + pathOrName +
                               "\" (no file " + rel + ")");
            return nullptr;
        }
        if (Outside(rel)) {
            bool byName = rel != pathOrName;
            problems.push_back("\x01" + (byName ? "resource \"" + pathOrName + "\" (" + rel + ")" : "asset \"" + rel + "\"") + " " +
                               kLeadsOutMessage);
            return nullptr;
        }
        size_t before = problems.size();
        if (isJson) {
            std::string text, readError;
            Json doc;
            if (!ReadDataFile(full, limits::kJsonFileBytes, text, readError)) {
                problems.push_back(rel + ": /: " + readError);
            } else if (!ParseJsonText(rel, text, doc, problems)) {
            } else if (Loading(rel)) {
                // Reached when reading this asset's own fields asked for it again. It enters
                // assets_ only after it is complete, so the loading stack, not the cache, shows
                // the cycle. The literal is in two parts because the "a" of "asset" would
                // otherwise be taken as a further digit of the \x escape.
                problems.push_back("\x01" "asset \"" + rel + "\" refers back to itself");
            } else {
                LoadingScope scope(loading_, rel);
                asset = ReadAssetDocument(rel, doc, expected, problems);
            }
        } else {
            // Such a file cannot name its type as a JSON asset does, so the type comes from the
            // field that asks; with no expected type it cannot be read.
            const TypeInfo* type = expected ? TypeRegistry::Instance().Find(std::type_index(*expected)) : nullptr;
            std::unique_ptr<Asset> a = type ? type->CreateAsset() : nullptr;
            auto bytes = present ? fs::file_size(full, ec) : 0;
            if (!a) {
                problems.push_back(rel + ": /: no asset type to read this file with");
            } else if (ec || bytes > limits::kMediaFileBytes) {
                problems.push_back(rel + ": /: " + std::to_string(bytes) + " bytes, more than the " +
                                   std::to_string(limits::kMediaFileBytes) + " a sound or image file may have");
            } else {
                std::string err;
                // The asset's path is set further down, after this call: LoadFile has to work from
                // the full path it is given, as Path() is still empty.
                if (a->LoadFile(full, err)) asset = std::move(a);
                else problems.push_back(rel + ": /: " + err);
            }
        }
        if (!asset) {
            // The lines so far may speak of the asset's file alone; this marked one makes the
            // field that asked carry a problem as well.
            if (problems.size() != before) problems.push_back("\x01" "asset \"" + pathOrName + "\" cannot be loaded");
            return nullptr;
        }
        asset->path_ = rel;
        // Stored before the type test, because a whole asset of another type is no fault of the
        // file: a field that wants that type can still get it.
        assets_[rel] = asset;
    }
    // Tested on cached assets too, since one path may be named by fields of different types.
    if (isT && !isT(asset.get())) {
        problems.push_back("\x01" "asset \"" + pathOrName + "\" is a " + asset->TypeName() + ", not a " +
                           (expected ? TypeLabel(*expected) : std::string("fitting asset")));
        return nullptr;
    }
    return asset;
}

// Reads the fields of an asset whose JSON is already parsed. A "type" in the document goes before
// the expected type, which merely stands in when the key is left out; whether the two agree is
// tested by LoadAsset afterwards.
std::shared_ptr<Asset> DataLoader::ReadAssetDocument(const std::string& file, const Json& doc,
                                                     const std::type_info* expected, std::vector<std::string>& problems) {
    if (!doc.is_object()) {
        problems.push_back(file + ": /: expected an object of asset fields, got " + JsonKind(doc));
        return nullptr;
    }
    const TypeInfo* type = nullptr;
    if (auto t = doc.find("type"); t != doc.end()) {
        if (!t->is_string()) {
            problems.push_back(file + ": /type: expected an asset type name");
            return nullptr;
        }
        type = TypeRegistry::Instance().Find(t->get<std::string>());
        if (!type || type->Kind() != TypeKind::Asset) {
            problems.push_back(file + ": /type: unknown asset type \"" + t->get<std::string>() + "\"");
            return nullptr;
        }
    } else if (expected) {
        type = TypeRegistry::Instance().Find(std::type_index(*expected));
    }
    if (!type || type->Kind() != TypeKind::Asset) {
        problems.push_back(file + ": /type: missing \"type\" naming the asset type");
        return nullptr;
    }
    std::unique_ptr<Asset> a = type->CreateAsset();
    if (!a) {
        problems.push_back(file + ": /type: asset type \"" + type->Name() + "\" cannot be created from data");
        return nullptr;
    }
    // Set before the fields are read, so that OnLoaded can already use Path().
    a->path_ = file;
    DocumentReader reader(*this, file, problems, nullptr);
    reader.ForbidReferences();
    if (!reader.ReadAssetFields(doc, *a, *type)) return nullptr;
    std::vector<std::string> unusable;
    // Called after all fields were read without a problem, so it may rely on them. The asset is
    // still held by a unique pointer here and cannot yet hand out shared references to itself.
    a->OnLoaded(unusable);
    if (!unusable.empty()) {
        for (std::string& p : unusable) problems.push_back(file + ": " + p);
        return nullptr;
    }
    return std::shared_ptr<Asset>(std::move(a));
}

// Takes a path as the file system knows it, not a name under the data folder, so Resolve is not
// involved. The list of warnings is borrowed for this call: Reset clears the pointer on every way
// out, so no later load writes to a list that is gone.
bool DataLoader::CheckFile(const std::string& path, std::vector<std::string>& problems,
                           std::vector<std::string>* warnings) {
    warnings_ = warnings;
    struct Reset {
        std::vector<std::string>*& w;
        ~Reset() { w = nullptr; }
    } reset{warnings_};
    TidyProblems tidy(problems);
    std::string text, error;
    if (!ReadDataFile(path, limits::kJsonFileBytes, text, error)) {
        problems.push_back(path + ": /: cannot be read (" + error + ")");
        return false;
    }
    return CheckText(path, text, problems);
}

bool DataLoader::CheckText(const std::string& path, const std::string& text, std::vector<std::string>& problems) {
    size_t before = problems.size();
    TidyProblems tidy(problems);
    Json doc;
    if (!ParseJsonText(path, text, doc, problems)) return false;
    // Tells the two kinds apart by their keys: a "type" without "components" or "objects" means an
    // asset, anything else is checked as a scene or template.
    bool isAsset = doc.is_object() && doc.contains("type") && !doc.contains("components") && !doc.contains("objects");
    if (isAsset) {
        std::vector<std::string> inner;
        {
            LoadingScope scope(loading_, path);
            ReadAssetDocument(path, doc, nullptr, inner);
        }
        // No field asked for this asset, so a marked line is put at the root of the file instead.
        for (std::string& p : inner) problems.push_back(p[0] == '\x01' ? path + ": /: " + p.substr(1) : std::move(p));
    } else {
        // A template of this data folder is being read as itself: a reference back to it is a
        // cycle from the file's first line on.
        std::error_code ec;
        // Brings the path into the form ResolveTemplate compares with: data/resources/door.json in
        // the folder data becomes resources/door.json. A result that starts with ".." lies outside
        // the folder, and the path is then used as given.
        fs::path rel = fs::relative(fs::weakly_canonical(path, ec), fs::weakly_canonical(dataDir_, ec), ec);
        bool inside = !ec && !rel.empty() && *rel.begin() != "..";
        LoadingScope scope(loading_, inside ? rel.generic_string() : path);
        PrepareParsed(path, doc, problems);
    }
    return problems.size() == before;
}

// Creates the blueprint's objects in the world, under `parent` or as roots of their own when it is
// null, and returns the top ones. A problem met on the way is logged and does not undo the build:
// what was created stays and is returned.
std::vector<SceneObject*> DataLoader::Build(World& world, const DataBlueprint& blueprint, Transform* parent) {
    std::vector<std::string> problems;
    std::vector<SceneObject*> roots;
    {
        World::Construction construction(world);
        DocumentReader reader(*this, blueprint.file, problems, &world);
        // The count before reading marks where the new objects begin in the world's list. Among
        // those, the ones directly under `parent` are the roots, and they are picked while the
        // construction pass is still open.
        size_t first = world.Objects().size();
        reader.ReadObjects(blueprint.objects, parent, &construction, blueprint.single);
        for (size_t i = first; i < world.Objects().size(); ++i) {
            SceneObject* o = world.Objects()[i].get();
            Transform* p = o->GetTransform().Parent();
            if (p == parent) roots.push_back(o);
        }
        construction.Finish();
    }
    // The blueprint was checked; what fails now changed on disk since.
    for (const std::string& p : problems) Log::Error(p);
    return roots;
}

} // namespace hs

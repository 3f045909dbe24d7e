/*
 * Holds the process-wide type registry, answers lookups by walking a type's chain of named bases,
 * and implements the JSON codecs for registered enums and records and for numbers, strings,
 * booleans, rotations and colours. A record codec finds its type description by type_index, then
 * runs the read or write closure of a field on a pointer adjusted to the type that declared it.
 * Failed reads are reported to the context and come back as false. Lookups return pointers into
 * the description's own lists, so registration has to be over before such pointers are kept.
 */
#include "engine/data/Reflect.h"

#include <cmath>
#include <cstdio>

namespace hs {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
Json JsonText(const std::string& s) { return Json(s); }
#pragma GCC diagnostic pop

// ---- registry ----

TypeRegistry& TypeRegistry::Instance() {
    // Built on first use, so static initialisers in different source files can register types in
    // whatever order they run.
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, TypeKind kind, std::type_index type) {
    // Each description has its own heap allocation: the maps and the returned reference keep its
    // address, which must not move as types_ grows.
    types_.push_back(std::make_unique<TypeInfo>(name, kind, type));
    TypeInfo* info = types_.back().get();
    // emplace leaves an existing entry alone. If two classes register as "Door", the first keeps
    // the name, while the second is still owned, listed by All and found by its own C++ type.
    if (!byName_.emplace(name, info).second) conflicts_.push_back("type \"" + name + "\" is registered twice");
    byType_.emplace(type, info);
    return *info;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> r;
    for (const auto& t : types_) r.push_back(t.get());
    return r;
}

// ---- type info ----

const TypeInfo* TypeInfo::BaseType() const {
    // The base is stored as a type_index and looked up on each call, so a derived class may
    // register before its base does.
    if (!base_) return nullptr;
    const TypeInfo* b = TypeRegistry::Instance().Find(*base_);
    return b == this ? nullptr : b;
}

bool TypeInfo::IsA(const TypeInfo& base) const {
    for (const TypeInfo* t = this; t; t = t->BaseType())
        if (t == &base) return true;
    return false;
}

// Returns a pointer into the list itself, valid until the list grows. With duplicate names in one
// list the earliest registered is found.
template <class V>
static const V* FindNamed(const std::vector<V>& list, std::string_view name) {
    for (const V& v : list)
        if (v.name == name) return &v;
    return nullptr;
}

// The walk starts at this type, so a derived registration hides a base's of the same name. The
// three lookups below follow the same rule.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->BaseType())
        if (const FieldInfo* f = FindNamed(t->fields_, name)) return f;
    return nullptr;
}
const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->BaseType())
        if (const MethodInfo* m = FindNamed(t->methods_, name)) return m;
    return nullptr;
}
const SequenceInfo* TypeInfo::FindSequence(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->BaseType())
        if (const SequenceInfo* s = FindNamed(t->sequences_, name)) return s;
    return nullptr;
}
const FunctionInfo* TypeInfo::FindFunction(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->BaseType())
        if (const FunctionInfo* f = FindNamed(t->functions_, name)) return f;
    return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&, const TypeInfo&)>& f) const {
    // Collected from derived to base and then visited backwards. If a base and a derived type both
    // register "speed", the base's entry is skipped and the callback sees the field once, among
    // the derived type's fields.
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t && chain.size() < 32; t = t->BaseType()) chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& field : (*it)->fields_)
            // A derived class may register a field again under the same name; the nearest wins.
            if (FindField(field.name) == &field) f(field, **it);
}

// Goes up one base at a time, since each toBase_ knows only the cast to its direct base. For
// records a step may change the address; for components and assets the pointer is already the root
// and stays the same. The result is null when the declaring type is not on the chain.
void* TypeInfo::AdjustTo(void* self, const TypeInfo& declaring) const {
    for (const TypeInfo* t = this; t && self; t = t->BaseType()) {
        if (t == &declaring) return self;
        if (!t->toBase_) return nullptr;
        self = t->toBase_(self);
    }
    return nullptr;
}

namespace {
// Writes references as null: defaults never point at scene objects.
class NullWriteContext final : public WriteContext {
public:
    Json ReferenceText(const Object*) override { return Json(); }
    Json AssetText(const Asset* a) override { return a ? JsonText(a->Path()) : Json(); }
};
} // namespace

Json TypeInfo::Defaults() const {
    NullWriteContext ctx;
    Json out = Json::object();
    // One of these owns the temporary instance, depending on the kind. They must outlive the field
    // walk, because self is a bare pointer to that instance.
    std::unique_ptr<Component> c;
    std::unique_ptr<Asset> a;
    std::shared_ptr<void> r;
    void* self = nullptr;
    if (kind_ == TypeKind::Component && (c = CreateComponent())) self = c.get();
    else if (kind_ == TypeKind::Asset && (a = CreateAsset())) self = a.get();
    else if (kind_ == TypeKind::Record && (r = CreateRecord())) self = r.get();
    // Enums and types without a factory, such as abstract bases, end here with an empty object.
    if (!self) return out;
    ForEachField([&](const FieldInfo& f, const TypeInfo& declaring) {
        if (void* p = AdjustTo(self, declaring)) out[f.name] = f.write(p, ctx);
    });
    return out;
}

const EnumValue* TypeInfo::FindEnumValue(std::string_view name) const { return FindNamed(enumValues_, name); }
const EnumValue* TypeInfo::FindEnumValue(int64_t value) const {
    for (const EnumValue& v : enumValues_)
        if (v.value == value) return &v;
    return nullptr;
}

// ---- read context ----

std::string ReadContext::Pointer() const {
    // The root is shown as a lone slash; otherwise each segment brings its own leading slash,
    // outermost first.
    if (path_.empty()) return "/";
    std::string r;
    for (const std::string& s : path_) {
        r += '/';
        r += PointerSegment(s);
    }
    return r;
}

// ---- codecs of registered enums and records ----

static std::string JsonKindName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
    }
}

bool ReadRegisteredEnum(const Json& j, int64_t& out, const std::type_info& type, ReadContext& ctx) {
    const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(type));
    if (!info) {
        ctx.Fail("enum type " + DemangledTypeName(type) + " is not registered");
        return false;
    }
    if (j.is_string()) {
        if (const EnumValue* v = info->FindEnumValue(j.get<std::string>())) {
            out = v->value;
            return true;
        }
        std::string names;
        for (const EnumValue& v : info->EnumValues()) names += (names.empty() ? "" : ", ") + v.name;
        ctx.Fail("\"" + EchoText(j.get<std::string>()) + "\" is not a value of " + info->Name() + " (" + names + ")");
        return false;
    }
    // The JSON library counts unsigned numbers as integers too, so 2 is accepted here, while 2.0
    // is a floating-point value and goes on to the failure below.
    if (j.is_number_integer()) {
        // Integers are accepted as written, as the enum's own values.
        out = j.get<int64_t>();
        return true;
    }
    ctx.Fail("expected a value name of " + info->Name() + ", got " + JsonKindName(j));
    return false;
}

// A value without a registered name is written as its integer, which ReadRegisteredEnum accepts
// back. When several names share a value, the first one registered is written.
Json WriteRegisteredEnum(int64_t value, const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(type)))
        if (const EnumValue* v = info->FindEnumValue(value)) return JsonText(v->name);
    return Json(value);
}

bool ReadRegisteredRecord(const Json& j, void* out, const std::type_info& type, ReadContext& ctx) {
    const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(type));
    if (!info || info->Kind() != TypeKind::Record) {
        ctx.Fail("field type " + DemangledTypeName(type) + " is not registered as a record");
        return false;
    }
    if (!j.is_object()) {
        ctx.Fail("expected an object (" + info->Name() + "), got " + JsonKindName(j));
        return false;
    }
    // Reading goes on after a failure so that one pass reports the problems of several fields.
    // Fields absent from the JSON keep what out already held, and after a false result out may be
    // partly updated.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        ReadContext::Scope s(ctx, it.key());
        const FieldInfo* f = info->FindField(it.key());
        if (!f) {
            ctx.Fail("unknown field \"" + EchoText(it.key()) + "\" of " + info->Name());
            ok = false;
            continue;
        }
        // The declaring type of f: walk the chain to find it.
        const TypeInfo* declaring = info;
        // f points into the field list of the type that declared it, so the list whose address
        // range holds f identifies that type. The emptiness test comes first because front and
        // back need an element.
        for (const TypeInfo* t = info; t; t = t->BaseType())
            if (!t->OwnFields().empty() && f >= &t->OwnFields().front() && f <= &t->OwnFields().back()) {
                declaring = t;
                break;
            }
        // The read stands before ok in the expression; the other way round, an earlier failure
        // would skip the remaining fields.
        ok = f->read(it.value(), info->AdjustTo(out, *declaring), ctx) && ok;
    }
    return ok;
}

Json WriteRegisteredRecord(const void* value, const std::type_info& type, WriteContext& ctx) {
    const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(type));
    Json o = Json::object();
    if (!info) return o;
    info->ForEachField([&](const FieldInfo& f, const TypeInfo& declaring) {
        if (const void* p = info->AdjustTo(value, declaring)) o[f.name] = f.write(p, ctx);
    });
    return o;
}

// ---- scalar codecs ----

namespace detail {

bool ReadNumber(const Json& j, double& out, bool integral, double lo, double hi, const char* what, ReadContext& ctx) {
    if (!j.is_number()) {
        ctx.Fail(std::string("expected ") + what + ", got " + JsonKindName(j));
        return false;
    }
    double v = j.get<double>();
    // A floating-point literal with no fraction is allowed for an integer field: 3.0 passes and
    // 3.5 fails.
    if (integral && !j.is_number_integer() && std::floor(v) != v) {
        ctx.Fail(std::string("expected ") + what + ", got " + j.dump());
        return false;
    }
    // Checked before any narrowing cast: 1e39 in a float field is rejected here instead of turning
    // into infinity, and 2147483648 is rejected for an int.
    if (!std::isfinite(v) || v < lo || v > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "%.10g to %.10g", lo, hi);
        ctx.Fail(std::string("value ") + j.dump() + " is out of range (" + range + ")");
        return false;
    }
    out = v;
    return true;
}

bool ReadFloats(const Json& j, float* out, size_t n, const char* what, ReadContext& ctx, double bound,
                const char* boundOf) {
    if (!j.is_array() || j.size() != n) {
        ctx.Fail(std::string("expected ") + what + ", got " + (j.is_array() ? "a list of " + std::to_string(j.size()) : JsonKindName(j)));
        return false;
    }
    // Holds at most four values, so n must not exceed 4. Collecting them here first leaves out
    // untouched when a later element fails.
    float tmp[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            ReadContext::Scope s(ctx, std::to_string(i));
            ctx.Fail("expected a number, got " + JsonKindName(j[i]));
            return false;
        }
        double v = j[i].get<double>();
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // rejected as well.
        if (!(std::fabs(v) <= bound)) {
            ReadContext::Scope s(ctx, std::to_string(i));
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", bound);
            ctx.Fail("value " + j[i].dump() + " is beyond " + limit + ", the bound of " + boundOf);
            return false;
        }
        tmp[i] = static_cast<float>(v);
    }
    for (size_t i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

} // namespace detail

bool FieldCodec<bool>::Read(const Json& j, bool& out, ReadContext& ctx) {
    if (!j.is_boolean()) {
        ctx.Fail("expected true or false, got " + JsonKindName(j));
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool FieldCodec<std::string>::Read(const Json& j, std::string& out, ReadContext& ctx) {
    if (!j.is_string()) {
        ctx.Fail("expected a string, got " + JsonKindName(j));
        return false;
    }
    out = j.get<std::string>();
    return true;
}

bool FieldCodec<Quat>::Read(const Json& j, Quat& out, ReadContext& ctx) {
    Vec3 e;
    if (!detail::ReadFloats(j, &e.x, 3, "Euler degrees [x, y, z]", ctx)) return false;
    out = Quat::Euler(e);
    return true;
}

Json FieldCodec<Quat>::Write(const Quat& v, WriteContext&) {
    // Rounded, so that writing what was read gives the same text again instead of float noise.
    Vec3 e = v.EulerAngles();
    // Rounds to four decimals: 89.99999 becomes 90, and 359.99997 becomes 360, which then wraps to
    // 0. The last test turns negative zero into plain zero, so the text does not switch between
    // the two.
    auto r = [](float d) {
        double x = std::round(static_cast<double>(d) * 1e4) / 1e4;
        if (x >= 360.0) x -= 360.0;
        return x == 0 ? 0.0 : x;
    };
    return Json::array({r(e.x), r(e.y), r(e.z)});
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool FieldCodec<Color>::Read(const Json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        // Alpha starts at 1, so the six-digit form gives an opaque colour.
        float ch[4] = {0, 0, 0, 1};
        // Each step takes the two digits after position i and fills channel i / 2. For "#ff8000",
        // i = 0 gives 255 / 255 = 1, i = 2 gives 128 / 255, about 0.502, and i = 4 gives 0.
        for (size_t i = 0; ok && i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0) ok = false;
            else ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) {
            ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + EchoText(s) + "\"");
            return false;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    if (j.is_array() && j.size() == 3) {
        float c[3];
        if (!detail::ReadFloats(j, c, 3, "[r, g, b]", ctx)) return false;
        out = {c[0], c[1], c[2], 1};
        return true;
    }
    // Everything else lands here, including lists of a wrong length and values of another kind, so
    // that the failure message names the accepted colour forms.
    float c[4];
    if (!detail::ReadFloats(j, c, 4, "a colour [r, g, b, a] or \"#rrggbbaa\"", ctx)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

} // namespace hs

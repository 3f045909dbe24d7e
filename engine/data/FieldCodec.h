#pragma once
// How a field value is read from and written to scene JSON. FieldCodec<T> has
//   static bool Read(const Json& j, T& out, ReadContext& ctx);   // false after ctx.Fail(...)
//   static Json Write(const T& value, WriteContext& ctx);
// Engine modules add value kinds by specialising it in their own headers. The loader owns the
// contexts; a codec only reports problems and asks the context to resolve references.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/data/DataLimits.h"

namespace hs {

using Json = nlohmann::json;

class Asset;
class Component;
class SceneObject;
class Transform;
class World;

// What a reference field accepts; `accepts` tests a candidate component.
struct RefQuery {
    enum class Want { Object, Transform, Component };
    Want want = Want::Component;
    const std::type_info* type = nullptr;
    bool (*accepts)(const Component*) = nullptr;
};

class ReadContext {
public:
    virtual ~ReadContext() = default;

    // Records a problem at the current JSON pointer.
    virtual void Fail(const std::string& message) = 0;
    // False while a file is only being checked: references then resolve to null.
    virtual bool Building() const = 0;
    // "#id" or "#id/Type". True when valid; `out` is the target while building.
    virtual bool ResolveReference(const std::string& text, const RefQuery& query, Object*& out) = 0;
    // An asset by path under the data folder or by resource name, loaded once per path.
    // `isT` tests that the loaded asset is of the field's type; null (after Fail) when not.
    virtual std::shared_ptr<Asset> LoadAsset(const std::string& pathOrName, const std::type_info& type,
                                             bool (*isT)(const Asset*)) = 0;
    // A template by resource name or path; `canonical` is the path under the data folder.
    virtual bool ResolveTemplate(const std::string& nameOrPath, std::string& canonical) = 0;
    virtual World* GetWorld() const = 0;

    // The JSON pointer of the value being read.
    std::string Pointer() const;
    void Push(std::string segment) { path_.push_back(std::move(segment)); }
    void Pop() { path_.pop_back(); }

    class Scope {
    public:
        Scope(ReadContext& ctx, std::string segment) : ctx_(ctx) { ctx_.Push(std::move(segment)); }
        ~Scope() { ctx_.Pop(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& ctx_;
    };

protected:
    const std::vector<std::string>& PathSegments() const { return path_; }
    void SetPathSegments(std::vector<std::string> p) { path_ = std::move(p); }

private:
    std::vector<std::string> path_;
};

class WriteContext {
public:
    virtual ~WriteContext() = default;
    // "#id" for a scene object or transform, "#id/Type" for a component; null when unset/dead.
    virtual Json ReferenceText(const Object* target) = 0;
    virtual Json AssetText(const Asset* asset) = 0;
};

// A JSON string. Kept out of line: inlined, GCC 12 reports a false array-bounds warning inside
// the JSON library's diagnostics build.
Json JsonText(const std::string& s);

class TypeInfo;
namespace detail {
// Reads the {"target": "#id/Type", ...} part of an editor-bound call: the component type named,
// checked against `allowed` keys, and the target itself while building. Null after ctx.Fail.
const TypeInfo* ReadCallTarget(const Json& entry, std::initializer_list<const char*> allowed, ReadContext& ctx,
                               Component*& target);
} // namespace detail

// For registered enums and records; defined beside the type registry.
bool ReadRegisteredEnum(const Json& j, int64_t& out, const std::type_info& type, ReadContext& ctx);
Json WriteRegisteredEnum(int64_t value, const std::type_info& type);
bool ReadRegisteredRecord(const Json& j, void* out, const std::type_info& type, ReadContext& ctx);
Json WriteRegisteredRecord(const void* value, const std::type_info& type, WriteContext& ctx);

// Registered enums and records; any other type needs its own specialisation.
template <class T>
struct FieldCodec {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        if constexpr (std::is_enum_v<T>) {
            int64_t v = 0;
            if (!ReadRegisteredEnum(j, v, typeid(T), ctx)) return false;
            out = static_cast<T>(v);
            return true;
        } else {
            static_assert(std::is_class_v<T>, "no FieldCodec for this field type");
            return ReadRegisteredRecord(j, &out, typeid(T), ctx);
        }
    }
    static Json Write(const T& v, WriteContext& ctx) {
        if constexpr (std::is_enum_v<T>) return WriteRegisteredEnum(static_cast<int64_t>(v), typeid(T));
        else return WriteRegisteredRecord(&v, typeid(T), ctx);
    }
};

namespace detail {
bool ReadNumber(const Json& j, double& out, bool integral, double lo, double hi, const char* what, ReadContext& ctx);
// `n` numbers, each at most `bound` in magnitude; `boundOf` names what the bound is for.
bool ReadFloats(const Json& j, float* out, size_t n, const char* what, ReadContext& ctx,
                double bound = limits::kVector, const char* boundOf = "a vector component");
template <class T>
struct NumberCodec {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        double v = 0;
        constexpr bool integral = std::is_integral_v<T>;
        // Every number lands finite: a float holds less than a double.
        double lo = static_cast<double>(std::numeric_limits<T>::lowest());
        double hi = static_cast<double>(std::numeric_limits<T>::max());
        if (!ReadNumber(j, v, integral, lo, hi, integral ? "an integer" : "a number", ctx)) return false;
        // Through the integer itself where there is one: a double would round 64-bit values.
        if constexpr (integral) {
            if (j.is_number_unsigned()) out = static_cast<T>(j.template get<uint64_t>());
            else if (j.is_number_integer()) out = static_cast<T>(j.template get<int64_t>());
            else out = static_cast<T>(v);
        } else {
            out = static_cast<T>(v);
        }
        return true;
    }
    static Json Write(const T& v, WriteContext&) { return Json(v); }
};
} // namespace detail

template <> struct FieldCodec<int> : detail::NumberCodec<int> {};
template <> struct FieldCodec<int64_t> : detail::NumberCodec<int64_t> {};
template <> struct FieldCodec<uint32_t> : detail::NumberCodec<uint32_t> {};
template <> struct FieldCodec<float> : detail::NumberCodec<float> {};
template <> struct FieldCodec<double> : detail::NumberCodec<double> {};

template <> struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& out, ReadContext& ctx);
    static Json Write(const bool& v, WriteContext&) { return Json(v); }
};
template <> struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& out, ReadContext& ctx);
    static Json Write(const std::string& v, WriteContext&) { return JsonText(v); }
};
template <> struct FieldCodec<Vec2> {
    static bool Read(const Json& j, Vec2& out, ReadContext& ctx) { return detail::ReadFloats(j, &out.x, 2, "[x, y]", ctx); }
    static Json Write(const Vec2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};
template <> struct FieldCodec<Vec3> {
    static bool Read(const Json& j, Vec3& out, ReadContext& ctx) { return detail::ReadFloats(j, &out.x, 3, "[x, y, z]", ctx); }
    static Json Write(const Vec3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <> struct FieldCodec<Vec4> {
    static bool Read(const Json& j, Vec4& out, ReadContext& ctx) { return detail::ReadFloats(j, &out.x, 4, "[x, y, z, w]", ctx); }
    static Json Write(const Vec4& v, WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Written as Euler degrees [x, y, z].
template <> struct FieldCodec<Quat> {
    static bool Read(const Json& j, Quat& out, ReadContext& ctx);
    static Json Write(const Quat& v, WriteContext& ctx);
};
// [r, g, b] or [r, g, b, a] in [0, 1], or "#rrggbb" / "#rrggbbaa".
template <> struct FieldCodec<Color> {
    static bool Read(const Json& j, Color& out, ReadContext& ctx);
    static Json Write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) { ctx.Fail("expected a list"); return false; }
        std::vector<T> r(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            ok = FieldCodec<T>::Read(j[i], r[i], ctx) && ok;
        }
        if (ok) out = std::move(r);
        return ok;
    }
    static Json Write(const std::vector<T>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(FieldCodec<T>::Write(e, ctx));
        return a;
    }
};

template <class T, size_t N> struct FieldCodec<std::array<T, N>> {
    static bool Read(const Json& j, std::array<T, N>& out, ReadContext& ctx) {
        if (!j.is_array() || j.size() != N) { ctx.Fail("expected a list of " + std::to_string(N) + " values"); return false; }
        std::array<T, N> r = out;
        bool ok = true;
        for (size_t i = 0; i < N; ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            ok = FieldCodec<T>::Read(j[i], r[i], ctx) && ok;
        }
        if (ok) out = std::move(r);
        return ok;
    }
    static Json Write(const std::array<T, N>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(FieldCodec<T>::Write(e, ctx));
        return a;
    }
};

template <class T> struct FieldCodec<std::map<std::string, T>> {
    static bool Read(const Json& j, std::map<std::string, T>& out, ReadContext& ctx) {
        if (!j.is_object()) { ctx.Fail("expected an object of named values"); return false; }
        std::map<std::string, T> r;
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Scope s(ctx, it.key());
            ok = FieldCodec<T>::Read(it.value(), r[it.key()], ctx) && ok;
        }
        if (ok) out = std::move(r);
        return ok;
    }
    static Json Write(const std::map<std::string, T>& v, WriteContext& ctx) {
        Json o = Json::object();
        for (const auto& [k, e] : v) o[k] = FieldCodec<T>::Write(e, ctx);
        return o;
    }
};

// Ref<SceneObject> and Ref<Transform> take "#id"; Ref<AnyComponent> takes "#id" (the first
// component of that type on the object) or "#id/TypeName". null leaves the reference unset.
template <class T> struct FieldCodec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        if (j.is_null()) { out.Reset(); return true; }
        if (!j.is_string()) { ctx.Fail("expected a reference \"#id\" or \"#id/Type\""); return false; }
        RefQuery q;
        q.type = &typeid(T);
        if constexpr (std::is_same_v<T, SceneObject>) q.want = RefQuery::Want::Object;
        else if constexpr (std::is_same_v<T, Transform>) q.want = RefQuery::Want::Transform;
        else {
            static_assert(std::is_base_of_v<Component, T>, "references point at scene objects, transforms or components");
            q.accepts = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        }
        Object* target = nullptr;
        if (!ctx.ResolveReference(j.get<std::string>(), q, target)) return false;
        out = target ? Ref<T>(dynamic_cast<T*>(target)) : Ref<T>();
        return true;
    }
    static Json Write(const Ref<T>& v, WriteContext& ctx) { return ctx.ReferenceText(v.Get()); }
};

} // namespace hs

#pragma once
// The type registry: every component, data asset, record and enum type the data files may
// name, with its factory, its editor-set fields, the methods editor-bound events and delayed
// calls may call, the sequences startable by name and the float functions an
// ExternalTimeDelegate may bind. Registration sits beside the class, in its .cpp:
//
//   HS_COMPONENT(PlayerController) {
//       type.Field("runSpeed", &PlayerController::runSpeed);     // default: the member initialiser
//       type.Method("StartRun", &PlayerController::StartRun);    // void() or void(Arg)
//       type.Sequence("Run", &PlayerController::Run);            // hs::Sequence (T::*)()
//       type.Function("GetTime", &PlayerController::GetTime);    // float (T::*)() [const]
//       type.OnePerScene();                                      // each scene holds one
//   }
//   HS_COMPONENT_BASE(TweenBase) { ... }    // abstract or never created from data; type.Base<TweenBase>() inherits it
//   HS_ASSET(AudioData) { ... }             // classes deriving hs::Asset
//   HS_RECORD(StepInfo) { ... }             // plain value records used as field values
//   HS_ENUM(HapticTypes) { type.Value("Selection", HapticTypes::Selection); }
//
// A class whose registration names private members says HS_REFLECT_FRIEND(PlayerController);
// in its body (its header then includes this one).
//
// Use the macros in the namespace of the class, with its plain name. The registry is filled by
// static initialisers and only read afterwards; it owns every TypeInfo for the process's life.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Asset.h"
#include "engine/data/AssetRef.h"
#include "engine/data/EditorEvent.h"
#include "engine/data/ExternalTimeDelegate.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/TemplateRef.h"
#include "engine/sequence/Sequence.h"

namespace hs {

template <class T> class TypeBuilder;
enum class TypeKind { Component, Asset, Record, Enum };
template <class T> bool RegisterType(const char* name, TypeKind kind, bool asBase, void (*describe)(TypeBuilder<T>&));


// `self` is the object as its kind's root: Component* for components, Asset* for assets, the
// record itself for records (each passed as void*).
struct FieldInfo {
    std::string name;
    std::function<bool(const Json&, void* self, ReadContext&)> read;
    std::function<Json(const void* self, WriteContext&)> write;
};

struct MethodInfo {
    std::string name;
    bool takesArgument = false;
    // Set for methods without an argument (the ones delayed calls may name).
    std::function<void(Component&)> call;
    // Decodes the constant argument (null when absent) into a call on a component of the
    // registering type; false after ctx.Fail when the argument does not fit.
    std::function<bool(const Json& arg, ReadContext& ctx, std::function<void(Component&)>& out)> bind;
};

struct SequenceInfo {
    std::string name;
    std::function<Sequence(Component&)> make;
};

struct FunctionInfo {
    std::string name;
    std::function<float(Component&)> call;
};

struct EnumValue {
    std::string name;
    int64_t value = 0;
};

class TypeInfo {
public:
    TypeInfo(std::string name, TypeKind kind, std::type_index type) : name_(std::move(name)), kind_(kind), type_(type) {}

    const std::string& Name() const { return name_; }
    TypeKind Kind() const { return kind_; }
    std::type_index Type() const { return type_; }
    // Null for types with no base named, or whose base is not registered.
    const TypeInfo* BaseType() const;
    // True when `base` is this type or one of its named bases.
    bool IsA(const TypeInfo& base) const;

    // Components and assets that data may create (concrete, not registered as a base).
    bool IsCreatable() const { return static_cast<bool>(createComponent_) || static_cast<bool>(createAsset_); }
    std::unique_ptr<Component> CreateComponent() const { return createComponent_ ? createComponent_() : nullptr; }
    std::unique_ptr<Asset> CreateAsset() const { return createAsset_ ? createAsset_() : nullptr; }
    // A default-constructed record, as a pointer to it.
    std::shared_ptr<void> CreateRecord() const { return createRecord_ ? createRecord_() : nullptr; }
    uint32_t HookMask() const { return hookMask_; }
    // Whether the component is of this type (or derives from it).
    bool IsInstance(const Component& c) const { return isInstance_ && isInstance_(c); }
    // A component a scene holds once (its single instance is the scene's): kept across loads,
    // each load would add another.
    bool IsOnePerScene() const { return onePerScene_; }

    // Lookups include the named bases.
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    const SequenceInfo* FindSequence(std::string_view name) const;
    const FunctionInfo* FindFunction(std::string_view name) const;
    // Every field, the bases' first, each with `self` adjusted for its declaring type.
    void ForEachField(const std::function<void(const FieldInfo&, const TypeInfo& declaring)>& f) const;
    // Turns a root pointer of this type into one for `declaring` (a base of it).
    void* AdjustTo(void* self, const TypeInfo& declaring) const;
    const void* AdjustTo(const void* self, const TypeInfo& declaring) const {
        return AdjustTo(const_cast<void*>(self), declaring);
    }

    // The fields' values on a default-constructed instance (components, assets, records).
    Json Defaults() const;

    const std::vector<EnumValue>& EnumValues() const { return enumValues_; }
    const EnumValue* FindEnumValue(std::string_view name) const;
    const EnumValue* FindEnumValue(int64_t value) const;

    const std::vector<FieldInfo>& OwnFields() const { return fields_; }
    const std::vector<MethodInfo>& OwnMethods() const { return methods_; }
    const std::vector<SequenceInfo>& OwnSequences() const { return sequences_; }
    const std::vector<FunctionInfo>& OwnFunctions() const { return functions_; }

private:
    template <class T> friend class TypeBuilder;
    template <class T> friend bool RegisterType(const char*, TypeKind, bool, void (*)(TypeBuilder<T>&));

    std::string name_;
    TypeKind kind_;
    std::type_index type_;
    std::optional<std::type_index> base_;
    void* (*toBase_)(void*) = nullptr;
    std::function<std::unique_ptr<Component>()> createComponent_;
    std::function<std::unique_ptr<Asset>()> createAsset_;
    std::function<std::shared_ptr<void>()> createRecord_;
    std::function<bool(const Component&)> isInstance_;
    uint32_t hookMask_ = 0;
    bool onePerScene_ = false;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    std::vector<SequenceInfo> sequences_;
    std::vector<FunctionInfo> functions_;
    std::vector<EnumValue> enumValues_;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    // Null when the name is unknown.
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    // The registered type of a component's class (its most derived registered type).
    const TypeInfo* Of(const Component& c) const { return Find(std::type_index(typeid(c))); }
    std::vector<const TypeInfo*> All() const;
    // Two registrations under one name; the first one stays. Reported by the loader's checks.
    const std::vector<std::string>& Conflicts() const { return conflicts_; }

    TypeInfo& Add(std::string name, TypeKind kind, std::type_index type);

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::string> conflicts_;
};

namespace detail {
template <class T> T* SelfAs(void* self) {
    if constexpr (std::is_base_of_v<Component, T>) return dynamic_cast<T*>(static_cast<Component*>(self));
    else if constexpr (std::is_base_of_v<Asset, T>) return dynamic_cast<T*>(static_cast<Asset*>(self));
    else return static_cast<T*>(self);
}
} // namespace detail

// What a registration body writes to: `type.Field(...)` and friends.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // C is T or a base of T (members inherited from a base name the base's class).
    template <class C, class F>
    TypeBuilder& Field(const char* name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
        FieldInfo f;
        f.name = name;
        f.read = [member](const Json& j, void* self, ReadContext& ctx) {
            T* t = detail::SelfAs<T>(self);
            return t && FieldCodec<F>::Read(j, static_cast<C&>(*t).*member, ctx);
        };
        f.write = [member](const void* self, WriteContext& ctx) {
            const T* t = detail::SelfAs<T>(const_cast<void*>(self));
            return t ? FieldCodec<F>::Write(static_cast<const C&>(*t).*member, ctx) : Json();
        };
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    template <class C, class R>
    TypeBuilder& Method(const char* name, R (C::*m)()) { return AddMethod0(name, [m](C& c) { (c.*m)(); }); }
    template <class C, class R>
    TypeBuilder& Method(const char* name, R (C::*m)() const) { return AddMethod0(name, [m](C& c) { (c.*m)(); }); }
    template <class C, class R, class A>
    TypeBuilder& Method(const char* name, R (C::*m)(A)) { return AddMethod1<C, A>(name, [m](C& c, A a) { (c.*m)(a); }); }
    template <class C, class R, class A>
    TypeBuilder& Method(const char* name, R (C::*m)(A) const) { return AddMethod1<C, A>(name, [m](C& c, A a) { (c.*m)(a); }); }

    template <class C>
    TypeBuilder& Sequence(const char* name, ::hs::Sequence (C::*m)()) {
        static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<C, T>, "sequences are component methods");
        info_.sequences_.push_back({name, [m](Component& c) -> ::hs::Sequence {
                                        if (C* t = dynamic_cast<C*>(&c)) return (t->*m)();
                                        return ::hs::Sequence();
                                    }});
        return *this;
    }

    template <class C>
    TypeBuilder& Function(const char* name, float (C::*f)()) { return AddFunction(name, [f](C& c) { return (c.*f)(); }); }
    template <class C>
    TypeBuilder& Function(const char* name, float (C::*f)() const) { return AddFunction(name, [f](C& c) { return (c.*f)(); }); }

    TypeBuilder& Value(const char* name, T value) {
        static_assert(std::is_enum_v<T>, "values are for enums");
        info_.enumValues_.push_back({name, static_cast<int64_t>(value)});
        return *this;
    }

    // Marks a component that each scene holds once, for --check to warn about a kept one.
    TypeBuilder& OnePerScene() {
        static_assert(std::is_base_of_v<Component, T>, "only components live in scenes");
        info_.onePerScene_ = true;
        return *this;
    }

    // Inherits the fields, methods, sequences and functions registered for B.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>() names a base class of the type");
        info_.base_ = std::type_index(typeid(B));
        if constexpr (std::is_base_of_v<Component, T> || std::is_base_of_v<Asset, T>)
            info_.toBase_ = [](void* p) { return p; };
        else
            info_.toBase_ = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

private:
    template <class C, class A, class F>
    TypeBuilder& AddMethod1(const char* name, F call) {
        static_assert(std::is_base_of_v<Component, T>, "methods are for components");
        using Arg = std::remove_cvref_t<A>;
        MethodInfo mi;
        mi.name = name;
        mi.takesArgument = true;
        mi.bind = [call](const Json& arg, ReadContext& ctx, std::function<void(Component&)>& out) {
            Arg value{};
            if (!arg.is_null() && !FieldCodec<Arg>::Read(arg, value, ctx)) return false;
            out = [call, value](Component& c) {
                if (auto* t = dynamic_cast<T*>(&c)) call(static_cast<C&>(*t), value);
            };
            return true;
        };
        info_.methods_.push_back(std::move(mi));
        return *this;
    }

    template <class F>
    TypeBuilder& AddMethod0(const char* name, F call) {
        static_assert(std::is_base_of_v<Component, T>, "methods are for components");
        MethodInfo mi;
        mi.name = name;
        mi.call = [call](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c)) call(*t);
        };
        mi.bind = [f = mi.call](const Json&, ReadContext&, std::function<void(Component&)>& out) {
            out = f;
            return true;
        };
        info_.methods_.push_back(std::move(mi));
        return *this;
    }
    template <class F>
    TypeBuilder& AddFunction(const char* name, F call) {
        static_assert(std::is_base_of_v<Component, T>, "functions are for components");
        info_.functions_.push_back({name, [call](Component& c) -> float {
                                        if (auto* t = dynamic_cast<T*>(&c)) return call(*t);
                                        return 0.0f;
                                    }});
        return *this;
    }

    TypeInfo& info_;
};

template <class T>
bool RegisterType(const char* name, TypeKind kind, bool asBase, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo& info = TypeRegistry::Instance().Add(name, kind, std::type_index(typeid(T)));
    if constexpr (std::is_base_of_v<Component, T>) {
        info.hookMask_ = HookMaskOf<T>();
        info.isInstance_ = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            if (!asBase) info.createComponent_ = [] { return std::unique_ptr<Component>(new T()); };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            if (!asBase) info.createAsset_ = [] { return std::unique_ptr<Asset>(new T()); };
    } else if constexpr (std::is_class_v<T>) {
        if constexpr (std::is_default_constructible_v<T>)
            info.createRecord_ = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    }
    TypeBuilder<T> builder(info);
    describe(builder);
    return true;
}

} // namespace hs

// The body is a function of the class's namespace, so that a class registering private members
// (a sequence started only by name) can befriend it with HS_REFLECT_FRIEND(T) in its body.
#define HS_DETAIL_REGISTER(T, kind, asBase)                                                                     \
    void HsDescribe_##T(::hs::TypeBuilder<T>& type);                                                           \
    [[maybe_unused]] static const bool hsRegistered_##T = ::hs::RegisterType<T>(#T, kind, asBase, &HsDescribe_##T); \
    void HsDescribe_##T([[maybe_unused]] ::hs::TypeBuilder<T>& type)

#define HS_REFLECT_FRIEND(T) friend void HsDescribe_##T(::hs::TypeBuilder<T>& type)

#define HS_COMPONENT(T) HS_DETAIL_REGISTER(T, ::hs::TypeKind::Component, false)
#define HS_COMPONENT_BASE(T) HS_DETAIL_REGISTER(T, ::hs::TypeKind::Component, true)
#define HS_ASSET(T) HS_DETAIL_REGISTER(T, ::hs::TypeKind::Asset, false)
#define HS_ASSET_BASE(T) HS_DETAIL_REGISTER(T, ::hs::TypeKind::Asset, true)
#define HS_RECORD(T) HS_DETAIL_REGISTER(T, ::hs::TypeKind::Record, false)
#define HS_ENUM(T) HS_DETAIL_REGISTER(T, ::hs::TypeKind::Enum, false)

#pragma once
// A field's hold on a data asset of type T, written as a path under the data folder
// ("assets/sounds/click.json") or a resource name. Loaded assets are shared: every AssetRef
// to one path points at the same object, which the resource cache keeps alive.
#include <memory>
#include <string>

#include "engine/data/Asset.h"
#include "engine/data/FieldCodec.h"

namespace hs {

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(std::shared_ptr<T> asset) : asset_(std::move(asset)) {}

    T* Get() const { return asset_.get(); }
    explicit operator bool() const { return asset_ != nullptr; }
    T* operator->() const { return asset_.get(); }
    T& operator*() const { return *asset_; }
    const std::shared_ptr<T>& Shared() const { return asset_; }
    // Empty when unset.
    std::string Path() const { return asset_ ? asset_->Path() : std::string(); }
    void Reset() { asset_.reset(); }
    bool operator==(const AssetRef& o) const { return asset_ == o.asset_; }

private:
    std::shared_ptr<T> asset_;
};

template <class T> struct FieldCodec<AssetRef<T>> {
    static bool Read(const Json& j, AssetRef<T>& out, ReadContext& ctx) {
        if (j.is_null()) { out.Reset(); return true; }
        if (!j.is_string()) { ctx.Fail("expected an asset path or resource name"); return false; }
        // An empty name reads as a slip, not as "none": the run would go on without the asset.
        if (j.get_ref<const std::string&>().empty()) { ctx.Fail("an empty asset name (no asset is written null)"); return false; }
        auto a = ctx.LoadAsset(j.get<std::string>(), typeid(T),
                               [](const Asset* p) { return dynamic_cast<const T*>(p) != nullptr; });
        if (!a) return false;
        out = AssetRef<T>(std::dynamic_pointer_cast<T>(a));
        return true;
    }
    static Json Write(const AssetRef<T>& v, WriteContext& ctx) { return ctx.AssetText(v.Get()); }
};

} // namespace hs

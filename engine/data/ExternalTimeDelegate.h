#pragma once
// A binding to a registered float function of a component ({"target": "#id/Type", "call":
// "GetTime"}), read when a caller wants a time source other than the world's clock. Empty when
// unbound; a dead target makes it read as unbound again.
#include <functional>
#include <string>

#include "engine/data/FieldCodec.h"

namespace hs {

class ExternalTimeDelegate {
public:
    ExternalTimeDelegate() = default;
    ExternalTimeDelegate(Ref<Component> target, std::string function, std::function<float(Component&)> call)
        : target_(target), function_(std::move(function)), call_(std::move(call)) {}
    // Bound from code, with no target to watch.
    explicit ExternalTimeDelegate(std::function<float()> f)
        : plain_(std::move(f)) {}

    bool IsBound() const { return plain_ ? true : (call_ && target_); }
    explicit operator bool() const { return IsBound(); }
    // 0 when unbound.
    float operator()() const;

    const Ref<Component>& Target() const { return target_; }
    const std::string& Function() const { return function_; }

private:
    Ref<Component> target_;
    std::string function_;
    std::function<float(Component&)> call_;
    std::function<float()> plain_;
};

template <> struct FieldCodec<ExternalTimeDelegate> {
    static bool Read(const Json& j, ExternalTimeDelegate& out, ReadContext& ctx);
    static Json Write(const ExternalTimeDelegate& v, WriteContext& ctx);
};

} // namespace hs

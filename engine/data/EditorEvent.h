#pragma once
// An event wired in the data: a list of calls (target component, method, optional constant
// argument), invoked in order. A call whose target is gone is skipped. Code may add listeners
// of its own; they run after the wired calls.
#include <functional>
#include <string>
#include <vector>

#include "engine/data/FieldCodec.h"

namespace hs {

class EditorEvent {
public:
    struct Call {
        Ref<Component> target;
        std::string method;
        Json arg;  // null when the method takes none
        std::function<void(Component&)> invoke;
    };

    void Invoke() const;
    void AddCall(Call call) { calls_.push_back(std::move(call)); }
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    const std::vector<Call>& Calls() const { return calls_; }
    size_t ListenerCount() const { return listeners_.size(); }
    bool Empty() const { return calls_.empty() && listeners_.empty(); }

private:
    std::vector<Call> calls_;
    std::vector<std::function<void()>> listeners_;
};

// A list of {"target": "#id/Type", "call": "Method", "arg": value}.
template <> struct FieldCodec<EditorEvent> {
    static bool Read(const Json& j, EditorEvent& out, ReadContext& ctx);
    static Json Write(const EditorEvent& v, WriteContext& ctx);
};

} // namespace hs

#pragma once
// An event wired in the data: a list of calls (target component, method, optional constant
// argument), invoked in order. A call whose target is gone is skipped. Code may add listeners
// of its own; they run after the wired calls.
#include <functional>
#include <memory>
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
    void AddCall(Call call) { Writable(calls_).push_back(std::move(call)); }
    void AddListener(std::function<void()> listener) { Writable(listeners_).push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.reset(); }
    const std::vector<Call>& Calls() const { return calls_ ? *calls_ : NoCalls(); }
    size_t ListenerCount() const { return listeners_ ? listeners_->size() : 0; }
    bool Empty() const { return Calls().empty() && ListenerCount() == 0; }

private:
    // The lists are shared, never changed while shared: raising the event holds the lists as
    // they were (a call may rewire the event) without copying them, and a change made while
    // they are held, or to a copy of the event, writes a new list.
    template <class T> static std::vector<T>& Writable(std::shared_ptr<std::vector<T>>& list) {
        if (!list) list = std::make_shared<std::vector<T>>();
        else if (list.use_count() > 1) list = std::make_shared<std::vector<T>>(*list);
        return *list;
    }
    static const std::vector<Call>& NoCalls();

    std::shared_ptr<std::vector<Call>> calls_;
    std::shared_ptr<std::vector<std::function<void()>>> listeners_;
};

// A list of {"target": "#id/Type", "call": "Method", "arg": value}.
template <> struct FieldCodec<EditorEvent> {
    static bool Read(const Json& j, EditorEvent& out, ReadContext& ctx);
    static Json Write(const EditorEvent& v, WriteContext& ctx);
};

} // namespace hs

#include "engine/data/EditorEvent.h"

#include "engine/data/Reflect.h"

namespace hs {

void EditorEvent::Invoke() const {
    // A call may rewire this event; run the calls as they were when it was raised.
    std::vector<Call> calls = calls_;
    std::vector<std::function<void()>> listeners = listeners_;
    for (const Call& c : calls)
        if (Component* t = c.target.Get(); t && c.invoke) c.invoke(*t);
    for (const auto& l : listeners)
        if (l) l();
}

} // namespace hs

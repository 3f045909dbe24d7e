#pragma once
// Shared by the tween component tests: a description of a member (how to add it with a target,
// how to read the target back as a number that is 1 in and 0 out, tweened linearly over 1 s
// each way, and where it departs from the common rules), and a log of completion events.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/tween/TweenBase.h"
#include "support/TestWorld.h"

namespace hs::test {

enum class StartKind { FirstFrame, FirstFrameUnlessAssigned, OnCreation };
enum class ActivationKind { None, EnterOnly, EveryChange };

struct TweenMember {
    std::string name;
    TweenBase& (*add)(SceneObject& o);
    float (*read)(SceneObject& o);
    StartKind start;
    ActivationKind activation;
    bool writesStateOnComplete;
    bool hasChain, hasDestroy, hasDeactivate;
    bool eventAfterOutReactions;  // out completion: destroy and deactivate come before the event
    bool scaledOnly;              // no ignoreTimeScale: always on scaled time
};
// Names the member in test listings instead of dumping its bytes.
inline void PrintTo(const TweenMember& m, std::ostream* os) { *os << m.name; }

// Builds the member on a fresh object in one construction pass, so `config` runs before any
// hook; the first frame is left to the test.
inline TweenBase& MakeTween(TestWorld& w, const TweenMember& m, const std::function<void(TweenBase&)>& config = {},
                            SceneObject** object = nullptr) {
    World::Construction pass(w.world());
    SceneObject& o = w.Create(m.name);
    TweenBase& t = m.add(o);
    if (config) config(t);
    pass.AddRoot(o);
    pass.Finish();
    if (object) *object = &o;
    return t;
}

// Counts the completion events and keeps a note of what the object looked like at each.
struct EventLog {
    int in = 0, out = 0;
    std::vector<std::string> notes;
    void Watch(TweenBase& t) {
        t.onInComplete.AddListener([this, &t] {
            ++in;
            notes.push_back(std::string("in:") + (t.State() ? "state in" : "state out"));
        });
        t.onOutComplete.AddListener([this, &t] {
            ++out;
            notes.push_back(std::string("out:") + (t.Owner().ActiveSelf() ? "active" : "inactive"));
        });
    }
};

} // namespace hs::test

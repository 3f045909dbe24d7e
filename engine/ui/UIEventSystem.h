#pragma once
// Turns pointer events (screen pixels, per pointer id) into UI events. Each event raycasts
// the top-most raycast target under the pointer: canvases by sort order, then inside a canvas
// the last one drawn (later siblings over earlier ones, children over parents); objects that
// are inactive, under a canvas group at alpha 0 or one that does not block raycasts, are
// passed over. The element is the nearest object from the hit upwards that carries a
// PointerHandler; events go to its handlers and on to its parents for events it leaves alone.
//
//   event    what it delivers
//   move     exit to the old element and enter to the new one when the element changes;
//            drag to the pressed element while the pointer is down
//   down     enter if needed, down to the element; it becomes the pressed and selected one
//   up       up to the pressed element, then click to it when the pointer is still over it;
//            click count: consecutive clicks on one element less than 0.3 s apart (unscaled)
//
// Events come from the world's input each frame (the platform queues them) or from Feed,
// which delivers at once (tests, bots). One physical tap must arrive as one down and one up:
// the platform chooses which raw events it feeds. Navigation moves (arrow keys, FeedMove) go
// to the selected element. The world owns the system; canvases register with it.
#include <map>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"
#include "engine/ui/PointerEventData.h"

namespace hs {

class Canvas;
class PointerHandler;
class UIGraphic;

class UIEventSystem final : public WorldSystem {
public:
    static constexpr float kClickInterval = 0.3f;

    explicit UIEventSystem(World& world);
    // Before the timed sequences, so that a tap's effects are seen by this frame's later work.
    FrameStage Stage() const override { return static_cast<FrameStage>(50); }
    void FrameUpdate(const Time& time) override;
    void ComponentDestroyed(Component& c) override;

    // Delivers one pointer event now.
    void Feed(const PointerEvent& e);
    void FeedMove(MoveDirection direction);
    // Whether the world's queued pointer events and arrow keys are read each frame.
    void SetReadInput(bool read) { readInput_ = read; }

    // The top-most raycast target under a screen point, or null.
    SceneObject* Raycast(Vec2 screen);
    SceneObject* Selected() const { return selected_.Get(); }
    void SetSelected(SceneObject* o) { selected_ = Ref<SceneObject>(o); }
    // The element the pointer is over (null when none).
    SceneObject* Hovered(int pointerId = 0) const;
    // The click count of the latest click (2 for a second click on the same element in time).
    int LastClickCount() const { return lastClickCount_; }

    void AddCanvas(Canvas& c);
    void RemoveCanvas(Canvas& c);
    // Top-most first, into out (its storage reused).
    void CanvasesTopFirst(std::vector<Canvas*>& out) const;
    // The root canvases that are live, in drawing order (the reverse of the above), into out.
    void RootCanvasesBottomFirst(std::vector<Canvas*>& out) const;
    // The live canvases in the order they went live.
    const std::vector<Canvas*>& Canvases() const { return canvases_; }
    // Lays out every canvas (each frame before the pointer events, and before drawing).
    void UpdateLayout();

private:
    struct PointerState {
        Vec2 position;
        bool down = false;
        bool seen = false;
        Vec2 pressPosition;
        Ref<SceneObject> entered;
        Ref<SceneObject> pressed;
    };
    enum class Kind { Enter, Exit, Down, Up, Click, Drag };
    // The nearest object from `hit` upwards with an enabled PointerHandler.
    static SceneObject* ElementOf(SceneObject* hit);
    // Calls the event on the handlers of `target`, then of its parents while none handled it.
    void Deliver(SceneObject* target, Kind kind, const PointerEventData& data);
    void UpdateHover(PointerState& p, SceneObject* element, PointerEventData& data);
    PointerEventData MakeData(int id, const PointerState& p, SceneObject* hit) const;
    float Now() const;

    // The handlers of one object, pushed on handlerStack_ for the time of a delivery and popped
    // after it. A handler may deliver again (a nested Feed): that pushes above and pops before
    // the outer walk goes on, so the stack's storage is reused and nothing is allocated once warm.
    struct HandlerSnapshot {
        HandlerSnapshot(UIEventSystem& system, const SceneObject& o);
        ~HandlerSnapshot() { stack.resize(begin); }
        HandlerSnapshot(const HandlerSnapshot&) = delete;
        HandlerSnapshot& operator=(const HandlerSnapshot&) = delete;
        std::vector<Ref<Component>>& stack;
        size_t begin, end = 0;
    };

    std::vector<Canvas*> canvases_;
    std::vector<PointerEvent> frameEvents_;
    std::vector<Canvas*> rayCanvases_;
    std::vector<UIGraphic*> rayGraphics_;
    std::vector<Ref<Component>> handlerStack_;
    std::map<int, PointerState> pointers_;
    Ref<SceneObject> selected_;
    Ref<SceneObject> lastClicked_;
    float lastClickTime_ = -1e9f;
    int lastClickCount_ = 0;
    bool readInput_ = true;
};

} // namespace hs

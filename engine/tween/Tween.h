#pragma once
// Starting tweens. A tween moves one value from what its getter returns when the tween begins
// to move to an end value over a duration, writing every step through its setter and last the
// end value itself. The world's TweenSystem owns the tween; the caller keeps a TweenHandle if
// it wants to configure, query or kill it.
//
//   Tween::To(component, [this] { return alpha; }, [this](float a) { SetAlpha(a); }, 1.0f, 0.5f)
//       .SetEase(Ease::InOutSine).SetUnscaled();
//
// A tween started on a component or scene object is bound to it: once that is destroyed the
// tween writes nothing more and never completes. The Transform shortcuts bind to the transform.
#include <type_traits>
#include <utility>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector.h"
#include "engine/core/World.h"
#include "engine/tween/TweenDriver.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenSystem.h"

namespace hs {

class Tween {
public:
    // The value type a getter returns.
    template <class Getter> using ValueOf = std::decay_t<std::invoke_result_t<Getter&>>;

    template <class G, class S>
    static TweenHandle To(World& world, G&& getter, S&& setter, ValueOf<G> end, float duration) {
        return Start(world, nullptr, std::forward<G>(getter), std::forward<S>(setter), end, duration);
    }
    template <class G, class S>
    static TweenHandle To(Component& target, G&& getter, S&& setter, ValueOf<G> end, float duration) {
        return Start(target.GetWorld(), &target, std::forward<G>(getter), std::forward<S>(setter), end, duration);
    }
    template <class G, class S>
    static TweenHandle To(SceneObject& target, G&& getter, S&& setter, ValueOf<G> end, float duration) {
        return Start(target.GetWorld(), &target, std::forward<G>(getter), std::forward<S>(setter), end, duration);
    }

    static TweenHandle LocalMove(Transform& transform, Vec3 to, float duration);
    static TweenHandle Move(Transform& transform, Vec3 to, float duration);
    // Turns the local rotation to the one given by Euler angles (degrees), the shortest way
    // round whatever the angles' spelling (370 and 10 are the same target).
    static TweenHandle LocalRotate(Transform& transform, Vec3 eulerDegrees, float duration);
    // Shakes the local scale by up to `punch` around the scale it had when the tween began to
    // move, and ends there. `vibrato` is how many times it swings out; `elasticity` (0 to 1)
    // how far each swing back goes past the original scale. Each loop punches again.
    static TweenHandle PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato = 10,
                                  float elasticity = 1);
    // The punch's offset, as a fraction of the punch vector, at eased progress `p`: 0 at both
    // ends, out to 1 on the first swing.
    static float PunchOffset(float p, int vibrato, float elasticity);

    // Kills every tween bound to the target; returns how many.
    static int KillAll(Component& target);
    static int KillAll(SceneObject& target);

private:
    template <class G, class S, class T>
    static TweenHandle Start(World& world, Object* target, G&& getter, S&& setter, T end, float duration) {
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                          std::is_same_v<T, Vec4> || std::is_same_v<T, Color>,
                      "tweens move float, Vec2, Vec3, Vec4 or Color values");
        using D = ValueDriver<T, std::decay_t<G>, std::decay_t<S>>;
        return world.System<TweenSystem>().Start<D>(duration, target, std::forward<G>(getter),
                                                    std::forward<S>(setter), end);
    }
};

} // namespace hs

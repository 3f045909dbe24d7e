#pragma once
// What a tween moves: the part of a tween that knows the value's type, its getter and its setter.
// The tween system owns one driver per running tween, built inside the tween's pooled slot, and
// tells it when the tween begins to move and where along the way it is.
#include <utility>

namespace hs {

class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // The tween begins to move (its delay is over): read the start value now.
    virtual void Begin() = 0;
    // Write the value at eased progress `e`: 0 is the start, 1 the end; back and elastic
    // easings leave [0, 1].
    virtual void Apply(float e) = 0;
    // The last write: exactly the end value, or the start value when the last loop ran
    // backwards.
    virtual void Finish(bool atStart) = 0;
};

// Interpolates component by component from the value read at Begin to a fixed end value.
// T is float, Vec2, Vec3, Vec4 or Color.
template <class T, class Getter, class Setter>
class ValueDriver final : public TweenDriver {
public:
    template <class G, class S>
    ValueDriver(G&& getter, S&& setter, T end)
        : getter_(std::forward<G>(getter)), setter_(std::forward<S>(setter)), end_(end) {}

    void Begin() override { start_ = getter_(); }
    void Apply(float e) override { setter_(start_ + (end_ - start_) * e); }
    void Finish(bool atStart) override { setter_(atStart ? start_ : end_); }

private:
    Getter getter_;
    Setter setter_;
    T start_{};
    T end_;
};

} // namespace hs

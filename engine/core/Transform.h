#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
// Every scene object has exactly one, as its first component.
//
// The world pose (position, rotation, lossy scale and the local-to-world matrix) is cached and
// worked out again only after this transform or one of its ancestors changed: a change marks
// the subtree below it stale, and a stale node stays stale until it is read, so everything
// under a stale node is stale too and marking stops there.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Mat4.h"
#include "engine/core/Quat.h"
#include "engine/core/Vector.h"

namespace hs {

class Transform final : public Component {
public:
    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        MarkStale();
    }
    void SetLocalRotation(Quat q) {
        localRotation_ = q.Normalized();
        MarkStale();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        MarkStale();
    }
    void SetLocalEulerAngles(Vec3 degrees) {
        localRotation_ = Quat::Euler(degrees);
        MarkStale();
    }

    Vec3 Position() const { return Pose().position; }
    Quat Rotation() const { return Pose().rotation; }
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    Vec3 LossyScale() const { return Pose().scale; }
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    // Turns so that Forward points at `point`; a point at the own position changes nothing.
    void LookAt(Vec3 point, Vec3 up = Vec3::Up());
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Mat4 LocalToWorldMatrix() const { return Pose().matrix; }
    // The cached matrix itself, and a count that changes whenever the world pose was worked
    // out anew: a reader that kept an older count knows its derived data is out of date.
    const Mat4& WorldMatrix() const { return Pose().matrix; }
    uint32_t WorldVersion() const { return Pose().version; }

    Transform* Parent() const { return parent_; }
    const std::vector<Transform*>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Transform* Child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Makes room for `extra` more children, for a parent that objects are moved under in play
    // (a parent's list of children otherwise grows, and allocates, the first time it is full).
    void ReserveChildren(size_t extra) { children_.reserve(children_.size() + extra); }
    // Re-parents; with keepWorldPose the world position, rotation and (as far as it can) scale
    // stay. A parent inside the own subtree is refused.
    bool SetParent(Transform* parent, bool keepWorldPose = true);
    Transform* Root();
    bool IsChildOf(const Transform& other) const;
    // A descendant by path of names from this transform's children ("Arm/Hand").
    Transform* Find(const std::string& path) const;
    // The first descendant with this name, nearer levels first.
    Transform* FindInDescendants(const std::string& name) const;

    std::string TypeName() const override { return "Transform"; }

    // Counts re-parentings anywhere in the process, for whoever lays out by the hierarchy.
    static uint64_t HierarchyChanges() { return hierarchyChanges_; }

private:
    friend class World;
    friend class SceneObject;
    struct WorldPose {
        Mat4 matrix;
        Quat rotation;
        Vec3 position;
        Vec3 scale = Vec3::One();
        uint32_t version = 0;
    };
    const WorldPose& Pose() const {
        if (stale_) Refresh();
        return world_;
    }
    void Refresh() const;
    void MarkStale();
    void DetachFromParent();
    static inline uint64_t hierarchyChanges_ = 0;
    mutable WorldPose world_;
    mutable bool stale_ = true;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace hs

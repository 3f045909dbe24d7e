/*
 * Treats local position, rotation and scale as the source and caches the world pose derived from
 * them. Setters convert world values into the parent's space and mark the subtree stale; Refresh
 * later rebuilds the cache from the parent's pose. SetParent relinks first, then optionally
 * restores the world pose, and finally lets the owner settle its active state.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace hs {

void Transform::Refresh() const {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        const WorldPose& p = parent_->Pose();
        world_.matrix = p.matrix * local;
        // Renormalised so that rounding errors do not build up along a deep chain.
        world_.rotation = (p.rotation * localRotation_).Normalized();
        // A per-axis product cannot express the skew of a rotated child under an unevenly scaled
        // parent; only the matrix holds that.
        world_.scale = Vec3::Scale(p.scale, localScale_);
        world_.position = parent_->TransformPoint(localPosition_);
    } else {
        world_.matrix = local;
        world_.rotation = localRotation_;
        world_.scale = localScale_;
        world_.position = localPosition_;
    }
    ++world_.version;
    stale_ = false;
}

void Transform::MarkStale() {
    // Stopping here relies on the descendants of a stale transform being stale already. Refresh
    // asks for the parent's pose before clearing its own flag, which upholds this.
    if (stale_) return;
    stale_ = true;
    for (Transform* c : children_) c->MarkStale();
}

Vec3 Transform::TransformPoint(Vec3 p) const {
    // Scale, then rotate, then translate: with scale 2, position x = 1 and no rotation, a point at
    // x = 3 lands at x = 7.
    Vec3 r = localPosition_ + localRotation_ * Vec3::Scale(localScale_, p);
    return parent_ ? parent_->TransformPoint(r) : r;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // Undoes the outermost ancestor first, the reverse of TransformPoint.
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 d = localRotation_.Inverse() * (inParent - localPosition_);
    // An axis scaled to zero has no inverse, so its coordinate becomes 0.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

void Transform::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkStale();
}

void Transform::SetRotation(Quat q) {
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q.Normalized();
    MarkStale();
}

void Transform::LookAt(Vec3 point, Vec3 up) {
    Vec3 d = point - Position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
    if (d.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(d, up));
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    parent_ = nullptr;
    ++hierarchyChanges_;
    MarkStale();
}

bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return true;
    // IsChildOf counts the transform itself, so this also refuses self-parenting. A cycle would
    // make the walks up to the root endless.
    if (parent && parent->IsChildOf(*this)) return false;
    // Read before relinking, because afterwards these would be computed through the new parent.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    ++hierarchyChanges_;
    MarkStale();
    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        // World scale 6 under a parent scale of 2 becomes local 3; a zero parent axis keeps the
        // world value.
        localScale_ = {safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)};
        MarkStale();
    }
    // Comes last because it may run hooks, which must see the final links and pose.
    Owner().HierarchyChanged();
    return true;
}

Transform* Transform::Find(const std::string& path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->Owner().Name() != head) continue;
        if (slash == std::string::npos) return c;
        // A failed search below one match moves on to the next sibling, so duplicate names do not
        // hide a valid path.
        if (Transform* r = c->Find(path.substr(slash + 1))) return r;
    }
    return nullptr;
}

Transform* Transform::FindInDescendants(const std::string& name) const {
    for (Transform* c : children_)
        if (c->Owner().Name() == name) return c;
    // Only direct children get precedence; after that, a deep match under the first child beats a
    // shallower one under the second.
    for (Transform* c : children_)
        if (Transform* r = c->FindInDescendants(name)) return r;
    return nullptr;
}

} // namespace hs

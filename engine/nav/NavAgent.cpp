/*
 * Moves an agent along a list of corners found on the navigation mesh. SetDestination records the
 * goal and searches at once; Advance then takes one step per call, searching again when the object
 * was moved from outside or the mesh revision changed. wantsPath_ says a goal is still open,
 * hasPath_ that corners_ can be walked, so a failed search leaves the goal open for a later try.
 * Arrival clears both.
 */
#include "engine/nav/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Quat.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/nav/NavMeshSystem.h"

namespace hs {

HS_COMPONENT(NavAgent) {
    type.Field("speed", &NavAgent::speed);
    type.Field("acceleration", &NavAgent::acceleration);
    type.Field("angularSpeed", &NavAgent::angularSpeed);
    type.Field("stoppingDistance", &NavAgent::stoppingDistance);
    type.Field("radius", &NavAgent::radius);
    type.Field("height", &NavAgent::height);
    type.Field("isStopped", &NavAgent::isStopped);
}

namespace {
constexpr float kArrive = 1e-4f;
// Corners a path across a level has; a longer one grows the agent's list once.
constexpr size_t kCornerRoom = 16;
}

void NavAgent::OnEnable() {
    GetWorld().System<NavMeshSystem>().AddAgent(*this);
    placedKnown_ = false;
    // Before its first path, which may come in play.
    corners_.reserve(kCornerRoom);
}

void NavAgent::OnDisable() {
    if (auto* s = GetWorld().FindSystem<NavMeshSystem>()) s->RemoveAgent(*this);
    velocity_ = {};
    currentSpeed_ = 0;
}

bool NavAgent::SetDestination(Vec3 target) {
    destination_ = target;
    wantsPath_ = true;
    return Repath(GetWorld().System<NavMeshSystem>());
}

// currentSpeed_ stays: the next Advance zeroes it if there is still no path, while a destination
// set before then carries on at the present speed.
void NavAgent::ResetPath() {
    wantsPath_ = hasPath_ = partial_ = false;
    corners_.clear();
    velocity_ = {};
}

void NavAgent::Warp(Vec3 position) {
    NavMeshSystem& nav = GetWorld().System<NavMeshSystem>();
    Vec3 on = position;
    // The reach is four radii but at least 1: radius 0.5 gives 2, radius 0.1 gives 1.
    nav.Mesh().NearestPoint(position, std::max(1.0f, radius * 4), on);
    GetTransform().SetPosition(on);
    // Recording the new place keeps the next Advance from taking the warp for an outside move and
    // searching again.
    placed_ = GetTransform().Position();
    placedKnown_ = true;
    currentSpeed_ = 0;
    if (wantsPath_) Repath(nav);
}

bool NavAgent::Repath(NavMeshSystem& nav) {
    const NavMesh& mesh = nav.Mesh();
    // Noted before the search can fail, so Advance doesn't repeat a hopeless search each frame on
    // an unchanged mesh.
    meshRevision_ = nav.Revision();
    corners_.clear();
    hasPath_ = false;
    partial_ = false;
    if (!wantsPath_) return false;
    // The system's scratch list, and the agent's own kept capacity: a new path allocates only
    // when it is longer than any before.
    std::vector<Vec3>& path = nav.PathScratch();
    if (!mesh.FindPath(GetTransform().Position(), destination_, path, &partial_)) return false;
    // The first corner is where the agent stands.
    corners_.assign(path.begin() + 1, path.end());
    hasPath_ = true;
    // hasPath_ must be set by now: RemainingDistance returns 0 without it, and any new path would
    // count as reached.
    if (RemainingDistance() <= std::max(stoppingDistance, kArrive)) {
        // Already there: the path is done at once.
        hasPath_ = wantsPath_ = false;
        corners_.clear();
    }
    return true;
}

float NavAgent::RemainingDistance() const {
    if (!hasPath_ || corners_.empty()) return 0;
    float d = 0;
    Vec3 at = GetTransform().Position();
    for (Vec3 c : corners_) {
        d += Vec3::Distance(at, c);
        at = c;
    }
    return d;
}

void NavAgent::Turn(Vec3 direction, float dt) {
    // Dropping the height keeps the agent upright on slopes, and a purely vertical or zero
    // direction leaves its rotation alone.
    Vec3 flat{direction.x, 0, direction.z};
    if (angularSpeed <= 0 || flat.SqrLength() < 1e-10f) return;
    Transform& t = GetTransform();
    Quat from = t.Rotation();
    Quat to = Quat::LookRotation(flat.Normalized());
    float angle = Quat::Angle(from, to);
    float step = angularSpeed * dt;
    // At 120 degrees per second and dt 0.1 the step is 12, so a 90 degree turn slerps by 12/90.
    // The division is reached only when angle exceeds a positive step.
    t.SetRotation(angle <= step ? to : Quat::Slerp(from, to, step / angle));
}

void NavAgent::Advance(float dt, NavMeshSystem& nav) {
    Transform& t = GetTransform();
    Vec3 pos = t.Position();
    // Moved by code since the last step, or the mesh changed under the path: find the way again.
    bool moved = placedKnown_ && Vec3::Distance(pos, placed_) > 1e-5f;
    if (wantsPath_ && (moved || meshRevision_ != nav.Revision())) Repath(nav);
    velocity_ = {};
    if (!hasPath_ || isStopped || dt <= 0) {
        // With a path and dt 0, as in a pause, the speed gained so far is kept.
        if (isStopped || !hasPath_) currentSpeed_ = 0;
        placed_ = pos;
        placedKnown_ = true;
        return;
    }
    float target = std::max(0.0f, speed);
    // From rest with acceleration 8 and dt 0.1 the speed goes 0.8, 1.6, 2.4, 3.2, then is capped
    // at 3.5.
    if (target <= currentSpeed_ || acceleration <= 0) currentSpeed_ = target;
    else currentSpeed_ = std::min(target, currentSpeed_ + acceleration * dt);

    // Cut so the step can't pass the stopping point: 0.35 of travel with 1.2 left and
    // stoppingDistance 1 becomes 0.2.
    float travel = std::min(currentSpeed_ * dt, std::max(0.0f, RemainingDistance() - stoppingDistance));
    Vec3 start = pos;
    Vec3 heading;
    // One step may round several corners: travel 0.5 with a corner 0.2 ahead spends 0.3 on the
    // next leg.
    while (travel > 0 && !corners_.empty()) {
        Vec3 to = corners_.front() - pos;
        float len = to.Length();
        // A corner practically underfoot keeps the previous heading, avoiding a division by almost
        // zero.
        if (len > 1e-6f) heading = to / len;
        if (len <= travel) {
            pos = corners_.front();
            travel -= len;
            corners_.erase(corners_.begin());
        } else {
            pos += heading * travel;
            travel = 0;
        }
    }
    t.SetPosition(pos);
    velocity_ = (pos - start) / dt;
    Turn(heading, dt);
    // Read back from the transform, so rounding in SetPosition isn't mistaken for an outside move.
    placed_ = t.Position();
    placedKnown_ = true;
    if (corners_.empty() || RemainingDistance() <= std::max(stoppingDistance, kArrive)) {
        // Dropping wantsPath_ too means a later push or mesh change won't send the agent back to a
        // goal it has reached.
        hasPath_ = wantsPath_ = false;
        corners_.clear();
        currentSpeed_ = 0;
    }
}

} // namespace hs

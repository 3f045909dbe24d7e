#pragma once
// Walks its scene object over the navigation mesh to a destination: every frame, on scaled
// time, it moves along the shortest path at up to `speed` (gaining speed at `acceleration`,
// losing it at once), turns to face its motion at `angularSpeed` degrees per second and stops
// `stoppingDistance` short of the end. Speed 0 holds it where it is. A destination off the mesh
// or out of reach leads to the nearest point it can reach. Moving the object by code puts the
// agent there and it walks on from its new place. The navigation system owns the mesh; the
// agent owns its path.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace hs {

class NavMeshSystem;

class NavAgent : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8.0f;  // <= 0: full speed at once
    float angularSpeed = 120.0f;  // <= 0: the agent never turns
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    bool isStopped = false;

    // False when there is no mesh or no point of it near enough to the destination.
    bool SetDestination(Vec3 target);
    Vec3 Destination() const { return destination_; }
    void ResetPath();
    // Puts the agent at `position` (its nearest point of the mesh) and keeps its destination.
    void Warp(Vec3 position);

    // Along the path from where the agent stands; 0 without a path.
    float RemainingDistance() const;
    bool HasPath() const { return hasPath_; }
    bool PathPartial() const { return partial_; }
    Vec3 Velocity() const { return velocity_; }
    const std::vector<Vec3>& PathCorners() const { return corners_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMeshSystem;
    void Advance(float dt, NavMeshSystem& nav);
    bool Repath(NavMeshSystem& nav);
    void Turn(Vec3 direction, float dt);

    Vec3 destination_;
    bool wantsPath_ = false;  // a destination is set and not reached
    bool hasPath_ = false;
    bool partial_ = false;
    std::vector<Vec3> corners_;  // corners still ahead, the last one the end
    Vec3 velocity_;
    float currentSpeed_ = 0;
    Vec3 placed_;  // where the agent last put its object
    bool placedKnown_ = false;
    uint64_t meshRevision_ = 0;
};

} // namespace hs

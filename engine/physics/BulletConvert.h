#pragma once
// Conversions between the engine's value types and the simulation library's. Both use the same
// quaternion convention, so rotations map component by component.
#include <btBulletCollisionCommon.h>

#include "engine/core/Quat.h"
#include "engine/core/Vector.h"

namespace hs {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

} // namespace hs

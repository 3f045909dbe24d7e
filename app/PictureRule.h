#pragma once
// The rule of the hide-phase picture: what a player sees when a stage's hide phase opens must
// answer it. For each stage the hiding spot's surroundings are projected through the stage's
// hide shot (the shot its FXOnHidePhase cuts to, or else the follow camera's pose behind the
// runner at the stop) at the screen shapes of a tall phone, a phone, a tablet and a wide window,
// with the field of view the camera brain gives each. At every shape at least two props of the
// right card's kind must stand wholly in the picture, above the card row and tall enough to be
// made out, and no prop of a wrong card's kind, scenery included, may be in the picture at all.
#include <string>
#include <vector>

#include "engine/core/Quat.h"
#include "engine/core/Vector.h"

namespace hs {
class HidePosition;
class SceneObject;
class World;
}

namespace hs::app {

struct ScreenShape {
    const char* name;  // "9:19.5"
    float aspect;      // width over height
};
// From the tallest phone to a wide window.
inline constexpr ScreenShape kScreenShapes[] = {{"9:19.5", 9.0f / 19.5f}, {"9:16", 9.0f / 16.0f}, {"3:4", 3.0f / 4.0f}, {"16:9", 16.0f / 9.0f}};
// A clue must be this much of the picture's height, at least.
inline constexpr float kClueHeight = 0.03f;
inline constexpr int kCluesNeeded = 2;
// Beside lookalikes, the right kind stands in the picture at least this many times more often
// than any wrong kind.
inline constexpr int kLookalikeLead = 2;

// One thing wrong with a stage's picture; `prop` is the object the problem is about (a clue
// out of the picture, a wrong kind in it), or the spot when no prop can be named.
struct PictureProblem {
    int stage = 0;
    const SceneObject* prop = nullptr;  // lives as long as the world that was checked
    std::string propName;                // kept for callers that outlive that world
    std::string shapes;   // the screen shapes it holds at, "9:19.5 and 9:16"
    std::string message;  // whole, naming stage, prop and shapes
};

// The pose and vertical field of view a stage's hide phase is seen through at `aspect`.
struct HideView {
    Vec3 position;
    Quat rotation;
    float fieldOfView = 60;
    bool ownShot = false;  // the stage's own hide shot, not the follow camera's pose
};
bool HideViewOf(World& world, int stage, float aspect, HideView& out);

// The problems of stage `stage`, whose hiding spot is `spot` and right card `right`.
std::vector<PictureProblem> CheckPicture(World& world, const HidePosition& spot, int stage, int right);

} // namespace hs::app

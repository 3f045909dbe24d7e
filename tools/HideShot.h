#pragma once
// Where level-gen puts a stage's hide-phase shot: looking along the leg from behind and above,
// as near as it can while the runner, the hiding spot and the stage's clues stand wholly in the
// part of the picture the hide phase leaves open (above the card row, below the title) at every
// screen shape from a tall phone to a wide window. The same lens keeps scenery of a wrong
// card's kind out of that picture. Boxes are a prop template's extent, read from its file; the
// game's own check measures the drawn meshes.
#include <array>
#include <string>
#include <vector>

namespace hs::levels {

struct P3 {
    double x = 0, y = 0, z = 0;
};

using Corners = std::array<P3, 8>;

// The view the camera brain gives a shot: its vertical field of view, widened or narrowed so
// the horizontal one stays within limits (0: none).
struct Lens {
    double fov = 55, minHorizontal = 0, maxHorizontal = 0;
    double VerticalAt(double aspect) const;
};

// One screen shape and the rows of it the hide phase's UI leaves open (viewport fractions,
// 0 at the bottom).
struct Opening {
    double aspect = 1, bottom = 0, top = 1;
};

struct ShotPose {
    P3 position;
    double pitch = 0, yaw = 0;  // degrees; positive pitch looks down, positive yaw turns to +X
    bool found = false;
};

// The extent of a prop template of `dataDir`/resources in its own frame; false when its file
// cannot be read.
bool TemplateExtent(const std::string& dataDir, const std::string& kind, P3& min, P3& max);
// The box of an extent placed at `at`, turned `yaw` degrees and grown by `margin` metres.
Corners BoxAt(P3 at, double yaw, P3 min, P3 max, double margin = 0);

// The nearest pose looking along `heading`, or turned towards its right, that shows every box
// wholly inside every opening, each at least its `tall` fraction of the picture's height (0:
// any), and no part of any box of `avoid`.
ShotPose FrameBoxes(const std::vector<Corners>& boxes, const std::vector<double>& tall, const std::vector<Corners>& avoid, double heading,
                    const Lens& lens, const std::vector<Opening>& openings);
// Whether any part of the box can be in the picture of `pose` at `aspect`.
bool Seen(const ShotPose& pose, const Lens& lens, double aspect, const Corners& box);

} // namespace hs::levels

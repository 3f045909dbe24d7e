// The escape's last picture: the vehicle driving off stays in the shot while the success page
// comes in, in portrait and landscape, on a straight level and on one whose road turns.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Camera.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/core/GameManager.h"
#include "BotLevel.h"

using namespace hs;
using app::BotChoice;

namespace {

struct EscapeCase {
    const char* level;
    int width, height;
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.level << " " << c.width << "x" << c.height; }

class EscapeShot : public ::testing::TestWithParam<EscapeCase>, protected test::BotLevel {};

TEST_P(EscapeShot, TheVehicleDrivingOffStaysFramedUntilTheSuccessPageIsIn) {
    const EscapeCase& c = GetParam();
    ASSERT_TRUE(Load(c.width, c.height, c.level));
    Play({BotChoice::Right});
    Transform& car = Get("Vehicle/Car").GetTransform();
    ASSERT_TRUE(StepUntil([&] { return GameManager::_instance->isGameSucceeded; })) << "no escape";
    // The blend into the drive-off shot, the beat before the page and its entry.
    for (int frame = 0; frame < 3 * 60; ++frame) {
        Frame();
        if (frame < 60) continue;
        SCOPED_TRACE("frame " + std::to_string(frame) + " after the escape");
        const Camera& cam = *Camera::Main(world);
        const VirtualCamera* live = cam.GetComponent<CameraBrain>()->LiveCamera();
        ASSERT_NE(live, nullptr);
        ASSERT_EQ(live->Owner().Name(), "DriveOff");
        Vec3 at = cam.WorldToViewportPoint(car.Position() + Vec3{0, 0.6f, 0});
        ASSERT_GT(at.z, 0) << "the vehicle is behind the camera";
        ASSERT_TRUE(at.x > 0.1f && at.x < 0.9f && at.y > 0.1f && at.y < 0.9f) << "the vehicle is out of the shot at " << at.x << ", " << at.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EscapeShot,
                         ::testing::Values(EscapeCase{"Level1", 540, 960}, EscapeCase{"Level1", 1280, 720},
                                           EscapeCase{"Level5", 540, 960}, EscapeCase{"Level12", 1280, 720}));

} // namespace

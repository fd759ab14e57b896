/*
 * Checks a camera's projections against their own inverses and against pixels worked out by hand,
 * then checks the controller that moves a camera behind a target. The projection tests set a
 * screen size, place one camera through the fixture and compare world, screen and viewport points.
 * The screen size is static state, so it has to be set before points are converted and is reset
 * after each test. The follow test needs no camera component: it ticks frames and reads where the
 * object went.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/platform/screen.h"
#include "engine/render/camera_follow.h"
#include "tests/support/near.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::Camera;
using engine::Vector3;

class CameraTest : public WorldTest {
  protected:
    // The resolution is not part of the world, so it is reset here; otherwise the next test would
    // start with this test's screen size.
    void TearDown() override {
        engine::Screen::Reset();
        WorldTest::TearDown();
    }
    Camera& MakeCamera(const Vector3& position, const Vector3& euler) {
        auto& o = Make("Camera");
        o.setTag("MainCamera");
        o.transform().setPosition(position);
        o.transform().setEulerAngles(euler);
        return o.AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ConversionsRoundTripForEveryKindOfCamera) {
    struct Case {
        const char* name;
        bool orthographic;
        Vector3 position;
        Vector3 euler;
        engine::Rect rect;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"perspective, portrait phone", false, {0, 10, -8}, {45, 0, 0}, {0, 0, 1, 1}, 1080, 1920},
        {"perspective, turned, landscape", false, {3, 2, 1}, {10, 135, 5}, {0, 0, 1, 1}, 1920, 1080},
        {"perspective in half the screen", false, {0, 0, 0}, {0, 0, 0}, {0.5f, 0, 0.5f, 1}, 1000, 1000},
        {"orthographic", true, {-2, 5, 0}, {90, 0, 0}, {0, 0, 1, 1}, 800, 600},
    };
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 6}, {2, -1, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case leaves the previous case's camera behind, so Camera::main()
        // has one tagged object to find.
        engine::SceneManager::CreateScene("cam");
        engine::Screen::SetResolution(c.width, c.height);
        Camera& cam = MakeCamera(c.position, c.euler);
        cam.orthographic = c.orthographic;
        cam.rect = c.rect;
        EXPECT_EQ(Camera::main(), &cam);
        for (const Vector3& p : points) {
            const Vector3 screen = cam.WorldToScreenPoint(p);
            // screen.z is the depth along the view axis. In the third case the camera sits at the
            // origin looking along +z, so the point (0, 0, 0) has depth 0 and is skipped: it has
            // no projection to invert.
            if (screen.z <= cam.nearClipPlane) continue;  // behind the camera
            ExpectNear(cam.ScreenToWorldPoint(screen), p, 1e-3f);
            ExpectNear(cam.ViewportToWorldPoint(cam.WorldToViewportPoint(p)), p, 1e-3f);
            // The ray through the point's pixel passes through the point.
            const engine::Ray ray = cam.ScreenPointToRay(screen);
            const Vector3 toPoint = p - ray.origin;
            // The dot product serves as a distance along the ray, which holds only while
            // ray.direction has unit length.
            const float along = engine::Dot(toPoint, ray.direction);
            EXPECT_GT(along, 0.0f);
            ExpectNear(ray.GetPoint(along), p, 1e-3f);
        }
        // What lies straight ahead is at the centre of the camera's rect.
        const Vector3 ahead = cam.transform().position() + cam.transform().forward() * 5.0f;
        const Vector3 centre = cam.WorldToScreenPoint(ahead);
        // The centre is that of the camera's own rect: in the half-screen case it spans pixels 500
        // to 1000 in x, so the expected centre is (750, 500).
        const engine::Rect pixels = cam.pixelRect();
        EXPECT_NEAR(centre.x, pixels.center().x, 1e-2f);
        EXPECT_NEAR(centre.y, pixels.center().y, 1e-2f);
        EXPECT_NEAR(centre.z, 5.0f, 1e-4f);
    }
}

TEST_F(CameraTest, TheVerticalFieldOfViewSpansTheScreenHeight) {
    engine::Screen::SetResolution(1000, 500);
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam.fieldOfView = 90;  // at distance 1 the view is 2 high and 4 wide
    // The view is 2 units high on 500 pixels, so one unit at distance 1 is 250 pixels: y = 1 lands
    // at 250 + 250 = 500, and x = -2 at 500 - 500 = 0.
    ExpectNear(cam.WorldToScreenPoint({0, 1, 1}), {500, 500, 1}, 1e-3f);
    ExpectNear(cam.WorldToScreenPoint({-2, -1, 1}), {0, 0, 1}, 1e-3f);
    ExpectNear(cam.WorldToViewportPoint({1, 0, 1}), {0.75f, 0.5f, 1}, 1e-4f);
}

TEST_F(CameraTest, TheFollowControllerFollowsStopsWhenDisabledAndResumes) {
    auto& player = Make("Player");
    auto& cam = Make("Camera");
    auto& follow = cam.AddComponent<engine::CameraFollow>();
    follow.target = &player.transform();
    follow.offset = Vector3(0, 5, -5);
    // Zero damping puts the camera on target plus offset within one tick: (1, 0, 2) + (0, 5, -5) =
    // (1, 5, -3).
    follow.damping = 0;

    player.transform().setPosition({1, 0, 2});
    Tick();
    ExpectNear(cam.transform().position(), {1, 5, -3}, 1e-5f);

    follow.setEnabled(false);
    player.transform().setPosition({10, 0, 0});
    Tick(3);
    ExpectNear(cam.transform().position(), {1, 5, -3}, 1e-5f);

    follow.setEnabled(true);
    follow.damping = 0.2f;
    Tick(1);
    // The target jumped about 9.2 units while the controller was off, so one damped tick must
    // leave a clear gap.
    const float firstGap = engine::Distance(cam.transform().position(), follow.DesiredPosition());
    EXPECT_GT(firstGap, 0.5f) << "smoothed, not a jump";
    Tick(200);
    ExpectNear(cam.transform().position(), {10, 5, -5}, 1e-2f);
}

}  // namespace
}  // namespace stash::testing

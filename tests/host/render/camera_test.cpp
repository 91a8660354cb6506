/*
 * Checks how a camera converts between world, viewport and screen points, and which camera counts
 * as the main one. The fixture fixes the screen at 800 x 400, and the expected numbers rest on the
 * aspect of 2 that follows. In converted points z is the distance in front of the camera, which
 * the way back needs to find the world point again.
 */
#include "host/render/camera.h"

#include <cmath>

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace orv::host {
namespace {

void ExpectNear(const Vector3& got, const Vector3& want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    Screen::Reset();
    Screen::SetResolution(800, 400, true);
  }
  void TearDown() override {
    Host::Reset();
    Screen::Reset();
  }
  std::shared_ptr<Camera> Make(bool ortho) {
    auto cam = SceneObject::Create("cam")->AddComponent<Camera>();
    cam->SetOrthographic(ortho);
    return cam;
  }
};

TEST_F(CameraTest, OrthographicAndPerspectiveProjections) {
  auto ortho = Make(true);
  ortho->SetOrthographicSize(10);  // 20 units high, 40 wide at aspect 2
  EXPECT_FLOAT_EQ(ortho->aspect(), 2);
  // Half the height is 10 and half the width 20, so this point lands on the top right corner.
  ExpectNear(ortho->WorldToScreenPoint({20, 10, 5}), {800, 400, 5});
  ExpectNear(ortho->WorldToScreenPoint({0, 0, 1}), {400, 200, 1});
  ExpectNear(ortho->WorldToViewportPoint({-20, -10, 3}), {0, 0, 3});

  auto persp = Make(false);
  persp->SetFieldOfView(90);  // at distance d the view is 2d high and 4d wide
  // At distance 10 the half height is 10, so y 5 gives 0.5 + 5 / 20 = 0.75.
  ExpectNear(persp->WorldToViewportPoint({20, 5, 10}), {1, 0.75f, 10});
  ExpectNear(persp->ViewportToWorldPoint({1, 0.75f, 10}), {20, 5, 10});
  persp->SetAspect(1);
  ExpectNear(persp->WorldToViewportPoint({10, 0, 10}), {1, 0.5f, 10});
  persp->ResetAspect();
  EXPECT_FLOAT_EQ(persp->aspect(), 2);
  // A viewport rectangle maps the viewport onto part of the screen.
  persp->SetRect({0.5f, 0, 0.5f, 1});
  EXPECT_EQ(persp->pixelWidth(), 400);
  ExpectNear(persp->ViewportToScreenPoint({0, 0, 0}), {400, 0, 0});
}

TEST_F(CameraTest, ConversionsRoundTripThroughAMovedCamera) {
  for (const bool ortho : {true, false}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    auto cam = Make(ortho);
    cam->transform()->SetPosition({5, -3, 2});
    cam->transform()->SetEulerAngles({15, -40, 10});
    for (const Vector3 world : {Vector3(1, 2, 30), Vector3(-8, 4, 12), Vector3(5, -3, 50)}) {
      const Vector3 screen = cam->WorldToScreenPoint(world);
      ExpectNear(cam->ScreenToWorldPoint(screen), world, 2e-3f);
      // The ray through the screen point passes through the world point.
      const Ray ray = cam->ScreenPointToRay(screen);
      const Vector3 to = world - ray.origin;
      // Projects the world point onto the ray; a ray that missed the point would give a different
      // one back.
      const float along = Vector3::Dot(to, ray.direction);
      ExpectNear(ray.GetPoint(along), world, 2e-3f);
      EXPECT_GT(along, 0);
    }
    // The ray starts on the near plane.
    const Ray centre = cam->ViewportPointToRay({0.5f, 0.5f, 0});
    ExpectNear(centre.origin,
               cam->transform()->position() + cam->transform()->forward() * cam->nearClipPlane());
  }
}

// Untagged and disabled cameras are passed over, and null comes back when none qualifies.
TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_FALSE(Camera::main());
  auto untagged = Make(false);
  auto first = SceneObject::Create("first");
  first->SetTag("MainCamera");
  auto off = first->AddComponent<Camera>();
  off->SetEnabled(false);
  EXPECT_FALSE(Camera::main());
  auto second = SceneObject::Create("second");
  second->SetTag("MainCamera");
  auto on = second->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), on);
  // Creation order decides, not the order of enabling: the older camera takes over as soon as it
  // is enabled.
  off->SetEnabled(true);
  EXPECT_EQ(Camera::main(), off);
}

}  // namespace
}  // namespace orv::host

// The scene camera on the phone's portrait screen: conversions both ways, in both projections.
#include <gtest/gtest.h>

#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "host/scene/scene_object.h"
#include "tests/support/scene_world.h"

namespace orv::host {
namespace {

// Takes a camera through screen and world conversions, a ray cast and the main-camera lookup. Each
// test builds its own SceneWorld, which supplies the camera and the terrain the ray hits.
// ExpectNear compares axis by axis, and its default tolerance of 0.002 serves both pixels and
// world units.
void ExpectNear(const Vector3& got, const Vector3& want, float eps = 2e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

TEST(WorldCamera, RoundTripsInBothProjectionsAtPortraitResolution) {
  test::SceneWorld world;
  auto cam = world.camera();
  cam->transform()->SetPosition({8, 12, -4});
  cam->transform()->SetEulerAngles({50, 10, 0});
  EXPECT_NEAR(cam->aspect(), 1080.0f / 1920.0f, 1e-6f);
  EXPECT_EQ(cam->pixelWidth(), 1080);
  EXPECT_EQ(cam->pixelHeight(), 1920);

  // x and y are pixels and z is a distance: two opposite corners, the centre and an off-centre
  // point close to the camera.
  const Vector3 screens[] = {{0, 0, 5}, {540, 960, 12}, {1080, 1920, 30}, {77, 1500, 0.5f}};
  for (bool ortho : {false, true}) {
    cam->SetOrthographic(ortho);
    cam->SetOrthographicSize(9);
    for (const auto& s : screens) {
      const Vector3 w = cam->ScreenToWorldPoint(s);
      ExpectNear(cam->WorldToScreenPoint(w), s);
      // z is the distance along the view axis.
      EXPECT_NEAR(Vector3::Dot(w - cam->transform()->position(), cam->transform()->forward()), s.z,
                  1e-3f);
    }
  }
  // Orthographic: the screen's height spans twice the size, whatever the distance.
  const Vector3 bottom = cam->ScreenToWorldPoint({540, 0, 3});
  // The loop leaves the camera orthographic with size 9, so the span is 2 x 9 = 18. The dot
  // product with up drops the 37 units between the two distances.
  const Vector3 top = cam->ScreenToWorldPoint({540, 1920, 40});
  EXPECT_NEAR(Vector3::Dot(top - bottom, cam->transform()->up()), 18, 1e-3f);
}

TEST(WorldCamera, ScreenRayPicksTheTerrainPointUnderIt) {
  test::SceneWorld world;
  auto cam = world.camera();
  cam->transform()->SetPosition({8, 10, 8});
  cam->transform()->SetEulerAngles({90, 0, 0});  // straight down
  for (bool ortho : {false, true}) {
    cam->SetOrthographic(ortho);
    const Vector3 target(11, 0, 6);
    const Vector3 screen = cam->WorldToScreenPoint(target);
    // The camera is at height 10 looking straight down and the target at height 0, so the depth is
    // 10 in both projections.
    EXPECT_NEAR(screen.z, 10, 1e-4f);
    RaycastHit hit;
    // The mask limits the ray to the terrain layer, and the assertion stops the test before an
    // unfilled hit is read.
    ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(screen), &hit, cam->farClipPlane(),
                                 1 << test::SceneWorld::kTerrainLayer));
    ExpectNear(hit.point, target);
  }
}

TEST(WorldCamera, MainIsTheFirstEnabledTaggedCamera) {
  test::SceneWorld world;
  EXPECT_EQ(Camera::main(), world.camera());
  world.camera()->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  auto other = SceneObject::Create("other");
  other->SetTag("MainCamera");
  auto second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), second);
  // This camera stays enabled and active, so the null below shows that an untagged one is no
  // fallback.
  SceneObject::Create("untagged")->AddComponent<Camera>();
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace orv::host

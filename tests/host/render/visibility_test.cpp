// Whether cameras see a renderer: the view-volume test of a camera, and the render step's
// became-visible / became-invisible events on the renderer's object.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/mesh.h"
#include "host/render/render_step.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

TEST(CameraViewVolume, SeesBoxesInsideItsPyramidOrBox) {
  Host::Reset();
  auto eye = SceneObject::Create("eye");
  auto cam = eye->AddComponent<Camera>();
  cam->SetAspect(1);
  cam->SetFieldOfView(90);  // the sides are x = +-z and y = +-z
  cam->SetNearClipPlane(1);
  cam->SetFarClipPlane(100);
  struct Case {
    const char* what;
    bool ortho;
    Vector3 eye_euler;
    Vector3 center, size;
    bool seen;
  };
  const Case cases[] = {
      {"ahead", false, {}, {0, 0, 10}, {}, true},
      {"behind", false, {}, {0, 0, -10}, {}, false},
      {"before the near plane", false, {}, {0, 0, 0.5f}, {}, false},
      {"beyond the far plane", false, {}, {0, 0, 101}, {}, false},
      {"a box reaching over the far plane", false, {}, {0, 0, 101}, {4, 4, 4}, true},
      {"right of the side plane", false, {}, {11, 0, 10}, {}, false},
      {"a box reaching over the side plane", false, {}, {11, 0, 10}, {3, 1, 1}, true},
      {"above the top plane", false, {}, {0, 10.5f, 10}, {}, false},
      {"turned right: ahead is +x", false, {0, 90, 0}, {10, 0, 0}, {}, true},
      {"turned right: +z is to the side", false, {0, 90, 0}, {0, 0, 10}, {}, false},
      {"ortho: within the half size", true, {}, {4.5f, -4.5f, 50}, {}, true},
      {"ortho: beside the box", true, {}, {6, 0, 10}, {}, false},
      {"ortho: behind", true, {}, {0, 0, -5}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cam->SetOrthographic(c.ortho);
    cam->SetOrthographicSize(5);
    eye->transform()->SetRotation(Quaternion::Euler(c.eye_euler));
    EXPECT_EQ(cam->SeesBounds(Bounds(c.center, c.size)), c.seen);
  }
  // The camera's position moves the volume with it.
  eye->transform()->SetRotation(Quaternion::identity());
  cam->SetOrthographic(false);
  eye->transform()->SetPosition({0, 0, 50});
  EXPECT_FALSE(cam->SeesBounds(Bounds({0, 0, 10}, {})));
  EXPECT_TRUE(cam->SeesBounds(Bounds({0, 0, 60}, {})));
  Host::Reset();
}

// Records its visibility events as "<object>:visible" / "<object>:invisible".
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

class Watcher : public Component {
 public:
  void OnBecameVisible() override { Events().push_back(name() + ":visible"); }
  void OnBecameInvisible() override { Events().push_back(name() + ":invisible"); }
};

class Visibility : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    Events().clear();
    eye_ = SceneObject::Create("eye");
    cam_ = eye_->AddComponent<Camera>();
    cam_->SetAspect(1);
    auto cube = Mesh::Create("cube");
    cube->SetVertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
    thing_ = SceneObject::Create("thing");
    thing_->AddComponent<MeshFilter>()->SetSharedMesh(cube);
    renderer_ = thing_->AddComponent<MeshRenderer>();
    thing_->AddComponent<Watcher>();
    thing_->transform()->SetPosition({0, 0, 10});
  }
  void TearDown() override { Host::Reset(); }
  std::string Seen() {
    std::string out;
    for (const auto& e : Events()) out += (out.empty() ? "" : ",") + e;
    Events().clear();
    return out;
  }
  std::shared_ptr<SceneObject> eye_, thing_;
  std::shared_ptr<Camera> cam_;
  std::shared_ptr<MeshRenderer> renderer_;
};

TEST_F(Visibility, EnteringAndLeavingTheViewRaiseOneEventEach) {
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:visible");
  EXPECT_TRUE(renderer_->isVisible());
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "");
  thing_->transform()->SetPosition({0, 0, -10});  // behind the camera
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:invisible");
  EXPECT_FALSE(renderer_->isVisible());
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "");
  // Only the box's edge pokes into the view from the right: seen.
  const float edge = 10 * std::tan(30 * 3.14159265f / 180);  // default field of view 60
  thing_->transform()->SetPosition({edge + 0.4f, 0, 10});
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:visible");
  thing_->transform()->SetPosition({edge + 0.9f, 0, 10});  // its near corner at z 10.5 is out too
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:invisible");
}

TEST_F(Visibility, SeenByAnyCameraCountsAndTheCullingMaskFilters) {
  auto other = SceneObject::Create("other")->AddComponent<Camera>();
  other->SetAspect(1);
  other->transform()->SetRotation(Quaternion::Euler(0, 180, 0));  // looking along -z
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:visible");
  // From the first camera's view into the second's: still seen, no event.
  thing_->transform()->SetPosition({0, 0, -10});
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "");
  // The second camera stops drawing the object's layer, then is disabled.
  thing_->SetLayer(8);
  other->SetCullingMask(~(1 << 8));
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:invisible");
  other->SetCullingMask(-1);
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:visible");
  other->SetEnabled(false);
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:invisible");
}

TEST_F(Visibility, ARendererSwitchedOffOrRemovedWhileSeenBecomesInvisible) {
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:visible");
  renderer_->SetEnabled(false);
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:invisible");
  renderer_->SetEnabled(true);
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:visible");
  thing_->SetActive(false);  // the watcher is inactive too, and still told
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:invisible");
  thing_->SetActive(true);
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:visible");
  Object::DestroyImmediate(renderer_);
  renderer_.reset();
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "thing:invisible");
  // An object destroyed while seen is not told (its components are gone with it).
  auto gone = SceneObject::Create("gone");
  gone->AddComponent<MeshRenderer>();
  gone->AddComponent<Watcher>();
  gone->transform()->SetPosition({0, 0, 5});
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "gone:visible");
  Object::DestroyImmediate(gone);
  Host::Frame(0.02);
  EXPECT_EQ(Seen(), "");
}

}  // namespace
}  // namespace orv::host

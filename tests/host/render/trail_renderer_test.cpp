// The trail renderer's points on the stepped host clock.
#include "host/render/trail_renderer.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

TEST(TrailRenderer, LaysPointsAsTheObjectMovesAndDropsThemAfterItsTime) {
  Host::Reset();
  auto go = SceneObject::Create("blade");
  auto trail = go->AddComponent<TrailRenderer>();
  trail->SetTime(0.5f);
  trail->SetMinVertexDistance(0.25f);
  struct Frame {
    float x;
    int count;  // after the frame of 0.125 s
  };
  // A point lives four frames; a step shorter than the distance lays nothing, nor does rest.
  constexpr Frame kFrames[] = {{0, 1}, {0.1f, 1}, {0.5f, 2}, {1, 3},   {1, 2},
                               {1, 2}, {1, 1},    {1, 0},    {1.5f, 1}};
  for (size_t f = 0; f < std::size(kFrames); ++f) {
    SCOPED_TRACE(f + 1);
    go->transform()->SetPosition({kFrames[f].x, 0, 0});
    Host::Frame(0.125);
    EXPECT_EQ(trail->positionCount(), kFrames[f].count);
    if (f == 3) {
      EXPECT_EQ(trail->GetPosition(0), Vector3(0, 0, 0));
      EXPECT_EQ(trail->GetPosition(2), Vector3(1, 0, 0));
    }
  }
  EXPECT_EQ(trail->GetPosition(0), Vector3(1.5f, 0, 0));

  // Not emitting, the points still age; after Clear the next frame starts a new trail where the
  // object is, and a copy starts without one.
  trail->SetEmitting(false);
  go->transform()->SetPosition({3, 0, 0});
  Host::Frame(0.125);
  EXPECT_EQ(trail->positionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  trail->SetEmitting(true);
  Host::Frame(0.125);
  ASSERT_EQ(trail->positionCount(), 1);
  EXPECT_EQ(trail->GetPosition(0), Vector3(3, 0, 0));
  auto copy = Object::Instantiate(go)->GetComponent<TrailRenderer>();
  EXPECT_EQ(copy->positionCount(), 0);
  EXPECT_FLOAT_EQ(copy->time(), 0.5f);
  Host::Reset();
}

}  // namespace
}  // namespace orv::host

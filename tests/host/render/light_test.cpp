// The light's data, the properties clips animate, and its copy.
#include "host/render/light.h"

#include <limits>

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

TEST(Light, ReadsItsDataKeepingWhatIsInvalid) {
  Host::Reset();
  HostLog::SetConsoleEnabled(false);
  auto light = SceneObject::Create("lamp")->AddComponent<Light>();
  // A new light is a point light, so the spot type read next is a real change.
  EXPECT_EQ(light->type(), LightType::Point);
  // Three colour numbers are enough: alpha becomes 1.
  ASSERT_TRUE(light->OnMessage("OnDeserialize",
                               R"({"type": 0, "intensity": 3.5, "color": [1, 0.5, 0.25]})"));
  EXPECT_EQ(light->type(), LightType::Spot);
  EXPECT_FLOAT_EQ(light->intensity(), 3.5f);
  EXPECT_EQ(light->color(), Color(1, 0.5f, 0.25f, 1));
  // Each field is bad in its own way: 9 is no light type, 1e300 does not fit a float, and one
  // string spoils the whole colour. The message still counts as handled and the old values stay.
  ASSERT_TRUE(light->OnMessage("OnDeserialize",
                               R"({"type": 9, "intensity": 1e300, "color": [1, "x", 0]})"));
  EXPECT_EQ(light->type(), LightType::Spot);
  EXPECT_FLOAT_EQ(light->intensity(), 3.5f);
  EXPECT_EQ(light->color(), Color(1, 0.5f, 0.25f, 1));
  // A negative intensity is not refused but raised to 0.
  light->SetIntensity(-2);
  EXPECT_FLOAT_EQ(light->intensity(), 0);

  EXPECT_TRUE(light->SetAnimatedFloat("m_Intensity", 1.5f));
  EXPECT_TRUE(light->SetAnimatedFloat("m_Color.b", 0.75f));
  EXPECT_FALSE(light->SetAnimatedFloat("m_Range", 4));
  // The result tells whether the name is known, not whether the value was taken: infinity returns
  // true, yet red stays 1.
  EXPECT_TRUE(light->SetAnimatedFloat("m_Color.r", std::numeric_limits<float>::infinity()));
  EXPECT_FLOAT_EQ(light->intensity(), 1.5f);
  EXPECT_EQ(light->color(), Color(1, 0.5f, 0.75f, 1));

  auto copy = std::static_pointer_cast<Light>(light->Clone());
  EXPECT_EQ(copy->type(), LightType::Spot);
  EXPECT_FLOAT_EQ(copy->intensity(), 1.5f);
  EXPECT_EQ(copy->color(), light->color());
  Host::Reset();
  HostLog::Reset();
}

}  // namespace
}  // namespace orv::host

#include "engine/ui/plugin_static_function.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"

namespace orv {
namespace {

class PluginStaticFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override { host::Host::Reset(); }
  void TearDown() override { host::Host::Reset(); }
};

TEST_F(PluginStaticFunctionTest, GetGraphicFindsTheMaskableGraphicOnly) {
  auto go = host::SceneObject::Create("label");
  EXPECT_EQ(PluginStaticFunction::GetGraphic(go), nullptr);
  go->AddComponent<host::Graphic>();  // not maskable
  EXPECT_EQ(PluginStaticFunction::GetGraphic(go), nullptr);
  auto g = go->AddComponent<host::MaskableGraphic>();
  EXPECT_EQ(PluginStaticFunction::GetGraphic(go), g);
  EXPECT_EQ(PluginStaticFunction::GetGraphic(nullptr), nullptr);
  host::Object::DestroyImmediate(go);
  EXPECT_EQ(PluginStaticFunction::GetGraphic(go), nullptr);
}

TEST_F(PluginStaticFunctionTest, SetMaskableGraphicAlphaWritesOnlyAChange) {
  auto g = host::SceneObject::Create("icon")->AddComponent<host::MaskableGraphic>();
  g->SetColor({0.1f, 0.2f, 0.3f, 1});
  const int writes = g->colorWrites();
  PluginStaticFunction::SetMaskableGraphicAlpha(g, 1);
  EXPECT_EQ(g->colorWrites(), writes);
  PluginStaticFunction::SetMaskableGraphicAlpha(g, 0.5f);
  EXPECT_EQ(g->colorWrites(), writes + 1);
  EXPECT_EQ(g->color(), host::Color(0.1f, 0.2f, 0.3f, 0.5f));
  PluginStaticFunction::SetMaskableGraphicAlpha(nullptr, 0.5f);  // nothing, no crash
}

}  // namespace
}  // namespace orv

#include "engine/foundation/plinth_interface_adapter.h"

#include <gtest/gtest.h>

#include "host/scene/component_registry.h"

namespace orv {
namespace {

TEST(PlinthInterfaceAdapter, BitsPerPixelTable) {
  struct Case {
    int format, bits;
  };
  const Case cases[] = {
      {1, 8},   {2, 16}, {3, 24}, {4, 32}, {5, 32}, {7, 16}, {10, 4}, {12, 8},  {13, 16},
      {14, 32}, {30, 2}, {31, 2}, {32, 4}, {33, 4}, {34, 4}, {35, 4}, {36, 8},  {0, 0},
      {6, 0},   {8, 0},  {9, 0},  {11, 0}, {15, 0}, {29, 0}, {37, 0}, {100, 0}, {-1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(PlinthInterfaceAdapter::GetBitsPerPixel(c.format), c.bits);
  }
}

TEST(PlinthInterfaceAdapter, FixedAnswers) {
  EXPECT_EQ(PlinthInterfaceAdapter::GetKeelstore(), "Keelstore");
  EXPECT_EQ(PlinthInterfaceAdapter::GetResVersion(), "");
  host::Rect r = PlinthInterfaceAdapter::CreateRect(1, 2, 3, 4);
  EXPECT_FLOAT_EQ(r.width, 3);
  EXPECT_FLOAT_EQ(r.y, 2);
}

class Lamp : public host::Component {};

TEST(PlinthInterfaceAdapter, ComponentTypesComeFromTheRegistryOnly) {
  host::ComponentRegistry::Register<Lamp>("PlinthEngine.Lamp,PlinthEngine");
  EXPECT_EQ(PlinthInterface5::GetTypeByString("Lamp"), "PlinthEngine.Lamp,PlinthEngine");
  EXPECT_EQ(PlinthInterface5::GetTypeByString("System.IO.File"), "");
  auto go = host::SceneObject::Create("g");
  auto lamp = PlinthInterfaceAdapter::AddChildComp("Lamp", go);
  EXPECT_NE(std::dynamic_pointer_cast<Lamp>(lamp), nullptr);
  EXPECT_EQ(go->GetComponent<Lamp>(), lamp);
  EXPECT_EQ(PlinthInterfaceAdapter::AddChildComp("Unknown", go), nullptr);
  host::ComponentRegistry::Clear();
}

}  // namespace
}  // namespace orv

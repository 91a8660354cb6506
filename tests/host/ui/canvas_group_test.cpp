/*
 * Checks how the alpha of nested canvas groups combines with a graphic's own colour, and that
 * instantiating an object copies that colour.
 */
#include "host/ui/canvas_group.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/ui/maskable_graphic.h"

namespace orv::host {
namespace {

class CanvasGroupTest : public ::testing::Test {
 protected:
  void SetUp() override { Host::Reset(); }
  void TearDown() override { Host::Reset(); }
};

TEST_F(CanvasGroupTest, AlphaIsClampedAndMultipliesDownTheTree) {
  auto root = SceneObject::Create("panel");
  auto child = SceneObject::Create("icon");
  child->transform()->SetParent(root->transform());
  auto outer = root->AddComponent<CanvasGroup>();
  auto inner = child->AddComponent<CanvasGroup>();
  auto graphic = child->AddComponent<MaskableGraphic>();
  graphic->SetColor({1, 1, 1, 0.5f});

  outer->SetAlpha(1.5f);
  EXPECT_EQ(outer->alpha(), 1);
  outer->SetAlpha(0.5f);
  inner->SetAlpha(0.5f);
  // Three factors of 0.5, from the outer group, the inner group and the graphic's colour, give
  // 0.125.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*graphic), 0.125f);

  inner->SetIgnoreParentGroups(true);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*graphic), 0.25f);
  // The result stays 0.25 by another route: inner times colour before, outer times colour now. A
  // disabled group loses its ignore flag too; otherwise the outer group would still be cut off and
  // the result would be 0.5.
  inner->SetEnabled(false);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*graphic), 0.25f);  // the outer group only
}

TEST_F(CanvasGroupTest, GraphicsCopyTheirColourWhenInstantiated) {
  auto original = SceneObject::Create("label");
  original->AddComponent<MaskableGraphic>()->SetColor(Color::red());
  auto copy = Object::Instantiate(original);
  auto g = copy->GetComponent<MaskableGraphic>();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->color(), Color::red());
  EXPECT_TRUE(copy->GetComponent<Graphic>());
}

}  // namespace
}  // namespace orv::host
